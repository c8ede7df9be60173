#!/usr/bin/env bash
# The include check must fail on bad_tree/, name each wrong line there, and
# name no line that is right.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
output="$(bash "$here/check_include_arrows.sh" "$here/bad_tree" 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "the check passed a tree with wrong arrows" >&2; exit 1; }
wrong=(
  "src/core/numbers.cc:2:"                                # core into the store
  "src/store/file_io.cc:1:"                               # the store into a format
  "include/kovdgm/application.h:1:"                       # a public header into src/
  "src/groupbox/group_box_geometry.cc:3:"                 # a step into a later step
  "src/update/step6_arrange_symbols_in_the_diagram.cc:2:" # climbing with ../
  "src/run/application.cc:2:"                             # a third-party header in the component
  "src/run/application.cc:3:"                             # the run into the host
  "src/picture/svg_renderer.cc:2:"                        # pictures into the BPMN document
  "src/json/json_document.cc:1:"                          # one format into another
  "src/xml/xml_text.cc:2:"                                # the XML helpers into core
  "src/capi/c_host.cc:2:"                                 # the C interface around the API
  "src/cli/jobs.cc:2:"                                    # the command around the engine
  "src/cli/jobs.cc:4:"                                    # the command into the store
  "src/cli/jobs.cc:1:"                                    # the engine's own header, not its facade
  "src/stray/"                                            # a folder the arrows do not name
)
for line in "${wrong[@]}"; do
  grep -qF "$line" <<<"$output" || { echo "the check missed $line" >&2; exit 1; }
done
reported="$(grep -c -- '   <- ' <<<"$output")"
if [ "$reported" -ne "${#wrong[@]}" ]; then
  echo "the check named $reported lines, not the ${#wrong[@]} wrong ones" >&2
  exit 1
fi
