#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, with its
# dictionary fuzz/dict/<target>.dict, on a copy of its committed seed corpus,
# so that the seeds in fuzz/corpus stay as they are. Exits non-zero when a
# target finds a crash, a sanitizer report, a broken property, a leak or a
# timeout; the input that did it is kept in <build>/artifacts/<target>/.
#
#   tools/fuzz.sh [target ...]     (default: every target)
#
# Environment: PL_FUZZ_BUILD_DIR (default build-fuzz), PL_FUZZ_SECONDS
# (seconds per target, default 20), PL_JOBS (build jobs, default the core
# count), CXX (default clang++).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${PL_FUZZ_SECONDS:-20}
jobs=${PL_JOBS:-$(nproc)}
cxx=${CXX:-clang++}
case "$cxx" in *clang*) ;; *) cxx=clang++ ;; esac

targets=(number_reader read_time_zone click_post form_body request host_request)
if [ $# -gt 0 ]; then targets=("$@"); fi

# Longest input of each target, bytes.
max_len() {
  case "$1" in
    number_reader | read_time_zone) echo 300 ;;
    form_body) echo 1024 ;;
    click_post) echo 2048 ;;
    *) echo 4096 ;;
  esac
}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER="$cxx"
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

failed=()
for t in "${targets[@]}"; do
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz.sh: no seed corpus fuzz/corpus/$t" >&2; exit 2; }
  work="$build/corpus-run/$t"
  artifacts="$build/artifacts/$t"
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  cp -R -p "fuzz/corpus/$t/." "$work/"
  echo "== fuzz_$t: $seconds s"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  status=0
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len="$(max_len "$t")" \
      "${dict[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" \
      2>"$build/fuzz_$t.log" || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ +DONE)' \
      "$build/fuzz_$t.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$t failed (exit $status); log: $build/fuzz_$t.log, input in $artifacts/" >&2
    grep -E -A12 'property broken|ERROR: |runtime error|SUMMARY' "$build/fuzz_$t.log" | head -60 >&2 || true
    failed+=("$t")
  fi
done

echo "fuzz.sh: $(( ${#targets[@]} - ${#failed[@]} )) targets passed, ${#failed[@]} failed ($seconds s each)"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
