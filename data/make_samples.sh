#!/usr/bin/env bash
# Makes the sample pattern files of this folder again from their text sources with dorv-ptt.
#   data/make_samples.sh [DORV-PTT]
# DORV-PTT is the tool to use; without it $DORV_PTT, then the release and debug builds of this
# repository, then dorv-ptt on the PATH are tried.
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$data")

ptt=${1:-${DORV_PTT:-}}
if [ -z "$ptt" ]; then
  for candidate in "$root/build/release/tools/ptt/dorv-ptt" "$root/build/debug/tools/ptt/dorv-ptt"; do
    if [ -x "$candidate" ]; then ptt=$candidate; break; fi
  done
fi
if [ -z "$ptt" ]; then ptt=$(command -v dorv-ptt || true); fi
if [ -z "$ptt" ] || [ ! -x "$ptt" ]; then
  echo "make_samples.sh: dorv-ptt not found; build it (cmake --build build/release --target dorv-ptt)" >&2
  exit 1
fi

cd "$data"
# Each FILE.ptt is made from FILE.txt: train sets and their input sets.
for name in t02 t02i digits digitsi; do
  "$ptt" make "$name.ptt" "$name.txt"
done
