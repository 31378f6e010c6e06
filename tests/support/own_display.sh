#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb with one screen of the size given) and returns the
# command's status once the server has ended.
#
# The server picks its display number itself (-displayfd), and takes only a number whose sockets are
# all free. xvfb-run -a takes the first number without a lock file and does not wait for its server
# to end: the server of the test before can still hold its socket then, and the command reach that
# server as it closes (SDL then opens no window and falls back to a driver that shows nothing).
#
# Usage: own_display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT...]
set -u
screen="$1"
shift
command -v Xvfb >/dev/null || { echo "own_display: Xvfb is missing (tools/setup.sh installs it)"; exit 77; }
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# No access control: the server listens on local sockets only, for this command's processes.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -ac 3>"$work/display" 2>"$work/server.log" &
server=$!
# The number is written once the server accepts connections.
for _ in $(seq 1 600); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(tr -dc 0-9 <"$work/display")
if [ -z "$number" ]; then
  echo "own_display: Xvfb did not start:"
  cat "$work/server.log"
  exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY
# And until a client is served.
for _ in $(seq 1 200); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.05
done
"$@"
status=$?
exit "$status"
