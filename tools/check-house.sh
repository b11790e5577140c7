#!/usr/bin/env bash
# Checks what the build does not: that the C++ sources keep the house format
# (tools/format.sh --check), and that every generated file of the repository
# comes out of its generator byte for byte as committed: the angle kernel
# tables, the sidereal offset table, the series tables (from the term lists
# in ../shared/series, or PL_SERIES_DIR; outside CI they are passed over
# with a notice when that folder is missing) and both parts of the golden corpus
# (written anew by the corpus programs of a build). Lists every file that
# differs and exits 1 if there is one.
#
#   tools/check-house.sh
#
# Environment: PL_BUILD_DIR (the build whose corpus programs write the
# corpus, default build-tests; built here if they are missing), PL_SERIES_DIR,
# PL_JOBS (build jobs, default the core count).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BUILD_DIR:-build-tests}
jobs=${PL_JOBS:-$(nproc)}
series=${PL_SERIES_DIR:-$(cd .. && pwd)/shared/series}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
faults=0

# Compares a file written anew with the committed one.
same() {  # written committed
  if cmp -s "$1" "$2"; then
    echo "  same: $2"
  else
    echo "  DIFFERS: $2 (not what its generator writes)"
    faults=1
  fi
}

echo "== format (tools/format.sh --check)"
if ! bash tools/format.sh --check; then
  echo "  the files above are not in the house format (bash tools/format.sh)"
  faults=1
fi

echo "== generated tables"
python3 tools/gen_angle_tables.py >"$scratch/AngleTables.h"
same "$scratch/AngleTables.h" foundation/AngleTables.h
python3 tools/gen_sidereal_table.py >"$scratch/SiderealOffsetTable.cpp"
same "$scratch/SiderealOffsetTable.cpp" foundation/SiderealOffsetTable.cpp
if [ -d "$series" ]; then
  mkdir "$scratch/series"
  python3 tools/gen_series_tables.py --series-dir "$series" --out-dir "$scratch/series" >/dev/null
  for written in "$scratch"/series/*; do
    same "$written" "ephemeris/$(basename "$written")"
  done
elif [ "${CI:-}" = true ]; then
  echo "  DIFFERS: no term lists in $series to write the series tables from"
  faults=1
else
  echo "  not checked: no term lists in $series to write the series tables from (in CI this fails)"
fi

echo "== golden corpus"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target chart_corpus page_corpus >/dev/null
"$build/tools/golden/chart_corpus" --write "$scratch/charts.txt" >/dev/null
same "$scratch/charts.txt" tests/golden/charts.txt
"$build/tools/golden/page_corpus" "$build/server/libpricelevels.so" \
    --write "$scratch/pages.txt" >/dev/null
same "$scratch/pages.txt" tests/golden/pages.txt

exit "$faults"
