# shellcheck shell=bash
# Sourced by the screenshot scripts once ROOT is set: the one virtual display
# they shoot on. Makes the scratch folder WORK (from the mktemp template
# WORK_TEMPLATE when the script sets one), starts Xvfb (1920 x 1080) on the
# first free display from 90 on, logging into $WORK/xvfb.log, and exports
# DISPLAY once the display takes connections. At exit it ends the processes
# whose ids the script added to SHOT_PIDS, then Xvfb, and removes WORK.
command -v Xvfb >/dev/null || { echo "Xvfb missing (apt-get install xvfb)" >&2; exit 1; }

WORK=$(mktemp -d "${WORK_TEMPLATE:-/tmp/tvshot.XXXX}")
SHOT_PIDS=()
XVFB_PID=
EndVirtualDisplay() {
  local Pid
  for Pid in "${SHOT_PIDS[@]}" $XVFB_PID; do kill "$Pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap EndVirtualDisplay EXIT

DISPLAY_NUMBER=90
while [[ -e /tmp/.X11-unix/X$DISPLAY_NUMBER || -e /tmp/.X$DISPLAY_NUMBER-lock ]]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb :$DISPLAY_NUMBER -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=:$DISPLAY_NUMBER QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$DISPLAY_NUMBER ]] && break; sleep 0.1; done

# What runs from here on gets the dark palette, through the desktop colour
# settings that Qt reads from $XDG_CONFIG_HOME.
DarkLook() {
  mkdir -p "$XDG_CONFIG_HOME"
  cp "$ROOT/scripts/dark-kdeglobals" "$XDG_CONFIG_HOME/kdeglobals"
  export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true
}

# ShootLooks NAME SCALES COMMAND...: runs COMMAND with one more argument, the
# picture $OUT/NAME-LOOK.png (NAME-LOOK-200.png at scale 2), in the light and
# then the dark look at each of SCALES ("1 2"), and prints each picture's name.
# The dark look keeps its own settings folder, $WORK/dark.
ShootLooks() {
  local Name=$1 Scales=$2 Look Scale Picture
  shift 2
  mkdir -p "$OUT"
  for Look in light dark; do
    for Scale in $Scales; do
      Picture=$OUT/$Name-$Look.png
      [[ $Scale == 2 ]] && Picture=$OUT/$Name-$Look-200.png
      (
        export QT_SCALE_FACTOR=$Scale
        if [[ $Look == dark ]]; then
          export XDG_CONFIG_HOME=$WORK/dark
          DarkLook
        fi
        "$@" "$Picture"
      )
      echo "$Picture"
    done
  done
}
