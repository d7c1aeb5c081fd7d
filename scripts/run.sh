#!/usr/bin/env bash
# Installs what is missing, builds the two programs (no tests, no benchmarks)
# and starts Torvane; without a display it shows torvane-cli's help instead.
#   scripts/run.sh [TORVANE_ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh torvane torvane-cli
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): here is build/torvane-cli, the same benchmark for the terminal."
  exec build/torvane-cli --help
fi
exec build/torvane "$@"
