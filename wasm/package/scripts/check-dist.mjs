// Before `npm pack`: the package's dist/ must have been made from the
// WebAssembly module (scripts/build-wasm.sh at the repository's root).
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const missing = ['index.mjs', 'index.cjs', 'index.d.ts', 'index.d.cts']
  .filter((name) => !existsSync(join(dist, name)));
if (missing.length > 0) {
  console.error(`kovdgm: dist/ lacks ${missing.join(', ')}; build it first with ` +
                'scripts/build-wasm.sh at the repository\'s root');
  process.exit(1);
}
