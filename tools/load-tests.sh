#!/usr/bin/env bash
# Runs the load and fault tests (node --test, Node's built-ins only) against
# the server and module of an already built tree: concurrent requests and the
# 32-request limit, 200 sessions at once and the memory after they expire,
# the session bound, bad requests, and start-up with each kind of
# Metrics.dat, and the same through Debian's nginx (fetched by
# tools/fetch-nginx.sh into .cache/nginx/ when it is not there; without it
# those tests are skipped, and fail in CI). Every test file starts its own
# servers on free ports of 127.0.0.1 and stops them. Exits non-zero when a
# test fails.
#
# Environment: PL_BUILD_DIR (default build-tests, the folder of
# tools/test.sh), PL_SERVER (default
# <PL_BUILD_DIR>/server/pricelevels-server; the module libpricelevels.so and
# the tests' server pricelevels-test-server are beside it), PL_NGINX (an
# nginx binary instead of the fetched one).
set -euo pipefail
cd "$(dirname "$0")/.."
export PL_BUILD_DIR=${PL_BUILD_DIR:-build-tests}
export PL_SERVER=${PL_SERVER:-$PL_BUILD_DIR/server/pricelevels-server}

if [ ! -x "$PL_SERVER" ] || [ ! -f "$(dirname "$PL_SERVER")/libpricelevels.so" ] ||
   [ ! -x "$(dirname "$PL_SERVER")/pricelevels-test-server" ]; then
  echo "load-tests: no server, tests' server and module at $PL_SERVER; build the targets pricelevels-server and pricelevels-test-server first" >&2
  exit 1
fi
if ! command -v node >/dev/null 2>&1; then
  echo "load-tests: node is not installed; run tools/install-deps.sh" >&2
  exit 1
fi

if [ -z "${PL_NGINX:-}" ] && ! bash tools/fetch-nginx.sh >/dev/null; then
  echo "load-tests: nginx cannot be had: the tests through nginx are skipped (in CI they fail)" >&2
fi

files=(tests/load/*.test.mjs)
echo "load-tests: ${#files[@]} test files of tests/load/ against $PL_SERVER (they run side by side; each prints when it ends)"
start=$(date +%s%N)
status=0
node --test tests/load/ || status=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
printf 'load-tests: %d.%01d s, exit %d\n' $((ms / 1000)) $((ms % 1000 / 100)) "$status"
exit "$status"
