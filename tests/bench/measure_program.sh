#!/usr/bin/env bash
# Whole-program measures of a build (tools/bench.sh passes its release build folder):
# - data generation: the data generator's wall-clock time for every archive, settings file and guide;
# - the main thread's CPU time from start to an interactive main menu ("Global::saveUserData():
#   Saving.", which the main menu does as it takes input), the logos skipped with the Space key (the
#   start-up times themselves are measure_start.sh's);
# - CPU time per frame while idling in the main menu at 1280x1024 on Mesa's software OpenGL: the
#   game's own main thread, llvmpipe's rasterising threads and any other thread, each read from
#   /proc/PID/task/TID/schedstat, over a window of idle frames counted exactly: the engine's frame
#   count is read from the running program's memory (the global 'qel' from the symbol table, the
#   member's offset from frame_counter_offset, built with the program). Once at a first start,
#   where the name-entry dialog stands over the menu, and once as a returning player sees it
#   (greeting, game logo, falling snow), there also drawn whole (VESK_DRAW_WHOLE: every frame
#   drawn again everywhere, not only where it changed) for the ratio of the two;
# - the same (and the device's count of fragments shaded per viewport pixel, VESK_DRAW_STATS) in
#   a busy level at 1280x1024: the automatic player's first level, a few seconds in;
# - fragments shaded per viewport pixel in the idle main menu of a first start (overdraw);
# - peak resident memory (VmHWM) in the main menu, and the peak of the heap from start through
#   some seconds of the first level, counted by heaptrack.
# Rates divide by the interval measured between samples, each time-stamped as it is taken.
# Prints "bench-row:NAME<TAB>FIGURE<TAB>UNIT<TAB>BOUND" lines.
#
# Usage: tests/bench/measure_program.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$(dirname "$0")/../support/own_display.sh" 1280x1024x24 bash "$0" "$@"; fi
exe="$build/bin/VeskDiruzuri"
datagen="$build/bin/vesk-datagen"
for tool in xdotool python3 nm; do
  command -v "$tool" >/dev/null || { echo "measure_program: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pid=
outer=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  if [ -n "${outer:-}" ]; then kill -KILL "$outer" 2>/dev/null || true; fi
  if [ -n "${presser:-}" ]; then kill "$presser" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
row() { printf 'bench-row:%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4"; }
now() { date +%s.%N; }

# Data generation.
start=$(now)
"$datagen" "$work/data" "$work/staging" >"$work/datagen.log" 2>&1
row "data generation (wall clock)" "$(python3 -c "print(f'{$(now) - $start:.2f}')")" s -

# The program runs alone in a PID namespace of its own where the system allows it, so that a copy
# running elsewhere on the machine does not keep it from starting (one copy runs at a time).
launcher=()
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  launcher=(unshare --pid --fork --mount-proc)
elif unshare --user --map-root-user --pid --fork --mount-proc true 2>/dev/null; then
  launcher=(unshare --user --map-root-user --pid --fork --mount-proc)
fi

# The engine's frame count in a running program: the address of the global 'qel' and the offset of
# the count in the engine object.
qel_symbol=$(nm "$exe" | awk '$3 == "qel" && ($2 == "B" || $2 == "b" || $2 == "D" || $2 == "d") {print $1; exit}')
frame_offset=$("$build/bin/frame_counter_offset")
[ -n "$qel_symbol" ] || { echo "measure_program: no symbol 'qel' in $exe" >&2; exit 1; }

# One sample of a running program: "monotonic_s frames main_ns llvmpipe_ns other_ns", the time
# taken as the frame count is read, so that rates divide by the interval actually measured (the
# sampler's own start takes a varying part of a second).
sample() {
  python3 - "$1" "$exe" "$qel_symbol" "$frame_offset" <<'PY'
import os, sys, time
pid, exe, symbol, offset = sys.argv[1], os.path.realpath(sys.argv[2]), int(sys.argv[3], 16), int(sys.argv[4])
base = None
for line in open(f"/proc/{pid}/maps"):
    fields = line.split()
    if len(fields) >= 6 and int(fields[2], 16) == 0 and os.path.realpath(fields[5]) == exe:
        base = int(fields[0].split("-")[0], 16)
        break
if base is None:
    sys.exit("measure_program: the program's image is not mapped")
with open(f"/proc/{pid}/mem", "rb") as memory:
    memory.seek(base + symbol)
    engine = int.from_bytes(memory.read(8), "little")
    memory.seek(engine + offset)
    frames = int.from_bytes(memory.read(4), "little", signed=True)
    stamp = time.monotonic()
main = llvmpipe = other = 0
for tid in os.listdir(f"/proc/{pid}/task"):
    try:
        comm = open(f"/proc/{pid}/task/{tid}/comm").read().strip()
        ns = int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])
    except OSError:
        continue
    if tid == pid:
        main += ns
    elif comm.startswith("llvmpipe"):
        llvmpipe += ns
    else:
        other += ns
print(f"{stamp:.6f}", frames, main, llvmpipe, other)
PY
}

