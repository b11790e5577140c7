#!/usr/bin/env bash
# Builds everything (warnings as errors) and runs all tests through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -DPL_WERROR=ON ${PL_CMAKE_FLAGS:-}
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
