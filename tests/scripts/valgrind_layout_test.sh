#!/usr/bin/env bash
# Valgrind finds no error in a layout by the built command: a BPMN file
# with pools and lanes laid out and saved, its SVG picture drawn, and a
# native JSON document laid out. Skipped (status 77) where valgrind is not
# installed, and for a statically linked command, which valgrind cannot
# follow into the C library.
# Usage: valgrind_layout_test.sh REPO KOVDGM WORK_DIR
set -euo pipefail
repo="$1" kovdgm="$2" work="$3"
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: skipped (Debian: apt-get install valgrind)"
  exit 77
fi
if ! ldd "$kovdgm" 2>&1 | grep -q "libc\.so"; then
  echo "kovdgm is linked statically (KOVDGM_STATIC_RUNTIME): skipped"
  exit 77
fi
rm -rf "$work" && mkdir -p "$work"
run() {
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    "$kovdgm" "$@" >/dev/null 2>"$work/valgrind.txt" || {
    echo "FAIL: valgrind found errors in: kovdgm $*" >&2
    cat "$work/valgrind.txt" >&2
    exit 1
  }
}
run layout "$repo/tests/corpus/collaboration-lanes.bpmn" -o "$work/lanes.bpmn" --seed 1 -q \
  --svg "$work/lanes.svg"
run layout "$repo/examples/order-handling.json" -o "$work/order.json" --seed 1 -q
[ -s "$work/lanes.bpmn" ] && [ -s "$work/lanes.svg" ] && [ -s "$work/order.json" ] \
  || { echo "FAIL: a layout under valgrind wrote nothing" >&2; exit 1; }
echo "valgrind: no errors"
