#!/usr/bin/env bash
# Checks that include lines run one way, folder by folder of src/:
#   - the component: run -> steps -> core, each step including only core and
#     the steps before it (inventory, threads, grid, groupbox, update), and
#     no component folder including a host folder or a third-party header;
#   - the host: json, bpmn -> store -> core; routes -> store; bpmn, picture
#     -> routes; json, bpmn and picture never include each other, so the
#     pictures never include the BPMN document; the store includes no format;
#   - refine after the grid steps, below the document engine;
#   - the document engine and the API over all of that; the C interface
#     over the API only; the command over the API and the engine's own
#     header for it, document/engine.h;
#   - no include climbs out of its folder with "../", and the public
#     headers include only kovdgm/ and standard headers.
# A folder of src/ that has no line below is an error too, so that a new
# folder cannot slip past. Prints each offending line.
# Usage: check_include_arrows.sh ROOT   (ROOT holds src/ and include/)
set -euo pipefail
root="${1:?usage: check_include_arrows.sh ROOT}"
cd "$root"

steps="inventory threads grid groupbox update"
component="core $steps run"
below_document="$component refine store xml json routes bpmn picture quality"

# What each folder may include besides itself and kovdgm/: folders, or
# single headers of a folder.
declare -A may_include=(
  [core]=""
  [inventory]="core"
  [threads]="core inventory"
  [grid]="core inventory threads"
  [groupbox]="core inventory threads grid"
  [update]="core inventory threads grid groupbox"
  [run]="core $steps"
  [refine]="core $steps run store"
  [store]="core"
  [xml]=""
  [json]="core store"
  [routes]="core store"
  [bpmn]="core store routes xml"
  [picture]="core store routes xml"
  [quality]="core store routes"
  [document]="$below_document"
  [api]="$below_document document"
  [capi]="api"
  [process]=""
  [png_helper]="core store routes xml picture"
  [cli]="api document/engine.h png_helper process"
)

# Why a folder may include no more than that, for the message.
declare -A because=(
  [core]="core includes nothing of the project"
  [inventory]="a step includes only core and the steps before it"
  [threads]="a step includes only core and the steps before it"
  [grid]="a step includes only core and the steps before it"
  [groupbox]="a step includes only core and the steps before it"
  [update]="a step includes only core and the steps before it"
  [run]="the run includes the steps and core, nothing of the host"
  [refine]="refine comes after the grid steps and below the document engine"
  [store]="the store includes no format, routes, pictures or anything above"
  [xml]="the XML text helpers include nothing of the project"
  [json]="the JSON document includes only the store (never bpmn or picture)"
  [routes]="the routes include only the store"
  [bpmn]="the BPMN document includes the store, routes and XML helpers (never json or picture)"
  [picture]="pictures draw from the store and routes (never the BPMN or JSON document)"
  [quality]="quality figures come from the store and routes"
  [document]="the document engine includes nothing above it"
  [api]="the API includes neither the C interface nor the command"
  [capi]="the C interface reaches the engine only through the API"
  [process]="the process tuning includes nothing of the project"
  [png_helper]="the PNG helper draws from the pictures"
  [cli]="the command reaches the engine only through the API and document/engine.h"
)

found=0
report() {
  echo "$1   <- $2"
  found=1
}

include_line='[[:space:]]*#[[:space:]]*include[[:space:]]*'
for dir in src/*/; do
  folder="$(basename "$dir")"
  if [ -z "${may_include[$folder]+set}" ]; then
    report "$dir" "a folder of src/ that the include arrows do not name (add it to this check)"
    continue
  fi
  allowed=" $folder kovdgm ${may_include[$folder]} "
  while IFS= read -r hit; do
    target="$(sed -E "s|^[^:]*:[0-9]+:${include_line}\"([^/\"]+)/.*|\1|" <<<"$hit")"
    header="$(sed -E "s|^[^:]*:[0-9]+:${include_line}\"([^\"]+)\".*|\1|" <<<"$hit")"
    # Only the project's folders are judged here.
    [ -d "src/$target" ] || [ -n "${may_include[$target]+set}" ] || continue
    # A folder named allows all its headers, a header named that one alone.
    case "$allowed" in
      *" $target "* | *" $header "*) ;;
      *) report "$hit" "${because[$folder]}" ;;
    esac
  done < <(grep -rnE "^${include_line}\"[A-Za-z0-9_][^/\"]*/" "$dir" || true)
  while IFS= read -r hit; do
    report "$hit" "an include names its folder from src/, never climbs with ../"
  done < <(grep -rnE "^${include_line}\"\.\./" "$dir" || true)
done

# The component uses the standard library only.
for folder in $component; do
  [ -d "src/$folder" ] || continue
  while IFS= read -r hit; do
    report "$hit" "the component includes no third-party header"
  done < <(grep -rnE "^${include_line}[<\"](nlohmann|pugixml|CLI|gtest|gmock|benchmark|librsvg|glib|cairo)" \
             "src/$folder" || true)
done

# Public headers stand alone: kovdgm/ and the standard library only.
while IFS= read -r hit; do
  report "$hit" "a public header includes only kovdgm/ and standard headers"
done < <(grep -rnE "^${include_line}\"" include/kovdgm \
           | grep -vE '#[[:space:]]*include[[:space:]]*"kovdgm/' || true)

if [ "$found" -ne 0 ]; then
  echo "include arrows point the wrong way (see above)" >&2
  exit 1
fi
echo "include arrows run one way"
