#!/usr/bin/env bash
# Shoots the About box (its three tables), the system information, the
# memory status, the options dialog and its number, text and time dialogs on a
# virtual display, light and dark, at 100 and 200 %, as the
# program shows them (torvane-dialog-shot).
#   scripts/screenshot-dialogs.sh [BUILD_DIR] [OUTPUT_DIR]
# Builds the target torvane-dialog-shot first. The dark palette is the one of
# scripts/screenshot.sh. Needs the Debian package xvfb.
# TORVANE_LANGUAGE=de (a language code as in LANG) shows the dialogs in that
# language, as scripts/screenshot.sh does, and shoots each once, light at
# 100 %, as NAME-LANGUAGE.png (about-german.png).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$ROOT/docs/screenshots}
cmake --build "$BUILD" --parallel 2 --target torvane-dialog-shot torvane_data >/dev/null
PROGRAM=$BUILD/torvane-dialog-shot

source "$ROOT/scripts/virtual-display.sh"
# Settings stay in the scratch folder.
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK
mkdir -p "$XDG_CONFIG_HOME"

if [[ -n ${TORVANE_LANGUAGE:-} ]]; then
  case $TORVANE_LANGUAGE in de*) Language=german ;; *) Language=${TORVANE_LANGUAGE%%[_.@]*} ;; esac
  for Dialog in about statistics storage sysinfo memstatus options number text time; do
    mkdir -p "$OUT"
    env -u LC_ALL "LC_MESSAGES=$TORVANE_LANGUAGE" "$PROGRAM" "$Dialog" "$OUT/$Dialog-$Language.png"
    echo "$OUT/$Dialog-$Language.png"
  done
  exit 0
fi
for Dialog in about statistics storage sysinfo memstatus options number text time; do
  # The About box's other two tables and the value dialogs at 100 % only.
  case $Dialog in statistics | storage | number | text | time) Scales=1 ;; *) Scales="1 2" ;; esac
  ShootLooks "$Dialog" "$Scales" "$PROGRAM" "$Dialog"
done
