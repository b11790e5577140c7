#!/usr/bin/env bash
# Installs the Debian packages the build, the server and the tests need
# (idempotent), and Debian's nginx for the tests through a proxy, fetched
# into .cache/nginx/ without installing a service (tools/fetch-nginx.sh).
# With --server, only what building and running the server takes (no fuzzing
# compiler, browser, Node.js or nginx).
set -euo pipefail
packages=(build-essential cmake g++ libgtest-dev libgmock-dev libbenchmark-dev
          libmicrohttpd-dev pkg-config python3)
if [ "${1:-}" != --server ]; then
  packages+=(curl
             clang libclang-rt-14-dev          # fuzzing
             clang-format                      # the format check of CI
             chromium fonts-liberation)        # browser tests
fi
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
# Node.js and npm drive the browser and load tests; use the machine's own when present.
if [ "${1:-}" != --server ] && { ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; }; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends nodejs npm
fi
if [ "${1:-}" != --server ] && ! bash "$(dirname "$0")/fetch-nginx.sh" >/dev/null; then
  echo "install-deps: Debian's nginx could not be fetched: the tests through nginx are skipped (in CI they fail)" >&2
  [ "${CI:-}" != true ]
fi
