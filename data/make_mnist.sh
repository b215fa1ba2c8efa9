#!/usr/bin/env bash
# Makes the MNIST digit sample of this folder with dorv-ptt from the IDX subset beside it
# (mnist-images-idx3-ubyte.gz, mnist-labels-idx1-ubyte.gz: 500 digits, 50 of each class):
#   mnist-train.ptt   10 train prototypes, the medoid of each digit among 30 of its images
#   mnist-train3.ptt  30 train prototypes, three of each digit (medoid and K-means picks)
#   mnist-val.ptt     100 validation digits, 10 of each, class-major
#   mnist-test.ptt    100 test digits, 10 of each, class-major, none of them seen before
# each with its label file (NAME.labels). Every digit's ink is fitted into a 16 x 16 field with
# two clear cells around it; MNIST draws white on black, hence --invert.
#   data/make_mnist.sh [DORV-PTT [OUT-DIR]]
# DORV-PTT as for make_samples.sh; OUT-DIR defaults to this folder.
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)

source "$data/dorv_ptt.sh"
find_dorv_ptt make_mnist.sh "${1:-}" || exit 1
out=${2:-$data}

set -- "$data/mnist-images-idx3-ubyte.gz" "$data/mnist-labels-idx1-ubyte.gz" \
  --invert --threshold 64 --fit 16x16 --margin 2 --seed 1
# Of each digit's 50 images (shuffled with seed 1): 10 for validation, 10 for the test, and
# the other 30 to pick the train prototypes from.
"$ptt" import "$out/mnist-val.ptt" "$@" --per-class 10
"$ptt" import "$out/mnist-test.ptt" "$@" --per-class 10 --skip 10
"$ptt" pick "$out/mnist-train.ptt" "$@" --per-class 30 --skip 20 --k 1
"$ptt" pick "$out/mnist-train3.ptt" "$@" --per-class 30 --skip 20 --k 3
