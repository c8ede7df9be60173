#!/usr/bin/env bash
# The fastest build of the command, for releases: the release options
# (KOVDGM_RELEASE_OPTIONS: the heap reserve, link-time optimisation, the
# static link), Release, and guided by a profile of its own runs (GCC).
# Builds a command that counts what it runs, lays out training documents
# with it (each on its own, and all at once in batch mode with a report),
# checks and draws what it wrote, builds again with the counts, and checks
# that the profiled command writes the same documents, byte for byte, as
# the counting one did. Code the training never runs is optimised for size.
# The training documents are generated processes over the sizes the
# command takes, 30 to 176 tasks in up to 6 lanes (with seeds of their own,
# not the benchmark's files), and the repository's BPMN corpus.
# Usage: scripts/build-profiled.sh [BUILD_DIR [CMAKE_OPTION...]]
# BUILD_DIR defaults to build-profiled; the command is BUILD_DIR/kovdgm.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build="${1:-$KOVDGM_ROOT/build-profiled}"
[ $# -gt 0 ] && shift
# shellcheck disable=SC2086
ensure_packages $KOVDGM_PACKAGES

configure() {
  # shellcheck disable=SC2086
  cmake -S "$KOVDGM_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    $KOVDGM_RELEASE_OPTIONS -DKOVDGM_BUILD_BENCHMARKS=ON \
    -DKOVDGM_BUILD_TESTS=OFF "$@" >/dev/null
}

# lay_out DIR: every training document laid out on its own, as the command
# is mostly run, with two seeds, into DIR. A layout that fails (a seed whose
# columns do not fit) leaves no document and counts all the same.
lay_out() {
  mkdir -p "$1"
  for seed in 1 2; do
    for file in "$work"/in/*.bpmn; do
      "$build/kovdgm" layout "$file" --seed "$seed" -q \
        -o "$1/$seed-$(basename "$file")" 2>/dev/null || true
    done
  done
}

echo "1/4 building the counting command in $build"
configure -DKOVDGM_PROFILE=generate "$@"
find "$build" -name '*.gcda' -delete
cmake --build "$build" -j "$(nproc)" --target kovdgm_cli kovdgm_generate_processes >/dev/null

echo "2/4 laying out the training documents"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/kovdgm_generate_processes" "$work/in" --files 40 --seed 7 >/dev/null
"$build/bench/kovdgm_generate_processes" "$work/large" --files 16 --seed 8 \
  --activities 100-176 --lanes 0-6 >/dev/null
for file in "$work"/large/*.bpmn; do mv "$file" "$work/in/large-$(basename "$file")"; done
cp "$KOVDGM_ROOT"/tests/corpus/*.bpmn "$work/in/"
lay_out "$work/counted"
# The rest of what the command does, so that its code is trained too: a
# batch with a report and tries, the check and the pictures of what was
# written (a PNG picture for a few).
"$build/kovdgm" layout "$work"/in/*.bpmn --out-dir "$work/batch" --report "$work/report.jsonl" \
  --seed 1 --tries 2 -j 2 -q >/dev/null 2>&1 || true
for file in "$work"/counted/1-*.bpmn; do
  "$build/kovdgm" check "$file" >/dev/null 2>&1 || true
  "$build/kovdgm" render "$file" -o "$work/picture.svg" >/dev/null 2>&1 || true
done
for file in "$work"/counted/1-large-*.bpmn; do
  "$build/kovdgm" render "$file" -o "$work/picture.png" >/dev/null 2>&1 || true
done
counted="$(find "$build" -name '*.gcda' | wc -l)"
[ "$counted" -gt 0 ] || { echo "the training run counted nothing (no .gcda files)" >&2; exit 1; }
written="$(find "$work/counted" -type f | wc -l)"
[ "$written" -gt 0 ] || { echo "the training run laid out no document" >&2; exit 1; }

echo "3/4 building with the profile ($counted files of counts)"
configure -DKOVDGM_PROFILE=use "$@"
cmake --build "$build" -j "$(nproc)" >/dev/null

echo "4/4 checking that the profiled command writes the same $written documents"
lay_out "$work/profiled"
diff -r "$work/counted" "$work/profiled" >/dev/null || {
  echo "the profiled command wrote other documents than the counting one:" >&2
  diff -rq "$work/counted" "$work/profiled" >&2 || true
  exit 1
}
echo "Built $build/kovdgm"
