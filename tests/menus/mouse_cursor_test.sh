#!/usr/bin/env bash
# The real program played with the mouse under Xvfb (xdotool), at 1024 by 768:
#   1. a start that asks for the language: the first move of the mouse leaves the system cursor
#      where the mouse went, and one click on the German flag chooses German;
#   2. the main menu and the options: the cursor stays where the mouse went;
#   3. the options' language button rebuilds the engine and asks again: before the mouse moves, the
#      game draws its pointer where the mouse rests (the system cursor is hidden); then the cursor
#      stays where the mouse went, and one click on the French flag chooses French;
#   4. the network wizard's Next puts the full-screen game in a window, under the resting mouse:
#      one click where the mouse rests is a click on Next, which starts the network test (on a
#      loopback port of this script's own).
# The program runs a frame after the input sent so far before anything is checked (its F9
# screenshot is waited for); every other wait is for a log line, with generous limits.
#
# Usage: mouse_cursor_test.sh PROGRAM
set -u
exe="$1"
# A display of its own, of the size the fault was seen at.
if [ -z "${MOUSE_CURSOR_OWN_DISPLAY:-}" ]; then
  export MOUSE_CURSOR_OWN_DISPLAY=1
  exec "$(dirname "$0")/../support/own_display.sh" 1024x768x24 "$0" "$@"
fi
for tool in xdotool python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
game=
listener=
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
  [ -n "$listener" ] && kill -KILL "$listener" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 VESK_SILENT_ERRORS=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
product=VeskDiruzuri
data="$work/data"
user="$data/Morvane studios/$product/1.47"
log="$user/$product.log"
# shellcheck source=tests/support/program_keys.sh
. "$(dirname "$0")/../support/program_keys.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && { echo "--- $log"; grep -v "^	" "$log" | tail -n 30; }
  [ -s "$work/stderr" ] && { echo "--- stderr"; tail -n 20 "$work/stderr"; }
  exit 1
}

