// The package against the native command: over the corpus, as it is and
// stripped of its diagram information, the package must write the bytes the
// command writes for the same file and seed, report what `check --json`
// reports, draw what `render` draws, and fail with the command's messages.
//
// Usage: node --test test/   with KOVDGM (the command), KOVDGM_CORPUS (the
// repository's tests/corpus) and KOVDGM_SHARED_CORPUS (more files, used
// when the folder is there) in the environment. KOVDGM_PACKAGE names the
// package to import (default: this folder's dist/index.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const entry = process.env.KOVDGM_PACKAGE ?? path.join(here, '..', 'dist', 'index.mjs');
const kovdgm = process.env.KOVDGM;
const { layoutProcess, layout, check, render } = await import(
  entry.startsWith('.') || path.isAbsolute(entry) ? pathToFileURL(entry).href : entry);

function corpus() {
  const folders = [process.env.KOVDGM_CORPUS, process.env.KOVDGM_SHARED_CORPUS].filter(Boolean);
  const shared = process.env.KOVDGM_SHARED_CORPUS;
  if (shared && !fs.existsSync(shared)) console.log(`# ${shared} is not there: the repository's corpus only`);
  return folders.filter((folder) => fs.existsSync(folder)).flatMap((folder) =>
    fs.readdirSync(folder).filter((name) => name.endsWith('.bpmn')).sort()
      .map((name) => path.join(folder, name)));
}

// The file's bytes without its BPMNDiagram elements, whatever their prefix.
function stripped(bytes) {
  const text = Buffer.from(bytes).toString('latin1');
  return Buffer.from(text.replace(/<([\w.-]+:)?BPMNDiagram\b[\s\S]*?<\/\1BPMNDiagram\s*>/g, ''),
                     'latin1');
}

function command(args, input) {
  return spawnSync(kovdgm, args, { input, maxBuffer: 1 << 28 });
}

const files = corpus();
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kovdgm-package-'));

test('the corpus is there', () => {
  assert.ok(kovdgm, 'KOVDGM names the command');
  assert.ok(files.length > 0, 'no corpus file found');
});

for (const file of files) {
  const original = fs.readFileSync(file);
  for (const [kind, bytes] of [['as it is', original], ['stripped', stripped(original)]]) {
    test(`${path.basename(file)} ${kind}: the command's bytes`, async () => {
      const input = path.join(folder, `${kind === 'stripped' ? 's-' : ''}${path.basename(file)}`);
      fs.writeFileSync(input, bytes);
      const native = command(['layout', '-', '--format', 'bpmn', '-o', '-', '-q', '--seed', '1'], bytes);
      assert.equal(native.status, 0, native.stderr.toString());
      const mine = await layout(bytes, { seed: 1 });
      assert.ok(Buffer.from(mine.xml).equals(native.stdout), 'layout with seed 1');
      if (/encoding="(UTF-8|utf-8)"|^<\?xml version="1.0"\?>|^<[^?]/.test(original.toString('latin1', 0, 80))) {
        assert.equal(await layoutProcess(bytes.toString('utf8')), native.stdout.toString('utf8'));
      }
      const tried = command(['layout', '-', '--format', 'bpmn', '-o', '-', '-q', '--seed', '5',
                             '--tries', '3'], bytes);
      assert.ok(Buffer.from((await layout(bytes, { seed: 5, tries: 3 })).xml).equals(tried.stdout),
                'layout with 3 tries from seed 5');
      const report = JSON.parse(command(['check', '-', '--format', 'bpmn', '--json'], native.stdout)
        .stdout.toString().replace('"standard input"', '"document"'));
      assert.deepEqual(mine.diagrams, report.diagrams.map(({ number, name, drawn, seed, ...quality }) =>
        ({ number, name, quality })));
      assert.deepEqual(await check(bytes, { name: input }),
                       JSON.parse(command(['check', input, '--json']).stdout));
      assert.equal(await render(bytes),
                   command(['render', input, '-o', '-']).stdout.toString('utf8'));
    });
  }
}

test('literal is the command\'s --literal', async (context) => {
  if (!command(['layout', '--help']).stdout.toString().includes('--literal')) {
    context.skip('this kovdgm command has no --literal');
    return;
  }
  const bytes = fs.readFileSync(files[0]);
  const native = command(['layout', '-', '--format', 'bpmn', '-o', '-', '-q', '--seed', '1',
                          '--literal'], bytes);
  assert.ok(Buffer.from((await layout(bytes, { seed: 1, literal: true })).xml).equals(native.stdout));
});

test('errors carry the command\'s messages and codes', async () => {
  const cases = [
    ['broken XML', '<bpmn:definitions><bpmn:process>', 'bpmn', 6],
    ['a JSON key that is not known', '{"kovdgm": 1, "diagrams": [], "extra": 1}', 'json', 6],
  ];
  for (const [name, text, format, code] of cases) {
    const native = command(['layout', '-', '--format', format, '-o', '-'], Buffer.from(text));
    const message = native.stderr.toString().trim().replace(/^kovdgm: error: /, '')
      .replace('standard input', 'in.bpmn');
    await assert.rejects(layout(text, { seed: 1, name: 'in.bpmn' }),
                         (error) => error instanceof Error && error.message === message &&
                                    error.code === code, name);
  }
  const options = [
    [{ seed: -1 }, /seed is -1/], [{ tries: 0 }, /tries is 0/], [{ diagram: 1.5 }, /diagram is 1.5/],
    [{ format: 'yaml' }, /unknown format "yaml"/], [{ diagram: 9, seed: 1 }, /has no diagram 9/],
  ];
  const text = fs.readFileSync(files[0]);
  for (const [given, message] of options) {
    await assert.rejects(layout(text, given), message, JSON.stringify(given));
  }
  await assert.rejects(render('{"kovdgm": 1, "diagrams": []}'), /holds no diagram/);
  await assert.rejects(layoutProcess(42), /must be a string/);
});

test('the package prints nothing', () => {
  const script = `import('${pathToFileURL(entry).href}').then(async (k) => {
    await k.layoutProcess('<broken'); }).catch(() => {});`;
  const run = execFileSync(process.execPath, ['--input-type=module', '-e', script], { stdio: 'pipe' });
  assert.equal(run.toString(), '');
});
