# Shared by the project's scripts: the Debian packages the build needs, and
# a check that installs them (as root) or names the exact command (otherwise).
KOVDGM_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev libpugixml-dev libbenchmark-dev librsvg2-dev python3 python3-jsonschema parallel help2man"
KOVDGM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KOVDGM_BUILD="${KOVDGM_BUILD:-$KOVDGM_ROOT/build}"
# The release build (setup.sh, package.sh; build-profiled.sh adds a profile):
# Release (-O3), the heap reserve, link-time optimisation and the static
# link, each off in a developer's build. Into its own folder, so that a
# developer's build keeps its options.
KOVDGM_RELEASE_OPTIONS="-DCMAKE_BUILD_TYPE=Release -DKOVDGM_HEAP_RESERVE=ON -DKOVDGM_LTO=ON -DKOVDGM_STATIC_RUNTIME=ON"
KOVDGM_RELEASE_BUILD="${KOVDGM_RELEASE_BUILD:-$KOVDGM_ROOT/build-release}"

# ensure_packages PACKAGE... : installs what is missing, or stops with the line.
ensure_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing. Install them, then run this again:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..."
  apt_get update -qq
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq "${missing[@]}" >/dev/null
}

# apt_get ARGS... : apt-get that waits while another installation holds the
# package lock, up to KOVDGM_LOCK_WAIT seconds (600 by default), instead of
# failing at once; any other failure is apt-get's own and is not retried.
apt_get() {
  local wait="${KOVDGM_LOCK_WAIT:-600}" waited=0 log status
  log="$(mktemp)"
  while :; do
    status=0
    # stderr goes to a file first and is shown after, so the lock message can
    # be looked for without a process substitution (whose $! is not set in
    # every bash, and is unbound under set -u)
    apt-get -o DPkg::Lock::Timeout="$wait" "$@" 2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ] || ! grep -qiE "could not get lock|unable to lock|is held by" "$log" \
       || [ "$waited" -ge "$wait" ]; then
      rm -f "$log"
      return "$status"
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another package installation to finish ..." >&2
    sleep 10
    waited=$((waited + 10))
  done
}

configure_and_build() {
  # shellcheck disable=SC2086
  ensure_packages $KOVDGM_PACKAGES
  cmake -S "$KOVDGM_ROOT" -B "$KOVDGM_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$KOVDGM_BUILD" -j "$(nproc)"
}

# configure_and_build_release: the release build into KOVDGM_RELEASE_BUILD,
# which is KOVDGM_BUILD from then on. Without the tests, which the
# developer's build runs: each test program would be optimised at link time
# anew.
configure_and_build_release() {
  KOVDGM_BUILD="$KOVDGM_RELEASE_BUILD"
  # shellcheck disable=SC2086
  configure_and_build $KOVDGM_RELEASE_OPTIONS -DKOVDGM_BUILD_TESTS=OFF "$@"
}
