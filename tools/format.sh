#!/usr/bin/env bash
# Formats the C++ sources that git tracks with the house style of
# .clang-format, in place. The generated tables (ephemeris/*Terms.*,
# foundation/AngleTables.h, foundation/SiderealOffsetTable.cpp) keep the
# layout of their generators.
#
#   tools/format.sh [--check]   (--check: change nothing, list the files that
#                                would change and exit 1 if there are any)
#
# Needs clang-format (Debian's package clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' |
  grep -v -E '^ephemeris/[A-Za-z]+Terms\.(cpp|h)$|^foundation/AngleTables\.h$|^foundation/SiderealOffsetTable\.cpp$')
if [ "${1:-}" = --check ]; then
  changed=0
  for f in "${files[@]}"; do
    if ! clang-format "$f" | cmp -s - "$f"; then
      echo "$f"
      changed=1
    fi
  done
  exit "$changed"
fi
clang-format -i "${files[@]}"
