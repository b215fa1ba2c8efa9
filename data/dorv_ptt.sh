# Sourced by the sample scripts of this folder: finds dorv-ptt and sets `ptt` to it. The tool is
# the one given (the script's first argument, passed here), else $DORV_PTT, else the release and
# debug builds of this repository, else dorv-ptt on the PATH; without one it says so and fails.
#   find_dorv_ptt SCRIPT-NAME [DORV-PTT]
find_dorv_ptt() {
  local name=$1 candidate
  local root
  root=$(dirname "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)")
  ptt=${2:-${DORV_PTT:-}}
  if [ -z "$ptt" ]; then
    for candidate in "$root/build/release/tools/ptt/dorv-ptt" "$root/build/debug/tools/ptt/dorv-ptt"; do
      if [ -x "$candidate" ]; then ptt=$candidate; break; fi
    done
  fi
  if [ -z "$ptt" ]; then ptt=$(command -v dorv-ptt || true); fi
  if [ -z "$ptt" ] || [ ! -x "$ptt" ]; then
    echo "$name: dorv-ptt not found; build it (cmake --build build/release --target dorv-ptt)" >&2
    return 1
  fi
}
