#!/usr/bin/env bash
# Compares the eclipse search's and the New Moon choice's shortcuts with the
# searches without them over every lunation of the years -1500 to 3500 (the
# New Moon choice at chart times around each New Moon, with the bound it
# relies on), at each search setting of the comparison tests
# (tests/chart/EclipseShortcutsTest.cpp), over whole charts
# at PL_ECLIPSE_COMPARE_MOMENTS moments (default 48) and over a sweep of
# far-off chart times; prints the counts and the time taken. CTest runs the
# same tests on a sample.
#
# Environment: PL_BUILD_DIR (default build-compare, a Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BUILD_DIR:-build-compare}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 --target chart_tests >/dev/null
start=$(date +%s)
PL_ECLIPSE_COMPARE_STRIDE=1 PL_ECLIPSE_COMPARE_MOMENTS=${PL_ECLIPSE_COMPARE_MOMENTS:-48} \
  "$build/tests/chart_tests" --gtest_filter='EclipseShortcutsTest.*'
echo "whole comparison: $(( $(date +%s) - start )) s"
