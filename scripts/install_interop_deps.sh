#!/usr/bin/env bash
# Installs what the interoperability test needs: Debian's chromium (only when
# no chromium is on PATH) and the node packages of tests/interop (npm ci).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
repo_root="$KOVDGM_ROOT"

have_chromium() {
  command -v chromium >/dev/null 2>&1 || [ -x /usr/bin/chromium ]
}

if ! have_chromium; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install_interop_deps: chromium is missing; install it, then run this again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends chromium fonts-dejavu-core" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends chromium fonts-dejavu-core >/dev/null
fi

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install_interop_deps: node or npm is missing; install them with:" >&2
    echo "  sudo apt-get install -y nodejs npm" >&2
    exit 1
  fi
  apt_get update -qq
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi

cd "$repo_root/tests/interop"
# The node packages are installed only when they are missing or older than the
# lock file, so a second run needs no network.
if [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] \
   && node -e 'for (const p of Object.keys(require("./package.json").dependencies || {})) require.resolve(p + "/package.json")' 2>/dev/null; then
  exit 0
fi
# playwright-core never downloads a browser of its own; chromium comes from Debian.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
