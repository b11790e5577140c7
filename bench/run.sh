#!/usr/bin/env bash
# Builds the benchmark program (Release) and prints a table of medians: the
# body drivers, the calculator's chart, the New Moon and eclipse searches,
# whole clicks through the module and the memory of a session. It says what
# it is doing as it goes: the build, then each benchmark as it finishes.
#
#   bench/run.sh [REGEX]      (default: the figures the targets speak of)
#
# Environment: PL_BENCH_BUILD_DIR (default build-bench), PL_BENCH_REPETITIONS
# (default 5), PL_BENCH_CPU (pin to this core with taskset, default none),
# PL_JOBS (build jobs, default the core count).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BENCH_BUILD_DIR:-build-bench}
reps=${PL_BENCH_REPETITIONS:-5}
jobs=${PL_JOBS:-$(nproc)}
filter=${1:-'^BM_(SunEphemeris|MoonEphemeris|PlanetEphemeris/|FullSet|ComputeChart|DefaultClick|WorstClick|SessionMemory)'}

echo "bench: building $build/bench/pricelevels_bench (Release, $jobs jobs)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target pricelevels_bench
program=$build/bench/pricelevels_bench

json=$(mktemp)
names=$(mktemp)
trap 'rm -f "$json" "$names"' EXIT
"$program" --benchmark_filter="$filter" --benchmark_list_tests >"$names"
count=$(grep -c . "$names" || true)
if [ "$count" -eq 0 ]; then
  echo "bench: no benchmark matches '$filter'" >&2
  exit 1
fi
pin=()
[ -n "${PL_BENCH_CPU:-}" ] && pin=(taskset -c "$PL_BENCH_CPU")

# The progress lines (from the console output) and the table (from the JSON
# file of the same run); both name the planets of bodies 2..9.
report=$(cat <<'PY'
import json, re, sys
planets = {2: "Mercury", 3: "Venus", 4: "Mars", 5: "Jupiter", 6: "Saturn",
           7: "Uranus", 8: "Neptune", 9: "Pluto"}

def label(name):
    # "BM_PlanetEphemeris/body:5" reads "BM_PlanetEphemeris/Jupiter".
    return re.sub(r"/body:([2-9])$", lambda m: "/" + planets[int(m.group(1))], name)

if sys.argv[1] == "progress":
    # A console line starts with the benchmark's name, or with the name and
    # "_median" when there are repetitions.
    names = open(sys.argv[2]).read().split()
    suffix = "_median" if int(sys.argv[3]) > 1 else ""
    done = 0
    for line in sys.stdin:
        first = (line.split() or [""])[0]
        if first.endswith(suffix) and first[:len(first) - len(suffix)] in names:
            done += 1
            print(f"  [{done}/{len(names)}] {label(first[:len(first) - len(suffix)])}: done",
                  flush=True)
    sys.exit(0)

data = json.load(open(sys.argv[2]))
rows = {}
for b in data["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    name = b.get("run_name", b["name"])
    if b.get("run_type") == "aggregate" or name not in rows:
        rows[name] = b
print(f"{'benchmark':44} {'median':>12}  notes")
for name, b in rows.items():
    if "bytes_per_session" in b:
        # The time of this benchmark is that of making the sessions; its
        # figure is the memory of one session.
        figure = f"{b['bytes_per_session']:9.0f}  B"
        notes = "memory of one session"
    else:
        figure = f"{b['real_time']:9.2f} {b['time_unit']:>2}"
        notes = "  ".join(f"{k}={b[k]:.0f}" for k in ("page_bytes", "moments", "p50_us", "p90_us",
                          "p99_us", "p999_us", "slowest_median_us") if k in b)
    print(f"{label(name):44} {figure:>12}  {notes}".rstrip())
print(f"({sys.argv[3]} cores; {data['context'].get('mhz_per_cpu', '?')} MHz)")
PY
)

echo "bench: running $count benchmarks, $reps repetitions each"
"${pin[@]}" "$program" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
    --benchmark_display_aggregates_only=true --benchmark_out="$json" \
    --benchmark_out_format=json 2>/dev/null | python3 -c "$report" progress "$names" "$reps"
python3 -c "$report" table "$json" "$(nproc)"
