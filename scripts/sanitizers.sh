# Shared by fuzz.sh and sanitize.sh: clang with its sanitizer runtimes, and
# the flags that make every finding of AddressSanitizer and
# UndefinedBehaviorSanitizer stop the program.
KOVDGM_CLANG_PACKAGES="clang libclang-rt-dev"
KOVDGM_SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
KOVDGM_JOBS="${KOVDGM_JOBS:-$(nproc)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$KOVDGM_ROOT/scripts/lsan.supp:print_suppressions=0}"

# configure_sanitized BUILD_DIR EXTRA_FLAGS CMAKE_ARGS... : a clang build
# of the project with the sanitizers (and EXTRA_FLAGS) on every object.
configure_sanitized() {
  local build="$1" extra="$2"
  shift 2
  # shellcheck disable=SC2086
  ensure_packages $KOVDGM_PACKAGES $KOVDGM_CLANG_PACKAGES
  CC=clang CXX=clang++ cmake -S "$KOVDGM_ROOT" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$KOVDGM_SANITIZE_FLAGS $extra" \
    -DCMAKE_EXE_LINKER_FLAGS="$KOVDGM_SANITIZE_FLAGS" "$@" >/dev/null
}
