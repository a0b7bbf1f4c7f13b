/** What to write: the window's escapes (the default) or each character's own. */
export interface ConvertOptions {
  /** "window": the escapes of UEscape's output box; "own": each character's own code point's. */
  escapes?: "window" | "own";
  /** The window's escapes only: each line a text of its own, its escapes ended by "\n". */
  lines?: boolean;
}

/**
 * The escapes of the whole text: a string, read as UTF-8, or a Uint8Array
 * of UTF-8. Throws an Error naming the offset of the first byte that is
 * not UTF-8, and a RangeError where WebAssembly's memory cannot grow.
 */
export function convert(text: string | Uint8Array, options?: ConvertOptions): string;

/**
 * The text with each \uXXXX escape replaced by its character (a high and a
 * low surrogate's escapes, one after the other, the one character they
 * stand for); everything else stands as it is.
 */
export function decode(text: string | Uint8Array): string;

/** The version of UEscape's engine. */
export const version: string;

/** The escapes of a text that comes in pieces, cut anywhere, inside a character too. */
export class ConvertStream extends TransformStream<string | Uint8Array, string> {
  constructor(options?: ConvertOptions);
}

/** Escapes back to text, in pieces cut anywhere, inside an escape too. */
export class DecodeStream extends TransformStream<string | Uint8Array, string> {
  constructor();
}
