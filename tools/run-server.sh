#!/usr/bin/env bash
# Installs what is needed, builds the system and starts the calculator's
# server in the foreground (Ctrl+C stops it). Options are passed on to the
# server, e.g. --port 8081 --bind 0.0.0.0 --session-timeout 10.
#
# Environment: PL_BUILD_DIR (default build; the tests build in build-tests with
# other flags), PL_JOBS (build jobs, default the core count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --server
build=${PL_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "${PL_JOBS:-$(nproc)}" --target pricelevels-server
exec "$build/server/pricelevels-server" "$@"
