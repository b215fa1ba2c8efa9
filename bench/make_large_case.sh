#!/usr/bin/env bash
# Makes the large benchmark case for dorv-batch and times a training epoch and a recognition:
# a 64 x 64 input and four modules (US1 24 x 58 mask 7, UC1 24 x 54 mask 5, US2 32 x 50 mask 5,
# UC2 32 x 46 mask 5, US3 40 x 42 mask 5, UC3 40 x 38 mask 5, US4 10 x 32 mask 7, UC4 10 x 1
# mask 32), ten train patterns and sixty input patterns of random cells, decision parameter 0.
#   bench/make_large_case.sh [BUILD-DIR] [OUT-DIR]
# BUILD-DIR defaults to build/release of this repository, OUT-DIR to BUILD-DIR/large-case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-$build/large-case}
batch=$build/dorv-batch
ptt=$build/tools/ptt/dorv-ptt
for tool in "$batch" "$ptt"; do
  if [ ! -x "$tool" ]; then
    echo "make_large_case.sh: $tool not found; build dorv-batch and dorv-ptt first" >&2
    exit 1
  fi
done
mkdir -p "$out"
cd "$out"

cat > large.ndf <<'NDF'
 4
 1 64  1
24 58  7
24 54  5
32 50  5
32 46  5
40 42  5
40 38  5
10 32  7
10  1 32
0.010000
0
4.000000 2.000000 2.000000 2.000000
99.000000 9999.000000 9999.000000 9999.000000
NDF

# Random 64 x 64 patterns as text art, about a third of the cells set, from a fixed seed
# (a 32-bit linear congruential generator, so the files are the same everywhere).
make_text() {  # COUNT SEED
  awk -v count="$1" -v seed="$2" 'BEGIN {
    state = seed
    for (p = 0; p < count; ++p) {
      if (p > 0) print ""
      for (y = 0; y < 64; ++y) {
        line = ""
        for (x = 0; x < 64; ++x) {
          state = (state * 1103515245 + 12345) % 4294967296
          line = line ((int(state / 65536) % 3 == 0) ? "#" : ".")
        }
        print line
      }
    }
  }'
}
make_text 10 1994 > large.txt
make_text 60 2026 > largei.txt
"$ptt" make large.ptt large.txt >/dev/null
"$ptt" make largei.ptt largei.txt >/dev/null

now() { date +%s.%N; }
start=$(now)
"$batch" train --ndf large.ndf --train large.ptt --out large.net --epochs 1 --seed 7 >/dev/null
middle=$(now)
"$batch" recognize --net large.net --train large.ptt --input largei.ptt --seed 7 > recognize.txt
end=$(now)
awk -v a="$start" -v b="$middle" -v c="$end" 'BEGIN {
  printf "train one epoch (with start-up and save): %.3f s\n", b - a
  printf "recognize 60 patterns (with start-up and load): %.3f s\n", c - b
}'
tail -n 1 recognize.txt