# start_program HOME [VAR=VALUE...]: starts the program (a prefix command in $wrapper, if any) with
# its user data in HOME; sets pid (the program) and outer (what to wait for).
start_program() {
  local home=$1
  shift
  mkdir -p "$home"
  env "$@" VESK_DATA_HOME="$home" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 VESK_DRAW_STATS=1 \
    "${launcher[@]}" ${wrapper[@]+"${wrapper[@]}"} "$exe" >"$home/stdout" 2>"$home/stderr" &
  pid=$!
  outer=$pid
  if [ ${#launcher[@]} -gt 0 ] || [ -n "${wrapper+x}" ]; then
    find_program || { echo "measure_program: the program did not start" >&2; exit 1; }
  fi
}
# The launcher's (or the wrapper's) descendant that runs the executable (a wrapper may start
# helpers by the same name first).
find_program() {
  [ ${#launcher[@]} -gt 0 ] || [ -n "${wrapper+x}" ] || return 1
  pid=
  for _ in $(seq 1 1000); do
    pid=$(pgrep -f -n "^$exe" | head -n 1) && [ -n "$pid" ] && return 0
    kill -0 "$outer" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}
# wait_log LOG TEXT SECONDS: until the log has the line, the program alive.
wait_log() {
  local until=$(($(date +%s) + $3))
  while ! grep -qF "$2" "$1" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null && ! { sleep 0.2; find_program && kill -0 "$pid" 2>/dev/null; }; then
      echo "measure_program: the program ended before '$2'" >&2
      cat "$1" >&2
      exit 1
    fi
    [ "$(date +%s)" -lt "$until" ] || { echo "measure_program: no '$2' within $3 s" >&2; cat "$1" >&2; exit 1; }
    sleep 0.05
  done
}
stop_program() {
  kill -TERM "$pid"
  # A program that does not end within a minute (heaptrack writes its profile as it ends) is
  # killed, and the run fails instead of hanging.
  local until=$(($(date +%s) + 60))
  while kill -0 "$outer" 2>/dev/null && [ "$(date +%s)" -lt "$until" ]; do sleep 0.1; done
  if kill -0 "$outer" 2>/dev/null; then
    echo "measure_program: the program did not end within a minute of SIGTERM" >&2
    kill -KILL "$pid" "$outer" 2>/dev/null || true
    exit 1
  fi
  wait "$outer" || { echo "measure_program: the program did not end cleanly" >&2; exit 1; }
  pid=
}
# The device's fragment counts printed on standard error from line FROM on: the mean of its
# "per viewport pixel" figures, or "-" when it printed none.
overdraw_since() {
  tail -n +"$2" "$1" | awk '/^GlDevice: .* per viewport pixel$/ {s += $(NF-3); n++} END {if (n) printf "%.3f\n", s / n; else print "-"}'
}

# window_samples HOME: samples the running program's frames over a window of WINDOW seconds; sets
# first and last (the window's samples) and overdraw (the device's figures printed meanwhile).
window=5
window_samples() {
  local stats_from
  first=$(sample "$pid")
  stats_from=$(($(wc -l <"$1/stderr") + 1))
  sleep "$window"
  last=$(sample "$pid")
  overdraw=$(overdraw_since "$1/stderr" "$stats_from")
}

# menu_samples HOME [VAR=VALUE...]: starts the program with its user data in HOME, skips the logos,
# lets the main menu settle for a second, then samples its idle frames over a window and ends the
# program with SIGTERM; sets at_menu (the sample as the menu takes input), first and last (the
# window's), overdraw (over the window) and hwm (the peak resident memory, in kB).
menu_samples() {
  local home=$1
  shift
  local log="$home/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log"
  # The logos close on Space: one helper process keeps pressing it (held for a few frames and
  # released for a few more, as the program reads the keyboard once per frame) until the main
  # menu is there.
  local presses=() menu_seen=
  for _ in $(seq 1 1500); do presses+=(keydown space sleep 0.02 keyup space sleep 0.02); done
  xdotool "${presses[@]}" >/dev/null 2>&1 &
  presser=$!
  start_program "$home" "$@"
  for _ in $(seq 1 3000); do
    if grep -q "Global::saveUserData(): Saving." "$log" 2>/dev/null; then
      menu_seen=$(now)
      break
    fi
    kill -0 "$pid" 2>/dev/null || { echo "measure_program: the program ended early" >&2; cat "$log" >&2; exit 1; }
    sleep 0.01
  done
  if [ -n "$presser" ]; then
    kill "$presser" 2>/dev/null || true
    wait "$presser" 2>/dev/null || true
    presser=
    xdotool keyup space 2>/dev/null || true
  fi
  [ -n "$menu_seen" ] || { echo "measure_program: no main menu within the time allowed" >&2; cat "$log" >&2; exit 1; }
  at_menu=$(sample "$pid")
  sleep 1
  window_samples "$home"
  hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
  stop_program
}

# A first start: the main menu with the name-entry dialog over it.
menu_samples "$work/home"
first_at_menu=$at_menu first_first=$first first_last=$last first_overdraw=$overdraw first_hwm=$hwm

# The main menu as a returning player sees it (the greeting, the game logo, the falling snow; no
# dialog): a first start played by the automatic player up to the main menu after the name is
# given, which the program saves as it ends; then the menu of a second start from a copy of that
# user data, drawn as the device draws it, and drawn whole (each frame drawn again everywhere).
player="$work/player"
start_program "$player" VESK_AUTOPLAY=1
wait_log "$player/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log" "ContextMainGame in front again" 120
stop_program
rm -f "$player/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log"
cp -a "$player" "$work/returning"
menu_samples "$work/returning"
returning_first=$first returning_last=$last
cp -a "$player" "$work/returning-whole"
menu_samples "$work/returning-whole" VESK_DRAW_WHOLE=1
whole_first=$first whole_last=$last

# A busy level: the automatic player starts the first level from the main menu; its frames are
# sampled a few seconds in, while it aims, shoots and the trains run.
level_home="$work/level"
level_log="$level_home/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log"
start_program "$level_home" VESK_AUTOPLAY=1
wait_log "$level_log" "GameController::startGame(): Starting level 0." 120
sleep 4
window_samples "$level_home"
level_first=$first level_last=$last level_overdraw=$overdraw
stop_program

# The peak of the heap in play, counted by heaptrack over the same path (start, menu, level).
heap_peak=-
if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  heap_home="$work/heap"
  wrapper=(heaptrack -o "$work/heap/profile")
  mkdir -p "$heap_home"
  heap_log="$heap_home/Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log"
  start_program "$heap_home" VESK_AUTOPLAY=1
  wait_log "$heap_log" "GameController::startGame(): Starting level 0." 300
  sleep 8
  stop_program
  unset wrapper
  # (A pattern that matches nothing is no failure here: heaptrack writes one kind of file.)
  profile=
  for candidate in "$work"/heap/profile*.zst "$work"/heap/profile*.gz; do
    if [ -f "$candidate" ]; then profile=$candidate; break; fi
  done
  if [ -n "$profile" ]; then
    # Only the summary is needed: no backtrace tables, and a bounded time to read the profile.
    heap_peak=$(timeout 300 heaptrack_print -f "$profile" -p 0 -a 0 -T 0 -l 0 2>/dev/null |
      awk '/^peak heap memory consumption:/ {print $5}') || heap_peak=-
    [ -n "$heap_peak" ] || heap_peak=-
  else
    echo "measure_program: heaptrack wrote no profile" >&2
  fi
fi

python3 - "$first_at_menu" "$first_first" "$first_last" "$first_hwm" "$level_first" "$level_last" \
  "$first_overdraw" "$level_overdraw" "$heap_peak" "$returning_first" "$returning_last" "$whole_first" "$whole_last" <<'PY'
import re, sys
parse = lambda a: [float(a.split()[0])] + [int(x) for x in a.split()[1:]]
at_menu, first, last = (parse(a) for a in sys.argv[1:4])
hwm = int(sys.argv[4])
level_first, level_last = parse(sys.argv[5]), parse(sys.argv[6])
menu_overdraw, level_overdraw, heap_peak = sys.argv[7], sys.argv[8], sys.argv[9]
returning_first, returning_last, whole_first, whole_last = (parse(a) for a in sys.argv[10:14])
def row(name, figure, unit, bound="-"):
    print(f"bench-row:{name}\t{figure}\t{unit}\t{bound}")
row("start to interactive main menu: main thread CPU", f"{at_menu[2] / 1e9:.3f}", "s")

# CPU per frame of all threads over a window.
def cpu_per_frame(label, a, b):
    frames = b[1] - a[1]
    if frames <= 0:
        sys.exit(f"measure_program: no frames in the {label} window")
    return (b[2] + b[3] + b[4] - a[2] - a[3] - a[4]) / frames / 1e6

# The rows of a window of frames; returns the CPU per frame of all threads.
def frame_rows(label, a, b, all_bound):
    frames = b[1] - a[1]
    all_threads = cpu_per_frame(label, a, b)
    per_frame = lambda i: (b[i] - a[i]) / frames / 1e6
    row(f"{label}: frames per second", f"{frames / (b[0] - a[0]):.1f}", "fps")
    row(f"{label}: CPU per frame, all threads", f"{all_threads:.3f}", "ms", all_bound)
    row(f"{label}: main thread CPU per frame", f"{per_frame(2):.3f}", "ms", "2" if "menu" in label else "-")
    row(f"{label}: llvmpipe threads CPU per frame", f"{per_frame(3):.3f}", "ms")
    row(f"{label}: other threads CPU per frame", f"{per_frame(4):.3f}", "ms")
    return all_threads

first_start = "name-entry dialog over the main menu, first start 1280x1024"
frame_rows(first_start, first, last, "15")
# A figure that could not be read is a failed row, not a missing one.
row(f"{first_start}: fragments shaded per viewport pixel (overdraw)", menu_overdraw if menu_overdraw != "-" else "failed", "x", "1.6")
returning = "main menu, returning player 1280x1024"
in_part = frame_rows(returning, returning_first, returning_last, "10")
whole = cpu_per_frame(f"{returning}, drawn whole", whole_first, whole_last)
row(f"{returning}, drawn whole: CPU per frame, all threads", f"{whole:.3f}", "ms")
row(f"{returning}: CPU per frame drawn in part / drawn whole", f"{in_part / whole:.3f}", "x", "0.6")
frame_rows("busy level 1280x1024", level_first, level_last, "18")
row("busy level 1280x1024: fragments shaded per viewport pixel (overdraw)", level_overdraw if level_overdraw != "-" else "failed", "x", "1.6")
row("peak resident memory in the main menu", f"{hwm / 1024:.1f}", "MB", "150")
m = re.match(r"([\d.]+)([KMG]?)B?", heap_peak)
if m:
    scale = {"": 1 / 1e6, "K": 1e-3, "M": 1.0, "G": 1e3}[m.group(2)]
    row("peak heap from start through the first level (heaptrack)", f"{float(m.group(1)) * scale:.1f}", "MB", "40")
else:
    row("peak heap from start through the first level (heaptrack)", "failed", "MB", "40")
PY
