#!/usr/bin/env bash
# Runs the browser tests (headless Chromium through playwright-core) against
# the server of an already built tree. Installs the test's npm packages from
# the lock file when they are missing or the lock changed, and never
# downloads a browser: the system's chromium (or PL_CHROMIUM) is used.
#
# Environment: PL_BUILD_DIR (default build-tests, the folder of
# tools/test.sh), PL_SERVER (default
# <PL_BUILD_DIR>/server/pricelevels-server), PL_CHROMIUM (default chromium on PATH),
# PL_SERVER_TZ (the time zone of the servers the tests start; default the
# machine's).
set -euo pipefail
cd "$(dirname "$0")/.."
export PL_BUILD_DIR=${PL_BUILD_DIR:-build-tests}
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1

server=${PL_SERVER:-$PL_BUILD_DIR/server/pricelevels-server}
if [ ! -x "$server" ]; then
  echo "browser-tests: no server at $server; build the target pricelevels-server first" >&2
  exit 1
fi
if [ -z "${PL_CHROMIUM:-}" ] && ! command -v chromium >/dev/null 2>&1 &&
   ! command -v chromium-browser >/dev/null 2>&1; then
  echo "browser-tests: no chromium on PATH; run tools/install-deps.sh or set PL_CHROMIUM" >&2
  exit 1
fi

# npm ci again only when the lock differs from the one installed last.
dir=tests/browser
stamp=$dir/node_modules/.package-lock.sha256
want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
if [ ! -d "$dir/node_modules" ] || [ "$(cat "$stamp" 2>/dev/null || true)" != "$want" ]; then
  (cd "$dir" && npm ci --no-audit --no-fund)
  echo "$want" > "$stamp"
fi

mkdir -p "$PL_BUILD_DIR/artifacts"
files=(tests/browser/*.test.mjs)
echo "browser-tests: ${#files[@]} test files of tests/browser/ against $server${PL_SERVER_TZ:+ (servers in TZ=$PL_SERVER_TZ)}"
start=$(date +%s%N)
status=0
node --test tests/browser/ || status=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
printf 'browser-tests: %d.%01d s, exit %d; screenshots in %s/artifacts\n' \
  $((ms / 1000)) $((ms % 1000 / 100)) "$status" "$PL_BUILD_DIR"
exit "$status"
