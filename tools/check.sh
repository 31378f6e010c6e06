#!/usr/bin/env bash
# Sets up what is missing, builds the game, its data and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzzes a while, runs the tests in which memory runs out in a small
# build without sanitizers, and runs every test headless (Xvfb, software OpenGL, dummy audio).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
# No floor of the source includes a floor above it (the floors: VESK_FLOORS in CMakeLists.txt).
tools/check_layers.py
jobs=$(nproc)
# One configuration serves the tests, the benchmarks (built so that they keep compiling; only
# tools/bench.sh runs them) and the fuzz targets: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, every object carrying the fuzzers' coverage, optimised a little
# (-O1, as libFuzzer advises: pictures of several megapixels stay inside the fuzzers' time limit).
# The debug information is the line tables only, all that the sanitizers' reports and backtraces
# read (file, line, inlined function), and LLVM's linker links the large sanitized programs in a
# fraction of the system linker's time.
CC=clang CXX=clang++ cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVESK_SANITIZE=ON -DVESK_FUZZ=ON -DVESK_TESTS=ON -DVESK_BENCH=ON \
  -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld"
cmake --build build/check --parallel "$jobs"
# The readers of outside data are fuzzed for a bounded number of inputs each (the slow JPEG reader
# for a bounded time), side by side.
tools/fuzz.sh --build build/check
# The tests in which memory runs out, where it can run out. AddressSanitizer's operator new ends the
# process instead of throwing, and its shadow memory leaves no room for a memory limit: the
# sanitized build skips three of these tests and runs the other three without their limit. A small
# build without sanitizers, unoptimised, of their program alone (tests_memory: the files that hold
# them) runs all six under their limits, twice in a shuffled order, and each must run and pass. The
# engines that the tests make read the edition's settings beside the program: the sanitized
# build's copy.
echo "The tests in which memory runs out, in a build without sanitizers (build/memory):"
memory_tests=(
  WadArchiveDeathTest.AnEntryMemoryCannotHoldEndsInTheArchivesReportNotACrash
  MemoryImageFileDeathTest.APictureMemoryCannotHoldIsRefusedNotACrash
  AudioLibraryDeathTest.WhatMemoryCannotHoldFailsWithTheMemoryError
  WadArchiveDeathTest.ASizeClaimBeyondTheDataEndsInTheArchivesReportInLittleMemory
  MemoryImageFileDeathTest.AClaimBeyondTheDataIsRefusedInLittleMemory
  TextureTest.SkinsCrossingFarMoreTilesThanAPictureHasAreDamage
)
CC=clang CXX=clang++ cmake -S . -B build/memory -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_TESTS=ON -DVESK_MEMORY_TESTS=ON \
  -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld"
cmake --build build/memory --parallel "$jobs" --target tests_memory
cp build/check/bin/VeskDiruzuri.cfg.static build/memory/bin/
memory_filter=$(IFS=:; echo "${memory_tests[*]}")
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy VESK_SILENT_ERRORS=1 xvfb-run -a \
  build/memory/bin/tests_memory --gtest_filter="$memory_filter" --gtest_shuffle --gtest_repeat=2 2>&1 | tee build/memory/tests.log
for test in "${memory_tests[@]}"; do
  if ! grep -q "^\[       OK \] $test (" build/memory/tests.log; then
    echo "$test did not run and pass in build/memory" >&2
    exit 1
  fi
done
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy VESK_SILENT_ERRORS=1
# Each test program runs as a few shards, each one process running its part of the program's tests
# together in an order shuffled by a seed (tests/support/run_shard.sh): one seed for the whole run,
# printed here and by every shard, so that a failure can be run again in its order
# (VESK_TEST_SEED=<seed> tools/check.sh, or the command a failing shard prints). The seed comes
# from the commit checked out: every commit is tried in an order of its own, and a run of the same
# commit repeats it (a random one outside a git checkout).
commit=$(git rev-parse --short=7 HEAD 2>/dev/null || true)
if [ -n "$commit" ]; then default_seed=$(( 16#$commit % 99999 + 1 )); else default_seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 )); fi
export VESK_TEST_SEED=${VESK_TEST_SEED:-$default_seed}
echo "Tests shuffled with seed $VESK_TEST_SEED"
# Most short tests spend more of their time waiting (for the X server, for SDL's silent audio
# device to let go at its next buffer) than computing: twice as many run side by side as there are
# cores, so that one computes while another waits.
# Every entry runs once, and any failure fails the run. The one exception: LeakSanitizer's tracer now
# and then crashes at a sanitized test program's exit after all its tests passed ("Tracer caught
# signal 11"), on a busy two-core machine even twice running; such a run is run again, at most
# twice, by tests/support/run_test_program.sh, and named after the tests with every skipped test
# and its reason (tests/support/run_ctest.sh).
xvfb-run -a -s "-screen 0 1280x1024x24" \
  tests/support/run_ctest.sh build/check --parallel "$((jobs * 2))" --timeout 300
