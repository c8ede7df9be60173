// The package's functions over the WebAssembly module's C interface: texts
// go in as UTF-8 bytes, results come back as text (or bytes), and a failed
// call becomes an Error with the library's message. Nothing is printed.
// make-dist.mjs puts this body between the module's import and the exports.

const OK = 0;
const E_INVALID_ARGUMENT = 1;
// diagram, has_seed, seed (8-aligned), tries, save_first, literal; padded to 8
const LAYOUT_OPTIONS_SIZE = 32;
const PICTURE_OPTIONS_SIZE = 24; // diagram, png, scale (a double), width

let corePromise = null;

function core() {
  if (corePromise === null) {
    corePromise = createKovdgmCore({ print() {}, printErr() {} });
  }
  return corePromise;
}

class KovdgmError extends Error {
  constructor(message, code, codeName) {
    super(message);
    this.name = 'KovdgmError';
    this.code = code;
    this.codeName = codeName;
  }
}

function usageError(message) {
  return new KovdgmError(message, E_INVALID_ARGUMENT, 'invalid argument');
}

function formatOf(text, format) {
  if (format === undefined || format === null) {
    const start = typeof text === 'string' ? text.slice(0, 64)
      : new TextDecoder('latin1').decode(text.subarray(0, 64));
    return /^\s*\{/.test(start) ? 'json' : 'bpmn';
  }
  if (format !== 'json' && format !== 'bpmn') {
    throw usageError(`unknown format "${format}" (use json or bpmn)`);
  }
  return format;
}

function wholeNumber(value, what, lowest, highest) {
  if (!Number.isInteger(value) || value < lowest || value > highest) {
    throw usageError(`${what} is ${value}; give a whole number from ${lowest} to ${highest}`);
  }
  return value;
}

function seedOf(seed) {
  let value;
  try {
    value = BigInt(seed);
  } catch {
    throw usageError(`seed is ${seed}; give a whole number from 0 to 18446744073709551615`);
  }
  if (value < 0n || value > 0xffffffffffffffffn || (typeof seed === 'number' && !Number.isSafeInteger(seed))) {
    throw usageError(`seed is ${seed}; give a whole number from 0 to 18446744073709551615`);
  }
  return value;
}

// Runs `body(m, alloc)` with memory that is freed after it, whatever happens.
function withMemory(m, body) {
  const blocks = [];
  const alloc = (bytes) => {
    const pointer = m._malloc(Math.max(bytes, 1));
    if (pointer === 0) throw new KovdgmError('out of memory', 8, 'out of memory');
    blocks.push(pointer);
    return pointer;
  };
  try {
    return body(alloc);
  } finally {
    for (const pointer of blocks) m._free(pointer);
  }
}

// A string goes in as UTF-8; bytes (a Uint8Array, a Buffer) as they are, in
// the encoding their XML declaration names.
function textIn(m, alloc, text, what) {
  let bytes;
  if (typeof text === 'string') {
    bytes = new TextEncoder().encode(text);
  } else if (text instanceof Uint8Array) {
    bytes = text;
  } else {
    throw usageError(`${what} must be a string or a Uint8Array`);
  }
  const pointer = alloc(bytes.length);
  m.HEAPU8.set(bytes, pointer);
  return [pointer, bytes.length];
}

function cString(m, alloc, text) {
  const bytes = new TextEncoder().encode(text + '\0');
  const pointer = alloc(bytes.length);
  m.HEAPU8.set(bytes, pointer);
  return pointer;
}

// Calls a buffer function of the C interface: `call(outputPointer,
// lengthPointer)` answers a code; the result's bytes are copied out and freed.
function callForBytes(m, alloc, call) {
  const output = alloc(4);
  const length = alloc(4);
  const code = call(output, length);
  if (code !== OK) {
    throw new KovdgmError(m.UTF8ToString(m._kovdgm_last_error()), code,
                          m.UTF8ToString(m._kovdgm_code_name(code)));
  }
  const view = new DataView(m.HEAPU8.buffer);
  const pointer = view.getUint32(output, true);
  const bytes = m.HEAPU8.slice(pointer, pointer + view.getUint32(length, true));
  m._kovdgm_free(pointer);
  return bytes;
}

function layoutText(m, xml, options) {
  const { seed, tries = 1, diagram = 0, literal = false, format, name = 'document' } = options;
  return withMemory(m, (alloc) => {
    const [text, length] = textIn(m, alloc, xml, 'the document');
    const settings = alloc(LAYOUT_OPTIONS_SIZE);
    const view = new DataView(m.HEAPU8.buffer);
    view.setInt32(settings, wholeNumber(diagram, 'diagram', -2147483648, 2147483647), true);
    view.setInt32(settings + 4, seed === undefined || seed === null ? 0 : 1, true);
    view.setBigUint64(settings + 8, seed === undefined || seed === null ? 0n : seedOf(seed), true);
    view.setInt32(settings + 16, wholeNumber(tries, 'tries', 1, 1000), true);
    view.setInt32(settings + 20, 0, true);
    view.setInt32(settings + 24, literal ? 1 : 0, true);
    view.setInt32(settings + 28, 0, true);
    const formatName = cString(m, alloc, formatOf(xml, format));
    const shownName = cString(m, alloc, String(name));
    const bytes = callForBytes(m, alloc, (output, outputLength) =>
      m._kovdgm_lay_out_named_buffer(text, length, formatName, shownName, settings,
                                     output, outputLength));
    return typeof xml === 'string' ? new TextDecoder().decode(bytes) : bytes;
  });
}

function checkText(m, xml, options) {
  const { diagram = 0, format, name = 'document' } = options;
  return withMemory(m, (alloc) => {
    const [text, length] = textIn(m, alloc, xml, 'the document');
    const formatName = cString(m, alloc, formatOf(xml, format));
    const shownName = cString(m, alloc, String(name));
    const number = wholeNumber(diagram, 'diagram', -2147483648, 2147483647);
    return new TextDecoder().decode(callForBytes(m, alloc, (output, outputLength) =>
      m._kovdgm_check_buffer(text, length, formatName, shownName, number, output,
                             outputLength)));
  });
}

const E_OVERFLOW = 101;

/**
 * Lays out a BPMN 2.0 document and answers the laid-out XML: every diagram,
 * with a fixed seed, so that the same input always gives the same output.
 * A diagram that overflows on that seed (positions are 32-bit, so only one
 * far beyond any modelled process would) is laid out again keeping the best
 * of eight seeds, as `kovdgm layout --seed 1 --tries 8` does.
 */
async function layoutProcess(xml) {
  const m = await core();
  try {
    return layoutText(m, xml, { seed: 1 });
  } catch (error) {
    if (!(error instanceof KovdgmError) || error.code !== E_OVERFLOW) throw error;
    return layoutText(m, xml, { seed: 1, tries: 8 });
  }
}

/**
 * Lays out a BPMN or JSON document: `seed` makes the layout repeatable (else
 * it is drawn from the clock), `tries` keeps the best of that many seeds,
 * `diagram` lays out one diagram only. Answers the laid-out text (bytes for
 * bytes) and, for each diagram laid out, its quality figures as `check`
 * gives them.
 */
async function layout(xml, options = {}) {
  const m = await core();
  const text = layoutText(m, xml, options);
  const report = JSON.parse(checkText(m, text, { ...options, diagram: options.diagram ?? 0 }));
  const diagrams = report.diagrams.map(({ number, name, drawn, seed, ...quality }) => ({
    number, name, quality,
  }));
  return { xml: text, diagrams };
}

/** The quality report of a document as it stands, as `kovdgm check --json` gives it. */
async function check(xml, options = {}) {
  const m = await core();
  return JSON.parse(checkText(m, xml, options));
}

/** The SVG picture of a diagram (the first unless `diagram` names one) as it stands. */
async function render(xml, options = {}) {
  const m = await core();
  const { diagram = 0, format, name = 'document' } = options;
  return withMemory(m, (alloc) => {
    const [text, length] = textIn(m, alloc, xml, 'the document');
    const settings = alloc(PICTURE_OPTIONS_SIZE);
    const view = new DataView(m.HEAPU8.buffer);
    view.setInt32(settings, wholeNumber(diagram, 'diagram', -2147483648, 2147483647), true);
    view.setInt32(settings + 4, 0, true);
    view.setFloat64(settings + 8, 0, true);
    view.setInt32(settings + 16, 0, true);
    const formatName = cString(m, alloc, formatOf(xml, format));
    const shownName = cString(m, alloc, String(name));
    return new TextDecoder().decode(callForBytes(m, alloc, (output, outputLength) =>
      m._kovdgm_render_buffer(text, length, formatName, shownName, settings, output,
                              outputLength)));
  });
}

/** The library's version, "0.1.0". */
async function version() {
  const m = await core();
  return m.UTF8ToString(m._kovdgm_version());
}
