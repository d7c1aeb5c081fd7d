#!/usr/bin/env bash
# Shoots the About box (its three tables), the system information and the
# memory status on a virtual display, light and dark, at 100 and 200 %, as the
# program shows them (torvane-dialog-shot).
#   scripts/screenshot-dialogs.sh [BUILD_DIR] [OUTPUT_DIR]
# Builds the target torvane-dialog-shot first. The dark palette is the one of
# scripts/screenshot.sh. Needs the Debian package xvfb.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$ROOT/docs/screenshots}
cmake --build "$BUILD" --parallel 2 --target torvane-dialog-shot torvane_data >/dev/null
PROGRAM=$BUILD/torvane-dialog-shot
command -v Xvfb >/dev/null || { echo "Xvfb missing (apt-get install xvfb)" >&2; exit 1; }

WORK=$(mktemp -d /tmp/tvshot.XXXX)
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
# The About box's other two tables at 100 % only.
for Dialog in about statistics storage sysinfo memstatus; do
  for Look in light dark; do
    for Scale in 1 2; do
      [[ $Scale == 2 && ($Dialog == statistics || $Dialog == storage) ]] && continue
      Name=$Dialog-$Look.png
      [[ $Scale == 2 ]] && Name=$Dialog-$Look-200.png
      if [[ $Look == dark ]]; then
        XDG_CONFIG_HOME=$WORK/dark QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true \
          QT_SCALE_FACTOR=$Scale "$PROGRAM" "$Dialog" "$OUT/$Name"
      else
        QT_SCALE_FACTOR=$Scale "$PROGRAM" "$Dialog" "$OUT/$Name"
      fi
      echo "$OUT/$Name"
    done
  done
done