# wait_for TEXT [SECONDS]: until the log holds the text.
wait_for() {
  for _ in $(seq 1 "$(( ${2:-60} * 20 ))"); do grep -qF -- "$1" "$log" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
# count TEXT: how many log lines hold the text. The engine that a change of language rebuilds may
# start its log afresh; the language screens still to be answered are those in front without the
# loader in front again after them.
count() {
  local n
  n=$(grep -cF -- "$1" "$log" 2>/dev/null)
  echo "${n:-0}"
}
waiting_screens() { echo $(( $(count "ContextLanguageSelect in front.") - $(count "Loader in front again.") )); }
# until_count N: until the number of language screens waiting is N.
until_count() {
  for _ in $(seq 1 "$(( $2 * 20 ))"); do [ "$(waiting_screens)" -eq "$1" ] && return 0; sleep 0.05; done
  return 1
}
window=
find_window() {
  window=
  for _ in $(seq 1 400); do
    window=$(xdotool search --onlyvisible --name "^Vesk" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no window"
}
# at X Y: sets px, py to the screen point of a point of the 800 by 480 layout (origin in the
# middle, y up), mapped as the program maps it (scaled to fit, aspect kept, centred).
at() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  read -r px py < <(python3 -c "
w, h, x, y = $WIDTH, $HEIGHT, $1, $2
s = min(w / 800, h / 480)
print(int($X + w / 2 + x * s), int($Y + h / 2 - y * s))")
}
# move X Y WHAT: the mouse to a layout point; once the program has seen it, the cursor is still there.
move() {
  at "$1" "$2"
  xdotool mousemove "$px" "$py"
  frame_sync || fail "$3: no frame after the mouse moved"
  eval "$(xdotool getmouselocation --shell)"
  if [ "$X" -ne "$px" ] || [ "$Y" -ne "$py" ]; then
    fail "$3: the cursor stands at $X,$Y, not at $px,$py where the mouse went"
  fi
}
# pointer_pixels WITH WITHOUT SX SY: how many pixels of the picture WITH differ clearly from those
# of WITHOUT (an F9 picture in which no pointer is near) just right of and below the screen point
# SX,SY, where the tip of the game's pointer stands: its arrow's pixels.
pointer_pixels() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  python3 - "$1" "$2" "$(( $3 - X ))" "$(( $4 - Y ))" "$WIDTH" "$HEIGHT" <<'PY'
import struct, sys
def read(path):
    d = open(path, 'rb').read()
    offset = struct.unpack_from('<I', d, 10)[0]
    w, h = struct.unpack_from('<ii', d, 18)
    size = struct.unpack_from('<H', d, 28)[0] // 8
    stride = (w * size + 3) & ~3
    def at(x, y):  # top row first
        row = abs(h) - 1 - y if h > 0 else y
        p = offset + row * stride + x * size
        return d[p:p + 3]
    return w, abs(h), at
w, h, with_pointer = read(sys.argv[1])
w2, h2, without = read(sys.argv[2])
cx, cy, ww, wh = (int(v) for v in sys.argv[3:7])
assert (w, h) == (w2, h2)
# The window's client area shows the whole picture, scaled.
bx, by = cx * w // ww, cy * h // wh
n = 0
for y in range(max(0, by - 2), min(h, by + 16)):
    for x in range(max(0, bx - 2), min(w, bx + 12)):
        if max(abs(a - b) for a, b in zip(with_pointer(x, y), without(x, y))) > 48:
            n += 1
print(n)
PY
}
# click X Y WHAT: moved there (as above), one press and one release, each seen in a frame.
click() {
  move "$@"
  xdotool mousedown 1
  frame_sync || fail "$3: no frame after the press"
  xdotool mouseup 1
  frame_sync || fail "$3: no frame after the release"
}

# The maker's service, as far as the network test needs it here: a loopback port that notes the
# first connection.
python3 - "$work/port" "$work/connected" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
open(sys.argv[1] + ".part", "w").write(str(server.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".part", sys.argv[1])
connection, _ = server.accept()
open(sys.argv[2], "w").write("connected\n")
connection.close()
PY
listener=$!
for _ in $(seq 1 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the loopback listener did not start"

# A start that asks for the language (as after the options' language button).
mkdir -p "$user"
printf '[Qel]\ndefaultLanguage=-1\n' >"$user/$product.cfg"
VESK_MAKER_HOST="127.0.0.1:$(cat "$work/port")" VESK_DATA_HOME="$data" "$exe" >"$work/stdout" 2>"$work/stderr" &
game=$!
until_count 1 90 || fail "no language screen"
find_window
move 250 150 "language screen, first move"
move -200 -120 "language screen, second move"
click -50 0 "the German flag"
until_count 0 10 || fail "one click on the German flag did not choose it"

# The logos close on Space; the first start then asks for a name over the main menu (typed, and
# taken with the mouse on OK).
wait_for "Global::initPostLoader(): Global initialization complete" 90 || fail "loading did not finish"
for _ in $(seq 1 300); do
  grep -qF "ContextPlayerName in front." "$log" && break
  press space
done
wait_for "ContextPlayerName in front." 30 || fail "no name was asked for"
type_text Ann || fail "the name was not typed"
move 200 100 "name entry"
click 0 -80 "OK under the name"
wait_for "ContextMainGame in front again." 30 || fail "OK did not take the name"
move -300 -150 "main menu"
move 120 60 "main menu, again"
click 0 -150 "Options in the main menu"
wait_for "ContextOptions in front." 30 || fail "the main menu's Options did not open the options"
move 150 40 "options"
# The language button, right under the Options button: the engine is rebuilt and asks again.
click 0 -150 "the options' language button"
until_count 1 90 || fail "no language screen after the language button"
find_window
# The mouse has not moved since the click: the new engine's first screen draws the pointer where
# it rests, before any motion. A picture with the pointer moved away is the one without it there.
eval "$(xdotool getmouselocation --shell)"
rest_x=$X rest_y=$Y
frame_sync "$work/resting.bmp" || fail "no picture of the language screen after the restart"
eval "$(xdotool getmouselocation --shell)"
[ "$X" -eq "$rest_x" ] && [ "$Y" -eq "$rest_y" ] || fail "the cursor moved from $rest_x,$rest_y to $X,$Y after the restart"
move 250 -150 "language screen after the restart, away from the resting place"
frame_sync "$work/moved.bmp" || fail "no picture after the mouse moved"
at 250 -150
[ "$(pointer_pixels "$work/moved.bmp" "$work/resting.bmp" "$px" "$py")" -ge 20 ] ||
  fail "no pointer is seen where the mouse went: the pictures cannot show it"
drawn=$(pointer_pixels "$work/resting.bmp" "$work/moved.bmp" "$rest_x" "$rest_y")
[ "$drawn" -ge 20 ] ||
  fail "after the restart no pointer is drawn where the mouse rests ($rest_x,$rest_y; $drawn pixels of it)"
move 220 -160 "language screen after the restart"
click 50 100 "the French flag"
until_count 0 10 || fail "one click on the French flag did not choose it"
loaded=
for _ in $(seq 1 1800); do
  [ "$(count "Global initialization complete")" -ge "$(count "ContextLanguageSelect in front.")" ] && loaded=1 && break
  sleep 0.05
done
[ -n "$loaded" ] || fail "loading did not finish after the French flag"

# The network wizard, from the options of the main menu: its Next makes the full-screen game a
# window (a change of display mode) under the mouse, which then rests.
# since_load TEXT: how many log lines since the last end of loading hold the text.
since_load() {
  local n
  n=$(grep -nF "Global initialization complete" "$log" | tail -n 1 | cut -d: -f1)
  tail -n +"${n:-1}" "$log" | grep -cF -- "$1"
}
for _ in $(seq 1 300); do
  [ "$(since_load "ContextMainGame in front.")" -gt 0 ] && break
  press space
done
[ "$(since_load "ContextMainGame in front.")" -gt 0 ] || fail "no main menu after the French start"
click 0 -150 "Options in the French main menu"
for _ in $(seq 1 600); do [ "$(since_load "ContextOptions in front.")" -gt 0 ] && break; sleep 0.05; done
[ "$(since_load "ContextOptions in front.")" -gt 0 ] || fail "the French main menu's Options did not open the options"
click 0 -100 "the options' network wizard button"
wait_for "ContextNetworkWizard1 in front." 30 || fail "the network wizard did not open"
changes=$(count "Mode change complete.")
click 290 -210 "the network wizard's Next"
for _ in $(seq 1 600); do [ "$(count "Mode change complete.")" -gt "$changes" ] && break; sleep 0.05; done
[ "$(count "Mode change complete.")" -gt "$changes" ] || fail "the network wizard's Next did not change the display mode"
frame_sync || fail "no frame after the change of display mode"
find_window
[ ! -e "$work/connected" ] || fail "the network test started before Next was clicked in the window"
eval "$(xdotool getmouselocation --shell)"
rest_x=$X rest_y=$Y
xdotool mousedown 1
frame_sync || fail "no frame after the press in the window"
xdotool mouseup 1
frame_sync || fail "no frame after the release in the window"
for _ in $(seq 1 200); do [ -e "$work/connected" ] && break; sleep 0.05; done
[ -e "$work/connected" ] ||
  fail "one click where the mouse rests ($rest_x,$rest_y) after the change of display mode did not click Next"
eval "$(xdotool getmouselocation --shell)"
[ "$X" -eq "$rest_x" ] && [ "$Y" -eq "$rest_y" ] || fail "the cursor moved from $rest_x,$rest_y to $X,$Y in the window"

kill -TERM "$game"
wait "$game"; status=$?
game=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q "^defaultLanguage=1" "$user/$product.cfg" || fail "French was not kept: $(grep defaultLanguage "$user/$product.cfg")"
echo "PASS"
