#!/usr/bin/env bash
# Builds the core tests with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (any finding stops the test that made it) into
# ./build-sanitize, and runs them. Installs clang and its runtimes when
# missing (as root).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$KOVDGM_ROOT/scripts/sanitizers.sh"

build="${KOVDGM_SANITIZE_BUILD:-$KOVDGM_ROOT/build-sanitize}"
# The shared library is left out: it links with --no-undefined, which the
# sanitizer runtimes (linked into programs only) cannot satisfy; the C
# interface is tested by the ordinary build.
# Configured as the release build is: the release options must stand aside
# by themselves, so that the sanitizers see the command as it ships.
# shellcheck disable=SC2086
configure_sanitized "$build" "" $KOVDGM_RELEASE_OPTIONS -DKOVDGM_BUILD_TESTS=ON \
  -DKOVDGM_BUILD_SHARED=OFF
cmake --build "$build" -j "$KOVDGM_JOBS"
ctest --test-dir "$build" -L core --no-tests=error --output-on-failure \
  -j "$KOVDGM_JOBS"
