#!/usr/bin/env bash
# Builds the Debian packages (kovdgm, libkovdgm0, libkovdgm-dev), checks
# them with lintian (any error fails), unpacks them into a scratch prefix,
# and builds and runs examples/embed against the installed files only: the
# CMake package, pkg-config, the shared and static libraries, the command
# and its manual page. Then checks that the project configures as a
# subproject without the command and tests, and so without CLI11 and
# GoogleTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck disable=SC2086
ensure_packages $KOVDGM_PACKAGES dpkg-dev pkgconf lintian
configure_and_build_release

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
package_dir="$KOVDGM_BUILD/package"
rm -rf "$package_dir"
(cd "$KOVDGM_BUILD" && cpack -G DEB -B "$package_dir" >/dev/null)
debs=()
for name in kovdgm libkovdgm0 libkovdgm-dev; do
  deb="$(ls "$package_dir/${name}"_*.deb)"
  echo "package: $deb"
  dpkg-deb -f "$deb" Package Depends
  dpkg-deb -x "$deb" "$scratch/root"
  debs+=("$deb")
done
# Errors fail the build; warnings are shown.
lint=0
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian.txt" 2>&1 || lint=$?
grep -v "running with root privileges" "$scratch/lintian.txt" || true
[ "$lint" -eq 0 ] || { echo "lintian finds errors in the packages" >&2; exit 1; }
prefix="$scratch/root/usr"

for file in bin/kovdgm libexec/kovdgm/kovdgm-png include/kovdgm/kovdgm.hpp include/kovdgm/kovdgm.h \
            lib/libkovdgm.a lib/libkovdgm_host.a lib/libkovdgm.so \
            lib/cmake/kovdgm/kovdgmConfig.cmake lib/pkgconfig/kovdgm.pc \
            share/man/man1/kovdgm.1.gz share/doc/kovdgm/README.md \
            share/doc/kovdgm/copyright share/doc/libkovdgm0/copyright \
            share/doc/libkovdgm-dev/copyright; do
  [ -e "$prefix/$file" ] || { echo "the package lacks $file" >&2; exit 1; }
done
"$prefix/bin/kovdgm" --version
# The installed command finds its PNG drawer in the installed tree.
"$prefix/bin/kovdgm" render "$KOVDGM_ROOT/examples/order-handling.json" -o "$scratch/order.png" >/dev/null
[ "$(head -c 4 "$scratch/order.png" | od -An -tx1 | tr -d ' \n')" = "89504e47" ] \
  || { echo "the installed command drew no PNG picture" >&2; exit 1; }
zgrep -q "COMMAND: LAYOUT" "$prefix/share/man/man1/kovdgm.1.gz" \
  || { echo "the manual page lacks the layout command" >&2; exit 1; }
zgrep -q "^\.SH EXAMPLES" "$prefix/share/man/man1/kovdgm.1.gz" \
  || { echo "the manual page lacks its examples" >&2; exit 1; }
[ "$(zgrep -c "usage error" "$prefix/share/man/man1/kovdgm.1.gz")" = 1 ] \
  || { echo "the manual page tells the exit statuses more than once" >&2; exit 1; }

# The example, copied out of the tree so nothing but the prefix is in reach.
cp -r "$KOVDGM_ROOT/examples/embed" "$scratch/embed"
cp "$KOVDGM_ROOT/examples/order-handling.json" "$scratch/order.json"
cmake -S "$scratch/embed" -B "$scratch/embed-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/embed-build"
"$scratch/embed-build/lay_out" "$scratch/order.json" "$scratch/laid-out.json" \
  "$scratch/laid-out.svg" 7
LD_LIBRARY_PATH="$prefix/lib" "$scratch/embed-build/lay_out_shared" "$scratch/order.json" \
  "$scratch/laid-out-shared.json" "$scratch/laid-out-shared.svg" 7
cmp "$scratch/laid-out.json" "$scratch/laid-out-shared.json" \
  || { echo "static and shared libraries lay out differently" >&2; exit 1; }
LD_LIBRARY_PATH="$prefix/lib" "$scratch/embed-build/lay_out_c" \
  "$scratch/order.json" "$scratch/laid-out-c.json"
python3 -m json.tool "$scratch/laid-out.json" >/dev/null
python3 -m json.tool "$scratch/laid-out-c.json" >/dev/null
grep -q "<svg" "$scratch/laid-out.svg"

# kovdgm::shared alone needs no development files of the host's libraries:
# with pugixml refused the package is still found, without kovdgm::host.
mkdir -p "$scratch/shared-only"
cat >"$scratch/shared-only/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(shared_only LANGUAGES C)
find_package(kovdgm CONFIG REQUIRED)
if(TARGET kovdgm::host)
  message(FATAL_ERROR "kovdgm::host without pugixml")
endif()
add_executable(lay_out_c "$scratch/embed/lay_out_c.c")
target_link_libraries(lay_out_c PRIVATE kovdgm::shared)
CMAKE
cmake -S "$scratch/shared-only" -B "$scratch/shared-only-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_DISABLE_FIND_PACKAGE_pugixml=ON >/dev/null
cmake --build "$scratch/shared-only-build" >/dev/null
"$scratch/shared-only-build/lay_out_c" "$scratch/order.json" "$scratch/laid-out-so.json" >/dev/null

# pkg-config alone, as a C program outside CMake would use it.
PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cc -std=c11 -Wall -o "$scratch/lay_out_pc" \
  "$scratch/embed/lay_out_c.c" $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kovdgm)
LD_LIBRARY_PATH="$prefix/lib" "$scratch/lay_out_pc" "$scratch/order.json" "$scratch/laid-out-pc.json"

# As a subproject, without the command and the tests: CLI11 and GoogleTest
# are refused outright, so asking for either would fail the configure.
mkdir -p "$scratch/super"
cat >"$scratch/super/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(super LANGUAGES C CXX)
add_subdirectory("$KOVDGM_ROOT" kovdgm)
add_executable(uses_kovdgm "$scratch/embed/lay_out.cpp")
target_link_libraries(uses_kovdgm PRIVATE kovdgm::host)
CMAKE
cmake -S "$scratch/super" -B "$scratch/super-build" -G Ninja --no-warn-unused-cli \
  -DKOVDGM_BUILD_CLI=OFF -DKOVDGM_BUILD_TESTS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
echo "package, installed example and subproject: all good"
