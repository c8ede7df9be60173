#!/usr/bin/env bash
# The README's example of one task per file under GNU parallel: the
# repository's corpus and one broken file laid out through
# examples/parallel-layout.sh, the joined report holding one line per file,
# the broken one failed and the rest laid out.
# Usage: parallel_example_test.sh REPO KOVDGM WORK_DIR
set -euo pipefail
repo="$1" kovdgm="$2" work="$3"
command -v parallel >/dev/null || { echo "GNU parallel is missing; scripts/test.sh installs it" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work/in"
cp "$repo"/tests/corpus/*.bpmn "$work/in/"
printf '<bpmn:definitions xmlns:bpmn="x">\n<unclosed' > "$work/in/zz-broken.bpmn"
files=("$work"/in/*.bpmn)

status=0
KOVDGM="$kovdgm" JOBS=4 SEED=1 bash "$repo/examples/parallel-layout.sh" "$work/out" "${files[@]}" \
  > "$work/stdout" 2> "$work/stderr" || status=$?
fail() { echo "FAIL: $*" >&2; cat "$work/stdout" "$work/stderr" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1 for the broken file"
[ "$(wc -l < "$work/out/report.jsonl")" -eq "${#files[@]}" ] || fail "report lines != ${#files[@]}"
[ "$(grep -c '"status":"failed"' "$work/out/report.jsonl")" -eq 1 ] || fail "not exactly one failure"
grep -q '"path":"'"$work/in/zz-broken.bpmn"'","status":"failed","reason":"malformed document"' \
  "$work/out/report.jsonl" || fail "the broken file is not the one reported"
laid_out="$(grep -c '"status":"laid-out"' "$work/out/report.jsonl")"
[ "$laid_out" -eq $(( ${#files[@]} - 1 )) ] || fail "$laid_out laid out"
# The joined report keeps the input order, and every good file was written.
[ "$(head -n 1 "$work/out/report.jsonl" | grep -c "${files[0]}")" -eq 1 ] || fail "order"
for file in "${files[@]}"; do
  [ "$(basename "$file")" = zz-broken.bpmn ] && continue
  [ -s "$work/out/documents/$(basename "$file")" ] || fail "no output for $file"
done
grep -q "failed: 1" "$work/stdout" || fail "summary line"
grep -q "kovdgm: error: .*zz-broken.bpmn" "$work/stderr" || fail "error line"
echo "ok: ${#files[@]} files, $laid_out laid out, 1 failed"
