// Types of the kovdgm package: automatic layout of BPMN 2.0 and kovdgm JSON
// documents in Node.js, browsers and workers.

/**
 * Lays out every diagram of a BPMN 2.0 document and answers the laid-out
 * XML. The same input always gives the same output: seed 1, or when a
 * diagram grows too wide on it, the best of the seeds 1 to 8.
 */
export function layoutProcess(xml: string): Promise<string>;

export interface DocumentOptions {
  /** "bpmn" or "json"; by default JSON when the text starts with "{". */
  format?: 'bpmn' | 'json';
  /** How the document is named in error messages; "document" by default. */
  name?: string;
}

export interface LayoutOptions extends DocumentOptions {
  /** Makes the layout repeatable; without it the layout is seeded from the clock. */
  seed?: number | bigint | string;
  /** Lays each diagram out this many times (seeds seed, seed + 1, ...) and keeps the best. */
  tries?: number;
  /** Lays out this diagram only; 0 or absent: every diagram. */
  diagram?: number;
  /** The layout's plain grid, without the refinements after it. */
  literal?: boolean;
}

/** The figures `kovdgm check --json` gives for one diagram. */
export interface Quality {
  overlapping_symbols: number;
  flows_through_symbols: number;
  collinear_overlaps: number;
  crossings: number;
  bends: number;
  segments_on_borders: number;
  diagonal_segments: number;
  overlapped_labels: number;
  labels_crossed_by_flows: number;
  symbols_outside_lane: number;
  width: number;
  height: number;
  sequence_flows: number;
  /** Overlaps, flows through symbols, collinear overlaps or crossings. */
  faults: boolean;
  /** Figures a later version of the library adds. */
  [figure: string]: number | boolean;
}

export interface LayoutResult {
  /** The laid-out document, in the format it came in. */
  xml: string;
  diagrams: Array<{ number: number; name: string; quality: Quality }>;
}

export interface LayoutBytesResult {
  /** The laid-out document's bytes, in the encoding it came in. */
  xml: Uint8Array;
  diagrams: Array<{ number: number; name: string; quality: Quality }>;
}

/** A document as text, or as bytes in the encoding its XML declaration names. */
export type DocumentText = string | Uint8Array;

export function layout(xml: string, options?: LayoutOptions): Promise<LayoutResult>;
export function layout(xml: Uint8Array, options?: LayoutOptions): Promise<LayoutBytesResult>;

export interface CheckReport {
  path: string;
  /** `drawn`: false for a BPMN diagram without waypoints; `seed`: the seed kovdgm layout uses by default. */
  diagrams: Array<{ number: number; name: string; drawn: boolean; seed: number } & Quality>;
}

export interface DiagramOptions extends DocumentOptions {
  /** The diagram's number; 0 or absent: every diagram (check) or the first (render). */
  diagram?: number;
}

/** The quality figures of a document as it stands. */
export function check(xml: DocumentText, options?: DiagramOptions): Promise<CheckReport>;

/** The SVG picture of one diagram of a document as it stands. */
export function render(xml: DocumentText, options?: DiagramOptions): Promise<string>;

/** The library's version. */
export function version(): Promise<string>;

/** Every failure: the library's message, and its code by number and by name. */
export class KovdgmError extends Error {
  code: number;
  codeName: string;
}
