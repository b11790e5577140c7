#!/usr/bin/env bash
# Clicks per second straight to one server and through nginx in front of 1,
# 2 and 4 server processes, side by side in one run (bench/load/proxy-load.mjs):
# builds the server and the load program (Release, in build-bench/), fetches
# Debian's nginx (tools/fetch-nginx.sh) and prints a table.
#
# Environment: PL_BENCH_BUILD_DIR (default build-bench), PL_JOBS (build jobs,
# default the core count), PL_LOAD_SECONDS (default 10), PL_LOAD_CLIENTS
# (clients per server process, default 64), PL_NGINX_WORKERS (default auto).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PL_BENCH_BUILD_DIR:-build-bench}
jobs=${PL_JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target pricelevels-server pricelevels_clickload
bash tools/fetch-nginx.sh >/dev/null
PL_BUILD_DIR=$build node bench/load/proxy-load.mjs
