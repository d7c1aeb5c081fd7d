# Sourced by the screenshot scripts: starts Xvfb (1920 x 1080) on the first free
# display from 90 on, logs into $WORK/xvfb.log, sets XVFB_PID for the caller's
# cleanup and exports DISPLAY once the display takes connections.
DISPLAY_NUMBER=90
while [[ -e /tmp/.X11-unix/X$DISPLAY_NUMBER || -e /tmp/.X$DISPLAY_NUMBER-lock ]]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb :$DISPLAY_NUMBER -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=:$DISPLAY_NUMBER
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$DISPLAY_NUMBER ]] && break; sleep 0.1; done
