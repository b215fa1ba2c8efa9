#!/usr/bin/env bash
# Builds Dorv Explorer and runs every test. An optional argument names the preset:
# release (the default), debug or asan (AddressSanitizer + UBSan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=${1:-release}
source "$root/scripts/deps.sh"
dorv_install_dependencies

cmake --preset "$preset" -S "$root" >/dev/null
cmake --build "$root/build/$preset" -j "$(nproc)"
cd "$root"
ctest --preset "$preset" -j "$(nproc)"
