#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for a bounded number of inputs from its seed corpus, as many targets at a time as there are
# processors. The JPEG reader, by far the slowest per input (pictures of several megapixels), is
# bounded by time instead: JPEG_SECONDS (default 15) of fuzzing. Skipped when clang is not installed.
# Usage: tools/fuzz.sh [--build FOLDER] [runs per target, default 10000]
# With --build, the targets are taken from that folder, already built by clang with the
# sanitizers and -DVESK_FUZZ=ON (tools/check.sh does so); without it, build/fuzz is configured.
set -euo pipefail
cd "$(dirname "$0")/.."
build=""
if [ "${1:-}" = "--build" ]; then
  build=$2
  shift 2
fi
runs=${1:-10000}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, skipping the fuzz targets"
  exit 0
fi
targets=(fuzz_wad fuzz_signed_file fuzz_ini fuzz_utf8 fuzz_format fuzz_packet fuzz_tga fuzz_bmp fuzz_jpg fuzz_codepointlut fuzz_vorbis fuzz_preload fuzz_net_messages fuzz_trains fuzz_net_test_reply fuzz_savedgame)
# Optimised a little (-O1, as libFuzzer advises): pictures of several megapixels stay well inside
# the time limit per input.
if [ -z "$build" ]; then
  build=build/fuzz
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_FUZZ=ON -DVESK_TESTS=OFF \
    -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
export VESK_SILENT_ERRORS=1 ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jpeg_seconds=${JPEG_SECONDS:-15}

# One target: its corpus copied, its inputs run; the log in $work/<target>.log, the exit status in
# $work/<target>.status.
fuzz_one() {
  local target=$1
  local corpus="$work/$target"
  mkdir -p "$corpus" "$work/$target.artifacts"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  # Pictures of several megapixels need more than 4 KiB even when they compress well.
  local max_len=4096
  [ "$target" = fuzz_jpg ] && max_len=16384
  # A saved game is read up to its whole 65,536 bytes.
  [ "$target" = fuzz_savedgame ] && max_len=65536
  local bound=(-runs="$runs")
  [ "$target" = fuzz_jpg ] && bound=(-max_total_time="$jpeg_seconds")
  local status=0
  "$build"/bin/"$target" "${bound[@]}" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$target.artifacts/" "$corpus" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

# The slowest first, so that the others fill the time beside them.
order=(fuzz_jpg fuzz_savedgame)
for target in "${targets[@]}"; do
  [ "$target" = fuzz_jpg ] || [ "$target" = fuzz_savedgame ] || order+=("$target")
done
jobs=$(nproc)
running=0
for target in "${order[@]}"; do
  fuzz_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for target in "${targets[@]}"; do
  if [ "$target" = fuzz_jpg ]; then echo "fuzz: $target (${jpeg_seconds} s)"; else echo "fuzz: $target ($runs inputs)"; fi
  if [ "$(cat "$work/$target.status" 2>/dev/null || echo 1)" != 0 ]; then
    tail -n 60 "$work/$target.log"
    mkdir -p "$build"/artifacts && cp "$work/$target.artifacts"/* "$build"/artifacts/ 2>/dev/null || true
    echo "fuzz: $target FAILED (artifacts in $build/artifacts)"
    failed=1
    continue
  fi
  grep -E "^Done|DONE" "$work/$target.log" | tail -n 1 || true
done
[ "$failed" = 0 ] || exit 1
echo "fuzz: all targets ran clean"
