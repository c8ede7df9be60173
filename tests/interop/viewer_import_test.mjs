// Interoperability test: lays out BPMN files with the kovdgm command and
// imports each result into the bpmn-js viewer in headless Chromium. A result
// passes when its import reports no error and no warning that the input
// itself does not get, when every flow node is drawn, when every diagram
// was laid out (or had nothing to lay out), and when the drawing agrees
// with the model: every flow node inside the lane that names it and inside
// its process's pool, no two flow nodes on top of each other. Each corpus
// file is also laid out as a copy without its diagram information, made
// here at run time.
//
// Usage: node viewer_import_test.mjs --kovdgm PATH --own DIR [--corpus DIR] --out DIR
// --own is the repository's corpus (tests/corpus); --corpus, real-world files
// used in addition when the folder exists (one line says so when not).
// Exit status: 0 all passed, 1 a file failed, 77 Chromium or the node
// packages are missing (scripts/install_interop_deps.sh installs them).

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const kSkip = 77;
const kImportTimeoutMs = 60000;
const here = path.dirname(fileURLToPath(import.meta.url));

function parseArguments(argv) {
  const options = { kovdgm: null, own: null, corpus: null, out: null };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in options) || argv[i + 1] === undefined) {
      throw new Error(`unknown or incomplete option ${argv[i]}`);
    }
    options[key] = path.resolve(argv[i + 1]);
  }
  for (const [key, value] of Object.entries(options)) {
    if (!value && key !== 'corpus') throw new Error(`--${key} is required`);
  }
  return options;
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return fs.existsSync('/usr/bin/chromium') ? '/usr/bin/chromium' : null;
}

// Files without any DI, for the reader's default sizes and positions.
const kDefinitionsOpen =
  '<?xml version="1.0" encoding="UTF-8"?>\n' +
  '<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" ' +
  'id="Definitions_Generated" targetNamespace="urn:kovdgm:interop">\n';

