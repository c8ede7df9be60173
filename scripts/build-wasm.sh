#!/usr/bin/env bash
# Builds the WebAssembly module (wasm/) with Debian's emscripten into
# build-wasm/, and the npm package's files from it into wasm/package/dist/.
# Installs what it needs first (scripts/install_binding_deps.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out="${KOVDGM_WASM_BUILD:-$KOVDGM_ROOT/build-wasm}"
bash "$KOVDGM_ROOT/scripts/install_binding_deps.sh" "$out/deps"
pugixml="$(ls -d "$out"/deps/pugixml-*/ | head -n1)"
# emscripten's optimiser runs on node with Debian's node modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"


emcmake cmake -S "$KOVDGM_ROOT/wasm" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKOVDGM_PUGIXML_SOURCE="$pugixml" >/dev/null
cmake --build "$out" -j "${KOVDGM_JOBS:-4}"
node "$KOVDGM_ROOT/wasm/package/scripts/make-dist.mjs" "$out/kovdgm_core.js"
