#!/usr/bin/env bash
# Runs one command on an X server of its own. Drawn interface tests compare
# pixels of their windows and move the keyboard focus: on one X server shared
# by tests running in parallel, another program's window can cover a pane or
# take the focus. Xvfb picks a free display itself (-displayfd), so parallel
# starts never race for a number.
set -euo pipefail
fifo=$(mktemp -u "${TMPDIR:-/tmp}/own-xserver.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xserver=$!
trap 'kill "$xserver" 2>/dev/null || true; wait "$xserver" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r display < "$fifo"
rm -f "$fifo"
[ -n "$display" ] || { echo "own-xserver.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" "$@"
