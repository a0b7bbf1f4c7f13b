// The npm package beside native and plain JavaScript, in one run, on 16 MiB
// of mixed text (lines of 5 to 60 characters: 60% Chinese, 35% ASCII, 5%
// full-width punctuation): convert, own and window escapes, from a string
// and from a Uint8Array; the native filter on one thread on the same text
// (as a file, to /dev/null); and, for own escapes, a plain JavaScript loop.
// MB/s of the text's UTF-8, the best of five.
//   node bench/node_bench.mjs PACKAGE_FOLDER UESCAPE_CLI
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [packageFolder, cli] = process.argv.slice(2);
const { convert } = await import(pathToFileURL(resolve(packageFolder, "index.js")));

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

function best(what, tries = 5) {
  let fastest = Infinity;
  for (let i = 0; i < tries; ++i) {
    const start = process.hrtime.bigint();
    what();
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

const folder = mkdtempSync(join(tmpdir(), "uescape-bench-"));
const file = join(folder, "mixed.txt");
writeFileSync(file, bytes);
const rows = [
  ['convert(string, { escapes: "own" })', () => convert(text, { escapes: "own" })],
  ['convert(Uint8Array, { escapes: "own" })', () => convert(bytes, { escapes: "own" })],
  ["convert(string) (the window's)", () => convert(text)],
  ["uescape-cli --escapes=own --threads 1 (native)", () => execFileSync(cli, ["--escapes=own", "--threads", "1", file], { stdio: ["ignore", "ignore", "inherit"] })],
  ["uescape-cli --threads 1 (native, the window's)", () => execFileSync(cli, ["--threads", "1", file], { stdio: ["ignore", "ignore", "inherit"] })],
  ["a plain JavaScript loop (own escapes)", () => plainLoop(text)],
];
console.log(`${(bytes.length / 1e6).toFixed(1)} MB of mixed text (UTF-8), Node.js ${process.version}; best of five\n`);
console.log(`| ${"converter".padEnd(48)} | ${"MB/s".padStart(8)} | ${"× native".padStart(8)} |`);
console.log(`|${"-".repeat(50)}|${"-".repeat(10)}|${"-".repeat(10)}|`);
const rates = rows.map(([name, what]) => [name, bytes.length / best(what) / 1e6]);
const native = rates[3][1];
for (const [name, rate] of rates) {
  console.log(`| ${name.padEnd(48)} | ${rate.toFixed(1).padStart(8)} | ${(rate / native).toFixed(2).padStart(8)} |`);
}
rmSync(folder, { recursive: true });
