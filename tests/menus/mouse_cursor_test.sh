#!/usr/bin/env bash
# The real program played with the mouse under Xvfb (xdotool), at 1024 by 768:
#   1. a start that asks for the language: the first move of the mouse leaves the system cursor
#      where the mouse went, and one click on the German flag chooses German;
#   2. the main menu and the options: the cursor stays where the mouse went;
#   3. the options' language button rebuilds the engine and asks again: the cursor stays where the
#      mouse went, and one click on the French flag chooses French.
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
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null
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
# click X Y WHAT: moved there (as above), one press and one release, each seen in a frame.
click() {
  move "$@"
  xdotool mousedown 1
  frame_sync || fail "$3: no frame after the press"
  xdotool mouseup 1
  frame_sync || fail "$3: no frame after the release"
}

# A start that asks for the language (as after the options' language button).
mkdir -p "$user"
printf '[Qel]\ndefaultLanguage=-1\n' >"$user/$product.cfg"
VESK_DATA_HOME="$data" "$exe" >"$work/stdout" 2>"$work/stderr" &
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
move 220 -160 "language screen after the restart"
click 50 100 "the French flag"
until_count 0 10 || fail "one click on the French flag did not choose it"
loaded=
for _ in $(seq 1 1800); do
  [ "$(count "Global initialization complete")" -ge "$(count "ContextLanguageSelect in front.")" ] && loaded=1 && break
  sleep 0.05
done
[ -n "$loaded" ] || fail "loading did not finish after the French flag"
kill -TERM "$game"
wait "$game"; status=$?
game=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q "^defaultLanguage=1" "$user/$product.cfg" || fail "French was not kept: $(grep defaultLanguage "$user/$product.cfg")"
echo "PASS"
