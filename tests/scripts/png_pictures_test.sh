#!/usr/bin/env bash
# The built command draws PNG pictures, through kovdgm-png beside it when it
# is linked statically; without its drawer it still writes the document and
# says which program is missing.
# Usage: png_pictures_test.sh REPO KOVDGM WORK_DIR
set -euo pipefail
repo="$1" kovdgm="$2" work="$3"
rm -rf "$work" && mkdir -p "$work/alone"
fail() { echo "FAIL: $*" >&2; cat "$work/stderr" >&2 2>/dev/null || true; exit 1; }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }

"$kovdgm" layout "$repo/examples/order-handling.json" -o "$work/laid-out.json" --seed 1 \
  --png "$work/laid-out.png" --width 500 >/dev/null 2>"$work/stderr" || fail "layout with --png failed"
is_png "$work/laid-out.png" || fail "--png wrote no PNG"
"$kovdgm" render "$work/laid-out.json" -o "$work/rendered.png" >/dev/null 2>"$work/stderr" \
  || fail "render to PNG failed"
is_png "$work/rendered.png" || fail "render wrote no PNG"

# A statically linked command moved away from its drawer.
if ldd "$kovdgm" 2>&1 | grep -q "libc\.so"; then
  echo "kovdgm is linked dynamically and draws PNG pictures itself"
  exit 0
fi
cp "$kovdgm" "$work/alone/kovdgm"
status=0
"$work/alone/kovdgm" layout "$repo/examples/order-handling.json" -o "$work/alone.json" --seed 1 \
  --png "$work/alone.png" >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 3 ] || fail "exit status $status without the drawer, expected 3"
grep -q "kovdgm-png" "$work/stderr" || fail "the message does not name kovdgm-png"
[ -s "$work/alone.json" ] || fail "the document was not written"
[ ! -e "$work/alone.png" ] || fail "a picture was written without the drawer"
echo "ok: PNG pictures through kovdgm-png, and a clear error without it"
