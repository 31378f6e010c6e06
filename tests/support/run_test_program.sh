#!/usr/bin/env bash
# Runs a test program for CTest: run_test_program.sh PROGRAM [ARGUMENT...]. A shard's run
# (run_shard.sh) and each test that has an entry of its own (the program's CROSSCOMPILING_EMULATOR,
# through which gtest_discover_tests runs it) go through here; a listing of the tests
# (--gtest_list_tests) runs as it is.
#
# The status is the program's. A failed run is run once more, at most twice, for one failure only:
# LeakSanitizer's tracer crashing at the exit of a sanitized program ("Tracer caught signal",
# tests/support/TestMain.cpp says why), after every one of its tests passed (GoogleTest's
# "[  PASSED  ]" line, no "[  FAILED  ]" line, no other sanitizer report). A line starting "Rerun"
# names the run and says why; tests/support/ctest_report.py lists those lines after CTest's run.
# Any other failure is the result at once.
set -uo pipefail
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac
reruns=2
# The run as the log names it: the program, its shard, its filter.
label=$(basename "$1")
if [ -n "${GTEST_TOTAL_SHARDS:-}" ]; then label+=" shard $((${GTEST_SHARD_INDEX:-0} + 1)) of $GTEST_TOTAL_SHARDS"; fi
for argument in "${@:2}"; do
  case "$argument" in --gtest_filter=*) label+=" $argument" ;; esac
done
log=$(mktemp "${TMPDIR:-/tmp}/vesk-run-XXXXXX")
trap 'rm -f "$log"' EXIT
# True when the run in the log failed only by the tracer's crash after all its tests passed.
tracer_crash_only() {
  grep -q 'Tracer caught signal' "$log" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
    grep -q '^\[  PASSED  \] ' "$log" &&
    ! grep -q '^\[  FAILED  \] ' "$log" &&
    ! grep -Eq '==[0-9]+==ERROR: |runtime error: |^SUMMARY: [A-Za-z]+Sanitizer' "$log"
}
run=1
while :; do
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] && exit 0
  if ! tracer_crash_only; then
    if grep -q 'Tracer caught signal' "$log"; then
      echo "Not run again: $label failed (status $status) with more than LeakSanitizer's tracer crash at its exit."
    fi
    exit "$status"
  fi
  if [ "$run" -gt "$reruns" ]; then
    echo "Not run again: $label: LeakSanitizer's tracer crashed at its exit in each of its $run runs."
    exit "$status"
  fi
  echo "Rerun ($run of at most $reruns) of $label: all its tests passed, then LeakSanitizer's tracer crashed at its exit (\"Tracer caught signal\", status $status)."
  run=$((run + 1))
done
