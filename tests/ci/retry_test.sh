#!/usr/bin/env bash
# How CI runs test programs (tests/support: run_ctest.sh, run_shard.sh, run_test_program.sh), on a
# stand-in program (fake_test_program.sh): an entry that fails is not run again, so a failure that
# passes on a second run fails CI; only a run whose tests all passed and whose exit LeakSanitizer's
# tracer crashed is run again, at most twice, and CI's output names it. Each case runs as a shard
# (run_shard.sh) and as a test with an entry of its own (run_test_program.sh, as
# gtest_discover_tests runs it), each alone through run_ctest.sh, as tools/check.sh runs the suite.
#
# Usage: retry_test.sh CMAKE SUPPORT_FOLDER
set -u
cmake=$1
support=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-retry-XXXXXX")
trap 'rm -rf "$work"' EXIT
# name : outcome of each run (fake_test_program.sh) : what CI makes of it : runs
cases=(
  "FailsOnceThenPasses:fail pass:fails:1"
  "TracerCrashThenPasses:tracer pass:passes:2"
  "TracerCrashAfterAFailedTest:fail-tracer pass:fails:1"
  "TracerCrashEveryRun:tracer:fails:3"
  "TracerCrashTwiceThenPasses:tracer tracer pass:passes:3"
  "Passes:pass:passes:1"
)
{
  echo "cmake_minimum_required(VERSION 3.20)"
  echo "project(ci_cases NONE)"
  echo "enable_testing()"
  for entry in "${cases[@]}"; do
    IFS=: read -r name outcomes _ _ <<< "$entry"
    echo "add_test(NAME shard.$name COMMAND \"$support/run_shard.sh\" \"$here/fake_test_program.sh\" 1 0)"
    echo "add_test(NAME own.$name COMMAND \"$support/run_test_program.sh\" \"$here/fake_test_program.sh\" --gtest_filter=Fake.First --gtest_also_run_disabled_tests)"
    for kind in shard own; do
      echo "set_tests_properties($kind.$name PROPERTIES ENVIRONMENT \"FAKE_RUNS_FILE=$work/$kind.$name.runs;FAKE_OUTCOMES=$outcomes\")"
    done
  done
} > "$work/CMakeLists.txt"
"$cmake" -S "$work" -B "$work/build" > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
failures=0
for entry in "${cases[@]}"; do
  IFS=: read -r name _ expected runs <<< "$entry"
  for kind in shard own; do
    test="$kind.$name"
    "$support/run_ctest.sh" "$work/build" -R "^$test\$" > "$work/$test.out" 2>&1
    status=$?
    got=passes
    [ "$status" -ne 0 ] && got=fails
    ran=$(cat "$work/$test.runs" 2>/dev/null || echo 0)
    reruns=$(grep -c "^  $test: Rerun (" "$work/$test.out")
    if [ "$got" != "$expected" ] || [ "$ran" != "$runs" ] || [ "$reruns" != "$((runs - 1))" ]; then
      echo "FAILED $test: CI $got (expected: $expected), runs of the program: $ran (expected: $runs), reruns named after the run: $reruns (expected: $((runs - 1))). CI's output:"
      sed 's/^/    /' "$work/$test.out"
      failures=$((failures + 1))
    else
      echo "ok $test: CI $got, runs of the program: $ran"
      grep "^  $test: Rerun (" "$work/$test.out"
    fi
  done
done
exit $(( failures > 0 ))
