#!/bin/sh
# Prints each GoogleTest case that skipped itself in the last CTest run of a
# build folder, with the reason it gave (GTEST_SKIP() << "reason"), read
# from the folder's log, and each script test that printed a line
# "Skipped: reason" (its SKIP_REGULAR_EXPRESSION). CTest names a skipped
# test but never shows why, and a run of a whole test program (the Windows
# program tests) hides its skips.
#   sh cmake/skipped_tests.sh BUILD_FOLDER
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  # A test of the CTest run, in the order the parallel run finished them.
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); run = $0; next }
  # A script test (no GoogleTest) that skipped itself: why, on one line.
  /^Skipped: / { lines[++count] = "  " run ": " substr($0, 10); next }
  /^\[ RUN      \] / { name = substr($0, 14); reason = ""; inside = 0; next }
  /: Skipped$/ { inside = 1; next }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
    if (index(run, name) != 1) {
      name = run " / " name
    }
    if (reason == "") {
      reason = "(no reason given)"
    }
    lines[++count] = "  " name ": " reason
    inside = 0
    next
  }
  /^\[/ { inside = 0 }
  inside { reason = reason (reason == "" ? "" : " ") $0 }
  END {
    if (count > 0) {
      print "Skipped, and why:"
      for (i = 1; i <= count; ++i) {
        print lines[i]
      }
    }
  }
' "$log"
