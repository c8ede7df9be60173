#!/usr/bin/env bash
# Installs what the bindings need beyond the build's own packages: Debian's
# emscripten (with its optimiser's node modules), the tools that unpack a
# Debian source package, and the Python build backend and test runner; then
# pugixml's source, from the Debian archive the machine already uses (a
# deb-src entry is added beside its deb entries when there is none), into
# the folder given (default: build-wasm/deps). Nothing is fetched from any
# other place; a second run finds everything there.
# Usage: install_binding_deps.sh [DEPS-DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
deps="${1:-$KOVDGM_ROOT/build-wasm/deps}"

ensure_packages emscripten dpkg-dev python3-venv python3-setuptools python3-pytest
# Node may come from elsewhere than Debian (with npm inside it).
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  ensure_packages nodejs npm
fi

# A deb-src line for each deb source of Debian's archive, so that
# `apt-get source` works offline from the mirror the machine uses.
have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! have_deb_src; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install_binding_deps: no deb-src entry for apt; add one for your Debian mirror, e.g." >&2
    echo "  deb-src http://deb.debian.org/debian bookworm main" >&2
    exit 1
  fi
  source /etc/os-release
  mirror="$({ grep -rhoE 'https?://[^ ]*/debian/?( |$)' /etc/apt/sources.list \
               /etc/apt/sources.list.d/ 2>/dev/null || true; } | sed -n '1s/ //gp')"
  mirror="${mirror:-http://deb.debian.org/debian}"
  cat > /etc/apt/sources.list.d/kovdgm-source.sources <<SOURCES
Types: deb-src
URIs: ${mirror%/}
Suites: ${VERSION_CODENAME}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_get update -qq
fi

# pugixml's source, unpacked once (its folder holds src/pugixml.cpp).
mkdir -p "$deps"
if ! ls -d "$deps"/pugixml-*/src/pugixml.cpp >/dev/null 2>&1; then
  (cd "$deps" && apt-get source -qq pugixml >/dev/null 2>&1 || apt-get source pugixml)
fi
ls -d "$deps"/pugixml-*/src/pugixml.cpp >/dev/null
