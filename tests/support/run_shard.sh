#!/usr/bin/env bash
# Runs one shard of a test program, as CTest does: run_shard.sh PROGRAM SHARDS INDEX [FILTER]
#
# The program runs its part of the tests (GoogleTest's sharding: the INDEX-th of SHARDS parts of
# those FILTER selects) in one process, in an order shuffled by a seed: VESK_TEST_SEED when set
# (tools/check.sh sets one for the whole run, so that a shard run again repeats the order),
# a random one otherwise. The seed is printed first; a failing shard ends with the command that
# runs it again in the same order and with each failed test's own command. The program runs through
# run_test_program.sh, which runs it again only when LeakSanitizer's tracer crashed at its exit
# after all its tests passed.
set -uo pipefail
program=$1 shards=$2 index=$3 filter=${4:-*}
seed=${VESK_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
name=$(basename "$program")
echo "$name: shard $((index + 1)) of $shards, tests '$filter', shuffled with seed $seed"
log=$(mktemp "${TMPDIR:-/tmp}/vesk-shard-XXXXXX")
trap 'rm -f "$log"' EXIT
GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index "$(dirname "$0")/run_test_program.sh" \
  "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_filter="$filter" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo
  echo "$name: shard $((index + 1)) of $shards failed (status $status), seed $seed. The same tests in the same order:"
  echo "  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index $program --gtest_shuffle --gtest_random_seed=$seed --gtest_filter='$filter'"
  failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).* ([0-9]* ms)$/\1/p' "$log" | sort -u)
  if [ -n "$failed" ]; then
    echo "Each failed test alone:"
    for test in $failed; do echo "  $program --gtest_filter='$test'"; done
  else
    echo "No test failed: the program itself ended so (the last test started: $(sed -n 's/^\[ RUN      \] //p' "$log" | tail -1))."
  fi
fi
exit "$status"
