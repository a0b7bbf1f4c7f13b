// Conversions by clicking "转换" in the page: the same bytes in both boxes
// as the other front ends give, appends wherever the caret is, many
// clicks, long outputs and long inputs, whatever a user pastes, and no
// request leaving the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium, openPage, kTestPage, testData, control, boxHex, boxText, setBoxText,
         kInput, kButton, kOutput } from './chromium.mjs';

let browser;
let data;
before(async () => {
  browser = await launchChromium();
  data = await testData();
});
after(async () => { await browser?.close(); });

function clickConvert(page) {
  return control(page, kButton).click();
}

test('one click leaves the same bytes in both boxes as in the other front ends', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  for (const click of [...data.clickCases, ...data.unicodeCases]) {
    await setBoxText(page, kInput, click.input);
    await setBoxText(page, kOutput, '');
    await clickConvert(page);
    assert.equal(await boxHex(page, kInput), click.inputAfter, click.name);
    assert.equal(await boxText(page, kOutput), click.outputAppended, click.name);
  }
  await context.close();
});

test('an append goes to the end wherever the caret or a selection is, and leaves the caret after it', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  for (const [start, end] of [[1, 1], [0, 2], [3, 3]]) {
    await setBoxText(page, kOutput, 'xyz');
    await setBoxText(page, kInput, 'A');
    await page.evaluate(([from, to]) => {
      const box = document.querySelector('.control[data-unit="编辑框2"]');
      box.focus();
      box.setSelectionRange(from, to);
    }, [start, end]);
    await clickConvert(page);
    assert.equal(await boxText(page, kOutput), 'xyz\\u00E2', `selection ${start}-${end}`);
    assert.deepEqual(await page.evaluate(() => {
      const box = document.querySelector('.control[data-unit="编辑框2"]');
      return [box.selectionStart, box.selectionEnd];
    }), [9, 9]);
  }
  // What the user typed into the output box stays before the new escapes.
  await control(page, kOutput).focus();
  await page.keyboard.type('!');
  await clickConvert(page);
  assert.equal(await boxText(page, kOutput), 'xyz\\u00E2!\\u00E2');
  await context.close();
});

// The user sees the new escapes: the output box is scrolled to its end
// after an append, also when it was scrolled to its top and its caret
// stood there.
test('the output box shows its end after an append', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  await setBoxText(page, kOutput, 'line\n'.repeat(200));
  await page.evaluate(() => {
    const box = document.querySelector('.control[data-unit="编辑框2"]');
    box.setSelectionRange(0, 0);
    box.scrollTop = 0;
  });
  await setBoxText(page, kInput, '中文'.repeat(500));
  await clickConvert(page);
  const { top, height, full } = await page.evaluate(() => {
    const box = document.querySelector('.control[data-unit="编辑框2"]');
    return { top: box.scrollTop, height: box.clientHeight, full: box.scrollHeight };
  });
  assert.ok(full > 2 * height, `${full} px of text in a box ${height} px high`);
  assert.ok(top + height >= full - 1, `scrolled to ${top} of ${full - height}`);
  await context.close();
});

// The click writes the input box as it reads it: a character that code
// page 936 lacks is converted as "?" and shown as "?" afterwards, even where
// nothing else changed; a text that reads as it stands keeps the caret, as
// the browser keeps it when a box is given the text it holds.
test('the input box shows what was converted, and keeps the caret where nothing changed', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  for (const [typed, shown] of [['a\u{1F600}', 'a?'], ['x\u00A0y', 'x?y'], ['A\u{1F600}', 'a?']]) {
    await control(page, kInput).fill(typed);
    await clickConvert(page);
    assert.equal(await boxText(page, kInput), shown, typed);
  }
  await control(page, kInput).fill('中文\n中文');
  await page.evaluate(() => document.querySelector('.control[data-unit="编辑框1"]').setSelectionRange(2, 3));
  await clickConvert(page);
  assert.deepEqual(await page.evaluate(() => {
    const box = document.querySelector('.control[data-unit="编辑框1"]');
    return [box.value, box.selectionStart, box.selectionEnd];
  }), ['中文\n中文', 2, 3]);
  await context.close();
});

test('a second click appends the same escapes again', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  await control(page, kInput).fill('中1');
  await clickConvert(page);
  await clickConvert(page);
  assert.equal(await boxText(page, kOutput), '\\u4E2D\\u4E00\\u4E2D\\u4E00');
  assert.equal(await boxText(page, kInput), '中一');
  await context.close();
});

test('1,000 clicks in a row append 1,000 times', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  await control(page, kInput).fill('中');
  await page.evaluate(() => {
    const button = document.querySelector('.control[data-unit="按钮1"]');
    for (let i = 0; i < 1000; ++i) button.click();
  });
  assert.equal(await boxText(page, kOutput), '\\u4E2D'.repeat(1000));
  await context.close();
});

test('an output past 64 KB, and a megabyte of text, convert whole', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  await setBoxText(page, kInput, '中文'.repeat(6000));
  await clickConvert(page);
  assert.equal(await boxText(page, kOutput), '\\u4E2D\\u6587'.repeat(6000));

  await setBoxText(page, kInput, data.megabyte.input);
  await setBoxText(page, kOutput, '');
  await clickConvert(page);
  const [input, output] = await page.evaluate(() => [...document.querySelectorAll('textarea')].map((box) => box.value));
  assert.equal(output.length, data.megabyte.output.length);
  assert.ok(output === data.megabyte.output, 'the output matches the engine\'s');
  assert.ok(input === data.megabyte.inputAfter.replace(/\r\n?/g, '\n'), 'the input box holds the normalised text');
  await context.close();
});

test('10 MB of Chinese text converts without losing anything, and nothing leaves the page', async () => {
  const { page, context, requests, errors } = await openPage(browser, kTestPage);
  const characters = 5 * 1024 * 1024;
  await page.evaluate((count) => {
    document.querySelector('.control[data-unit="编辑框1"]').value = '中'.repeat(count);
  }, characters);
  await clickConvert(page);
  const lengths = await page.evaluate(() => [...document.querySelectorAll('textarea')].map((box) => box.value.length));
  assert.deepEqual(lengths, [characters, 6 * characters]);
  assert.equal(await page.evaluate(() => {
    const value = document.querySelector('.control[data-unit="编辑框2"]').value;
    return value.startsWith('\\u4E2D\\u4E2D') && value.endsWith('\\u4E2D');
  }), true);
  assert.deepEqual(errors, []);
  assert.deepEqual(requests, [`file://${kTestPage}`], 'no request but the page itself');
  await context.close();
});
