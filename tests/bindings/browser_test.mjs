// The npm package in a real browser with the real modeler: each corpus file
// stripped of its diagram information is laid out by the package on the
// page and in a module worker (the two must agree) and imported into the
// bpmn-js modeler in headless Chromium; the import must give no warning and
// draw every flow node. Then the page's "Lay out" button lays out what the
// modeler holds, and a screenshot of the result is saved.
//
// Usage: node browser_test.mjs --package DIR --modules DIR --own DIR [--corpus DIR] --out DIR
// --package holds the package's index.mjs (an installed package's dist/);
// --modules the node packages of tests/interop (bpmn-js, playwright-core);
// --own the repository's corpus; --corpus more files, used when there.
// Exit status: 0 passed, 1 failed, 77 Chromium or the node packages missing.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const kSkip = 77;
const here = path.dirname(fileURLToPath(import.meta.url));
const kScreenshotFile = 'collaboration-lanes.bpmn';

function parseArguments(argv) {
  const options = { package: null, modules: null, own: null, corpus: null, out: null };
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

// The file as a browser user holds it: a string without diagram
// information, declared as UTF-8 (a Latin-1 file is decoded first).
function strippedText(file) {
  const bytes = fs.readFileSync(file);
  const latin1 = /encoding="ISO-8859-1"/i.test(bytes.toString('latin1', 0, 100));
  const text = latin1
    ? bytes.toString('latin1').replace(/encoding="ISO-8859-1"/i, 'encoding="UTF-8"')
    : bytes.toString('utf8');
  return text.replace(/<([\w.-]+:)?BPMNDiagram\b[\s\S]*?<\/\1BPMNDiagram\s*>/g, '');
}

const kTypes = { '.html': 'text/html', '.mjs': 'text/javascript', '.js': 'text/javascript',
                 '.css': 'text/css', '.woff': 'font/woff', '.woff2': 'font/woff2',
                 '.svg': 'image/svg+xml', '.ttf': 'font/ttf', '.eot': 'application/octet-stream' };

// The page, the worker, the modeler's files and the package, on 127.0.0.1.
function serve(options) {
  const roots = { '/bpmn-js/': path.join(options.modules, 'bpmn-js') + '/',
                  '/kovdgm/': options.package + '/' };
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let file = null;
    if (url === '/') file = path.join(here, 'modeler.html');
    else if (url === '/worker.mjs') file = path.join(here, 'worker.mjs');
    for (const [prefix, root] of Object.entries(roots)) {
      if (url.startsWith(prefix)) file = path.join(root, url.slice(prefix.length));
    }
    const inside = file && Object.values(roots).concat(here + '/').some((root) =>
      path.resolve(file).startsWith(root));
    if (!inside || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function corpusFiles(options) {
  const inDir = (dir) => fs.readdirSync(dir).filter((name) => name.endsWith('.bpmn')).sort()
    .map((name) => path.join(dir, name));
  let files = inDir(options.own);
  if (options.corpus && fs.existsSync(options.corpus)) files = files.concat(inDir(options.corpus));
  else console.log(`no shared corpus at ${options.corpus || '(none given)'}; the repository's only`);
  return files;
}

async function run(options, chromium, chromiumPath) {
  const server = await serve(options);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kovdgm-browser-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (asRoot) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath, headless: true, chromiumSandbox: !asRoot, args,
    viewport: { width: 1400, height: 900 }, timeout: 60000,
  });
  let failed = 0;
  try {
    // Nothing leaves the machine: every other address is refused.
    await context.route((url) => !url.href.startsWith(origin), (route) => route.abort());
    const page = await context.newPage();
    const consoleLines = [];
    page.on('console', (message) => consoleLines.push(message.text()));
    page.on('pageerror', (error) => consoleLines.push(`page error: ${error.message}`));
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.pageReady === true, null, { timeout: 30000 });
    for (const file of corpusFiles(options)) {
      const name = path.basename(file);
      const report = await page.evaluate((xml) => window.layOutAndImport(xml), strippedText(file))
        .catch((error) => ({ error: error.message }));
      const problems = [];
      if (report.error) problems.push(report.error);
      for (const warning of report.warnings || []) problems.push(`warning: ${warning}`);
      if ((report.undrawn || []).length) problems.push(`not drawn: ${report.undrawn.join(', ')}`);
      if (report.sameInWorker === false) problems.push('the worker laid it out otherwise');
      if (problems.length === 0) {
        console.log(`ok   ${name} (${report.shapes} elements)`);
      } else {
        failed += 1;
        console.log(`FAIL ${name}\n  ${problems.join('\n  ')}`);
      }
      if (name !== kScreenshotFile || problems.length) continue;
      await page.evaluate(() => { window.lastLayOut = undefined; });
      await page.click('#lay-out');
      await page.waitForFunction(() => window.lastLayOut !== undefined, null, { timeout: 30000 });
      const again = await page.evaluate(() => window.lastLayOut);
      if (again.error || again.warnings.length || again.undrawn.length) {
        failed += 1;
        console.log(`FAIL the Lay out button on ${name}: ${JSON.stringify(again)}`);
      } else {
        const shot = path.join(options.out, 'modeler-laid-out.png');
        await page.screenshot({ path: shot });
        console.log(`ok   the Lay out button on ${name}; screenshot ${shot}`);
      }
    }
    const packageLines = consoleLines.filter((line) => !/^(Download the React|\[HMR\])/.test(line));
    if (packageLines.length) {
      failed += 1;
      console.log(`FAIL the page printed:\n  ${packageLines.join('\n  ')}`);
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  console.log(failed === 0 ? 'all passed' : `${failed} failed`);
  return failed === 0 ? 0 : 1;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const chromiumPath = findChromium();
  const bundle = path.join(options.modules, 'bpmn-js', 'dist', 'bpmn-modeler.production.min.js');
  if (!chromiumPath || !fs.existsSync(bundle)) {
    console.log('skipped: Chromium or the node packages are missing; run scripts/install_interop_deps.sh');
    return kSkip;
  }
  if (!fs.existsSync(path.join(options.package, 'index.mjs'))) {
    throw new Error(`no index.mjs in ${options.package}: build the package (scripts/build-wasm.sh)`);
  }
  fs.mkdirSync(options.out, { recursive: true });
  const require = createRequire(path.join(options.modules, 'x.js'));
  const { chromium } = require('playwright-core');
  return run(options, chromium, chromiumPath);
}

main().then((code) => process.exit(code), (error) => {
  console.error(`browser test error: ${error.stack || error}`);
  process.exit(1);
});
