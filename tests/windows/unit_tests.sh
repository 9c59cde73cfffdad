#!/usr/bin/env bash
# The layer's off-screen unit tests and the Win32 ones, built for Windows, run under Wine.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
code=0
"$WINE" "$BUILD/tests/windows/unit_tests.exe" 2>&1 | tr -d '\r' >"$WORK/unit.log" || code=$?
tail -n 3 "$WORK/unit.log"
# A failure names the tests that failed (GoogleTest lists them last), or says how it ended.
if ((code != 0)) || ! grep -q '^\[  PASSED  \]' "$WORK/unit.log"; then
    failed=$(grep '^\[  FAILED  \] [A-Za-z]' "$WORK/unit.log" |
        sed 's/^\[  FAILED  \] //; s/ ([0-9]* ms)$//' | sort -u | tr '\n' ' ' || true)
    fail "unit tests under Wine (exit code $code):" \
        "${failed:-no test failed, but the run did not end in PASSED: $(tail -n 1 "$WORK/unit.log")}"
fi
