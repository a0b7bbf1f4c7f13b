// What the page's tests do to a page, the same in every browser engine:
// open it, type, press keys, click, read the boxes and the focus, measure
// a control. The engine is UESCAPE_BROWSER: chromium (playwright-core),
// firefox (WebDriver BiDi through puppeteer-core) or webkit (W3C
// WebDriver); each is driven by its file in engines/.
import { pathToFileURL } from 'node:url';

export const kEngine = process.env.UESCAPE_BROWSER || 'chromium';

// What an engine's driver cannot do, and why: a test that needs it says
// so for that engine and is skipped there.
const kCannot = {
  firefox: {
    'Control+Tab': 'Firefox keeps Ctrl+Tab for moving to its next tab: no page ever gets it',
    'Control+Shift+Tab': 'Firefox keeps Ctrl+Shift+Tab for moving to its previous tab: no page ever gets it',
    phone: 'WebDriver BiDi has no mobile viewport or touch to emulate: a narrow viewport and the mouse only',
  },
  webkit: {
    phone: 'W3C WebDriver has no mobile viewport or touch to emulate: a narrow window and the mouse only',
    'narrower than 450': 'MiniBrowser\'s window keeps its toolbar, which leaves a viewport no narrower than 447 px',
    'Shift+Alt+Tab': 'WebKitWebDriver sends Shift+Alt+Tab as Meta and a key the page sees as "Unidentified", not as Tab',
    scriptBeforePage: 'W3C WebDriver has no way to run a script before the page\'s own',
  },
};
export function cannot(what) {
  return kCannot[kEngine]?.[what] ?? false;
}

export async function launchBrowser(engine = kEngine) {
  const { launch } = await import(`./engines/${engine}.mjs`);
  return launch();
}

// A tab with the page loaded from disk. `query` is added to the page's
// address (the test build reads its switches there). `beforePage`, a
// function, runs in the tab before the page's own script. `phone`: the tab
// is a phone's, where the engine's driver can make it one (a mobile
// viewport, touch, three device pixels to the CSS pixel); elsewhere only
// its viewport. Waits until the program is up, has shown its report, or
// has said what the browser lacks.
export async function openPage(browser, pagePath,
                               { query = '', viewport = { width: 1280, height: 900 }, beforePage = null,
                                 phone = false } = {}) {
  const url = pathToFileURL(pagePath).href + query;
  const tab = await browser.open(url, { viewport, beforePage, phone });
  await waitFor(tab, () => window.uescapeStatus?.readyAfterMs !== null
                           || window.uescapeStatus?.missing
                           || document.querySelector('.report') !== null);
  tab.url = url;
  return tab;
}

// Waits until `fn`, run in the tab, gives something true, and returns it.
export async function waitFor(tab, fn, arg = null, timeout = 30000) {
  for (const end = Date.now() + timeout; ;) {
    const value = await tab.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${fn}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The paths the build hands the tests.
export const kPage = process.env.UESCAPE_PAGE;
export const kTestPage = process.env.UESCAPE_TEST_PAGE;
export const kScreenshotDir = process.env.UESCAPE_SCREENSHOT_DIR || '.';

// What the tests compare with, written by write_page_test_data.
export async function testData() {
  const { readFile } = await import('node:fs/promises');
  return JSON.parse(await readFile(process.env.UESCAPE_PAGE_TEST_DATA, 'utf8'));
}

export const kInput = '编辑框1';
export const kButton = '按钮1';
export const kOutput = '编辑框2';

// The selector of a control by its unit name.
export function control(name) {
  return `.control[data-unit="${name}"]`;
}

export function focus(tab, name) {
  return tab.evaluate((unit) => document.querySelector(`.control[data-unit="${unit}"]`).focus(), name);
}

// Puts a text into a box that then has the focus, as a paste leaves it.
export function fill(tab, name, text) {
  return tab.evaluate(([unit, value]) => {
    const box = document.querySelector(`.control[data-unit="${unit}"]`);
    box.focus();
    box.value = value;
  }, [name, text]);
}

// The unit name of the control that has the focus, or null.
export function focusedUnit(tab) {
  return tab.evaluate(() => document.activeElement?.dataset?.unit ?? null);
}

// A box's text exactly as the program reads it (test page only), in hex.
export function boxHex(tab, name) {
  return tab.evaluate((unit) => [...window.uescapeTest.boxBytes(unit)]
    .map((byte) => byte.toString(16).padStart(2, '0')).join('').toUpperCase(), name);
}

export function setBoxText(tab, name, text) {
  return tab.evaluate(([unit, value]) => {
    document.querySelector(`.control[data-unit="${unit}"]`).value = value;
  }, [name, text]);
}

export function boxText(tab, name) {
  return tab.evaluate((unit) => document.querySelector(`.control[data-unit="${unit}"]`).value, name);
}

// A box focused with the given range selected, and the range a box has
// selected (start and end alike where only the caret stands).
export function select(tab, name, start, end) {
  return tab.evaluate(([unit, from, to]) => {
    const box = document.querySelector(`.control[data-unit="${unit}"]`);
    box.focus();
    box.setSelectionRange(from, to);
  }, [name, start, end]);
}
export function selectionOf(tab, name) {
  return tab.evaluate((unit) => {
    const box = document.querySelector(`.control[data-unit="${unit}"]`);
    return [box.selectionStart, box.selectionEnd];
  }, name);
}

// How many elements `selector` finds, and the text of the first.
export function count(tab, selector) {
  return tab.evaluate((s) => document.querySelectorAll(s).length, selector);
}
export function textOf(tab, selector) {
  return tab.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
}

// An element's place in the viewport.
export function rectOf(tab, selector) {
  return tab.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }, selector);
}

// The requests the tab made besides loading the page and its inline icon:
// none, for a page that sends nothing anywhere.
export async function requestsBeyondThePage(tab) {
  const page = tab.url.replace(/\?.*$/, '');
  return (await tab.requestsMade()).filter((url) => !url.startsWith('data:') && url.replace(/\?.*$/, '') !== page);
}
