#!/usr/bin/env bash
# The built command laying out many files on four threads of one process,
# where blocks taken on one thread are freed on another: every document is
# the same, byte for byte, as when the files are laid out one at a time.
# Usage: batch_threads_test.sh REPO KOVDGM WORK_DIR
set -euo pipefail
repo="$1" kovdgm="$2" work="$3"
rm -rf "$work" && mkdir -p "$work/in" "$work/one" "$work/four"
fail() { echo "FAIL: $*" >&2; exit 1; }
# Each corpus file five times over, so that the threads overlap.
for copy in 1 2 3 4 5; do
  for file in "$repo"/tests/corpus/*.bpmn; do
    cp "$file" "$work/in/$copy-$(basename "$file")"
  done
done
"$kovdgm" layout --quiet --seed 1 -j 1 --out-dir "$work/one" "$work"/in/*.bpmn || fail "-j 1 failed"
"$kovdgm" layout --quiet --seed 1 -j 4 --out-dir "$work/four" "$work"/in/*.bpmn || fail "-j 4 failed"
count="$(find "$work/one" -name '*.bpmn' | wc -l)"
[ "$count" -eq "$(find "$work/in" -name '*.bpmn' | wc -l)" ] || fail "$count documents written"
diff -r "$work/one" "$work/four" >/dev/null || fail "documents differ between -j 1 and -j 4"
echo "ok: $count documents the same on one and on four threads"
