// Conversions by clicking "转换" in the page: the same bytes in both boxes
// as the other front ends give, appends wherever the caret is, many
// clicks, long outputs and long inputs, whatever a user pastes, and no
// request leaving the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, kTestPage, testData, control, focus, fill, boxHex, boxText, setBoxText,
         requestsBeyondThePage, select, selectionOf, kEngine, kInput, kButton, kOutput } from './page_driver.mjs';

let browser;
let data;
before(async () => {
  browser = await launchBrowser();
  data = await testData();
});
after(async () => { await browser?.close(); });

function clickConvert(tab) {
  return tab.click(control(kButton));
}

test('one click leaves the same bytes in both boxes as in the other front ends', async () => {
  const tab = await openPage(browser, kTestPage);
  for (const click of [...data.clickCases, ...data.unicodeCases]) {
    await setBoxText(tab, kInput, click.input);
    await setBoxText(tab, kOutput, '');
    await clickConvert(tab);
    assert.equal(await boxHex(tab, kInput), click.inputAfter, click.name);
    assert.equal(await boxText(tab, kOutput), click.outputAppended, click.name);
  }
  await tab.close();
});

test('an append goes to the end wherever the caret or a selection is, and leaves the caret after it', async () => {
  const tab = await openPage(browser, kTestPage);
  for (const [start, end] of [[1, 1], [0, 2], [3, 3]]) {
    await setBoxText(tab, kOutput, 'xyz');
    await setBoxText(tab, kInput, 'A');
    await select(tab, kOutput, start, end);
    await clickConvert(tab);
    assert.equal(await boxText(tab, kOutput), 'xyz\\u00E2', `selection ${start}-${end}`);
    assert.deepEqual(await selectionOf(tab, kOutput), [9, 9]);
  }
  // What the user typed into the output box stays before the new escapes.
  await focus(tab, kOutput);
  await tab.type('!');
  await clickConvert(tab);
  assert.equal(await boxText(tab, kOutput), 'xyz\\u00E2!\\u00E2');
  await tab.close();
});

// The user sees the new escapes: the output box is scrolled to its end
// after an append, also when it was scrolled to its top and its caret
// stood there.
test('the output box shows its end after an append', async () => {
  const tab = await openPage(browser, kTestPage);
  await setBoxText(tab, kOutput, 'line\n'.repeat(200));
  await tab.evaluate(() => {
    const box = document.querySelector('.control[data-unit="编辑框2"]');
    box.setSelectionRange(0, 0);
    box.scrollTop = 0;
  });
  await setBoxText(tab, kInput, '中文'.repeat(500));
  await clickConvert(tab);
  const { top, height, full } = await tab.evaluate(() => {
    const box = document.querySelector('.control[data-unit="编辑框2"]');
    return { top: box.scrollTop, height: box.clientHeight, full: box.scrollHeight };
  });
  assert.ok(full > 2 * height, `${full} px of text in a box ${height} px high`);
  assert.ok(top + height >= full - 1, `scrolled to ${top} of ${full - height}`);
  await tab.close();
});

// The click writes the input box as it reads it: a character that code
// page 936 lacks is converted as "?" and shown as "?" afterwards, even where
// nothing else changed; a text that reads as it stands keeps the caret, as
// the browser keeps it when a box is given the text it holds.
test('the input box shows what was converted, and keeps the caret where nothing changed', async () => {
  const tab = await openPage(browser, kTestPage);
  for (const [typed, shown] of [['a\u{1F600}', 'a?'], ['x\u00A0y', 'x?y'], ['A\u{1F600}', 'a?']]) {
    await fill(tab, kInput, typed);
    await clickConvert(tab);
    assert.equal(await boxText(tab, kInput), shown, typed);
  }
  await fill(tab, kInput, '中文\n中文');
  await select(tab, kInput, 2, 3);
  await clickConvert(tab);
  assert.equal(await boxText(tab, kInput), '中文\n中文');
  assert.deepEqual(await selectionOf(tab, kInput), [2, 3]);
  await tab.close();
});

test('a second click appends the same escapes again', async () => {
  const tab = await openPage(browser, kTestPage);
  await fill(tab, kInput, '中1');
  await clickConvert(tab);
  await clickConvert(tab);
  assert.equal(await boxText(tab, kOutput), '\\u4E2D\\u4E00\\u4E2D\\u4E00');
  assert.equal(await boxText(tab, kInput), '中一');
  await tab.close();
});

test('1,000 clicks in a row append 1,000 times', async () => {
  const tab = await openPage(browser, kTestPage);
  await fill(tab, kInput, '中');
  await tab.evaluate(() => {
    const button = document.querySelector('.control[data-unit="按钮1"]');
    for (let i = 0; i < 1000; ++i) button.click();
  });
  assert.equal(await boxText(tab, kOutput), '\\u4E2D'.repeat(1000));
  await tab.close();
});

test('an output past 64 KB, and a megabyte of text, convert whole', async () => {
  const tab = await openPage(browser, kTestPage);
  await setBoxText(tab, kInput, '中文'.repeat(6000));
  await clickConvert(tab);
  assert.equal(await boxText(tab, kOutput), '\\u4E2D\\u6587'.repeat(6000));

  await setBoxText(tab, kInput, data.megabyte.input);
  await setBoxText(tab, kOutput, '');
  await clickConvert(tab);
  const [input, output] = await tab.evaluate(() => [...document.querySelectorAll('textarea')].map((box) => box.value));
  assert.equal(output.length, data.megabyte.output.length);
  assert.ok(output === data.megabyte.output, 'the output matches the engine\'s');
  assert.ok(input === data.megabyte.inputAfter.replace(/\r\n?/g, '\n'), 'the input box holds the normalised text');
  await tab.close();
});

// 10 MB; 2 MB in WebKit, whose boxes lay out text at about 13 µs a
// character here (10 MB would take five minutes to show).
test('10 MB of Chinese text converts without losing anything, and nothing leaves the page', async (t) => {
  const tab = await openPage(browser, kTestPage);
  const characters = (kEngine === 'webkit' ? 1 : 5) * 1024 * 1024;
  t.diagnostic(`${characters * 2} bytes`);
  await tab.evaluate((count) => {
    document.querySelector('.control[data-unit="编辑框1"]').value = '中'.repeat(count);
  }, characters);
  await clickConvert(tab);
  const lengths = await tab.evaluate(() => [...document.querySelectorAll('textarea')].map((box) => box.value.length));
  assert.deepEqual(lengths, [characters, 6 * characters]);
  assert.equal(await tab.evaluate(() => {
    const value = document.querySelector('.control[data-unit="编辑框2"]').value;
    return value.startsWith('\\u4E2D\\u4E2D') && value.endsWith('\\u4E2D');
  }), true);
  assert.deepEqual(await tab.errorsSeen(), []);
  assert.deepEqual(await requestsBeyondThePage(tab), [], 'no request but the page itself');
  await tab.close();
});
