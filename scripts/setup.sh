#!/usr/bin/env bash
# Fresh machine to first picture: installs what is missing, makes the
# release build (build-release/kovdgm), and lays out the bundled example
# into out/ together with its SVG and PNG pictures.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

configure_and_build_release
mkdir -p "$KOVDGM_ROOT/out"
"$KOVDGM_BUILD/kovdgm" layout "$KOVDGM_ROOT/examples/order-handling.json" \
  -o "$KOVDGM_ROOT/out/order-handling.json" --seed 1 \
  --svg "$KOVDGM_ROOT/out/order-handling.svg" --png "$KOVDGM_ROOT/out/order-handling.png"
echo "Pictures of the laid-out example: out/order-handling.svg and out/order-handling.png"
