#!/usr/bin/env bash
# Checks that the layers point down only: a file may include nothing of a layer above its own.
#   engine/, files/ : nothing of gui/, panels/, app/
#   gui/            : nothing of panels/, app/
#   panels/         : nothing of app/
#   platform/       : nothing of engine/, files/, gui/, panels/, app/
# Prints every offending include and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
check() {
  local folders=$1 forbidden=$2 hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($forbidden)/" $folders || true)
  if [ -n "$hits" ]; then
    echo "$hits"
    status=1
  fi
}
check "src/engine src/files" "gui|panels|app"
check "src/gui" "panels|app"
check "src/panels" "app"
check "src/platform" "engine|files|gui|panels|app"
if [ $status -ne 0 ]; then
  echo "layer check: the includes above point to a higher layer" >&2
else
  echo "layer check: every include points down"
fi
exit $status
