#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs all tests: the unit and
# server tests through CTest, then the browser tests and the load and fault
# tests against the real server, then each fuzz target for a short bounded
# time (PL_FUZZ_SECONDS, default 10).
# PL_UNIT_ONLY=1 runs the CTest part alone (CI's sanitizer build does).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -DPL_WERROR=ON ${PL_CMAKE_FLAGS:-}
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
if [ "${PL_UNIT_ONLY:-0}" != 1 ]; then
  PL_BUILD_DIR="$build" bash tools/browser-tests.sh
  PL_BUILD_DIR="$build" bash tools/load-tests.sh
  PL_FUZZ_SECONDS=${PL_FUZZ_SECONDS:-10} PL_FUZZ_JOBS="$jobs" bash tools/fuzz.sh
fi
