#!/usr/bin/env bash
# A short demonstration without a screen: a Tester series on the digits samples with dorv-batch
# (train the whole net, recognise the thirty input digits, three times), then the logbook it
# appended to.
#   data/demo.sh [BUILD-DIR]      (default: build/release of this repository)
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(dirname "$data")/build/release}
batch="$build/dorv-batch"
if [ ! -x "$batch" ]; then
  echo "demo.sh: $batch not found; build the project first" >&2
  exit 1
fi

# Work on copies in a scratch folder, so the logbook and the best net stay out of data/ and the
# logbook names the files as short names.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data/digits.ndf" "$data/digits.ptt" "$data/digitsi.ptt" "$work/"
cd "$work"

echo "Tester series: digits.ndf, train digits.ptt (10 digits), input digitsi.ptt (30 variants)"
"$batch" test --ndf digits.ndf --train digits.ptt --input digitsi.ptt \
  --tests "${DEMO_TESTS:-3}" --epochs "${DEMO_EPOCHS:-2}" --seed "${DEMO_SEED:-1994}" \
  --log DIGITS.LOG --best DIGITS.NET
echo
echo "---- the logbook DIGITS.LOG ----"
tr -d '\r' < DIGITS.LOG
