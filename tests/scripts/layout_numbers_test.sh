#!/usr/bin/env bash
# The layout's folders compute in Coord, 32 bits held to the canvas in force:
# a 16-bit variable there would cut a wide layout's values without a word.
# Names every one found; the canvas itself is the one place that says 16 bits.
set -euo pipefail
root="$1"
folders=()
for folder in core inventory threads grid groupbox update run refine; do
  [ -d "$root/src/$folder" ] && folders+=("$root/src/$folder")
done
found=$(grep -rnE --include='*.h' --include='*.cc' '\b(u?int16_t|short)\b' "${folders[@]}" |
        grep -v "^$root/src/core/canvas\.cc:" || true)
if [ -n "$found" ]; then
  echo "16-bit values in the layout (use Coord, and the checked helpers):"
  echo "$found"
  exit 1
fi
