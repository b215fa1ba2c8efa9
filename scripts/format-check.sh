#!/usr/bin/env bash
# Fails when a C++ source of the project is not formatted by the repository's .clang-format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
