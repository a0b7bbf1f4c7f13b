// Each conversion's rate in WebAssembly, under Node.js, beside the same
// program built natively (bench/conversion_rates.cpp), side by side in one
// run: under the native build's best target and its 128-bit one, and the
// module's SIMD target and its portable one. The two programs take turns
// three times and each cell is the best of its three: on a shared machine
// others' load comes in bursts of seconds, which one run of each would
// put in one column and not the other.
//   node wasm_against_native.mjs NATIVE_PROGRAM WASM_PROGRAM
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const [native, wasm] = process.argv.slice(2).map((name) => path.resolve(name));
const runWasi = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'web', 'tests', 'run_wasi.mjs');

// target -> conversion -> MB/s, the best of each run's into `byTarget`
function addRates(byTarget, output) {
  for (const line of output.trim().split('\n')) {
    const [target, conversion, rate] = line.split('\t');
    if (!byTarget.has(target)) byTarget.set(target, new Map());
    const rates = byTarget.get(target);
    rates.set(conversion, Math.max(rates.get(conversion) ?? 0, Number(rate)));
  }
}

const options = { encoding: 'utf8', maxBuffer: 1 << 20 };
const nativeRates = new Map();
const wasmRates = new Map();
for (let round = 0; round < 3; ++round) {
  addRates(nativeRates, execFileSync(native, [], options));
  addRates(wasmRates, execFileSync(process.execPath, ['--no-warnings', runWasi, wasm], options));
}
const [best] = nativeRates.keys();
const narrow = nativeRates.has('sse4') ? 'sse4' : best;
const simd = wasmRates.has('simd128') ? 'simd128' : 'portable';

const cell = (text, width) => String(text).padStart(width);
const ratioWidth = Math.max(6, best.length);
const nativeWidth = Math.max(14, `native ${best}`.length);
console.log(`MB/s of input, one thread, in memory; WebAssembly under Node.js ${process.version}\n`);
console.log(`| ${'conversion'.padEnd(34)} | ${cell(`native ${best}`, nativeWidth)} | ${cell(`native ${narrow}`, 12)} |` +
            ` ${cell(`wasm ${simd}`, 12)} | × ${best.padEnd(ratioWidth)} | × ${narrow.padEnd(6)} |` +
            ` ${cell('wasm portable', 13)} | ${cell('native portable', 15)} |`);
console.log(`|${'-'.repeat(36)}|${'-'.repeat(nativeWidth + 2)}|${'-'.repeat(14)}|${'-'.repeat(14)}|${'-'.repeat(ratioWidth + 4)}|` +
            `${'-'.repeat(10)}|${'-'.repeat(15)}|${'-'.repeat(17)}|`);
for (const [conversion, nativeBest] of nativeRates.get(best)) {
  const nativeNarrow = nativeRates.get(narrow).get(conversion);
  const module = wasmRates.get(simd).get(conversion);
  const wasmPortable = wasmRates.get('portable')?.get(conversion) ?? NaN;
  const nativePortable = nativeRates.get('portable')?.get(conversion) ?? NaN;
  console.log(`| ${conversion.padEnd(34)} | ${cell(nativeBest.toFixed(1), nativeWidth)} | ${cell(nativeNarrow.toFixed(1), 12)} |` +
              ` ${cell(module.toFixed(1), 12)} | ${cell((module / nativeBest).toFixed(2), ratioWidth + 2)} |` +
              ` ${cell((module / nativeNarrow).toFixed(2), 8)} | ${cell(wasmPortable.toFixed(1), 13)} |` +
              ` ${cell(nativePortable.toFixed(1), 15)} |`);
}
