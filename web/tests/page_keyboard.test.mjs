// Focus and keys: the first focus, Tab and Shift+Tab, Enter, Space, Esc
// and the keys the window's rules leave to the controls.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, kPage, kTestPage, control, focus, fill, focusedUnit, boxHex, boxText,
         count, textOf, rectOf, cannot, kInput, kButton, kOutput } from './page_driver.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the input box has the first focus, with the caret at its start, and both boxes are empty', async () => {
  const tab = await openPage(browser, kPage);
  assert.equal(await focusedUnit(tab), kInput);
  assert.deepEqual(await tab.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd]), [0, 0]);
  assert.equal(await boxText(tab, kInput), '');
  assert.equal(await boxText(tab, kOutput), '');
  await tab.close();
});

test('Tab and Shift+Tab cycle through the three controls and never leave them', async () => {
  const tab = await openPage(browser, kPage);
  const forward = [];
  for (let i = 0; i < 6; ++i) {
    await tab.press('Tab');
    forward.push(await focusedUnit(tab));
  }
  assert.deepEqual(forward, [kButton, kOutput, kInput, kButton, kOutput, kInput]);
  const backward = [];
  for (let i = 0; i < 3; ++i) {
    await tab.press('Shift+Tab');
    backward.push(await focusedUnit(tab));
  }
  assert.deepEqual(backward, [kOutput, kButton, kInput]);
  assert.equal(await boxText(tab, kInput), '', 'no tab typed');
  assert.equal(await boxText(tab, kOutput), '');
  await tab.close();
});

test('Tab with any other modifier reaches its control, which keeps the focus and types nothing', async (t) => {
  const tab = await openPage(browser, kPage);
  const reaching = ['Control+Tab', 'Shift+Alt+Tab', 'Alt+Tab', 'Control+Shift+Tab'].filter((keys) => {
    if (cannot(keys)) t.diagnostic(`${keys} not tried: ${cannot(keys)}`);
    return !cannot(keys);
  });
  for (const unit of [kInput, kButton, kOutput]) {
    await focus(tab, unit);
    for (const keys of reaching) {
      await tab.press(keys);
      assert.equal(await focusedUnit(tab), unit, `${keys} on ${unit}`);
    }
  }
  assert.equal(await boxText(tab, kInput), '');
  assert.equal(await boxText(tab, kOutput), '');
  await tab.close();
});

test('Enter in a box types a line break, read as CR LF; Enter on the button does nothing; Space on it clicks', async () => {
  const tab = await openPage(browser, kTestPage);
  await tab.type('A');
  await tab.press('Enter');
  await tab.type('b');
  assert.equal(await boxHex(tab, kInput), '410D0A62');
  await tab.press('Tab');
  await tab.press('Enter');
  assert.equal(await boxText(tab, kOutput), '', 'Enter on the button converts nothing');
  assert.equal(await boxHex(tab, kInput), '410D0A62');
  assert.equal(await focusedUnit(tab), kButton);
  await tab.press('Space');
  assert.equal(await boxText(tab, kOutput), '\\u00E2\\uFFFF\\u0062');
  assert.equal(await boxHex(tab, kInput), '610D0A62');
  await focus(tab, kOutput);
  await tab.press('Enter');
  assert.equal(await boxHex(tab, kOutput), Buffer.from('\\u00E2\\uFFFF\\u0062\r\n').toString('hex').toUpperCase());
  await tab.close();
});

test('Esc closes the window from every control, whatever the boxes hold, and the program ends with 0', async () => {
  for (const unit of [kInput, kButton, kOutput]) {
    const tab = await openPage(browser, kPage);
    await fill(tab, kInput, '中文');
    await focus(tab, unit);
    const closed = tab.closedWithin(2000);
    await tab.press('Escape');
    if (!(await closed)) {
      // The browser kept the tab: the window is gone from it, texts and all.
      assert.equal(await count(tab, '.window'), 0, unit);
      assert.equal(await count(tab, 'textarea'), 0);
      assert.equal(await tab.evaluate(() => window.uescapeStatus.exitCode), 0);
      assert.match(await textOf(tab, '.closed'), /已关闭/);
      // No key reaches anything any more.
      await tab.press('Tab');
      assert.equal(await tab.evaluate(() => window.uescapeStatus.exitCode), 0);
    }
    await tab.close();
  }
});

test('Esc with a modifier held is a key for the control, not for the window', async () => {
  const tab = await openPage(browser, kPage);
  for (const keys of ['Shift+Escape', 'Control+Escape', 'Alt+Escape']) {
    await tab.press(keys);
    assert.equal(await count(tab, '.window'), 1, keys);
  }
  await tab.close();
});

test('the control that had the focus has it again after another tab was in front', async () => {
  const tab = await openPage(browser, kPage);
  await focus(tab, kOutput);
  await tab.visitAnotherTab();
  assert.equal(await focusedUnit(tab), kOutput);
  await tab.close();
});

// A browser may give the page back its focus with no element focused (the
// focus left on the page itself): the window then hands it to the control
// that had it last, as the window does when it is activated again.
test('the window focused again with no control focused gives the focus to the control that had it', async () => {
  const tab = await openPage(browser, kPage);
  for (const unit of [kOutput, kButton]) {
    await focus(tab, unit);
    assert.equal(await tab.evaluate(() => {
      document.activeElement.blur();
      const lost = document.activeElement === document.body;
      window.dispatchEvent(new FocusEvent('focus'));
      return lost;
    }), true, 'the focus was on the page itself');
    assert.equal(await focusedUnit(tab), unit);
  }
  await tab.close();
});

test('a press on the window\'s face or beside the window keeps the focus in its control', async () => {
  const tab = await openPage(browser, kPage);
  await focus(tab, kOutput);
  const panel = await rectOf(tab, '.window');
  await tab.mouseClick(panel.x + 820, panel.y + 20);     // the face, right of the button
  assert.equal(await focusedUnit(tab), kOutput);
  await tab.mouseClick(5, 5);                            // the "screen" beside the window
  assert.equal(await focusedUnit(tab), kOutput);
  await tab.close();
});

test('a press on the button released outside it converts nothing', async () => {
  const tab = await openPage(browser, kPage);
  await fill(tab, kInput, 'A');
  const button = await rectOf(tab, control(kButton));
  await tab.mouseDrag([button.x + 40, button.y + 16], [button.x + 40, button.y + 200]);
  assert.equal(await boxText(tab, kOutput), '');
  assert.equal(await boxText(tab, kInput), 'A');
  await tab.mouseClick(button.x + 40, button.y + 16);
  assert.equal(await boxText(tab, kOutput), '\\u00E2');
  await tab.close();
});
