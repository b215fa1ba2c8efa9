#!/usr/bin/env bash
# A short demonstration without a screen, on real digits: a Tester series of the MNIST sample
# with dorv-batch (train the whole net on the ten prototypes, recognise the 100 validation
# digits, five times, keeping the best net), then the best net on the 100 test digits it has
# never seen, with its confusion table, and the logbook of the series.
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
cp "$data/mnist.ndf" "$data"/mnist-train.* "$data"/mnist-val.* "$data"/mnist-test.* "$work/"
cd "$work"

echo "Tester series: mnist.ndf, train mnist-train.ptt (10 MNIST digits, one per class),"
echo "input mnist-val.ptt (100 other digits, 10 per class; chance is 10 %)"
"$batch" test --ndf mnist.ndf --train mnist-train.ptt --input mnist-val.ptt \
  --tests "${DEMO_TESTS:-5}" --epochs "${DEMO_EPOCHS:-2}" --seed "${DEMO_SEED:-1994}" \
  --log MNIST.LOG --best MNIST.NET
echo
echo "The best net on mnist-test.ptt (100 digits it has never seen), scored by class from the"
echo "label files beside the pattern files, then the same digits by their nearest prototype:"
"$batch" evaluate --net MNIST.NET --train mnist-train.ptt --input mnist-test.ptt \
  --confusion TEST.CSV
echo
"$batch" evaluate --nearest --train mnist-train.ptt --input mnist-test.ptt
echo
echo "---- the logbook MNIST.LOG ----"
tr -d '\r' < MNIST.LOG
