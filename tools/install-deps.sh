#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the server need (idempotent).
set -euo pipefail
packages=(build-essential cmake g++ libgtest-dev libgmock-dev libbenchmark-dev
          libmicrohttpd-dev python3 curl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
