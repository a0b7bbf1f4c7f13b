// Focus and keys: the first focus, Tab and Shift+Tab, Enter, Space, Esc
// and the keys the window's rules leave to the controls.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium, openPage, kPage, kTestPage, control, focusedUnit, boxHex, boxText,
         kInput, kButton, kOutput } from './chromium.mjs';

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { await browser?.close(); });

test('the input box has the first focus, with the caret at its start, and both boxes are empty', async () => {
  const { page, context } = await openPage(browser, kPage);
  assert.equal(await focusedUnit(page), kInput);
  assert.deepEqual(await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd]), [0, 0]);
  assert.equal(await boxText(page, kInput), '');
  assert.equal(await boxText(page, kOutput), '');
  await context.close();
});

test('Tab and Shift+Tab cycle through the three controls and never leave them', async () => {
  const { page, context } = await openPage(browser, kPage);
  const forward = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    forward.push(await focusedUnit(page));
  }
  assert.deepEqual(forward, [kButton, kOutput, kInput, kButton, kOutput, kInput]);
  const backward = [];
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Shift+Tab');
    backward.push(await focusedUnit(page));
  }
  assert.deepEqual(backward, [kOutput, kButton, kInput]);
  assert.equal(await boxText(page, kInput), '', 'no tab typed');
  assert.equal(await boxText(page, kOutput), '');
  await context.close();
});

test('Tab with any other modifier reaches its control, which keeps the focus and types nothing', async () => {
  const { page, context } = await openPage(browser, kPage);
  for (const unit of [kInput, kButton, kOutput]) {
    await control(page, unit).focus();
    for (const keys of ['Control+Tab', 'Shift+Alt+Tab', 'Alt+Tab', 'Control+Shift+Tab']) {
      await page.keyboard.press(keys);
      assert.equal(await focusedUnit(page), unit, `${keys} on ${unit}`);
    }
  }
  assert.equal(await boxText(page, kInput), '');
  assert.equal(await boxText(page, kOutput), '');
  await context.close();
});

test('Enter in a box types a line break, read as CR LF; Enter on the button does nothing; Space on it clicks', async () => {
  const { page, context } = await openPage(browser, kTestPage);
  await page.keyboard.type('A');
  await page.keyboard.press('Enter');
  await page.keyboard.type('b');
  assert.equal(await boxHex(page, kInput), '410D0A62');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await boxText(page, kOutput), '', 'Enter on the button converts nothing');
  assert.equal(await boxHex(page, kInput), '410D0A62');
  assert.equal(await focusedUnit(page), kButton);
  await page.keyboard.press('Space');
  assert.equal(await boxText(page, kOutput), '\\u00E2\\uFFFF\\u0062');
  assert.equal(await boxHex(page, kInput), '610D0A62');
  await control(page, kOutput).focus();
  await page.keyboard.press('Enter');
  assert.equal(await boxHex(page, kOutput), Buffer.from('\\u00E2\\uFFFF\\u0062\r\n').toString('hex').toUpperCase());
  await context.close();
});

test('Esc closes the window from every control, whatever the boxes hold, and the program ends with 0', async () => {
  for (const unit of [kInput, kButton, kOutput]) {
    const { page, context } = await openPage(browser, kPage);
    await control(page, kInput).fill('中文');
    await control(page, unit).focus();
    const closed = page.waitForEvent('close', { timeout: 2000 }).then(() => true, () => false);
    await page.keyboard.press('Escape');
    if (!(await closed)) {
      // The browser kept the tab: the window is gone from it, texts and all.
      assert.equal(await page.locator('.window').count(), 0, unit);
      assert.equal(await page.locator('textarea').count(), 0);
      assert.equal(await page.evaluate(() => window.uescapeStatus.exitCode), 0);
      assert.match(await page.locator('.closed').textContent(), /已关闭/);
      // No key reaches anything any more.
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => window.uescapeStatus.exitCode), 0);
    }
    await context.close();
  }
});

test('Esc with a modifier held is a key for the control, not for the window', async () => {
  const { page, context } = await openPage(browser, kPage);
  for (const keys of ['Shift+Escape', 'Control+Escape', 'Alt+Escape']) {
    await page.keyboard.press(keys);
    assert.equal(await page.locator('.window').count(), 1, keys);
  }
  await context.close();
});

test('the control that had the focus has it again after another tab was in front', async () => {
  const { page, context } = await openPage(browser, kPage);
  await control(page, kOutput).focus();
  const other = await context.newPage();
  await other.bringToFront();
  await page.bringToFront();
  assert.equal(await focusedUnit(page), kOutput);
  await other.close();
  await context.close();
});

test('a press on the window\'s face or beside the window keeps the focus in its control', async () => {
  const { page, context } = await openPage(browser, kPage);
  await control(page, kOutput).focus();
  const panel = await page.locator('.window').boundingBox();
  await page.mouse.click(panel.x + 820, panel.y + 20);   // the face, right of the button
  assert.equal(await focusedUnit(page), kOutput);
  await page.mouse.click(5, 5);                          // the "screen" beside the window
  assert.equal(await focusedUnit(page), kOutput);
  await context.close();
});

test('a press on the button released outside it converts nothing', async () => {
  const { page, context } = await openPage(browser, kPage);
  await control(page, kInput).fill('A');
  const button = await control(page, kButton).boundingBox();
  await page.mouse.move(button.x + 40, button.y + 16);
  await page.mouse.down();
  await page.mouse.move(button.x + 40, button.y + 200);
  await page.mouse.up();
  assert.equal(await boxText(page, kOutput), '');
  assert.equal(await boxText(page, kInput), 'A');
  await page.mouse.click(button.x + 40, button.y + 16);
  assert.equal(await boxText(page, kOutput), '\\u00E2');
  await context.close();
});
