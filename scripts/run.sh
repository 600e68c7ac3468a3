#!/usr/bin/env bash
# One command to try Tabulon on a fresh Debian 12 machine (root): installs
# what is missing, builds, creates the demo database (SQLite) when it does not
# exist yet and starts the program on it. Needs a display (DISPLAY or WAYLAND_DISPLAY).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
# The demo database is made once; what the user changes in it is kept from
# one run to the next (scripts/make-demo.sh build/demo starts it afresh).
[ -s "$here/build/demo/Demo" ] || "$here/scripts/make-demo.sh" "$here/build/demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran : DISPLAY n'est pas défini. Lancez ce script depuis une session graphique," >&2
  echo "ou sous Xvfb :  Xvfb :99 & DISPLAY=:99 $0" >&2
  exit 1
fi
exec "$here/build/Tabulon" "$@"
