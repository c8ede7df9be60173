#!/usr/bin/env bash
# Runs every libFuzzer target of tests/fuzz in parallel for SECONDS each
# (default 60), built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-fuzz. Seeds come from the
# repository's examples, fixtures and tests/fuzz/seeds, and from
# /work/shared/corpus when it is present (read at run time, never copied
# into the repository); what the fuzzers find worth keeping stays in
# build-fuzz/corpus for the next run. Fails on any finding, printing the
# input that reproduces it and the command that replays it.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$KOVDGM_ROOT/scripts/sanitizers.sh"

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
build="${KOVDGM_FUZZ_BUILD:-$KOVDGM_ROOT/build-fuzz}"
shared_corpus="${KOVDGM_SHARED_CORPUS:-/work/shared/corpus}"
targets=(fuzz_json_roundtrip fuzz_bpmn_roundtrip fuzz_layout fuzz_api_fixed_point)

configure_sanitized "$build" "-fsanitize=fuzzer-no-link" \
  -DKOVDGM_BUILD_TESTS=OFF -DKOVDGM_BUILD_FUZZERS=ON -DKOVDGM_BUILD_CLI=OFF -DKOVDGM_BUILD_SHARED=OFF
cmake --build "$build" -j "$KOVDGM_JOBS" --target "${targets[@]}"

# Seeds, made afresh each run.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/json" "$seeds/bpmn" "$seeds/layout" "$seeds/api" "$build/findings"
cp "$KOVDGM_ROOT"/examples/*.json "$KOVDGM_ROOT"/tests/fixtures/*.json "$seeds/json/"
cp "$KOVDGM_ROOT"/tests/fixtures/*.bpmn "$KOVDGM_ROOT"/tests/fuzz/seeds/bpmn/* "$seeds/bpmn/"
if [ -d "$shared_corpus" ]; then
  cp "$shared_corpus"/*.bpmn "$seeds/bpmn/" 2>/dev/null || true
else
  echo "fuzz: no shared corpus at $shared_corpus; seeding from the repository alone"
fi
# The layout target reads ten bytes of choices before the document: the
# format and the answer to the save question (yes, no, cancel) in the first,
# the diagram in the second, a seed in the other eight. The API target reads
# nine: the first, then the seed.
for file in "$seeds"/json/* "$seeds"/bpmn/*; do
  firsts='0 2 4'
  case "$file" in */bpmn/*) firsts='1 3 5' ;; esac
  for first in $firsts; do
    { printf "\\00${first}\\000\\007\\000\\000\\000\\000\\000\\000\\000"; cat "$file"; } \
      >"$seeds/layout/$(basename "$file").$first"
    { printf "\\00${first}\\007\\000\\000\\000\\000\\000\\000\\000"; cat "$file"; } \
      >"$seeds/api/$(basename "$file").$first"
  done
done

run_target() {
  local target="$1" seed_dir="$2" dict="$3"
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  "$build/tests/fuzz/$target" "$corpus" "$seed_dir" \
    -dict="$KOVDGM_ROOT/tests/fuzz/$dict" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" >"$build/$target.log" 2>&1
}

echo "fuzz: ${targets[*]} for ${seconds} s each, in parallel"
run_target fuzz_json_roundtrip "$seeds/json" json.dict & pids=($!)
run_target fuzz_bpmn_roundtrip "$seeds/bpmn" bpmn.dict & pids+=($!)
run_target fuzz_layout "$seeds/layout" bpmn.dict & pids+=($!)
run_target fuzz_api_fixed_point "$seeds/api" bpmn.dict & pids+=($!)

failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $target: clean, $executions executions"
    continue
  fi
  failed=1
  echo "fuzz: $target: FINDING (exit $status) after $executions executions; its log ends:"
  tail -n 60 "$build/$target.log" | sed 's/^/    /'
  for artifact in "$build/findings/$target-"*; do
    [ -e "$artifact" ] || continue
    echo "fuzz: reproducer $artifact ($(wc -c <"$artifact") bytes), as base64:"
    head -c 4096 "$artifact" | base64 | sed 's/^/    /'
    echo "fuzz: replay with: $build/tests/fuzz/$target $artifact"
  done
done
exit "$failed"
