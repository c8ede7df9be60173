#!/usr/bin/env bash
# The include check must fail on bad_tree/ and name each wrong line there.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
output="$(bash "$here/check_include_arrows.sh" "$here/bad_tree" 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "the check passed a tree with wrong arrows" >&2; exit 1; }
for line in "src/core/numbers.cc:2:" "src/store/file_io.cc:1:" "include/kovdgm/application.h:1:"; do
  grep -qF "$line" <<<"$output" || { echo "the check missed $line" >&2; exit 1; }
done
