// The page on a phone: upright and on its side, the three controls one
// above the other across the screen's width, with nothing to scroll
// sideways, text that the browser need not zoom into and a button to tap;
// conversions by touch, the output box scrolled by a finger, and the
// phone turned without losing the boxes' texts. Chromium is made a phone
// (a mobile viewport, touch, three device pixels to the CSS pixel); the
// other engines' drivers can only narrow the viewport, and there the
// narrow layout and a click are checked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { launchBrowser, openPage, kPage, kTestPage, kScreenshotDir, testData, control, cannot, boxHex, boxText,
         setBoxText, select, selectionOf, waitFor, kEngine, kInput, kButton, kOutput } from './page_driver.mjs';

let browser;
let data;
before(async () => {
  browser = await launchBrowser();
  data = await testData();
});
after(async () => { await browser?.close(); });

const kTouch = !cannot('phone');
// Where the engine's window cannot be as narrow as a phone upright, as
// narrow as it can be (which is still narrower than the window).
const kNarrowest = cannot('narrower than 450') ? 450 : 0;
if (kNarrowest !== 0) console.log(`# phones upright ${kNarrowest} px wide: ${cannot('narrower than 450')}`);
function asNarrowAsAllowed({ width, height }) {
  return { width: Math.max(width, kNarrowest), height };
}
const kPhones = [{ width: 360, height: 740 }, { width: 390, height: 844 }, { width: 430, height: 932 },
                 { width: 844, height: 390 }].map(asNarrowAsAllowed)
  .filter((viewport, i, all) => all.findIndex((v) => v.width === viewport.width && v.height === viewport.height) === i);

function openPhone(page, viewport) {
  return openPage(browser, page, { viewport: asNarrowAsAllowed(viewport), phone: true });
}

// What the viewport and the controls measure, in CSS pixels.
function measure(tab) {
  return tab.evaluate(() => {
    const rect = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
               fontSize: parseFloat(getComputedStyle(element).fontSize) };
    };
    return {
      innerWidth: window.innerWidth,
      documentWidth: document.documentElement.scrollWidth,
      scale: window.visualViewport?.scale ?? 1,
      controls: Object.fromEntries([...document.querySelectorAll('.control')].map((e) => [e.dataset.unit, rect(e)])),
    };
  });
}

test('a phone shows the three controls one above the other across its width, nothing to scroll sideways', async () => {
  for (const viewport of kPhones) {
    const name = `${viewport.width} x ${viewport.height}`;
    const tab = await openPhone(kPage, viewport);
    const seen = await measure(tab);
    assert.equal(seen.innerWidth, viewport.width, `${name}: the layout viewport is the screen's width`);
    assert.ok(seen.documentWidth <= viewport.width, `${name}: the document is ${seen.documentWidth} px wide`);
    assert.equal(seen.scale, 1, `${name}: at scale 1`);
    const { [kInput]: input, [kButton]: button, [kOutput]: output } = seen.controls;
    for (const [unit, r] of Object.entries(seen.controls)) {
      assert.ok(r.left >= 0 && r.right <= viewport.width, `${name}: ${unit} from ${r.left} to ${r.right}`);
    }
    // In the window's order, the button right under the input box, the
    // output box under it down to the screen's foot.
    assert.ok(input.bottom <= button.top && button.top - input.bottom <= 16, `${name}: the button under the input box`);
    assert.ok(button.bottom <= output.top, `${name}: the output box under the button`);
    assert.ok(output.bottom <= viewport.height && viewport.height - output.bottom <= 16,
              `${name}: the output box ends at ${output.bottom}`);
    if (viewport.height > viewport.width) {
      assert.ok(button.bottom <= viewport.height / 2, `${name}: the input box and the button in the first screen`);
    }
    assert.ok(button.width >= 44 && button.height >= 44, `${name}: a button of ${button.width} x ${button.height}`);
    for (const box of [input, output]) assert.ok(box.fontSize >= 16, `${name}: text of ${box.fontSize} px`);
    await tab.close();
  }
});

test('a screenshot of each phone after a conversion', async () => {
  for (const viewport of kPhones) {
    const tab = await openPhone(kPage, viewport);
    await tab.click(control(kInput));
    await tab.type('Hello 中文，测试。2026');
    await (kTouch ? tab.tap(control(kButton)) : tab.click(control(kButton)));
    await waitFor(tab, (selector) => document.querySelector(selector).value.length > 0, control(kOutput));
    await tab.screenshot(path.join(kScreenshotDir, `page-phone-${viewport.width}x${viewport.height}-${kEngine}.png`));
    await tab.close();
  }
});

// The page's table of conversions, each by a tap (a click where the
// driver has no touch).
test('a tap on "转换" converts as a click does', async () => {
  const tab = await openPhone(kTestPage, { width: 390, height: 844 });
  for (const click of [...data.clickCases, ...data.unicodeCases]) {
    await setBoxText(tab, kInput, click.input);
    await setBoxText(tab, kOutput, '');
    await (kTouch ? tab.tap(control(kButton)) : tab.click(control(kButton)));
    assert.equal(await boxHex(tab, kInput), click.inputAfter, click.name);
    assert.equal(await boxText(tab, kOutput), click.outputAppended, click.name);
  }
  await tab.close();
});

