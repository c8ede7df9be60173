// Makes the package's dist/ from the emscripten module (kovdgm_core.js, a
// factory createKovdgmCore with the module inside it) and src/api.js: one
// CommonJS and one ES module entry, the same code in both.
// Usage: node make-dist.mjs PATH/kovdgm_core.js
import { mkdirSync, readFileSync, writeFileSync, copyFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const packageDir = join(here, '..');
const dist = join(packageDir, 'dist');
const [coreFile] = process.argv.slice(2);
if (!coreFile) {
  console.error('usage: node make-dist.mjs PATH/kovdgm_core.js');
  process.exit(2);
}
const core = readFileSync(coreFile, 'utf8');
const api = readFileSync(join(packageDir, 'src', 'api.js'), 'utf8');
const names = ['layoutProcess', 'layout', 'check', 'render', 'version', 'KovdgmError'];
const header = '// Made by scripts/make-dist.mjs from the WebAssembly module and src/api.js.\n';

mkdirSync(dist, { recursive: true });
writeFileSync(join(dist, 'kovdgm_core.cjs'), core);
writeFileSync(join(dist, 'kovdgm_core.mjs'), `${core}\nexport default createKovdgmCore;\n`);
writeFileSync(join(dist, 'index.cjs'),
  `${header}'use strict';\nconst createKovdgmCore = require('./kovdgm_core.cjs');\n\n${api}\n` +
  `module.exports = { ${names.join(', ')} };\n`);
writeFileSync(join(dist, 'index.mjs'),
  `${header}import createKovdgmCore from './kovdgm_core.mjs';\n\n${api}\n` +
  `export { ${names.join(', ')} };\n`);
copyFileSync(join(packageDir, 'src', 'index.d.ts'), join(dist, 'index.d.ts'));
copyFileSync(join(packageDir, 'src', 'index.d.ts'), join(dist, 'index.d.cts'));
