#!/usr/bin/env bash
# Every symbol libkovdgm.so exports must be public: a C function kovdgm_...,
# or a C++ name of namespace kovdgm that include/kovdgm/ declares. Prints
# each other symbol and fails.
# Usage: check_exports.sh LIBRARY INCLUDE_DIR
set -euo pipefail
library="$1" include="$2"
status=0
count=0
while IFS= read -r name; do
  count=$((count + 1))
  case "$name" in
    kovdgm_*) continue ;;
  esac
  bare="${name#typeinfo name for }"
  bare="${bare#typeinfo for }"
  bare="${bare#vtable for }"
  # The first name after kovdgm:: must be a class, struct or function that
  # a public header declares; the private namespaces never are.
  word=""
  [[ "$bare" =~ ^kovdgm::([A-Za-z_][A-Za-z0-9_]*) ]] && word="${BASH_REMATCH[1]}"
  if [ -n "$word" ] && [[ ! "$bare" =~ ^kovdgm::(host|capi|quality|cli|testing):: ]]; then
    if grep -qE -- "(class|struct)( KOVDGM_API)? ${word}\b|\b${word}\(" \
         "$include"/kovdgm/*; then
      continue
    fi
  fi
  echo "exported but not public: $name"
  status=1
done < <(nm -DC --defined-only "$library" | cut -d' ' -f3-)
[ "$count" -gt 0 ] || { echo "no exported symbols read from $library" >&2; exit 1; }
[ "$status" -eq 0 ] && echo "$count exported symbols, all public"
exit "$status"
