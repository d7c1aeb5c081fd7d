#!/usr/bin/env bash
# Installs what is missing, builds, and starts Torvane.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -x build/torvane ]; then
  exec build/torvane "$@"
fi
exec build/torvane-cli "${@:-write}"
