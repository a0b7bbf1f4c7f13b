// uescape: UEscape's conversions for JavaScript, from the same engine as
// UEscape's page, compiled to WebAssembly. The module is inlined (module.js)
// and instantiated once, when this one is imported, so that every function
// is synchronous and nothing needs setting up, in Node.js and in browsers.
import { header, moduleBytes } from "./module.js";

// The library's numbers, as its header defines them.
const { OK, OUTPUT_FULL, MALFORMED, NO_MEMORY, WINDOW_ESCAPES, OWN_ESCAPES, DECODE, LINES, MORE, FINISH } = header;

function bytesOfBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The module asks its host for two things: its environment, where the
// C library looks for UESCAPE_SIMD when the SIMD target is chosen (a
// package has none to give: the best target the engine runs is taken), and
// to be told when it stops, which it does only where its memory could not
// grow.
class Stopped extends Error {}
const stop = () => {
  throw new Stopped("the WebAssembly module stopped");
};
const host = {
  environ_sizes_get(count, size) {
    new DataView(wasm.memory.buffer).setUint32(count, 0, true);
    new DataView(wasm.memory.buffer).setUint32(size, 0, true);
    return 0;
  },
  environ_get: () => 0,
};
const { instance } = await WebAssembly.instantiate(bytesOfBase64(moduleBytes), {
  wasi_snapshot_preview1: new Proxy(host, { get: (given, name) => given[name] ?? stop }),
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

// A buffer in the module's memory that is kept and grown as it is needed,
// so that calls do not allocate and free their own each time.
class Room {
  constructor(bytes = 0) {
    this.address = 0;
    this.size = 0;
    if (bytes) this.reserve(bytes);
  }

  reserve(bytes) {
    if (bytes <= this.size) return this.address;
    // What it held is not kept: freed first, so that the module's heap
    // has it back for the larger buffer.
    const size = Math.max(bytes, Math.min(this.size * 2, bytes + (64 << 20)));
    this.free();
    this.address = allocate(size);
    this.size = size;
    return this.address;
  }

  // Frees a buffer that has grown far past what calls need, so that one
  // large text does not keep its memory for ever.
  shrink(most) {
    if (this.size <= most) return;
    wasm.free(this.address);
    this.address = 0;
    this.size = 0;
  }

  free() {
    if (this.address) wasm.free(this.address);
    this.address = 0;
    this.size = 0;
  }
}

// The counts that the module writes for JavaScript: doubles, exact past
// 4 GiB.
function countsAt(address, how) {
  return new Float64Array(wasm.memory.buffer, address, how);
}

function modeOf({ escapes = "window", lines = false } = {}) {
  if (escapes !== "window" && escapes !== "own") {
    throw new TypeError(`escapes must be "window" or "own", not ${JSON.stringify(escapes)}`);
  }
  if (lines && escapes === "own") throw new TypeError("lines has no meaning with own escapes");
  return (escapes === "own" ? OWN_ESCAPES : WINDOW_ESCAPES) | (lines ? LINES : 0);
}

// The input's bytes, put straight into a buffer in the module's memory: a
// string encoded there as UTF-8 (a lone surrogate as U+FFFD, as
// TextEncoder has it), a Uint8Array copied there. Returns their length.
function place(text, room) {
  if (typeof text === "string") {
    const address = room.reserve(text.length * 3);
    return encoder.encodeInto(text, new Uint8Array(wasm.memory.buffer, address, text.length * 3)).written;
  }
  if (text instanceof Uint8Array) {
    const address = room.reserve(text.length);
    new Uint8Array(wasm.memory.buffer, address, text.length).set(text);
    return text.length;
  }
  throw new TypeError("expected a string or a Uint8Array");
}

function malformed(offset) {
  return new Error(`not UTF-8 at byte ${offset} (counted from 0)`);
}

// The buffers of the whole-text calls, kept between calls (up to a size
// that short texts never reach; a longer text's are freed after it).
const kKeptBytes = 1 << 20;
const wholeInput = new Room(4096);
const wholeOutput = new Room(4096);
const wholeCounts = allocate(16);

function whole(mode, text) {
  try {
    const length = place(text, wholeInput);
    // A size_t comes back as a signed 32-bit number: read unsigned. The
    // room of a text whose escapes would not fit in 4 GiB is SIZE_MAX.
    const room = wasm.output_room(mode, length) >>> 0;
    if (room === 0xffffffff) throw outOfMemory(room);
    const output = wholeOutput.reserve(room);
    const status = call(() => wasm.convert(mode, wholeInput.address, length, output, room, wholeCounts));
    const [read, written] = countsAt(wholeCounts, 2);
    if (status === MALFORMED) throw malformed(read);
    if (status === NO_MEMORY) throw outOfMemory(0);
    if (status !== OK) throw new Error(`uescape: status ${status}`);
    // Decoded straight out of the module's memory into the string.
    return textDecoder.decode(new Uint8Array(wasm.memory.buffer, output, written));
  } finally {
    wholeInput.shrink(kKeptBytes);
    wholeOutput.shrink(6 * kKeptBytes);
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
// What a stream holds in the module's memory: the library's stream, and
// its buffers, made once for the stream and freed with it (at its end, or
// when it is collected).
const streamsToFree = new FinalizationRegistry(({ stream, input, output, counts }) => {
  wasm.stream_free(stream);
  input.free();
  wasm.free(output);
  wasm.free(counts);
});

// A text in pieces through a stream of the module's: the carry between
// pieces (inside a character or an escape too) is the module's; a string
// piece that ends with a surrogate pair's first half keeps it for the next.
class Pieces {
  constructor(mode) {
    this.held = { stream: 0, input: new Room(), output: 0, counts: 0 };
    this.held.stream = call(() => wasm.stream_new(mode));
    if (this.held.stream === 0) throw outOfMemory(0);
    this.held.output = allocate(kPieceRoom);
    this.held.counts = allocate(24);
    streamsToFree.register(this, this.held, this);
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
    const { stream, input, output, counts } = this.held;
    const length = place(piece, input);
    let text = "";
    let taken = 0;
    for (;;) {
      const status = call(() =>
        wasm.stream_convert(stream, input.address + taken, length - taken, output, kPieceRoom, flush, counts));
      const [took, written, malformedAt] = countsAt(counts, 3);
      taken += took;
      text += this.decoder.decode(new Uint8Array(wasm.memory.buffer, output, written), { stream: true });
      if (status === OUTPUT_FULL) continue;
      if (status === MALFORMED) {
        wasm.stream_reset(stream);
        throw malformed(malformedAt);
      }
      if (status === NO_MEMORY) throw outOfMemory(0);
      if (status !== OK) throw new Error(`uescape: status ${status}`);
      return flush === FINISH ? text + this.decoder.decode() : text;
    }
  }

  end() {
    if (!this.held.stream) return;
    streamsToFree.unregister(this);
    const { stream, input, output, counts } = this.held;
    wasm.stream_free(stream);
    input.free();
    wasm.free(output);
    wasm.free(counts);
    this.held.stream = 0;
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
