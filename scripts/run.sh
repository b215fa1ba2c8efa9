#!/usr/bin/env bash
# Builds Dorv Explorer and runs it. Without arguments it opens the bundled samples (t02.ndf
# t02.ptt t02i.ptt) in build/release/samples, a copy of data/ made afresh each time, so that what
# the program writes there (DEFAULT.LOG, DEFAULT.NET, saved files) stays out of the repository;
# with arguments it passes them to the program. Where no display is available it runs the
# headless demonstration on the MNIST digit sample instead (data/demo.sh, in a scratch folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
dorv_install_dependencies

cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" --target dorv dorv-batch dorv-ptt 2>&1 | tail -n 3

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ -x "$root/data/demo.sh" ]; then
    echo "No display available: running the headless demonstration instead."
    exec "$root/data/demo.sh" "$root/build/release"
  fi
  echo "No display available (DISPLAY is not set): the window of dorv cannot open." >&2
  exit 1
fi

if [ $# -eq 0 ] && [ -f "$root/data/t02.ndf" ]; then
  samples="$root/build/release/samples"
  mkdir -p "$samples"
  cp "$root"/data/*.ndf "$root"/data/*.ptt "$root"/data/*.labels "$samples/"
  cd "$samples"
  exec "$root/build/release/dorv" t02.ndf t02.ptt t02i.ptt
fi
exec "$root/build/release/dorv" "$@"
