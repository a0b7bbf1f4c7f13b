// The page in Chromium, Firefox and WebKit, in one run: a click of "转换"
// on 1,000, 4,000, 10,000 and 100,000 Chinese characters against the
// floor, the time the output box takes to take the same output put in
// directly (the median of 21 of each, taken in turns); then the conversion
// alone in the page's WebAssembly, with SIMD and without, on the mixed
// texts of the native benchmark.
//   [UESCAPE_BROWSERS=...] node page_click_bench.mjs TEST_PAGE PLAIN_TEST_PAGE [CHARACTERS...]
import { launchBrowser, openPage } from '../web/tests/page_driver.mjs';

const [testPage, plainPage, ...counts] = process.argv.slice(2);
const characterCounts = counts.length > 0 ? counts.map(Number) : [1000, 4000, 10000, 100000];
// UESCAPE_BROWSERS picks some of them, by name, separated by spaces.
const kEngines = (process.env.UESCAPE_BROWSERS || 'chromium firefox webkit').split(/\s+/).filter(Boolean);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The Chinese text of the other front ends' click benchmarks, from the
// same generator, compiled into the test page.
function chineseText(tab, count) {
  return tab.evaluate((characters) => {
    const program = window.uescapeTestProgram;
    const at = program.uescape_test_chinese_text(characters);
    const bytes = new Uint8Array(program.memory.buffer, at, program.uescape_test_chinese_text_length());
    return new TextDecoder().decode(bytes);
  }, count);
}

// Each try starts from a page that has laid out and painted everything
// (two animation frames after the boxes were filled) and ends when the
// output box has been laid out with the new text, as the append's scroll
// to its end asks.
async function timeClicks(tab, text, tries) {
  return tab.evaluate(async ([input, times]) => {
    const [inputBox, button, outputBox] = ['编辑框1', '按钮1', '编辑框2']
      .map((unit) => document.querySelector(`.control[data-unit="${unit}"]`));
    const settled = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const click = [];
    const floor = [];
    let clicked = '';
    for (let i = 0; i < times; ++i) {
      inputBox.value = input;
      outputBox.value = '';
      await settled();
      let start = performance.now();
      button.click();
      void outputBox.scrollHeight;
      click.push(performance.now() - start);
      clicked = outputBox.value;

      outputBox.value = '';
      await settled();
      start = performance.now();
      outputBox.setRangeText(clicked, 0, 0, 'end');
      outputBox.scrollTop = outputBox.scrollHeight;
      floor.push(performance.now() - start);
      if (outputBox.value !== clicked) throw new Error('the floor put in other bytes');
    }
    return { click, floor, outputLength: clicked.length };
  }, [text, tries]);
}

// Everything measured in one engine.
async function measure(engine) {
  const browser = await launchBrowser(engine);
  try {
    // From the tab asking for the page to the window shown with its focus
    // and the program ready; the shipped page is the test page but for its
    // switches.
    const loads = [];
    for (let i = 0; i < 9; ++i) {
      const loaded = await openPage(browser, testPage.replace(/uescape-test\.html$/, 'uescape.html'));
      loads.push(await loaded.evaluate(() => window.uescapeStatus));
      await loaded.close();
    }
    const tab = await openPage(browser, testPage);
    // The browser compiles the program's hot code fully only after it has
    // run for a while: the clicks are timed after fifty on short text.
    await timeClicks(tab, await chineseText(tab, 1000), 50);
    const clicks = [];
    for (const count of characterCounts) {
      const { click, floor, outputLength } = await timeClicks(tab, await chineseText(tab, count), 21);
      clicks.push({ count, click: median(click), floor: median(floor), outputLength });
    }
    await tab.close();

    const rates = [];
    for (const [name, path] of [['WebAssembly SIMD', testPage], ['WebAssembly, plain', plainPage]]) {
      const bench = await openPage(browser, path);
      for (const mebibytes of [1, 10]) {
        const rate = await bench.evaluate((mib) => {
          const program = window.uescapeTestProgram;
          const bytes = program.uescape_test_prepare_mixed_text(mib);
          // Long enough for the browser to have compiled the hot code fully.
          for (const start = performance.now(); performance.now() - start < 1000;) {
            program.uescape_test_convert_prepared();
          }
          const times = [];
          for (let i = 0; i < 9; ++i) {
            const start = performance.now();
            program.uescape_test_convert_prepared();
            times.push(performance.now() - start);
          }
          times.sort((a, b) => a - b);
          return bytes / 1e6 / (times[4] / 1000);
        }, mebibytes);
        rates.push({ name, mebibytes, rate });
      }
      await bench.close();
    }
    return { version: browser.version, loads, clicks, rates };
  } finally {
    await browser.close();
  }
}

const results = [];
for (const engine of kEngines) results.push({ engine, ...(await measure(engine)) });

for (const { engine, version } of results) console.log(`${engine.padEnd(9)} ${version}`);
console.log('\nThe page usable after (median of 9 loads, ms, from the request; of them in its script):');
for (const { engine, loads } of results) {
  console.log(`  ${engine.padEnd(9)} ${median(loads.map((load) => load.readyAfterMs)).toFixed(1).padStart(7)} ` +
              `${median(loads.map((load) => load.readyAfterMs - load.scriptStartMs)).toFixed(1).padStart(7)}`);
}

console.log('\nA click of "转换" in the page against the floor (median of 21, ms):');
console.log('characters  output bytes' + results.map(({ engine }) => `  ${engine.padStart(9)} click    floor  ratio`).join(''));
characterCounts.forEach((count, row) => {
  const cells = results.map(({ clicks }) => {
    const { click, floor } = clicks[row];
    return `  ${click.toFixed(1).padStart(15)} ${floor.toFixed(1).padStart(8)} ${(click / floor).toFixed(2).padStart(6)}`;
  });
  console.log(`${String(count).padStart(10)} ${String(results[0].clicks[row].outputLength).padStart(13)}${cells.join('')}`);
});

console.log('\nThe conversion alone in the page, after a second of warming up (median of 9, MB/s of input):');
console.log(`${''.padEnd(32)}` + results.map(({ engine }) => engine.padStart(10)).join(''));
results[0].rates.forEach(({ name, mebibytes }, row) => {
  console.log(`  ${name.padEnd(20)} ${String(mebibytes).padStart(2)} MiB mixed` +
              results.map(({ rates }) => rates[row].rate.toFixed(1).padStart(10)).join(''));
});
