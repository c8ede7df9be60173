#!/usr/bin/env bash
# Builds and runs the tests. With --interop, runs only the interoperability
# test (BPMN results opened in a real viewer in headless Chromium), after
# installing what it needs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

label=core
if [ "${1:-}" = "--interop" ]; then
  label=interop
  bash "$KOVDGM_ROOT/scripts/install_interop_deps.sh"
fi
configure_and_build
ctest --test-dir "$KOVDGM_BUILD" -L "$label" --no-tests=error --output-on-failure -j "$(nproc)"
