#!/usr/bin/env bash
# scripts/text_order.py on a small program: the functions a run executed,
# one of them from a static library, come first in .text.run, the others
# stay in .text, and the program linked with the script runs as before.
# A file that is not a linker map is refused with its name.
# Usage: text_order_test.sh REPO WORK_DIR
set -euo pipefail
repo="$1" work="$2"
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >main.c <<'EOF'
#include <stdio.h>
int from_library(int x);
__attribute__((noinline)) int alpha(int x) { return x + 1; }
__attribute__((noinline)) int beta(int x) { return x * 3; }
__attribute__((noinline)) int delta(int x) { return x - 2; }
int main(int argc, char **argv) {
  (void)argv;
  printf("%d\n", argc > 5 ? alpha(argc) + beta(argc) : delta(argc) + from_library(argc));
  return 0;
}
EOF
cat >library.c <<'EOF'
__attribute__((noinline)) int from_library(int x) { return x * 7; }
__attribute__((noinline)) int unused_in_library(int x) { return x / 5; }
int from_library_too(int x) { return unused_in_library(x); }
EOF
cc -O1 -ffunction-sections -c main.c library.c
ar rcs liblibrary.a library.o
cc main.o liblibrary.a -o plain -Wl,-Map=plain.map

address() { nm plain | awk -v name="$1" '$3 == name { print "0x" $1 }'; }
# What callgrind writes for executed instructions: one address a line.
{
  echo "fn=delta"; echo "$(address delta) 0 1"
  echo "fn=from_library"; echo "$(address from_library) 0 1"
} >run.callgrind
python3 "$repo/scripts/text_order.py" plain.map order.ld run.callgrind >report.txt \
  || fail "text_order.py failed"
grep -q "2 of" report.txt || fail "not two sections first: $(cat report.txt)"
cc main.o liblibrary.a -o ordered -Wl,-T,order.ld

# The bounds of .text.run in the ordered program.
read -r start size < <(readelf -SW ordered |
  awk '$2 == ".text.run" { print "0x" $4, "0x" $6 } $3 == ".text.run" { print "0x" $5, "0x" $7 }')
[ -n "${start:-}" ] || fail "no .text.run section"
inside() {
  local at
  at="0x$(nm ordered | awk -v name="$1" '$3 == name { print $1 }')"
  [ "$at" != "0x" ] || fail "no $1 in the ordered program"
  (( at >= start && at < start + size ))
}
inside delta || fail "delta is not in .text.run"
inside from_library || fail "from_library (of the library) is not in .text.run"
inside alpha && fail "alpha, never run, is in .text.run"
inside beta && fail "beta, never run, is in .text.run"
[ "$(./ordered)" = "$(./plain)" ] || fail "the ordered program prints $(./ordered), not $(./plain)"

if python3 "$repo/scripts/text_order.py" main.c out.ld run.callgrind 2>error.txt; then
  fail "a C file was taken for a linker map"
fi
grep -q "main.c: not a linker map" error.txt || fail "unclear error: $(cat error.txt)"
echo "ok: the executed functions come first and the program runs as before"
