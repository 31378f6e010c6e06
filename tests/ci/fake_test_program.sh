#!/usr/bin/env bash
# A stand-in for a sanitized GoogleTest program, for the tests of how CI runs test programs: prints
# what such a program prints for the outcome of this run and ends with its status. The outcome of
# the n-th run (counted in the file FAKE_RUNS_FILE) is the n-th word of FAKE_OUTCOMES, the last
# word for every later run:
#   pass         two tests pass (status 0)
#   fail         one of the two tests fails (status 1)
#   tracer       both pass, then LeakSanitizer's tracer crashes at exit (status 1)
#   fail-tracer  one fails, then the tracer crashes at exit (status 1)
# With --gtest_list_tests it lists its two tests.
set -u
if [[ " $* " == *" --gtest_list_tests "* ]]; then
  printf 'Fake.\n  First\n  Second\n'
  exit 0
fi
runs=$(( $(cat "$FAKE_RUNS_FILE" 2>/dev/null || echo 0) + 1 ))
echo "$runs" > "$FAKE_RUNS_FILE"
read -ra outcomes <<< "$FAKE_OUTCOMES"
outcome=${outcomes[$(( runs <= ${#outcomes[@]} ? runs - 1 : ${#outcomes[@]} - 1 ))]}
echo "[==========] Running 2 tests from 1 test suite."
echo "[ RUN      ] Fake.First"
echo "[       OK ] Fake.First (0 ms)"
echo "[ RUN      ] Fake.Second"
case "$outcome" in
  fail*)
    echo "fake.cpp:9: Failure"
    echo "Expected equality of these values: 1 and 2"
    echo "[  FAILED  ] Fake.Second (0 ms)"
    echo "[==========] 2 tests from 1 test suite ran. (1 ms total)"
    echo "[  PASSED  ] 1 test."
    echo "[  FAILED  ] 1 test, listed below:"
    echo "[  FAILED  ] Fake.Second"
    echo
    echo " 1 FAILED TEST"
    status=1 ;;
  *)
    echo "[       OK ] Fake.Second (0 ms)"
    echo "[==========] 2 tests from 1 test suite ran. (1 ms total)"
    echo "[  PASSED  ] 2 tests."
    status=0 ;;
esac
case "$outcome" in
  *tracer)
    {
      echo "Tracer caught signal 11: addr=0x0 pc=0x7f3a1c2b4e10 sp=0x7f3a17ffed40"
      echo "==4242==LeakSanitizer has encountered a fatal error."
      echo "==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1"
      echo "==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)"
    } >&2
    status=1 ;;
esac
exit "$status"