test('the output box scrolls under a finger', { skip: cannot('phone') }, async () => {
  const tab = await openPhone(kPage, { width: 390, height: 844 });
  await setBoxText(tab, kOutput, 'line\n'.repeat(300));
  await tab.evaluate((selector) => { document.querySelector(selector).scrollTop = 0; }, control(kOutput));
  const box = await tab.evaluate((selector) => {
    const r = document.querySelector(selector).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height * 0.8 };
  }, control(kOutput));
  await tab.swipe(box.x, box.y, -300);
  assert.ok(await waitFor(tab, (selector) => document.querySelector(selector).scrollTop > 100, control(kOutput)));
  // The page itself stays where it is.
  assert.equal(await tab.evaluate(() => window.scrollY), 0);
  await tab.close();
});

// Upright, on its side and back: the same boxes, with their texts, the
// caret where it was and the output box's scroll position.
test('turning the phone keeps both boxes\' text, caret and scroll position', async () => {
  const tab = await openPhone(kPage, { width: 390, height: 844 });
  await setBoxText(tab, kInput, '中文 text\nsecond line');
  await setBoxText(tab, kOutput, '\\u4E2D'.repeat(3000));
  await tab.evaluate((selector) => { document.querySelector(selector).scrollTop = 400; }, control(kOutput));
  await select(tab, kInput, 4, 4);
  for (const viewport of [{ width: 844, height: 390 }, asNarrowAsAllowed({ width: 390, height: 844 })]) {
    await tab.setViewport(viewport);
    await waitFor(tab, (width) => window.innerWidth === width, viewport.width);
    const seen = await measure(tab);
    assert.ok(seen.documentWidth <= viewport.width, `${viewport.width} x ${viewport.height}: nothing sideways`);
    assert.equal(await boxText(tab, kInput), '中文 text\nsecond line');
    assert.equal(await boxText(tab, kOutput), '\\u4E2D'.repeat(3000));
    assert.deepEqual(await selectionOf(tab, kInput), [4, 4]);
    assert.equal(await tab.evaluate(() => document.activeElement?.dataset.unit), kInput);
    assert.ok(await tab.evaluate((selector) => document.querySelector(selector).scrollTop, control(kOutput)) > 0,
              'the output box still scrolled down');
  }
  await tab.close();
});

// The on-screen keyboard: where the browser says how much room it leaves
// (the visual viewport; here a stand-in for the browser's, since no driver
// can bring up a keyboard), the controls fit above it, the button in sight
// while the input box has the focus, and take the whole screen again once
// it has gone.
test('the controls stand above the on-screen keyboard', { skip: cannot('scriptBeforePage') }, async () => {
  const tab = await openPage(browser, kPage, {
    viewport: { width: 390, height: 844 }, phone: true,
    beforePage: () => {
      const visual = new EventTarget();
      Object.assign(visual, { width: 390, height: 844, offsetTop: 0, offsetLeft: 0, scale: 1 });
      Object.defineProperty(window, 'visualViewport', { value: visual, configurable: true });
      window.showKeyboard = (height) => {
        visual.height = 844 - height;
        visual.dispatchEvent(new Event('resize'));
      };
    },
  });
  await tab.click(control(kInput));
  for (const keyboard of [300, 0]) {
    await tab.evaluate((height) => window.showKeyboard(height), keyboard);
    const seen = await measure(tab);
    const { [kInput]: input, [kButton]: button, [kOutput]: output } = seen.controls;
    assert.ok(button.bottom <= 844 - keyboard && input.bottom <= button.top, `button at ${button.bottom}`);
    assert.ok(output.bottom <= 844 - keyboard && 844 - keyboard - output.bottom <= 16, `output to ${output.bottom}`);
    assert.equal(await tab.evaluate(() => document.activeElement?.dataset.unit), kInput);
  }
  await tab.close();
});

// The threshold is the viewport's, not the device's: a desktop browser
// window of 800 x 600 keeps the window, which it scrolls to; one of
// 799 x 600, or of 1280 x 499, is as narrow or as low as a phone.
test('the viewport decides: a desktop window of 800 x 600 keeps the window', async () => {
  for (const [viewport, narrow] of [[{ width: 800, height: 600 }, false], [{ width: 799, height: 600 }, true],
                                    [{ width: 1280, height: 499 }, true], [{ width: 1280, height: 500 }, false]]) {
    const tab = await openPage(browser, kPage, { viewport });
    const { [kOutput]: output } = (await measure(tab)).controls;
    assert.equal(output.width !== 768, narrow, `${viewport.width} x ${viewport.height}: output ${output.width} wide`);
    await tab.close();
  }
});
