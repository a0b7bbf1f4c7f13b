// uescape: UEscape's conversions for JavaScript, from the same engine as
// UEscape's page, compiled to WebAssembly. The module is inlined (module.js)
// and instantiated once, when this one is imported, so that every function
// is synchronous and nothing needs setting up, in Node.js and in browsers.
import { moduleBytes } from "./module.js";

const OK = 0;
const OUTPUT_FULL = 1;
const MALFORMED = -1;
const BAD_ARGUMENT = -2;
const NO_MEMORY = -3;
const WINDOW_ESCAPES = 0x00;
const OWN_ESCAPES = 0x01;
const DECODE = 0x02;
const LINES = 0x40;
const MORE = 0;
const FINISH = 1;

function bytesOfBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The module asks nothing of its host but to be told when it stops, which
// it does only where its memory could not grow.
class Stopped extends Error {}
const stop = () => {
  throw new Stopped("the WebAssembly module stopped");
};
const { instance } = await WebAssembly.instantiate(bytesOfBase64(moduleBytes), {
  wasi_snapshot_preview1: new Proxy({}, { get: () => stop }),
});
const wasm = instance.exports;
wasm._initialize();

const encoder = new TextEncoder();
// A byte-order mark at the start is a character like any other here.
const textDecoder = new TextDecoder("utf-8", { ignoreBOM: true });

function outOfMemory(bytes) {
  return new RangeError(`out of memory: the WebAssembly memory cannot grow to hold ${bytes} more bytes`);
}

// Calls into the module, where a failed allocation inside it (which
// stops it) is a RangeError too.
function call(what) {
  try {
    return what();
  } catch (error) {
    if (error instanceof Stopped || error instanceof WebAssembly.RuntimeError) throw outOfMemory(0);
    throw error;
  }
}

function allocate(bytes) {
  const address = wasm.alloc(bytes);
  if (address === 0) throw outOfMemory(bytes);
  return address;
}

function modeOf({ escapes = "window", lines = false } = {}) {
  if (escapes !== "window" && escapes !== "own") {
    throw new TypeError(`escapes must be "window" or "own", not ${JSON.stringify(escapes)}`);
  }
  if (lines && escapes === "own") throw new TypeError("lines has no meaning with own escapes");
  return (escapes === "own" ? OWN_ESCAPES : WINDOW_ESCAPES) | (lines ? LINES : 0);
}

// The input's bytes in the module's memory: a string as UTF-8 (a lone
// surrogate as U+FFFD, as TextEncoder has it), a Uint8Array as it is.
function place(text) {
  if (typeof text === "string") {
    const room = text.length * 3;
    const address = allocate(room);
    const { written } = encoder.encodeInto(text, new Uint8Array(wasm.memory.buffer, address, room));
    return { address, length: written };
  }
  if (text instanceof Uint8Array) {
    const address = allocate(text.length);
    new Uint8Array(wasm.memory.buffer, address, text.length).set(text);
    return { address, length: text.length };
  }
  throw new TypeError("expected a string or a Uint8Array");
}

function malformed(offset) {
  return new Error(`not UTF-8 at byte ${offset} (counted from 0)`);
}

function whole(mode, text) {
  const input = place(text);
  let output = 0;
  let counts = 0;
  try {
    const room = wasm.output_room(mode, input.length);
    output = allocate(room);
    counts = allocate(8);
    const status = call(() => wasm.convert(mode, input.address, input.length, output, room, counts));
    const [read, written] = new Uint32Array(wasm.memory.buffer, counts, 2);
    if (status === MALFORMED) throw malformed(read);
    if (status === NO_MEMORY) throw outOfMemory(0);
    if (status !== OK) throw new Error(`uescape: status ${status}`);
    return textDecoder.decode(new Uint8Array(wasm.memory.buffer, output, written));
  } finally {
    wasm.free(input.address);
    if (output) wasm.free(output);
    if (counts) wasm.free(counts);
  }
}

