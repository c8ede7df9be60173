#!/usr/bin/env bash
# The fastest build of the command: optimised (Release) across all its code
# at link time, and guided by a profile of its own runs (GCC). Builds a
# command that counts what it runs, lays out training documents with it,
# builds again with the counts, and checks that the profiled command writes
# the same documents, byte for byte, as the counting one did. The training
# documents are generated processes over the sizes the command takes, 30 to
# 176 tasks in up to 6 lanes (with seeds of their own, not the benchmark's
# files), and the repository's BPMN corpus. Then the command's code is
# ordered: the training documents, laid out again under callgrind, tell
# which functions a run executes, and the command is linked again with
# those first (scripts/text_order.py), so that a run maps far fewer pages of
# code. Last, the profiled command must write what the counting one wrote.
# Usage: scripts/build-profiled.sh [BUILD_DIR [CMAKE_OPTION...]]
# BUILD_DIR defaults to build-profiled; the command is BUILD_DIR/kovdgm. The
# build is for running the command: its static libraries hold this
# compiler's link-time objects, so install the libraries from an ordinary
# build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:-$KOVDGM_ROOT/build-profiled}"
[ $# -gt 0 ] && shift
# shellcheck disable=SC2086
ensure_packages $KOVDGM_PACKAGES valgrind

configure() {
  cmake -S "$KOVDGM_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DKOVDGM_BUILD_BENCHMARKS=ON \
    -DKOVDGM_BUILD_TESTS=OFF "$@" >/dev/null
}

# lay_out DIR: every training document laid out on its own, as the command
# is mostly run, with two seeds, into DIR. A layout that fails (a seed whose
# columns do not fit) leaves no document and counts all the same. Batch
# mode, pictures and the check are not trained: their code is optimised as
# usual.
lay_out() {
  mkdir -p "$1"
  for seed in 1 2; do
    for file in "$work"/in/*.bpmn; do
      "$build/kovdgm" layout "$file" --seed "$seed" -q \
        -o "$1/$seed-$(basename "$file")" 2>/dev/null || true
    done
  done
}

echo "1/5 building the counting command in $build"
configure -DKOVDGM_PROFILE=generate -DKOVDGM_TEXT_ORDER= "$@"
find "$build" -name '*.gcda' -delete
cmake --build "$build" -j "$(nproc)" --target kovdgm_cli kovdgm_generate_processes >/dev/null

echo "2/5 laying out the training documents"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/kovdgm_generate_processes" "$work/in" --files 40 --seed 7 >/dev/null
"$build/bench/kovdgm_generate_processes" "$work/large" --files 16 --seed 8 \
  --activities 100-176 --lanes 0-6 >/dev/null
for file in "$work"/large/*.bpmn; do mv "$file" "$work/in/large-$(basename "$file")"; done
cp "$KOVDGM_ROOT"/tests/corpus/*.bpmn "$work/in/"
lay_out "$work/counted"
counted="$(find "$build" -name '*.gcda' | wc -l)"
[ "$counted" -gt 0 ] || { echo "the training run counted nothing (no .gcda files)" >&2; exit 1; }
written="$(find "$work/counted" -type f | wc -l)"
[ "$written" -gt 0 ] || { echo "the training run laid out no document" >&2; exit 1; }

echo "3/5 building with the profile ($counted files of counts)"
configure -DKOVDGM_PROFILE=use -DKOVDGM_TEXT_ORDER= "$@"
cmake --build "$build" -j "$(nproc)" >/dev/null

echo "4/5 ordering the code by what a layout executes"
# Every training document laid out once under callgrind, over a copy of
# itself and named from its folder, as a layout mostly replaces a file that
# is there.
mkdir -p "$work/order"
for file in "$work"/in/*.bpmn; do
  name="$(basename "$file")"
  cp "$file" "$work/order/$name"
  (cd "$work/order" && valgrind --tool=callgrind --dump-instr=yes --compress-pos=no \
    --compress-strings=no --callgrind-out-file="$name.callgrind" \
    "$build/kovdgm" layout "$name" --seed 1 -q >/dev/null 2>&1) &
  # As many at once as there are cores.
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
done
wait  # a layout that fails (a seed that does not fit) still tells its code
python3 "$KOVDGM_ROOT/scripts/text_order.py" "$build/kovdgm.map" "$build/text-order.ld" \
  "$work"/order/*.callgrind
configure -DKOVDGM_PROFILE=use -DKOVDGM_TEXT_ORDER="$build/text-order.ld" "$@"
cmake --build "$build" -j "$(nproc)" >/dev/null

echo "5/5 checking that the profiled command writes the same $written documents"
lay_out "$work/profiled"
diff -r "$work/counted" "$work/profiled" >/dev/null || {
  echo "the profiled command wrote other documents than the counting one:" >&2
  diff -rq "$work/counted" "$work/profiled" >&2 || true
  exit 1
}
echo "Built $build/kovdgm"
