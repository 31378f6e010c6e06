#!/usr/bin/env bash
# Runs a build's tests as CI does: run_ctest.sh BUILD_FOLDER [CTEST_ARGUMENT...]
#
# Every entry runs once, and an entry that fails fails the run, with its output. (A test program
# whose tests all passed and whose exit LeakSanitizer's tracer crashed is run again by
# run_test_program.sh itself.) CTest shows nothing of the entries that pass; after its run,
# ctest_report.py lists from CTest's JUnit file of the run (in BUILD_FOLDER/Testing, with the whole
# output of each entry) the entries run again and every skipped test with its reason. The status is
# CTest's.
set -uo pipefail
build=$1
shift
results="$(cd "$build" && pwd)/Testing/ctest-results.xml"
rm -f "$results"
ctest --test-dir "$build" --output-on-failure --output-junit "$results" --test-output-size-passed 100000000 "$@"
status=$?
echo
if [ -f "$results" ]; then
  python3 "$(dirname "$0")/ctest_report.py" "$results" || status=1
else
  echo "CTest wrote no results ($results)."
  status=1
fi
exit "$status"
