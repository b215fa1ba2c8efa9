#!/usr/bin/env bash
# Makes the sample pattern files of this folder again from their text sources with dorv-ptt.
#   data/make_samples.sh [DORV-PTT]
# DORV-PTT is the tool to use; without it $DORV_PTT, then the release and debug builds of this
# repository, then dorv-ptt on the PATH are tried.
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)

source "$data/dorv_ptt.sh"
find_dorv_ptt make_samples.sh "${1:-}" || exit 1

cd "$data"
# Each FILE.ptt is made from FILE.txt: train sets and their input sets.
for name in t02 t02i digits digitsi; do
  "$ptt" make "$name.ptt" "$name.txt"
done
