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
# The one line about the real-world corpus, here rather than only in
# ctest's log.
corpus="$(sed -n 's/^KOVDGM_SHARED_CORPUS:PATH=//p' "$KOVDGM_BUILD/CMakeCache.txt")"
if [ -d "$corpus" ]; then
  echo "real-world BPMN files: $(ls "$corpus"/*.bpmn 2>/dev/null | wc -l) in $(cd "$corpus" && pwd)"
else
  echo "no real-world BPMN files at ${corpus:-../shared/corpus}: the tests use tests/corpus only"
fi
ctest --test-dir "$KOVDGM_BUILD" -L "$label" --no-tests=error --output-on-failure -j "$(nproc)"
