// Makes the package's dist/ from the emscripten module (kovdgm_core.js, a
// factory createKovdgmCore with the module inside it) and src/api.js: an ES
// module (Node.js, browsers, module workers) and a CommonJS module, each one
// file that needs nothing else, with the same code.
// Usage: node make-dist.mjs PATH/kovdgm_core.js
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
// The module's own CommonJS export lines go: each entry exports its own names.
const core = readFileSync(coreFile, 'utf8')
  .replace(/\nif \(typeof exports === 'object' && typeof module === 'object'\)[\s\S]*$/, '\n');
if (core.includes("typeof exports === 'object'")) {
  console.error(`make-dist: ${coreFile}: its export lines were not found`);
  process.exit(1);
}
const api = readFileSync(join(packageDir, 'src', 'api.js'), 'utf8');
const names = ['layoutProcess', 'layout', 'check', 'render', 'version', 'KovdgmError'];
const header = '// Made by scripts/make-dist.mjs from the WebAssembly module and src/api.js.\n';

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });
writeFileSync(join(dist, 'index.cjs'),
  `${header}'use strict';\n${core}\n${api}\nmodule.exports = { ${names.join(', ')} };\n`);
writeFileSync(join(dist, 'index.mjs'), `${header}${core}\n${api}\nexport { ${names.join(', ')} };\n`);
copyFileSync(join(packageDir, 'src', 'index.d.ts'), join(dist, 'index.d.ts'));
copyFileSync(join(packageDir, 'src', 'index.d.ts'), join(dist, 'index.d.cts'));
