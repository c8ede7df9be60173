#!/usr/bin/env bash
# Builds and tests the bindings: the WebAssembly module and its npm package
# (npm pack, installed into an empty Node project, tested there against the
# native command over the corpus, then in the bpmn-js modeler in headless
# Chromium), and the Python package (pip install ./python into a fresh
# virtual environment, then its pytest tests). Needs the native build first
# (scripts/test.sh); installs the rest (emscripten, pugixml's source, the
# interop test's node packages) itself. Sizes go to build-wasm/sizes.txt.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root="$KOVDGM_ROOT"
wasm_build="${KOVDGM_WASM_BUILD:-$root/build-wasm}"
kovdgm="$KOVDGM_BUILD/kovdgm"
library="$KOVDGM_BUILD/libkovdgm.so"
shared_corpus="$(cd "$root/.." && pwd)/shared/corpus"
[ -x "$kovdgm" ] && [ -f "$library" ] || configure_and_build

# 1. The module and the package's files, then the tarball. The module's
# texts of numbers (made by wasm/compat/) must be the command's.
bash "$root/scripts/build-wasm.sh"
c++ -std=c++20 -O2 -o "$wasm_build/float_texts" "$root/tests/bindings/float_texts.cc"
NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O2 -sSINGLE_FILE=1 -o "$wasm_build/float_texts.js" \
  -include "$root/wasm/compat/float_to_chars.h" "$root/tests/bindings/float_texts.cc" 2>/dev/null
cmp <("$wasm_build/float_texts") <(node "$wasm_build/float_texts.js") \
  && echo "the module writes numbers as the command does"
rm -f "$wasm_build"/kovdgm-*.tgz
tarball="$wasm_build/$(cd "$root/wasm/package" && npm pack --silent --pack-destination "$wasm_build")"

# 2. Installed into an empty project, without the registry, and tested there.
project="$wasm_build/empty-project"
rm -rf "$project" && mkdir -p "$project"
(cd "$project" && echo '{ "name": "kovdgm-user", "private": true }' > package.json \
   && npm install --offline --no-audit --no-fund --silent "$tarball")
cp "$root/wasm/package/test/corpus_test.mjs" "$project/"
(cd "$project" && KOVDGM="$kovdgm" KOVDGM_CORPUS="$root/tests/corpus" \
   KOVDGM_SHARED_CORPUS="$shared_corpus" KOVDGM_PACKAGE=kovdgm node --test corpus_test.mjs)
(cd "$project" && node -e '
  const { layoutProcess } = require("kovdgm");
  const xml = require("fs").readFileSync(process.argv[1], "utf8");
  layoutProcess(xml).then((out) => { if (!out.includes("BPMNShape")) process.exit(1); });
' "$root/tests/corpus/collaboration-lanes.bpmn")
echo "the package installs into an empty project and works there (ES module and CommonJS)"

# 3. In the modeler, in the browser.
bash "$root/scripts/install_interop_deps.sh"
node "$root/tests/bindings/browser_test.mjs" --package "$project/node_modules/kovdgm/dist" \
  --modules "$root/tests/interop/node_modules" --own "$root/tests/corpus" \
  --corpus "$shared_corpus" --out "$wasm_build/browser"

# 4. The Python package in a fresh virtual environment. Debian's pytest is
# seen through the system's site packages; the package itself is the venv's.
venv="$wasm_build/venv"
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
wheels="$wasm_build/wheels"
rm -rf "$wheels" && mkdir -p "$wheels"
KOVDGM_LIBRARY="$library" "$venv/bin/pip" wheel --no-index --no-deps -q -w "$wheels" "$root/python"
KOVDGM_LIBRARY="$library" "$venv/bin/pip" install --no-index -q "$root/python"
(cd "$wasm_build" && KOVDGM="$kovdgm" KOVDGM_SHARED_CORPUS="$shared_corpus" \
   "$venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests")

# 5. Sizes.
{
  echo "npm tarball   $(stat -c %s "$tarball") bytes  $(basename "$tarball")"
  echo "wasm module   $(node -e '
    const s = require("fs").readFileSync(process.argv[1], "utf8");
    const m = s.match(/data:application\/octet-stream;base64,([A-Za-z0-9+\/=]+)/);
    console.log(Buffer.from(m[1], "base64").length);' "$wasm_build/kovdgm_core.js") bytes  (inside each entry, base64)"
  echo "package entry $(stat -c %s "$root/wasm/package/dist/index.mjs") bytes  dist/index.mjs"
  for wheel in "$wheels"/*.whl; do echo "wheel         $(stat -c %s "$wheel") bytes  $(basename "$wheel")"; done
} | tee "$wasm_build/sizes.txt"
