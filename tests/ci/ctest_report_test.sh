#!/usr/bin/env bash
# What CI prints after CTest's run (tests/support/ctest_report.py), from a fixture of CTest's JUnit
# file: the shard run again after the tracer's crash; each test GoogleTest skipped inside a passing
# shard or in an entry of its own, with its message (of two lines, or none); each script that ended
# with SKIP_RETURN_CODE, with the last line it printed (or that it printed none); nothing of the
# passing and failing tests.
#
# Usage: ctest_report_test.sh SUPPORT_FOLDER
here=$(dirname "$0")
diff -u "$here/ctest-report.txt" <(python3 "$1/ctest_report.py" "$here/ctest-results.xml") && echo "The report is as expected."
