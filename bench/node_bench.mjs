// The npm package beside V8's own floors, native and plain JavaScript, in
// one run, on 16 MiB of mixed text (lines of 5 to 60 characters: 60%
// Chinese, 35% ASCII, 5% full-width punctuation): convert, own and window
// escapes, from a string and from a Uint8Array; ConvertStream and
// DecodeStream on pieces of 64 KiB; V8's floor for a string in and a string
// out (TextEncoder.encodeInto of the text, then TextDecoder.decode of ASCII
// of the answer's length) and for bytes in and a string out (the decode
// alone); the native filter on one thread on the same text (as a file, to
// /dev/null); and, for own escapes, a plain JavaScript loop. MB/s of the
// text's UTF-8, the best of five.
//   node bench/node_bench.mjs PACKAGE_FOLDER UESCAPE_CLI
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [packageFolder, cli] = process.argv.slice(2);
const { convert, ConvertStream, DecodeStream } = await import(pathToFileURL(resolve(packageFolder, "index.js")));

let seed = 2026;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 ";
const punctuation = "，。！？；：";
const lines = [];
let size = 0;
while (size < 16 << 20) {
  let line = "";
  for (let n = 5 + Math.floor(random() * 56); n > 0; --n) {
    const r = random();
    line += r < 0.6 ? String.fromCharCode(0x4e00 + Math.floor(random() * 3000))
      : r < 0.95 ? letters[Math.floor(random() * letters.length)] : punctuation[Math.floor(random() * punctuation.length)];
  }
  line += "\n";
  lines.push(line);
  size += Buffer.byteLength(line);
}
const text = lines.join("");
const bytes = new TextEncoder().encode(text);

async function best(what, tries = 5) {
  let fastest = Infinity;
  for (let i = 0; i < tries; ++i) {
    const start = process.hrtime.bigint();
    await what();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return fastest;
}

function plainLoop(input) {
  const parts = [];
  for (let i = 0; i < input.length; ++i) {
    const unit = input.charCodeAt(i);
    parts.push(unit < 0x80 ? input[i] : "\\u" + unit.toString(16).toUpperCase().padStart(4, "0"));
  }
  return parts.join("");
}

// A stream fed pieces of 64 KiB, read as it goes.
async function throughStream(stream, input) {
  const reading = (async () => {
    let length = 0;
    for await (const piece of stream.readable) length += piece.length;
    return length;
  })();
  const writer = stream.writable.getWriter();
  for (let at = 0; at < input.length; at += 1 << 16) await writer.write(input.subarray(at, at + (1 << 16)));
  await writer.close();
  return reading;
}

const folder = mkdtempSync(join(tmpdir(), "uescape-bench-"));
const file = join(folder, "mixed.txt");
writeFileSync(file, bytes);
const answer = convert(text, { escapes: "own" });
const escapes = new TextEncoder().encode(answer);
const asciiOfTheAnswer = new Uint8Array(answer.length).fill(0x61);
const encodedRoom = new Uint8Array(text.length * 3);
const asciiDecoder = new TextDecoder();
const encoder = new TextEncoder();
const floors = {
  string: "V8's floor: encodeInto the text + decode the answer",
  bytes: "V8's floor: decode the answer's length of ASCII",
};
const native = 'uescape-cli --escapes=own --threads 1 (native)';
const rows = [
  ['convert(string, { escapes: "own" })', () => convert(text, { escapes: "own" }), "string"],
  ['convert(Uint8Array, { escapes: "own" })', () => convert(bytes, { escapes: "own" }), "bytes"],
  ["convert(string) (the window's)", () => convert(text), "string"],
  ['ConvertStream({ escapes: "own" }), 64 KiB pieces', () => throughStream(new ConvertStream({ escapes: "own" }), bytes), "bytes"],
  [floors.string, () => {
    encoder.encodeInto(text, encodedRoom);
    return asciiDecoder.decode(asciiOfTheAnswer);
  }],
  [floors.bytes, () => asciiDecoder.decode(asciiOfTheAnswer)],
  [native, () => execFileSync(cli, ["--escapes=own", "--threads", "1", file], { stdio: ["ignore", "ignore", "inherit"] })],
  ["uescape-cli --threads 1 (native, the window's)", () => execFileSync(cli, ["--threads", "1", file], { stdio: ["ignore", "ignore", "inherit"] })],
  ["a plain JavaScript loop (own escapes)", () => plainLoop(text)],
];
console.log(`${(bytes.length / 1e6).toFixed(1)} MB of mixed text (UTF-8), Node.js ${process.version}; best of five\n`);
console.log(`| ${"converter".padEnd(52)} | ${"MB/s".padStart(8)} | ${"× V8's floor".padStart(12)} | ${"× native".padStart(8)} |`);
console.log(`|${"-".repeat(54)}|${"-".repeat(10)}|${"-".repeat(14)}|${"-".repeat(10)}|`);
const rates = new Map();
for (const [name, what] of rows) rates.set(name, bytes.length / (await best(what)) / 1e6);
for (const [name, , floor] of rows) {
  const rate = rates.get(name);
  const ofFloor = floor ? (rate / rates.get(floors[floor])).toFixed(2) : "";
  console.log(`| ${name.padEnd(52)} | ${rate.toFixed(1).padStart(8)} | ${ofFloor.padStart(12)} | ${(rate / rates.get(native)).toFixed(2).padStart(8)} |`);
}
// Decoding, on the own escapes of the same text: MB/s of the escapes.
const decodeRate = escapes.length / (await best(() => throughStream(new DecodeStream(), escapes))) / 1e6;
console.log(`\nDecodeStream, 64 KiB pieces of the text's own escapes (${(escapes.length / 1e6).toFixed(1)} MB): ${decodeRate.toFixed(1)} MB/s of escapes`);
rmSync(folder, { recursive: true });