const kGenerated = {
  'generated-straight-process.bpmn': `
  <bpmn:process id="Process_1" isExecutable="false">
    <bpmn:startEvent id="Start" name="Order received" />
    <bpmn:task id="Check" name="Check order" />
    <bpmn:exclusiveGateway id="Ok" name="Order complete?" />
    <bpmn:task id="Ship" name="Ship" />
    <bpmn:task id="Ask" name="Ask customer" />
    <bpmn:endEvent id="Done" name="Done" />
    <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Check" />
    <bpmn:sequenceFlow id="F2" sourceRef="Check" targetRef="Ok" />
    <bpmn:sequenceFlow id="F3" sourceRef="Ok" targetRef="Ship" />
    <bpmn:sequenceFlow id="F4" sourceRef="Ok" targetRef="Ask" />
    <bpmn:sequenceFlow id="F5" sourceRef="Ask" targetRef="Check" />
    <bpmn:sequenceFlow id="F6" sourceRef="Ship" targetRef="Done" />
  </bpmn:process>`,
  'generated-pool-with-lanes.bpmn': `
  <bpmn:collaboration id="Collaboration_1">
    <bpmn:participant id="Shop" name="Shop" processRef="Process_Shop" />
    <bpmn:participant id="Customer" name="Customer" />
    <bpmn:messageFlow id="M1" sourceRef="Notify" targetRef="Customer" />
  </bpmn:collaboration>
  <bpmn:process id="Process_Shop" isExecutable="false">
    <bpmn:laneSet id="LaneSet_1">
      <bpmn:lane id="Sales" name="Sales">
        <bpmn:flowNodeRef>Start</bpmn:flowNodeRef>
        <bpmn:flowNodeRef>Take</bpmn:flowNodeRef>
      </bpmn:lane>
      <bpmn:lane id="Stock" name="Stock">
        <bpmn:childLaneSet id="LaneSet_2">
          <bpmn:lane id="Pick" name="Pick"><bpmn:flowNodeRef>PickItems</bpmn:flowNodeRef></bpmn:lane>
          <bpmn:lane id="Pack" name="Pack">
            <bpmn:flowNodeRef>PackItems</bpmn:flowNodeRef>
            <bpmn:flowNodeRef>Notify</bpmn:flowNodeRef>
            <bpmn:flowNodeRef>End</bpmn:flowNodeRef>
          </bpmn:lane>
        </bpmn:childLaneSet>
      </bpmn:lane>
    </bpmn:laneSet>
    <bpmn:startEvent id="Start" name="Order" />
    <bpmn:task id="Take" name="Take order" />
    <bpmn:task id="PickItems" name="Pick items" />
    <bpmn:task id="PackItems" name="Pack items" />
    <bpmn:intermediateThrowEvent id="Notify" name="Notify" />
    <bpmn:endEvent id="End" />
    <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Take" />
    <bpmn:sequenceFlow id="F2" sourceRef="Take" targetRef="PickItems" />
    <bpmn:sequenceFlow id="F3" sourceRef="PickItems" targetRef="PackItems" />
    <bpmn:sequenceFlow id="F4" sourceRef="PackItems" targetRef="Notify" />
    <bpmn:sequenceFlow id="F5" sourceRef="Notify" targetRef="End" />
  </bpmn:process>`,
  'generated-sub-process-and-boundary.bpmn': `
  <bpmn:process id="Process_1" isExecutable="false">
    <bpmn:startEvent id="Start" />
    <bpmn:subProcess id="Handle" name="Handle claim">
      <bpmn:startEvent id="Inner_Start" />
      <bpmn:task id="Assess" name="Assess" />
      <bpmn:endEvent id="Inner_End" />
      <bpmn:sequenceFlow id="I1" sourceRef="Inner_Start" targetRef="Assess" />
      <bpmn:sequenceFlow id="I2" sourceRef="Assess" targetRef="Inner_End" />
    </bpmn:subProcess>
    <bpmn:boundaryEvent id="Timeout" name="Two days" attachedToRef="Handle">
      <bpmn:timerEventDefinition id="Timer_1" />
    </bpmn:boundaryEvent>
    <bpmn:task id="Escalate" name="Escalate" />
    <bpmn:dataObjectReference id="Claim" name="Claim" dataObjectRef="ClaimObject" />
    <bpmn:dataObject id="ClaimObject" />
    <bpmn:endEvent id="End" />
    <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Handle" />
    <bpmn:sequenceFlow id="F2" sourceRef="Handle" targetRef="End" />
    <bpmn:sequenceFlow id="F3" sourceRef="Timeout" targetRef="Escalate" />
    <bpmn:sequenceFlow id="F4" sourceRef="Escalate" targetRef="End" />
  </bpmn:process>`,
};

// A process of `tasks` tasks in a pool of `lanes` lanes: a line of tasks
// with an exclusive split of two tasks at every fifth, each task in a lane
// of its own choosing (a fixed sequence, so the file is the same each time).
// Laid out, it is far wider than 16-bit positions reach.
function largeProcess(tasks, lanes) {
  const nodes = [];
  const flows = [];
  let seed = 1;
  const laneOf = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % lanes; };
  const add = (tag, id) => { nodes.push({ tag, id, lane: laneOf() }); return id; };
  const connect = (from, to) => flows.push([from, to]);
  let last = add('startEvent', 'Start');
  for (let t = 0; t < tasks; ++t) {
    if (t % 5 === 4 && t + 1 < tasks) {
      const split = add('exclusiveGateway', `Split${t}`);
      const join = add('exclusiveGateway', `Join${t}`);
      connect(last, split);
      for (const branch of [t, t + 1]) {
        connect(split, add('task', `Task${branch}`));
        connect(`Task${branch}`, join);
      }
      last = join;
      ++t;
      continue;
    }
    connect(last, add('task', `Task${t}`));
    last = `Task${t}`;
  }
  connect(last, add('endEvent', 'End'));
  const laneXml = Array.from({ length: lanes }, (_, lane) =>
    `      <bpmn:lane id="Lane${lane}" name="Lane ${lane + 1}">\n` +
    nodes.filter((node) => node.lane === lane)
      .map((node) => `        <bpmn:flowNodeRef>${node.id}</bpmn:flowNodeRef>\n`).join('') +
    '      </bpmn:lane>\n').join('');
  return `
  <bpmn:collaboration id="Collaboration_Large">
    <bpmn:participant id="Large" name="Large" processRef="Process_Large" />
  </bpmn:collaboration>
  <bpmn:process id="Process_Large" isExecutable="false">
    <bpmn:laneSet id="LaneSet_Large">
${laneXml}    </bpmn:laneSet>
${nodes.map((node) => `    <bpmn:${node.tag} id="${node.id}" name="${node.id}" />`).join('\n')}
${flows.map(([from, to], i) =>
    `    <bpmn:sequenceFlow id="Flow${i}" sourceRef="${from}" targetRef="${to}" />`).join('\n')}
  </bpmn:process>`;
}

