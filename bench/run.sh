#!/usr/bin/env bash
# Builds the benchmark program (Release) and prints a table of medians: the
# body drivers, the calculator's chart, the New Moon and eclipse searches,
# whole clicks through the module and the memory of a session.
#
#   bench/run.sh [REGEX]      (default: the figures the targets speak of)
#
# Environment: PL_BENCH_BUILD_DIR (default build-bench), PL_BENCH_REPETITIONS
# (default 5), PL_BENCH_CPU (pin to this core with taskset, default none).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BENCH_BUILD_DIR:-build-bench}
reps=${PL_BENCH_REPETITIONS:-5}
filter=${1:-'^BM_(SunEphemeris|MoonEphemeris|PlanetEphemeris/|FullSet|ComputeChart|DefaultClick|WorstClick|SessionMemory)'}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target pricelevels_bench >/dev/null
pin=()
[ -n "${PL_BENCH_CPU:-}" ] && pin=(taskset -c "$PL_BENCH_CPU")
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"${pin[@]}" "$build/bench/pricelevels_bench" --benchmark_filter="$filter" \
  --benchmark_repetitions="$reps" --benchmark_format=json >"$json"
python3 - "$json" "$(nproc)" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
rows = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name", "median") != "median" and b.get("run_type") == "aggregate":
        continue
    name = b.get("run_name", b["name"])
    if b.get("run_type") == "aggregate" or name not in rows:
        rows[name] = b
print(f"{'benchmark':44} {'median':>12}  notes")
for name, b in rows.items():
    t, unit = b["real_time"], b["time_unit"]
    notes = "  ".join(f"{k}={b[k]:.0f}" for k in ("bytes_per_session", "page_bytes", "moments",
                      "p50_us", "p90_us", "p99_us", "p999_us", "slowest_median_us") if k in b)
    print(f"{name:44} {t:9.2f} {unit:>2}  {notes}")
print(f"({sys.argv[2]} cores; {data['context'].get('mhz_per_cpu', '?')} MHz)")
PY
