// The npm package as a program uses it, installed from its tarball: each
// function by hand, against the real filter (UESCAPE_CLI, where the test
// command names it) whatever the cuts, the streams, errors, memory.
//   node --test
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";

import { ConvertStream, DecodeStream, convert, decode, version } from "uescape";

const cli = process.env.UESCAPE_CLI;
const utf8 = (text) => new TextEncoder().encode(text);

test("convert gives each kind of escapes", () => {
  const cases = [
    ["A1 中", {}, "\\u00E2\\u4E00\\u7C14\\u4E2D"],
    ["Ab\r\n\nc", { lines: true }, "\\u00E2\\u0062\n\n\\u0063\n"],
    ["key = 中文😀\r\n", { escapes: "own" }, "key = \\u4E2D\\u6587\\uD83D\\uDE00\r\n"],
    ["\ufeffA1", { escapes: "own" }, "\\uFEFFA1"],
    [utf8("中"), {}, "\\u4E2D"],
    ["", {}, ""],
  ];
  for (const [text, options, expected] of cases) assert.equal(convert(text, options), expected);
});

test("decode gives the text back", () => {
  assert.equal(decode("\\u4E2D\\u6587"), "中文");
  assert.equal(decode("\\uD83D\\uDE00 \\uD83D x\\u12 \\\\u4E2D"), "😀 \\uD83D x\\u12 \\中");
  assert.equal(decode(utf8("\\u4e2d")), "中");
  assert.equal(decode("\ufeffa\\uFEFF"), "\ufeffa\ufeff");  // a byte-order mark is kept, at the start too
  const text = "key = 中文😀 \\ é\r\n";
  assert.equal(decode(convert(text, { escapes: "own" })), text);
});

test("bad input and bad arguments", () => {
  assert.throws(() => convert(new Uint8Array([0x61, 0x62, 0xff])), { message: /not UTF-8 at byte 2 / });
  assert.throws(() => decode(new Uint8Array([0x61, 0xe4, 0xb8])), { message: /at byte 1 / });
  assert.throws(() => convert("a", { escapes: "java" }), TypeError);
  assert.throws(() => convert("a", { escapes: "own", lines: true }), TypeError);
  assert.throws(() => convert(42), TypeError);
  assert.match(version, /^\d+\.\d+\.\d+$/);
});

test("the same bytes as the filter, whatever the cuts", { skip: !cli && "UESCAPE_CLI names the filter" }, async () => {
  const kinds = ["a", "Z", "7", " ", "\r", "\n", "\r\n", "\\", "\\u4E2D", "中", "，", "é", "😀", "\ufeff", "\uf8f5"];
  let seed = 32;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
  for (let round = 0; round < 30; ++round) {
    let text = "";
    for (let i = random(400); i > 0; --i) text += kinds[random(kinds.length)];
    const bytes = utf8(text);
    for (const [options, flags] of [[{}, []], [{ lines: true }, ["--lines"]], [{ escapes: "own" }, ["--escapes=own"]]]) {
      const expected = execFileSync(cli, flags, { input: bytes }).toString();
      assert.equal(convert(text, options), expected);
      // Bytes cut anywhere, strings cut anywhere (between a surrogate pair's halves too).
      const at = random(bytes.length + 1);
      assert.equal(await through(new ConvertStream(options), [bytes.slice(0, at), bytes.slice(at)]), expected);
      const cut = random(text.length + 1);
      assert.equal(await through(new ConvertStream(options), [text.slice(0, cut), text.slice(cut)]), expected);
    }
    const escapes = execFileSync(cli, ["--escapes=own"], { input: bytes });
    const expected = execFileSync(cli, ["-d"], { input: escapes }).toString();
    const at = random(escapes.length + 1);
    assert.equal(await through(new DecodeStream(), [escapes.slice(0, at), escapes.slice(at)]), expected);
  }
});

// The pieces written to the stream and what it gives, read at the same
// time (a failure of either fails the whole, and neither is left unheard).
async function through(stream, pieces) {
  const reading = (async () => {
    let text = "";
    for await (const piece of stream.readable) text += piece;
    return text;
  })();
  const writing = (async () => {
    const writer = stream.writable.getWriter();
    for (const piece of pieces) await writer.write(piece);
    await writer.close();
  })();
  const [text] = await Promise.all([reading, writing]);
  return text;
}

