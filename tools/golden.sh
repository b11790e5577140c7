#!/usr/bin/env bash
# Writes the golden corpus anew from the code as it stands: the chart records
# (tests/golden/charts.txt) and the module's answers (tests/golden/pages.txt).
#
#   tools/golden.sh [charts|pages|all]     (default: all)
#
# Environment: PL_GOLDEN_BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_GOLDEN_BUILD_DIR:-build}
what=${1:-all}
cmake -S . -B "$build" >/dev/null
case "$what" in
  charts) targets=(chart_corpus) ;;
  pages) targets=(page_corpus) ;;
  all) targets=(chart_corpus page_corpus) ;;
  *) echo "usage: tools/golden.sh [charts|pages|all]" >&2; exit 2 ;;
esac
cmake --build "$build" -j 4 --target "${targets[@]}" >/dev/null
if [ "$what" != pages ]; then
  "$build/tools/golden/chart_corpus" --write tests/golden/charts.txt
fi
if [ "$what" != charts ]; then
  "$build/tools/golden/page_corpus" "$build/server/libpricelevels.so" --write tests/golden/pages.txt
fi
git status --short tests/golden
