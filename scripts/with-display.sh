#!/usr/bin/env bash
# Runs the command with a display: the current one, or a private Xvfb started for it.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
# The server ends with this script even when the script is killed outright (no EXIT trap
# runs then): setpriv asks the kernel to send it SIGTERM when its parent dies.
setpriv --pdeathsig TERM Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
"$@"
