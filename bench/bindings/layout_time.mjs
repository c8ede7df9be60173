// Per-file layout time of the corpus without its diagram information: the
// npm package in this Node.js process, the native command (one process per
// layout, as it is used), and bpmn-auto-layout 1.3 in the same process. The
// median of --runs runs each, and the shapes each result draws.
//
// Usage: node layout_time.mjs --kovdgm PATH --package PATH/index.mjs --own DIR
//        [--corpus DIR] [--runs N]
// bpmn-auto-layout comes from this folder's package.json (npm ci here).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

function parseArguments(argv) {
  const options = { kovdgm: null, package: null, own: null, corpus: null, runs: '5' };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in options) || argv[i + 1] === undefined) throw new Error(`bad option ${argv[i]}`);
    options[key] = argv[i + 1];
  }
  return { ...options, runs: Number(options.runs) };
}

const stripped = (text) =>
  text.replace(/<([\w.-]+:)?BPMNDiagram\b[\s\S]*?<\/\1BPMNDiagram\s*>/g, '');
const shapes = (xml) => (xml.match(/<([\w.-]+:)?BPMNShape\b/g) || []).length;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function timed(runs, body) {
  let result;
  const times = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    result = await body();
    times.push(performance.now() - start);
  }
  return { ms: median(times), result };
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const started = performance.now();
  const kovdgm = await import(pathToFileURL(path.resolve(options.package)).href);
  await kovdgm.version();
  const instantiation = performance.now() - started;
  const other = await import('bpmn-auto-layout');
  const dirs = [options.own, options.corpus].filter((dir) => dir && fs.existsSync(dir));
  const files = dirs.flatMap((dir) => fs.readdirSync(dir).filter((n) => n.endsWith('.bpmn'))
    .sort().map((n) => path.join(dir, n)));
  console.log(`package loaded and instantiated in ${instantiation.toFixed(1)} ms; ` +
              `median of ${options.runs} runs per file\n`);
  console.log('| file | flow nodes | package ms | command ms | ratio | bpmn-auto-layout ms | shapes (package / bpmn-auto-layout) |');
  console.log('|---|---|---|---|---|---|---|');
  const totals = { mine: 0, native: 0, other: 0, slowerThanOther: 0, failedOther: 0, within3: 0 };
  for (const file of files) {
    const latin1 = /encoding="ISO-8859-1"/i.test(fs.readFileSync(file, 'latin1').slice(0, 100));
    const text = stripped(latin1
      ? fs.readFileSync(file, 'latin1').replace(/encoding="ISO-8859-1"/i, 'encoding="UTF-8"')
      : fs.readFileSync(file, 'utf8'));
    const nodes = (text.match(/<([\w.-]+:)?(task|\w+Task|subProcess|callActivity|\w+Event|\w+Gateway|transaction)\b/g) || []).length;
    let mine;
    let tries = 1;
    try {
      await kovdgm.layoutProcess(text);
      mine = await timed(options.runs, () => kovdgm.layoutProcess(text));
      // The command as layoutProcess lays out: seed 1, or eight tries where
      // seed 1 overflows.
      tries = await kovdgm.layout(text, { seed: 1 }).then(() => 1, () => 8);
    } catch (error) {
      console.log(`| ${path.basename(file)} | ${nodes} | fails: ${error.message} | | | | |`);
      continue;
    }
    const native = await timed(options.runs, () => {
      const run = spawnSync(options.kovdgm, ['layout', '-', '--format', 'bpmn', '-o', '-', '-q',
                                             '--seed', '1', '--tries', String(tries)],
                            { input: text, maxBuffer: 1 << 28 });
      if (run.status !== 0) throw new Error(`${file}: ${run.stderr}`);
      return run.stdout.toString();
    });
    if (native.result !== mine.result) throw new Error(`${file}: the package's result differs`);
    let theirs;
    try {
      theirs = await timed(options.runs, () => other.layoutProcess(text));
    } catch (error) {
      theirs = { error: String(error.message || error).split('\n')[0] };
    }
    const ratio = mine.ms / native.ms;
    totals.mine += mine.ms;
    totals.native += native.ms;
    totals.within3 += ratio <= 3 ? 1 : 0;
    if (theirs.error) totals.failedOther += 1;
    else {
      totals.other += theirs.ms;
      totals.slowerThanOther += mine.ms >= theirs.ms ? 1 : 0;
    }
    console.log(`| ${path.basename(file)}${tries > 1 ? ' (8 tries)' : ''} | ${nodes} | ${mine.ms.toFixed(2)} | ${native.ms.toFixed(2)} | ` +
                `${ratio.toFixed(2)} | ${theirs.error ? `fails: ${theirs.error}` : theirs.ms.toFixed(2)} | ` +
                `${shapes(mine.result)} / ${theirs.error ? '-' : shapes(theirs.result)} |`);
  }
  console.log(`\n${files.length} files: package ${totals.mine.toFixed(1)} ms in all, command ` +
              `${totals.native.toFixed(1)} ms, bpmn-auto-layout ${totals.other.toFixed(1)} ms ` +
              `(on the files it lays out); the package within 3 times the command on ` +
              `${totals.within3}, not faster than bpmn-auto-layout on ${totals.slowerThanOther}; ` +
              `bpmn-auto-layout fails on ${totals.failedOther}`);
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
