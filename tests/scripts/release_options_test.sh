#!/usr/bin/env bash
# A build asked for the release options (heap reserve, LTO, static link)
# leaves all three out when it has a sanitizer, wherever the flag is given:
# the common flags, a build type's flags, the linker's, or the environment.
# Without one, it keeps them.
# Usage: release_options_test.sh REPO WORK_DIR
set -euo pipefail
repo="$1" work="$2"
rm -rf "$work" && mkdir -p "$work"
asan="-fsanitize=address"
all_on="uses: heap reserve ON, LTO ON, static ON"
all_off="uses: heap reserve OFF, LTO OFF, static OFF"
failed=0

# probe NAME EXPECTED [ENV=VALUE ...] -- CMAKE_ARGS...
probe() {
  local name="$1" expected="$2"
  shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  env "${env[@]}" cmake -S "$repo/tests/scripts/release_options" -B "$work/$name" \
    -DKOVDGM_ROOT="$repo" -DKOVDGM_HEAP_RESERVE=ON -DKOVDGM_LTO=ON \
    -DKOVDGM_STATIC_RUNTIME=ON "$@" >"$work/$name.log" 2>&1 \
    || { echo "FAIL: $name: configuring failed"; cat "$work/$name.log"; failed=1; return; }
  grep -qF "$expected" "$work/$name.log" \
    || { echo "FAIL: $name: expected \"$expected\", got:"; grep "uses:" "$work/$name.log"; failed=1; }
}

probe no-sanitizer "$all_on" -- -DCMAKE_BUILD_TYPE=Release
probe cxx-flags "$all_off" -- -DCMAKE_CXX_FLAGS="$asan"
probe release-flags "$all_off" -- -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 $asan"
probe other-type-flags "$all_off" -- -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_DEBUG="$asan"
probe linker-flags "$all_off" -- -DCMAKE_EXE_LINKER_FLAGS_RELWITHDEBINFO="-fsanitize=undefined"
probe environment "$all_off" CXXFLAGS="-g $asan" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
[ "$failed" -eq 0 ] || exit 1
echo "release options: kept without a sanitizer, left out with one"
