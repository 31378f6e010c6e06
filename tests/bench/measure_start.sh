#!/usr/bin/env bash
# Start-up of the release program (tools/bench.sh passes its build folder) as a returning player
# sees it: one who has started the game before, had the language chosen and given a name. Each
# run is alone, at 1280x1024 on Mesa's software OpenGL under Xvfb, from a copy of the same user
# data, and each figure is the median of the runs (VESK_START_RUNS, at least 5; 7 by default):
# - exec to the first frame shown at full size: from launching the program to its device showing
#   the first frame drawn straight into the window at the presentation's size (the device prints
#   that moment when VESK_DRAW_STATS is set);
# - start to an interactive main menu with the logos skipped: the wall-clock time from launching the
#   program to the main menu taking input ("Global::saveUserData(): Saving." in the log), and the
#   same from the engine's first log line by the log's own time stamps.
# The logos close on Space: one xdotool process, started with the program, presses and releases
# it every 40 ms all along (the program reads the keyboard once per frame), so that a logo closes
# within a few frames of showing and no process is started while the program runs.
# Prints "bench-row:NAME<TAB>FIGURE<TAB>UNIT<TAB>BOUND" lines.
#
# Usage: tests/bench/measure_start.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
if [ -z "${DISPLAY:-}" ]; then exec "$(dirname "$0")/../support/own_display.sh" 1280x1024x24 bash "$0" "$@"; fi
for tool in xdotool python3; do
  command -v "$tool" >/dev/null || { echo "measure_start: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$build/bin/VeskDiruzuri" "$work" "${VESK_START_RUNS:-7}" <<'PY'
import os, re, shutil, signal, statistics, subprocess, sys, time

exe, work, runs = sys.argv[1], sys.argv[2], max(5, int(sys.argv[3]))
LOG = "Morvane studios/VeskDiruzuri/1.47/VeskDiruzuri.log"
MENU = "Global::saveUserData(): Saving."

def row(name, figure, unit, bound="-"):
    print(f"bench-row:{name}\t{figure}\t{unit}\t{bound}", flush=True)

def launch(home, **extra):
    env = dict(os.environ, VESK_DATA_HOME=home, SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1", **extra)
    out, err = open(os.path.join(home, "stdout"), "wb"), open(os.path.join(home, "stderr"), "wb")
    return subprocess.Popen([exe], env=env, stdout=out, stderr=err)

def wait_for(program, path, pattern, seconds):
    """Polls a file until a line matches; the match, or exits when the program ends first."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if program.poll() is not None:
            sys.exit(f"measure_start: the program ended before '{pattern}'")
        try:
            with open(path, encoding="utf-8-sig", errors="replace") as f:
                m = re.search(pattern, f.read())
            if m:
                return m
        except FileNotFoundError:
            pass
        time.sleep(0.002)
    sys.exit(f"measure_start: no '{pattern}' within {seconds} s")

def stop(program):
    program.send_signal(signal.SIGTERM)
    try:
        if program.wait(timeout=60) != 0:
            sys.exit("measure_start: the program did not end cleanly")
    except subprocess.TimeoutExpired:
        program.kill()
        sys.exit("measure_start: the program did not end within a minute of SIGTERM")

# The returning player: a first start played by the automatic player up to the main menu after
# the name is given; the program saves the player as it ends.
player = os.path.join(work, "player")
os.makedirs(player)
first = launch(player, VESK_AUTOPLAY="1")
wait_for(first, os.path.join(player, LOG), r"ContextMainGame in front again", 120)
stop(first)
os.remove(os.path.join(player, LOG))

presses = " ".join(["keydown space sleep 0.02 keyup space sleep 0.02"] * 750)  # 30 s
frame_times, menu_times, menu_walls = [], [], []
for run in range(runs):
    home = os.path.join(work, f"run{run}")
    shutil.copytree(player, home)
    presser = subprocess.Popen(["xdotool"] + presses.split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    launched = time.time()
    program = launch(home, VESK_DRAW_STATS="1")
    log = os.path.join(home, LOG)
    wait_for(program, log, re.escape(MENU), 60)
    menu_wall = time.time() - launched
    presser.kill()
    presser.wait()
    shown = wait_for(program, os.path.join(home, "stderr"), r"first full-size frame shown at ([\d.]+)", 10)
    stop(program)
    subprocess.run(["xdotool", "keyup", "space"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The log's time stamps are the milliseconds since the line before.
    total_ms = 0
    for line in open(log, encoding="utf-8-sig"):
        m = re.match(r"\+(\d+)\t", line)
        if m:
            total_ms += int(m.group(1))
        if MENU in line:
            break
    frame_times.append(float(shown.group(1)) - launched)
    menu_times.append(total_ms / 1000)
    menu_walls.append(menu_wall)
    print(f"measure_start: run {run + 1}: first frame {frame_times[-1]:.3f} s, menu {menu_times[-1]:.3f} s (log), "
          f"{menu_wall:.3f} s (wall clock)", file=sys.stderr)
    shutil.rmtree(home)

median = lambda values: f"{statistics.median(values):.3f}"
row(f"exec to first full-size frame, returning player (median of {runs})", median(frame_times), "s", "0.4")
row(f"start to interactive main menu, logos skipped, returning player (wall clock from launch, median of {runs})",
    median(menu_walls), "s", "0.45")
row(f"start to interactive main menu, logos skipped, returning player (log, median of {runs})", median(menu_times), "s")
PY
