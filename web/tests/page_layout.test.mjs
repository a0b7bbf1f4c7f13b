// The window in the page: where it stands, its controls' places and sizes,
// how it looks, and the file it comes in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { launchBrowser, openPage, waitFor, kPage, kScreenshotDir, control, focus, kInput, kButton, kOutput,
         setBoxText, textOf, rectOf, focusedUnit, requestsBeyondThePage, kEngine } from './page_driver.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

function panelRect(tab) {
  return tab.evaluate(() => {
    const r = document.querySelector('.window').getBoundingClientRect();
    return { left: r.left + window.scrollX, top: r.top + window.scrollY, width: r.width, height: r.height };
  });
}

test('the window is centred in the viewport, truncating, as on a screen', async () => {
  for (const { viewport, at } of [{ viewport: { width: 1920, height: 1080 }, at: [530, 162] },
                                  { viewport: { width: 1366, height: 768 }, at: [253, 6] },
                                  { viewport: { width: 1281, height: 900 }, at: [210, 72] }]) {
    const tab = await openPage(browser, kPage, { viewport });
    assert.deepEqual(await panelRect(tab), { left: at[0], top: at[1], width: 860, height: 755 },
                     `${viewport.width} x ${viewport.height}`);
    await tab.close();
  }
});

test('the window is centred again when the viewport changes size', async () => {
  const tab = await openPage(browser, kPage, { viewport: { width: 1920, height: 1080 } });
  await tab.setViewport({ width: 1366, height: 768 });
  await waitFor(tab, () => {
    const r = document.querySelector('.window').getBoundingClientRect();
    return r.left === 253 && r.top === 6;
  });
  assert.deepEqual(await panelRect(tab), { left: 253, top: 6, width: 860, height: 755 });
  await tab.close();
});

// A screen reader hears "输入", "转换" and "输出", as the browser's
// accessibility tree has them, not the units' names.
test('the controls have names for screen readers', async () => {
  const tab = await openPage(browser, kPage);
  for (const [role, name, unit] of [['textbox', '输入', kInput], ['button', '转换', kButton],
                                    ['textbox', '输出', kOutput]]) {
    assert.deepEqual(await tab.byRole(role, name), [unit], name);
  }
  assert.deepEqual(await tab.byRole('textbox', kInput), []);
  await tab.close();
});

// What the browser would add on its own to what is typed: spelling marks,
// corrections, capitals at a sentence's start.
test('the boxes neither check spelling nor correct or capitalise what is typed', async () => {
  const tab = await openPage(browser, kPage);
  for (const name of [kInput, kOutput]) {
    assert.deepEqual(await tab.evaluate((selector) => {
      const box = document.querySelector(selector);
      return { spellcheck: box.spellcheck, autocorrect: box.getAttribute('autocorrect'),
               autocapitalize: box.getAttribute('autocapitalize') };
    }, control(name)), { spellcheck: false, autocorrect: 'off', autocapitalize: 'off' }, name);
  }
  await tab.close();
});

test('a viewport smaller than the window scrolls to every control', async () => {
  const tab = await openPage(browser, kPage, { viewport: { width: 800, height: 600 } });
  assert.deepEqual(await panelRect(tab), { left: 0, top: 0, width: 860, height: 755 });
  // The far corner of the output box can be scrolled to and clicked into.
  await tab.evaluate(() => window.scrollTo(0, 200));
  const box = await rectOf(tab, control(kOutput));
  await tab.mouseClick(box.x + 760, box.y + 520);
  assert.equal(await focusedUnit(tab), kOutput);
  assert.ok(await tab.evaluate(() => window.scrollY) > 0, 'scrolled down to it');
  // The whole window can be scrolled into view, to its right edge too.
  assert.deepEqual(await tab.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]),
                   [860, 755]);
  await tab.close();
});

test('the controls stand at their places with their outer sizes', async () => {
  const tab = await openPage(browser, kPage);
  const places = await tab.evaluate(() => {
    const panel = document.querySelector('.window').getBoundingClientRect();
    return Object.fromEntries([...document.querySelectorAll('.control')].map((element) => {
      const r = element.getBoundingClientRect();
      return [element.dataset.unit, [r.left - panel.left, r.top - panel.top, r.width, r.height]];
    }));
  });
  assert.deepEqual(places, { [kInput]: [8, 8, 300, 72], [kButton]: [232, 96, 80, 32], [kOutput]: [8, 136, 768, 528] });
  // Created in the reverse of the description's order: input box, button, output box.
  assert.deepEqual(await tab.evaluate(() => [...document.querySelectorAll('.control')].map((e) => e.dataset.unit)),
                   [kInput, kButton, kOutput]);
  assert.equal(await textOf(tab, control(kButton)), '转换');
  await tab.close();
});

