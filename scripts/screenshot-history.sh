#!/usr/bin/env bash
# Shoots the History window over a history of sample runs on a virtual
# display, light and dark, at 100 and 200 % (torvane-history-shot).
#   scripts/screenshot-history.sh [BUILD_DIR] [OUTPUT_DIR]
# Builds the target torvane-history-shot first. Needs the Debian package xvfb.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$ROOT/docs/screenshots}
cmake --build "$BUILD" --parallel 2 --target torvane-history-shot torvane_data >/dev/null
PROGRAM=$BUILD/torvane-history-shot

WORK_TEMPLATE=/tmp/tvhistory.XXXX
source "$ROOT/scripts/virtual-display.sh"
# Settings stay in the scratch folder.
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK
mkdir -p "$XDG_CONFIG_HOME"

# Each picture's history in a fresh folder.
ShootHistory() { "$PROGRAM" "$(mktemp -d "$WORK/runs.XXXX")" "$1"; }
ShootLooks history "1 2" ShootHistory
