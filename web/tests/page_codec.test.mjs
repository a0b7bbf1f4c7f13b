// The page's code page 936, as the program reads the input box, against
// the Qt program's for every code point from U+0001 to U+FFFF (each
// surrogate standing alone) and a few beyond.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, kTestPage, testData, boxHex, setBoxText, kInput } from './page_driver.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('every code point reads as the Qt program reads it, byte for byte', async () => {
  const { everyCodePoint } = await testData();
  const tab = await openPage(browser, kTestPage);
  await setBoxText(tab, kInput, everyCodePoint.text);
  const page936 = await boxHex(tab, kInput);
  assert.equal(page936.length, everyCodePoint.bytes.length);
  // The first difference, if any, with the code point it comes from.
  if (page936 !== everyCodePoint.bytes) {
    let at = 0;
    while (page936[at] === everyCodePoint.bytes[at]) ++at;
    assert.fail(`differs at byte ${at / 2}: page ${page936.slice(at, at + 16)}, Qt ${everyCodePoint.bytes.slice(at, at + 16)}`);
  }
  await tab.close();
});
