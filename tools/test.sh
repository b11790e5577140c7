#!/usr/bin/env bash
# Builds everything (warnings as errors) in its own build folder and runs all
# tests: the unit and server tests through CTest, then the browser tests and
# the load and fault tests against the real server, then each fuzz target for
# a short bounded time (PL_FUZZ_SECONDS, default 10). Every stage runs even
# when an earlier one failed (those that need the build skip when it failed);
# the last line adds up all stages as "N passed, N failed", and the exit
# status is non-zero when anything failed.
#
# Environment: PL_BUILD_DIR (default build-tests; the server of
# tools/run-server.sh is built in build/ with other flags), PL_CMAKE_FLAGS
# (more cmake options), PL_JOBS (build and CTest jobs, default the core
# count), PL_UNIT_ONLY=1 (the CTest part alone, as CI's sanitizer build does).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${PL_BUILD_DIR:-build-tests}
jobs=${PL_JOBS:-$(nproc)}
logs=$build/test-logs

passed=0
failed=0
summary=()

# Adds a stage's counts. A stage that failed without telling its counts (it
# did not build or could not start its runner) counts as one failure.
count() {  # stage status passed failed
  local stage=$1 status=$2 p=${3:-} f=${4:-}
  if [ -z "$p" ] || [ -z "$f" ]; then
    p=0
    f=$(( status == 0 ? 0 : 1 ))
  elif [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
    f=1
  fi
  passed=$((passed + p))
  failed=$((failed + f))
  local line
  line=$(printf '%-8s %5d passed, %d failed%s' "$stage" "$p" "$f" \
           "$([ "$status" -eq 0 ] || echo " (exit $status)")")
  summary+=("  $line")
  printf '== %s: %d passed, %d failed, %s\n' "$stage" "$p" "$f" "$(stage_time)"
}

# The time since the stage started, as "12.3 s".
stage_time() {
  local ms=$(( ($(date +%s%N) - stage_start) / 1000000 ))
  printf '%d.%01d s' $((ms / 1000)) $((ms % 1000 / 100))
}

# Runs a stage, showing its output and keeping it in $logs/<stage>.log; its
# first line says that it starts, and count's line when it has ended.
stage_start=0
stage() {  # name command...
  local name=$1
  shift
  echo "== $name: started"
  stage_start=$(date +%s%N)
  "$@" 2>&1 | tee "$logs/$name.log"
  return "${PIPESTATUS[0]}"
}

# The passed and failed counts of node's test runner in a log.
node_counts() {
  local p f c
  p=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$1" | tail -1)
  f=$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$1" | tail -1)
  c=$(sed -n 's/^# cancelled \([0-9]*\)$/\1/p' "$1" | tail -1)
  [ -n "$p" ] && [ -n "$f" ] && echo "$p $((f + ${c:-0}))"
}

mkdir -p "$logs"
built=0
status=0
stage build bash -c "cmake -S . -B '$build' -DPL_WERROR=ON ${PL_CMAKE_FLAGS:-} &&
                     cmake --build '$build' -j '$jobs'" || status=$?
if [ "$status" -eq 0 ]; then
  built=1
  echo "== build: built, $(stage_time)"
else
  count build "$status"
fi

if [ "$built" = 1 ]; then
  status=0
  stage ctest ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$logs/ctest.log" | tail -1)
  bad=$(sed -n 's/.*, \([0-9]*\) tests failed out of [0-9]*$/\1/p' "$logs/ctest.log" | tail -1)
  if [ -n "$total" ] && [ -n "$bad" ]; then
    count ctest "$status" $((total - bad)) "$bad"
  else
    count ctest "$status"
  fi
fi

if [ "${PL_UNIT_ONLY:-0}" != 1 ]; then
  if [ "$built" = 1 ]; then
    status=0
    stage browser env PL_BUILD_DIR="$build" bash tools/browser-tests.sh || status=$?
    count browser "$status" $(node_counts "$logs/browser.log")
    status=0
    stage load env PL_BUILD_DIR="$build" bash tools/load-tests.sh || status=$?
    count load "$status" $(node_counts "$logs/load.log")
  fi
  status=0
  stage fuzz env PL_FUZZ_SECONDS="${PL_FUZZ_SECONDS:-10}" PL_JOBS="$jobs" bash tools/fuzz.sh || status=$?
  count fuzz "$status" $(sed -n 's/^fuzz.sh: \([0-9]*\) targets passed, \([0-9]*\) failed.*/\1 \2/p' \
                         "$logs/fuzz.log" | tail -1)
fi

echo "== all stages (logs in $logs)"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