function writeGenerated(dir) {
  const bodies = { ...kGenerated, 'generated-3000-tasks-in-5-lanes.bpmn': largeProcess(3000, 5) };
  return Object.entries(bodies).map(([name, body]) => {
    const file = path.join(dir, name);
    fs.writeFileSync(file, kDefinitionsOpen + body + '\n</bpmn:definitions>\n');
    return file;
  });
}

// `text` without its BPMNDiagram elements (whatever their prefix): the file
// as a tool that writes no drawing would give it.
function withoutDiagrams(text) {
  return text.replace(/<([\w.-]+:)?BPMNDiagram\b[\s\S]*?<\/\1BPMNDiagram\s*>/g, '');
}

function writeStripped(dir, corpus) {
  return corpus.map((input) => {
    const file = path.join(dir, path.basename(input).replace(/\.bpmn$/, '.no-di.bpmn'));
    fs.writeFileSync(file, withoutDiagrams(fs.readFileSync(input, 'utf8')));
    return file;
  });
}

// Runs the command; a problem text, or null. Every diagram it names must be
// laid out or have had nothing to lay out, and it must name at least as many
// as the result has planes. Its messages are on standard error.
function layOut(kovdgm, input, output) {
  const run = spawnSync(kovdgm, ['layout', input, '-o', output, '--seed', '1'],
                        { stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
  const stderr = run.stderr ? run.stderr.toString() : '';
  if (run.error || run.status !== 0) {
    return `kovdgm layout failed (exit ${run.status}): ${(stderr || String(run.error)).trim()}`;
  }
  if (!fs.existsSync(output)) return 'kovdgm layout wrote no output file';
  const lines = stderr.split('\n').filter((line) => line.trim() !== '');
  const done = lines.filter((line) =>
    /: diagram -?\d+ ".*": (laid out|nothing to lay out)/.test(line));
  const planes = (fs.readFileSync(output, 'utf8').match(/<([\w.-]+:)?BPMNPlane\b/g) || []).length;
  if (done.length < planes) {
    return `only ${done.length} of ${planes} diagrams laid out:\n  ${lines.join('\n  ')}`;
  }
  return null;
}

async function importInPage(page, xml) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error('import timed out')), kImportTimeoutMs);
  });
  try {
    return await Promise.race([page.evaluate((text) => window.importBpmn(text), xml), timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Problems of one laid-out file, compared with its input's import.
function judge(input, output, generated) {
  const problems = [];
  if (output.error) problems.push(`import error: ${output.error}`);
  const known = new Map();
  for (const message of input.warnings) known.set(message, (known.get(message) || 0) + 1);
  for (const message of output.warnings) {
    const left = known.get(message) || 0;
    if (left === 0) problems.push(`new warning: ${message}`);
    else known.set(message, left - 1);
  }
  // A flow node the input does not draw may stay undrawn only in a corpus
  // file (the reader leaves collapsed content and undrawn processes alone).
  const drawnBefore = new Set(input.drawn);
  const drawnAfter = new Set(output.drawn);
  const required = output.flowNodes.filter((id) => generated || drawnBefore.has(id));
  const missing = required.filter((id) => !drawnAfter.has(id));
  if (missing.length > 0) problems.push(`flow nodes not drawn: ${missing.join(', ')}`);
  for (const problem of output.model) problems.push(`drawing disagrees with the model: ${problem}`);
  const undrawn = output.flowNodes.filter((id) => !drawnAfter.has(id));
  return { problems, undrawn };
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const chromiumPath = findChromium();
  const bundle = path.join(here, 'node_modules', 'bpmn-js', 'dist',
                           'bpmn-navigated-viewer.production.min.js');
  if (!chromiumPath || !fs.existsSync(bundle)) {
    console.log('skipped: Chromium or the node packages are missing; ' +
                'run scripts/install_interop_deps.sh');
    return kSkip;
  }
  const { chromium } = await import('playwright-core');
  fs.mkdirSync(options.out, { recursive: true });
  const generatedDir = path.join(options.out, 'generated');
  fs.mkdirSync(generatedDir, { recursive: true });
  const bpmnFilesIn = (dir) => fs.readdirSync(dir).filter((name) => name.endsWith('.bpmn'))
    .sort().map((name) => path.join(dir, name));
  const own = bpmnFilesIn(options.own);
  let corpus = [...own];
  if (options.corpus && fs.existsSync(options.corpus)) {
    corpus = corpus.concat(bpmnFilesIn(options.corpus));
  } else {
    console.log(`no shared corpus at ${options.corpus || '(none given)'}; ` +
                'the repository\'s own corpus (tests/corpus) and generated files only');
  }
  // Files without diagram information must come out with every flow node
  // drawn, like the generated ones.
  const undrawnOwn = own.filter(
    (file) => !fs.readFileSync(file, 'latin1').includes('BPMNDiagram'));
  corpus = corpus.filter((file) => !undrawnOwn.includes(file));
  const generated = [...writeGenerated(generatedDir), ...undrawnOwn,
                     ...writeStripped(generatedDir, corpus)];

  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovdgm-interop-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync'];
  if (asRoot) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath, headless: true, chromiumSandbox: !asRoot, args,
    viewport: { width: 1600, height: 1000 }, timeout: 60000,
  });
  let failed = 0;
  let passed = 0;
  try {
    // Nothing leaves the machine: the page and the viewer are local files.
    await context.route(/^(?!file:)/, (route) => route.abort());
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(here, 'viewer.html')).href);
    let screenshotTaken = false;
    for (const input of [...corpus, ...generated]) {
      const name = path.basename(input);
      const output = path.join(options.out, name.replace(/\.bpmn$/, '.laid-out.bpmn'));
      const isGenerated = generated.includes(input);
      const layoutProblem = layOut(options.kovdgm, input, output);
      let problems = layoutProblem ? [layoutProblem] : [];
      let undrawn = [];
      if (!layoutProblem) {
        const before = await importInPage(page, fs.readFileSync(input, 'utf8'));
        const after = await importInPage(page, fs.readFileSync(output, 'utf8'));
        ({ problems, undrawn } = judge(before, after, isGenerated));
        if (problems.length === 0 && (!screenshotTaken || name.includes('pizza'))) {
          await page.screenshot({ path: path.join(options.out, 'laid-out.png') });
          screenshotTaken = true;
        }
      }
      if (problems.length === 0) {
        passed += 1;
        const note = undrawn.length > 0 ? ` (undrawn in input and output: ${undrawn.length})` : '';
        console.log(`ok   ${name}${note}`);
      } else {
        failed += 1;
        console.log(`FAIL ${name}\n  ${problems.join('\n  ')}`);
      }
    }
  } finally {
    await context.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then((code) => process.exit(code), (error) => {
  console.error(`interop test error: ${error.stack || error}`);
  process.exit(1);
});
