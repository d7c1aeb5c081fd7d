#!/usr/bin/env bash
# Starts torvane on a virtual display, runs a small write test by keyboard as a
# user would, and saves a screenshot of the window.
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT_PNG]
# TORVANE_DARK=1 gives the window a dark palette (through the desktop colour
# settings that Qt reads); QT_SCALE_FACTOR=2 and the like are passed through.
# TORVANE_LANGUAGE=de (a language code as in LANG) shows the window in that
# language, as a desktop set to it does: through LC_MESSAGES, so numbers keep
# their format.
# TORVANE_MENU=File|Options|Help opens that menu (and TORVANE_SUBMENU=N the
# submenu at its Nth item, separators not counted) after the run and shoots
# the window with the menu. TORVANE_ITEM=N then chooses that menu's Nth item
# and shoots the window it opens, found by its caption TORVANE_TITLE.
# TORVANE_SUITE=1 runs the suite (by its key, Alt+U) instead of the write test,
# and TORVANE_SUITE_PICTURE=FILE.png then saves the grid's picture there
# through File > Save Results As....
# Needs the Debian packages xvfb, xdotool and imagemagick.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$ROOT/torvane.png}
PROGRAM=$BUILD/torvane
[[ -x $PROGRAM ]] || { echo "no $PROGRAM: build the target torvane first" >&2; exit 1; }
for Tool in xdotool import; do
  command -v $Tool >/dev/null || { echo "$Tool missing (apt-get install xdotool imagemagick)" >&2; exit 1; }
done

# A short scratch folder: the File Name field shows the whole path.
WORK_TEMPLATE=/tmp/tv.XXXX
source "$ROOT/scripts/virtual-display.sh"

# Settings and log stay in the scratch folder. A later run of a user who
# switched the splash screen and the update check off: no first-run dialog.
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK
mkdir -p "$XDG_CONFIG_HOME/Merrowit/Torvane"
printf '[Global Options]\nShowSplashScreenWhenApplicationStarts=0\nAutomaticallyCheckForUpdate=0\n' \
  >"$XDG_CONFIG_HOME/Merrowit/Torvane/Torvane.ini"
if [[ ${TORVANE_DARK:-} == 1 ]]; then DarkLook; fi
# Set for the program alone: the shell itself has no such locale to change to.
LANGUAGE_ENV=()
[[ -n ${TORVANE_LANGUAGE:-} ]] && LANGUAGE_ENV=(-u LC_ALL "LC_MESSAGES=$TORVANE_LANGUAGE")
env "${LANGUAGE_ENV[@]}" "$PROGRAM" >"$WORK/torvane.log" 2>&1 &
SHOT_PIDS+=($!)
WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Torvane' | head -1)
xdotool windowfocus --sync "$WINDOW"

# File Name has the focus: a file in the scratch folder, 64 MiB, then I/O Write
# by the tab order (unit, buffer size, Buffer, Write Through, I/O Read, I/O
# Write; a button that is switched off still takes the focus) and Space.
xdotool key ctrl+a
xdotool type --delay 10 "$WORK/Test.tmp"
xdotool key Tab ctrl+a
xdotool type --delay 10 "64"
if [[ ${TORVANE_SUITE:-} == 1 ]]; then
  xdotool key alt+u
else
  xdotool key Tab Tab Tab Tab Tab Tab space
fi

# The caption ends in "[Running]" during the run and is "Torvane " after it;
# between the suite's cases it is so for a moment only.
Idle=0
for _ in $(seq 1200); do
  if [[ $(xdotool getwindowname "$WINDOW") == "Torvane " ]]; then Idle=$((Idle + 1)); else Idle=0; fi
  [[ $Idle -ge 10 || ($Idle -ge 1 && ${TORVANE_SUITE:-} != 1) ]] && break
  sleep 0.1
done
if [[ -n ${TORVANE_SUITE_PICTURE:-} ]]; then
  xdotool key alt+f r
  sleep 1
  xdotool key ctrl+a
  xdotool type --delay 10 "$TORVANE_SUITE_PICTURE"
  xdotool key Return
  sleep 1
fi
# The window still draws the run's last lines and chart then, later on a busy
# machine: the shot waits until two looks a moment apart show the same picture.
import -window "$WINDOW" "$WORK/look.ppm"
for _ in $(seq 30); do
  sleep 0.3
  import -window "$WINDOW" "$WORK/again.ppm"
  cmp -s "$WORK/look.ppm" "$WORK/again.ppm" && break
  mv "$WORK/again.ppm" "$WORK/look.ppm"
done
if [[ -z ${TORVANE_MENU:-} ]]; then
  import -window "$WINDOW" "$OUT"
  echo "$OUT"
  exit 0
fi

# The visible window whose caption is $1. xdotool's --name pattern misses
# captions with letters beyond ASCII (as "Klänge"), so each caption is compared whole.
WindowNamed() {
  local Window
  for Window in $(xdotool search --onlyvisible --name .); do
    [[ $(xdotool getwindowname "$Window") == "$1" ]] && echo "$Window" && return 0
  done
  return 1
}

# The menu bar's titles lie in the first row of the window; the menu opens below.
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
SCALE=${QT_SCALE_FACTOR:-1}
case $TORVANE_MENU in File) TITLE_X=16 ;; Options) TITLE_X=60 ;; Help) TITLE_X=112 ;; esac
xdotool mousemove --window "$WINDOW" $((TITLE_X * SCALE)) $((10 * SCALE)) click 1
sleep 0.5
if [[ -n ${TORVANE_ITEM:-} ]]; then
  for _ in $(seq "$TORVANE_ITEM"); do xdotool key Down; done
  xdotool key Return
  sleep 1
  DIALOG=
  for _ in $(seq 50); do
    DIALOG=$(WindowNamed "$TORVANE_TITLE") && break
    sleep 0.2
  done
  [[ -n $DIALOG ]] || { echo "no window \"$TORVANE_TITLE\" opened" >&2; exit 1; }
  import -window "$DIALOG" "$OUT"
  echo "$OUT"
  exit 0
fi
if [[ -n ${TORVANE_SUBMENU:-} ]]; then
  for _ in $(seq "$TORVANE_SUBMENU"); do xdotool key Down; done
  xdotool key Right
  sleep 0.5
fi
EXTRA_WIDTH=0
[[ -n ${TORVANE_SUBMENU:-} ]] && EXTRA_WIDTH=$((300 * SCALE))
import -window root -crop "$((WIDTH + EXTRA_WIDTH))x$((HEIGHT + 120 * SCALE))+$X+$Y" "$OUT"
echo "$OUT"
