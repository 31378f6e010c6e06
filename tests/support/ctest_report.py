#!/usr/bin/env python3
"""What a CTest run's console output does not show of its passing entries, read from the run's
JUnit file (ctest --output-junit, with the passing entries' whole output):

- the entries run again because LeakSanitizer's tracer crashed at a passing program's exit (the
  "Rerun" lines of tests/support/run_test_program.sh);
- every skipped test with its reason: GoogleTest's skipped tests (GTEST_SKIP, its message) inside
  any entry, and the entries that CTest counts as not run (a script's SKIP_RETURN_CODE, with the
  last line the script printed).

Usage: ctest_report.py JUNIT_FILE
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_RUN = re.compile(r"^\[ RUN      \] (\S+)$")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)$")
GTEST_SKIP_PLACE = re.compile(r": Skipped$")


def gtest_skips(output):
    """(test, reason) for each test that GoogleTest skipped in the output."""
    skips = []
    reason = None
    for line in output.splitlines():
        if GTEST_RUN.match(line):
            reason = None
        elif GTEST_SKIP_PLACE.search(line):
            reason = []
        elif (match := GTEST_SKIPPED.match(line)):
            text = " ".join(part.strip() for part in (reason or []) if part.strip())
            skips.append((match.group(1), text or "(no reason given)"))
            reason = None
        elif reason is not None:
            reason.append(line)
    return skips


def report(junit_file):
    lines = []
    reruns = []
    skipped = []
    for case in ElementTree.parse(junit_file).getroot().iter("testcase"):
        entry = case.get("name")
        output = case.findtext("system-out") or ""
        reruns += [f"  {entry}: {line}" for line in output.splitlines() if line.startswith("Rerun ")]
        tests = gtest_skips(output)
        skipped += [f"  {entry}: {reason}" if test == entry else f"  {entry}: {test}: {reason}" for test, reason in tests]
        if case.get("status") == "notrun" and not tests:
            printed = [line.strip() for line in output.splitlines() if line.strip()]
            cause = case.find("skipped")
            skipped.append(f"  {entry}: " + (printed[-1] if printed else
                                             f"(no reason printed; {cause.get('message') if cause is not None else 'not run'})"))
    if reruns:
        lines.append("Run again because LeakSanitizer's tracer crashed at a passing program's exit:")
        lines += reruns
    else:
        lines.append("No entry was run again.")
    if skipped:
        lines.append(f"Skipped ({len(skipped)}):")
        lines += skipped
    else:
        lines.append("No test was skipped.")
    return "\n".join(lines)


if __name__ == "__main__":
    print(report(sys.argv[1]))
