#!/usr/bin/env bash
# Starts a private X server (Xvfb) with the twm window manager for the tests
# that need real window-manager behaviour (window placement). Display :57 by
# default; idempotent. Prints the display on its last line.
set -euo pipefail
display=${TABULON_WM_DISPLAY:-:57}
n=${display#:}
conf=/var/tmp/tabulon-wm/twmrc
install -d -m 755 /var/tmp/tabulon-wm
# Windows go where the program asks, with no interactive placement.
cat > "$conf" <<'TWM'
RandomPlacement
UsePPosition "on"
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
TWM
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/var/tmp/tabulon-wm/xvfb.log 2>&1 &
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
fi
if ! pgrep -f "twm -display $display" >/dev/null; then
  LC_ALL=C twm -display "$display" -f "$conf" >/var/tmp/tabulon-wm/twm.log 2>&1 &
  sleep 0.5
fi
xdpyinfo -display "$display" >/dev/null 2>&1 || { echo "Le serveur X $display n'a pas démarré." >&2; exit 1; }
echo "Gestionnaire de fenêtres twm sur $display"