test("a stream cut at every place gives the whole text's escapes", async () => {
  const text = "aB1\r\n中😀é\\u4E2D\r";
  const bytes = utf8(text);
  for (const options of [{}, { lines: true }, { escapes: "own" }]) {
    const whole = convert(text, options);
    for (let cut = 0; cut <= bytes.length; ++cut) {
      assert.equal(await through(new ConvertStream(options), [bytes.slice(0, cut), bytes.slice(cut)]), whole);
    }
    for (let cut = 0; cut <= text.length; ++cut) {
      assert.equal(await through(new ConvertStream(options), [text.slice(0, cut), text.slice(cut)]), whole);
    }
  }
  const escapes = "x\\uD83D\\uDE00\\u4E2D\\\\u12";
  for (let cut = 0; cut <= escapes.length; ++cut) {
    assert.equal(await through(new DecodeStream(), [escapes.slice(0, cut), escapes.slice(cut)]), decode(escapes));
  }
  await assert.rejects(through(new ConvertStream(), [new Uint8Array([0x61]), new Uint8Array([0xc3, 0x28])]),
                       { message: /not UTF-8 at byte 1 / });
});

test("a stream's last piece gives what convert gives, a lone surrogate at its very end too", async () => {
  const cases = [
    [["a\uD83D"], {}, "\\u00E2\\u4DFF"],
    [["a\uD83D"], { escapes: "own" }, "a\\uFFFD"],
    [["a", "\uD83D"], { escapes: "own" }, "a\\uFFFD"],
    [["a\uD83D", "\uDE00"], { escapes: "own" }, "a\\uD83D\\uDE00"],
  ];
  for (const [pieces, options, expected] of cases) {
    assert.equal(convert(pieces.join(""), options), expected);
    assert.equal(await through(new ConvertStream(options), pieces), expected);
  }
});

test("a stream's malformed offset is exact past 4 GiB", async () => {
  // The module's own calls, as the package makes them, on a stream that
  // has taken 5 GiB already: its count of what it took is set rather
  // than fed, and the next piece has a bad second byte.
  const { header, moduleBytes } = await import(new URL("../node_modules/uescape/module.js", import.meta.url));
  // An empty environment, as the package gives it; nothing else is asked.
  let wasm;
  const host = {
    environ_sizes_get(count, size) {
      new DataView(wasm.memory.buffer).setUint32(count, 0, true);
      new DataView(wasm.memory.buffer).setUint32(size, 0, true);
      return 0;
    },
    environ_get: () => 0,
  };
  const stop = () => { throw new Error("stopped"); };
  const { instance } = await WebAssembly.instantiate(Buffer.from(moduleBytes, "base64"), {
    wasi_snapshot_preview1: new Proxy(host, { get: (given, name) => given[name] ?? stop }),
  });
  wasm = instance.exports;
  wasm._initialize();
  const taken = 5n << 30n;
  const stream = wasm.stream_new(header.OWN_ESCAPES);
  // uescape_stream on wasm32: next_in and avail_in, 4 bytes each, then total_in.
  new BigUint64Array(wasm.memory.buffer, stream + 8, 1)[0] = taken;
  const input = wasm.alloc(2);
  new Uint8Array(wasm.memory.buffer, input, 2).set([0x61, 0xff]);
  const output = wasm.alloc(64);
  const counts = wasm.alloc(24);
  assert.equal(wasm.stream_convert(stream, input, 2, output, 64, header.MORE, counts), header.MALFORMED);
  assert.equal(new Float64Array(wasm.memory.buffer, counts, 3)[2], Number(taken) + 1);
});

test("memory that WebAssembly cannot grow to is a RangeError", () => {
  // Escapes of 720 MB would need more than the module's 4 GiB.
  const big = new Uint8Array(720 << 20).fill(0x61);
  assert.throws(() => convert(big), RangeError);
  assert.equal(convert("a"), "\\u00E2");  // and the module goes on
});

test("the README's JavaScript example", async () => {
  const { readFile, writeFile } = await import("node:fs/promises");
  const { dirname, join } = await import("node:path");
  const readme = await readFile(process.env.UESCAPE_README, "utf-8");
  const example = readme.split("```js\n")[1].split("```")[0];
  const printed = readme.split("```js\n")[1].split("```text\n")[1].split("```")[0];
  const file = join(dirname(new URL(import.meta.url).pathname), "readme-example.mjs");
  await writeFile(file, example);
  assert.equal(execFileSync(process.execPath, [file]).toString(), printed);
});
