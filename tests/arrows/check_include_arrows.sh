#!/usr/bin/env bash
# Checks that include lines run one way: the component (core and the steps)
# never reaches up into the run, the host, the API or the command; core
# never into a step; the store never into a format, the routes, the
# pictures or the API; public headers never into src/; and the component
# includes no third-party header. Prints each offending line.
# Usage: check_include_arrows.sh ROOT   (ROOT holds src/ and include/)
set -euo pipefail
root="${1:?usage: check_include_arrows.sh ROOT}"
cd "$root"

steps="inventory threads grid groupbox update"
above_component="run store xml json bpmn routes picture quality document api capi cli process png_helper"
found=0

# forbid FOLDERS TARGETS WHY: no file under src/FOLDER includes "TARGET/...".
forbid() {
  local folders="$1" targets="$2" why="$3"
  local pattern
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($(echo "$targets" | tr ' ' '|'))/"
  for folder in $folders; do
    [ -d "src/$folder" ] || continue
    while IFS= read -r hit; do
      echo "$hit   <- $why"
      found=1
    done < <(grep -rnE "$pattern" "src/$folder" || true)
  done
}

forbid "core $steps" "$above_component" "the component includes nothing above it"
forbid "core" "$steps" "core includes no step"
forbid "store" "json bpmn routes picture quality document api capi cli process png_helper" \
  "the store includes no format, routes, pictures or API"
forbid "run" "store xml json bpmn routes picture quality document api capi cli process png_helper" \
  "the run includes nothing of the host"
forbid "process" "core $steps run store xml json bpmn routes picture quality document api capi cli png_helper" \
  "the process tuning uses the standard library only"

# The component uses the standard library only.
for folder in core $steps run; do
  [ -d "src/$folder" ] || continue
  while IFS= read -r hit; do
    echo "$hit   <- the component includes no third-party header"
    found=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](nlohmann|pugixml|CLI|gtest|benchmark)' "src/$folder" || true)
done

# Public headers stand alone: kovdgm/ and the standard library only.
while IFS= read -r hit; do
  echo "$hit   <- a public header includes only kovdgm/ and standard headers"
  found=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' include/kovdgm \
           | grep -vE '#[[:space:]]*include[[:space:]]*"kovdgm/' || true)

if [ "$found" -ne 0 ]; then
  echo "include arrows point the wrong way (see above)" >&2
  exit 1
fi
echo "include arrows run one way"