/** The escapes of the whole text; see index.d.ts. */
export function convert(text, options = {}) {
  return whole(modeOf(options), text);
}

/** The text with each \uXXXX escape replaced by its character. */
export function decode(text) {
  return whole(DECODE, text);
}

/** The version of UEscape's engine in the module. */
export const version = (() => {
  const start = wasm.version();
  const bytes = new Uint8Array(wasm.memory.buffer, start);
  return textDecoder.decode(bytes.subarray(0, bytes.indexOf(0)));
})();

// The tables that the first conversion of each kind makes are made now,
// while nothing else holds memory.
for (const mode of [WINDOW_ESCAPES, WINDOW_ESCAPES | LINES, OWN_ESCAPES, DECODE]) call(() => whole(mode, "a"));

const kPieceRoom = 1 << 16;
const streamsToFree = new FinalizationRegistry((stream) => wasm.stream_free(stream));

// A text in pieces through a stream of the module's: the carry between
// pieces (inside a character or an escape too) is the module's; a string
// piece that ends with a surrogate pair's first half keeps it for the next.
class Pieces {
  constructor(mode) {
    this.stream = call(() => wasm.stream_new(mode));
    if (this.stream === 0) throw outOfMemory(0);
    streamsToFree.register(this, this.stream, this);
    this.heldSurrogate = "";
    this.decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  }

  feed(piece, flush) {
    if (typeof piece === "string") {
      piece = this.heldSurrogate + piece;
      this.heldSurrogate = "";
      const last = piece.length ? piece.charCodeAt(piece.length - 1) : 0;
      if (flush === MORE && last >= 0xd800 && last <= 0xdbff) {
        this.heldSurrogate = piece.slice(-1);
        piece = piece.slice(0, -1);
      }
    } else if (!(piece instanceof Uint8Array)) {
      throw new TypeError("expected a string or a Uint8Array");
    }
    const input = place(piece);
    const output = allocate(kPieceRoom);
    const counts = allocate(12);
    let text = "";
    try {
      let taken = 0;
      for (;;) {
        const status = call(() =>
          wasm.stream_convert(this.stream, input.address + taken, input.length - taken, output, kPieceRoom, flush, counts));
        const [took, written, malformedAt] = new Uint32Array(wasm.memory.buffer, counts, 3);
        taken += took;
        text += this.decoder.decode(new Uint8Array(wasm.memory.buffer, output, written), { stream: true });
        if (status === OUTPUT_FULL) continue;
        if (status === MALFORMED) {
          wasm.stream_reset(this.stream);
          throw malformed(malformedAt);
        }
        if (status === NO_MEMORY) throw outOfMemory(0);
        if (status !== OK) throw new Error(`uescape: status ${status}`);
        return flush === FINISH ? text + this.decoder.decode() : text;
      }
    } finally {
      wasm.free(input.address);
      wasm.free(output);
      wasm.free(counts);
    }
  }

  end() {
    if (!this.stream) return;
    streamsToFree.unregister(this);
    wasm.stream_free(this.stream);
    this.stream = 0;
  }
}

function transformer(mode) {
  let pieces;
  return {
    start() {
      pieces = new Pieces(mode);
    },
    transform(chunk, controller) {
      const text = pieces.feed(chunk, MORE);
      if (text) controller.enqueue(text);
    },
    flush(controller) {
      try {
        const text = pieces.feed("", FINISH);
        if (text) controller.enqueue(text);
      } finally {
        pieces.end();
      }
    },
    cancel() {
      pieces.end();
    },
  };
}

/** Escapes of a text that comes in pieces: strings or Uint8Arrays in, strings out. */
export class ConvertStream extends TransformStream {
  constructor(options = {}) {
    super(transformer(modeOf(options)));
  }
}

/** Escapes back to text, in pieces: strings or Uint8Arrays in, strings out. */
export class DecodeStream extends TransformStream {
  constructor() {
    super(transformer(DECODE));
  }
}
