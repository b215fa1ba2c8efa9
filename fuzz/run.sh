#!/usr/bin/env bash
# Runs the fuzz targets of the `fuzz` preset, each for SECONDS (default 30), over a working
# corpus in build/fuzz/corpus/TARGET seeded from the project's own files (data/,
# tests/fixtures/, fuzz/seeds/) and the inputs that once failed (fuzz/regressions/TARGET).
# Prints the executions run per target; fails when a target finds a fault (libFuzzer then
# writes the input as crash-* or leak-* in build/fuzz/findings/).
#
#   fuzz/run.sh [SECONDS] [TARGET...]     targets: ptt ndf net startup_ndf ptt_sources ptt_import
#                                         sweep_csv
#   JOBS=2 fuzz/run.sh 14400 net          four hours, two processes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ptt ndf net startup_ndf ptt_sources ptt_import sweep_csv)
bin=build/fuzz/fuzz
findings=build/fuzz/findings
mkdir -p "$findings"

# Copies the seeds of `target` into its working corpus (sources get the byte that chooses their
# decoder first: 0 text art, 1 netpbm, 2 PNG, 3 told from the file).
seed_corpus() {
  local target=$1 corpus=build/fuzz/corpus/$1 f
  mkdir -p "$corpus"
  case $target in
    ptt) cp data/*.ptt tests/fixtures/*.ptt "$corpus"/ ;;
    ndf | startup_ndf) cp data/*.ndf tests/fixtures/*.ndf "$corpus"/ ;;
    net) cp fuzz/seeds/net/* "$corpus"/ ;;
    ptt_sources)
      for f in data/*.txt; do { printf '\000'; cat "$f"; } > "$corpus/art-$(basename "$f")"; done
      for f in fuzz/seeds/sources/*.p?m; do { printf '\001'; cat "$f"; } > "$corpus/pnm-$(basename "$f")"; done
      for f in fuzz/seeds/sources/*.png; do { printf '\002'; cat "$f"; } > "$corpus/png-$(basename "$f")"; done
      for f in fuzz/seeds/sources/*; do { printf '\003'; cat "$f"; } > "$corpus/any-$(basename "$f")"; done
      ;;
    ptt_import)
      # The first byte chooses the reader (0 IDX, 1 CSV, 2 .npy, 3 gzip); the second splits an
      # IDX or .npy input into its two files (at 4 times its value).
      printf '\001\000' > "$corpus/csv-head"
      { printf '\001\000'; printf '0,0,255,255,0\n1,255,0,0,255\n'; } > "$corpus/small.csv"
      # Two 2 x 2 images (a 24-byte IDX file) and their two labels.
      printf '\000\006\000\000\010\003\000\000\000\002\000\000\000\002\000\000\000\002\000\377\377\000\377\000\000\377\000\000\010\001\000\000\000\002\003\007' > "$corpus/idx"
      { printf '\003\000'; head -c 4096 data/mnist-labels-idx1-ubyte.gz; } > "$corpus/gzip"
      ;;
    sweep_csv)
      # The first byte chooses the sweep: 0 the grid, 1 the random draws.
      { printf '\000'; cat fuzz/seeds/sweep_csv/grid.csv; } > "$corpus/grid.csv"
      { printf '\001'; cat fuzz/seeds/sweep_csv/draws.csv; } > "$corpus/draws.csv"
      ;;
  esac
  if [ -d "fuzz/regressions/$target" ]; then cp "fuzz/regressions/$target"/* "$corpus"/ 2>/dev/null || true; fi
}

parallel=()
if [ "${JOBS:-1}" -gt 1 ]; then parallel=(-jobs="$JOBS" -workers="$JOBS"); fi
status=0
for target in "${targets[@]}"; do
  seed_corpus "$target"
  log=$findings/$target.log
  if ! "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      "${parallel[@]}" -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "build/fuzz/corpus/$target" > "$log" 2>&1; then
    echo "fuzz_$target: FAULT FOUND (see $log and $findings/)"
    status=1
  fi
  # With JOBS, each job's statistics are in its own fuzz-N.log.
  runs=$({ cat "$log"; cat fuzz-*.log 2>/dev/null || true; } | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  echo "fuzz_$target: $runs executions in ${seconds} s"
done
rm -f fuzz-*.log
exit $status