test('the boxes are black on white, wrap at their edge, show no scroll bars and cannot be resized', async () => {
  const tab = await openPage(browser, kPage);
  // An unbroken run of escapes and more lines than the box can show.
  await setBoxText(tab, kOutput, '\\u4E2D'.repeat(2000));
  const looks = await tab.evaluate(() => [...document.querySelectorAll('textarea')].map((box) => {
    const style = getComputedStyle(box);
    return { color: style.color, background: style.backgroundColor, resize: style.resize,
             wraps: box.scrollWidth <= box.clientWidth, scrollBar: box.offsetWidth - box.clientWidth - 2,
             taller: box.scrollHeight > box.clientHeight };
  }));
  for (const look of looks) {
    assert.equal(look.color, 'rgb(0, 0, 0)');
    assert.equal(look.background, 'rgb(255, 255, 255)');
    assert.equal(look.resize, 'none');
    assert.equal(look.wraps, true);
    assert.equal(look.scrollBar, 0, 'no room taken by a scroll bar');
  }
  assert.equal(looks[1].taller, true);
  // The window's face is the platform's 3-D face colour.
  assert.equal(await tab.evaluate(() => {
    const probe = document.createElement('div');
    probe.style.background = 'ButtonFace';
    document.body.append(probe);
    const face = getComputedStyle(probe).backgroundColor;
    probe.remove();
    return face === getComputedStyle(document.querySelector('.window')).backgroundColor;
  }), true);
  await tab.close();
});

// The browser paints a text control's selection only while it has the
// focus, as the boxes must.
test('a box shows its selection only while it has the focus', async () => {
  const tab = await openPage(browser, kPage);
  await setBoxText(tab, kOutput, '\\u4E2D\\u6587'.repeat(10));
  const look = async (focused, selected) => {
    await focus(tab, focused ? kOutput : kButton);
    await tab.evaluate(([selector, range]) => document.querySelector(selector).setSelectionRange(...range),
                       [control(kOutput), selected ? [0, 30] : [0, 0]]);
    await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    return tab.screenshotOf(control(kOutput));
  };
  assert.notEqual(await look(true, true), await look(true, false), 'shown while focused');
  assert.equal(await look(false, true), await look(false, false), 'hidden while not');
  await tab.close();
});

test('the file is one page that refers to nothing outside itself', async () => {
  const html = await readFile(kPage, 'utf8');
  const { size } = await stat(kPage);
  assert.ok(size <= 1.5 * 1024 * 1024, `${size} bytes`);
  // The whole policy, directive by directive: nothing looser may be added.
  const policy = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)[1];
  const directives = Object.fromEntries(policy.split(/;\s*/).map((part) => {
    const [name, ...values] = part.split(/\s+/);
    return [name, values];
  }));
  const hash = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
  const script = html.match(/<script>([\s\S]*?)<\/script>/)[1];
  const style = html.match(/<style>([\s\S]*?)<\/style>/)[1];
  assert.deepEqual(directives, {
    'default-src': ["'none'"],
    'script-src': [hash(script), "'wasm-unsafe-eval'"],
    'style-src': [hash(style)],
    'img-src': ['data:'],
    'base-uri': ["'none'"],
    'form-action': ["'none'"],
  });
  assert.match(html, new RegExp(`<meta name="generator" content="UEscape ${process.env.UESCAPE_VERSION.replace(/\./g, '\\.')}">`));
  for (const [, address] of html.matchAll(/\b(?:src|href)="([^"]*)"/g)) {
    assert.match(address, /^data:image\/png;base64,/);
  }
  assert.doesNotMatch(html, /<title>|@import|url\(|fetch\(|XMLHttpRequest|WebSocket|import\(/);

  const tab = await openPage(browser, kPage);
  assert.equal(await tab.evaluate(() => document.title), '', 'no caption text of the page\'s own');
  assert.match(await tab.evaluate(() => document.querySelector('link[rel=icon]').href), /^data:image\/png;base64,/);
  // Nothing but the page itself was asked for (the icon is inline).
  assert.deepEqual(await requestsBeyondThePage(tab), []);
  await tab.close();
});

test('a screenshot after a conversion', async () => {
  const tab = await openPage(browser, kPage, { viewport: { width: 1000, height: 800 } });
  await tab.type('Hello 中文，测试。2026');
  await tab.click(control(kButton));
  await focus(tab, kOutput);
  await tab.screenshot(path.join(kScreenshotDir, `page-screenshot-${kEngine}.png`));
  await tab.close();
});
