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
command -v Xvfb >/dev/null || { echo "Xvfb missing (apt-get install xvfb)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/tvhistory.XXXX)
XVFB_PID=
cleanup() {
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$ROOT/scripts/virtual-display.sh"
export QT_QPA_PLATFORM=xcb

# Settings stay in the scratch folder; the dark palette through the desktop colour settings Qt reads.
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK
mkdir -p "$WORK/config" "$WORK/dark"
cp "$ROOT/scripts/dark-kdeglobals" "$WORK/dark/kdeglobals"

mkdir -p "$OUT"
for Look in light dark; do
  for Scale in 1 2; do
    Name=history-$Look.png
    [[ $Scale == 2 ]] && Name=history-$Look-200.png
    Scratch=$WORK/$Look-$Scale
    mkdir -p "$Scratch"
    if [[ $Look == dark ]]; then
      XDG_CONFIG_HOME=$WORK/dark QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
        QT_SCALE_FACTOR=$Scale "$PROGRAM" "$Scratch" "$OUT/$Name"
    else
      QT_SCALE_FACTOR=$Scale "$PROGRAM" "$Scratch" "$OUT/$Name"
    fi
    echo "$OUT/$Name"
  done
done
