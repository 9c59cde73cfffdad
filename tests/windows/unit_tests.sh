#!/usr/bin/env bash
# The layer's off-screen unit tests and the Win32 ones, built for Windows, run under Wine.
source "$(dirname "$0")/lib.sh" "$@"

start_x 1024x768
"$WINE" "$BUILD/tests/windows/unit_tests.exe" 2>&1 | tr -d '\r' | tee "$WORK/unit.log" | tail -n 3
grep -q '^\[  PASSED  \]' "$WORK/unit.log" && ! grep -q FAILED "$WORK/unit.log" ||
    fail "unit tests under Wine: $(grep FAILED "$WORK/unit.log" | head -n 5)"
