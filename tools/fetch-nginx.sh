#!/usr/bin/env bash
# Fetches Debian's own nginx binary for the tests through a reverse proxy,
# without installing a system service: `apt-get download` of the package and
# `dpkg -x` into .cache/nginx/ of this folder (left alone when it is there
# already). The tests start it with a private configuration on a free
# loopback port (tests/support/nginx.mjs). Prints the binary's path; exits
# non-zero when it cannot be had.
#
# Environment: PL_NGINX_CACHE (default .cache/nginx).
set -euo pipefail
cd "$(dirname "$0")/.."
cache=${PL_NGINX_CACHE:-.cache/nginx}
binary=$cache/root/usr/sbin/nginx
if [ ! -x "$binary" ]; then
  mkdir -p "$cache"
  rm -f "$cache"/nginx_*.deb
  # apt's download sandbox user may not write here: fetch as the caller.
  download() { (cd "$cache" && apt-get download -o APT::Sandbox::User="$(id -un)" nginx); }
  if ! download >/dev/null 2>&1; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update >/dev/null
    download >/dev/null
  fi
  rm -rf "$cache/root"
  dpkg -x "$cache"/nginx_*.deb "$cache/root"
fi
"$binary" -v 2>/dev/null || { echo "fetch-nginx: $binary does not run" >&2; exit 1; }
echo "$binary"
