#!/usr/bin/env bash
# Lays out every corpus file (tests/corpus and ../shared/corpus when present),
# as drawn and stripped of its diagram information, with a fixed seed, and
# compares the documents and SVG pictures byte for byte with a recorded set;
# then runs the recorded layout digests test.
#
#   scripts/compare_outputs.sh record BUILD_DIR OUT_DIR    record the outputs
#   scripts/compare_outputs.sh compare BUILD_DIR OUT_DIR   lay out again, compare
#
# Exit status 0 when every output is identical (compare), 1 otherwise.
set -euo pipefail

mode=${1:?usage: compare_outputs.sh record|compare BUILD_DIR OUT_DIR}
build=${2:?build folder}
recorded=${3:?folder of recorded outputs}
root=$(cd "$(dirname "$0")/.." && pwd)
shared=${KOVDGM_SHARED_CORPUS:-$root/../shared/corpus}
strip=$root/../shared/tools/strip_di.py
kovdgm=$build/kovdgm

case "$mode" in
  record) target=$recorded ;;
  compare) target=$(mktemp -d) ; trap 'rm -rf "$target"' EXIT ;;
  *) echo "unknown mode '$mode' (record or compare)" >&2; exit 2 ;;
esac
mkdir -p "$target"

inputs=()
for f in "$root"/tests/corpus/*.bpmn; do inputs+=("own:$f"); done
if [[ -d $shared ]]; then
  for f in "$shared"/*.bpmn; do inputs+=("shared:$f"); done
else
  echo "note: $shared not found; only tests/corpus is compared" >&2
fi

if [[ ! -f $strip ]]; then
  echo "note: $strip not found; the files are compared as drawn only" >&2
fi
stripped=$(mktemp -d)
lay_out() {  # NAME INPUT
  local name=$1 input=$2
  "$kovdgm" layout "$input" -o "$target/$name" --seed 1 --svg "$target/$name.svg" -q \
    >"$target/$name.log" 2>&1 || echo "exit $?" >>"$target/$name.log"
}
for item in "${inputs[@]}"; do
  set=${item%%:*} file=${item#*:} base=$(basename "$file")
  lay_out "$set-drawn-$base" "$file"
  if [[ -f $strip ]]; then
    python3 "$strip" "$file" "$stripped/$base" >/dev/null
    lay_out "$set-stripped-$base" "$stripped/$base"
  fi
done
rm -rf "$stripped"

if [[ $mode == record ]]; then
  echo "recorded $(ls "$target" | wc -l) outputs in $target"
  exit 0
fi

same=0 differ=0
for out in "$recorded"/*; do
  name=$(basename "$out")
  if cmp -s "$out" "$target/$name"; then
    same=$((same + 1))
  else
    differ=$((differ + 1)); echo "DIFFERS: $name"
  fi
done
for out in "$target"/*; do
  [[ -e $recorded/$(basename "$out") ]] || { differ=$((differ + 1)); echo "NEW: $(basename "$out")"; }
done
echo "outputs: $same identical, $differ different"

digests=0
if ctest --test-dir "$build" -R 'LayoutDigest' --output-on-failure >"$target/digests.log" 2>&1; then
  echo "layout digests: $(grep -Eo '[0-9]+ tests? passed|100% tests passed.*' "$target/digests.log" | tail -1)"
else
  digests=1; echo "layout digests: FAILED"; tail -20 "$target/digests.log"
fi
[[ $differ -eq 0 && $digests -eq 0 ]]
