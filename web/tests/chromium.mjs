// Debian's Chromium, headless, driven by playwright-core: the flags keep
// it from reaching for the network on its own, so that every request the
// tests see is the page's.
import { chromium } from 'playwright-core';
import { pathToFileURL } from 'node:url';

export const kChromium = process.env.UESCAPE_CHROMIUM || '/usr/bin/chromium';

export async function launchChromium() {
  return chromium.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--font-render-hinting=none'],
  });
}

// A tab with the page loaded from disk and the network off. `query` is
// added to the page's address (the test build reads its switches there).
// Every request the tab makes is kept in `requests`.
// `beforePage`, a function, runs in the tab before the page's own script.
export async function openPage(browser, pagePath,
                               { query = '', viewport = { width: 1280, height: 900 }, beforePage = null } = {}) {
  const context = await browser.newContext({ viewport });
  await context.setOffline(true);
  if (beforePage !== null) await context.addInitScript(beforePage);
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  const url = pathToFileURL(pagePath).href + query;
  await page.goto(url);
  await page.waitForFunction(() => window.uescapeStatus?.readyAfterMs !== null
                                   || window.uescapeStatus?.missing
                                   || document.querySelector('.report') !== null);
  return { context, page, requests, errors, url };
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

// The element of a control by its unit name.
export function control(page, name) {
  return page.locator(`.control[data-unit="${name}"]`);
}
export const kInput = '编辑框1';
export const kButton = '按钮1';
export const kOutput = '编辑框2';

// The unit name of the control that has the focus, or null.
export function focusedUnit(page) {
  return page.evaluate(() => document.activeElement?.dataset?.unit ?? null);
}

// A box's text exactly as the program reads it (test page only), in hex.
export async function boxHex(page, name) {
  const bytes = await page.evaluate((unit) => window.uescapeTest.boxBytes(unit), name);
  return Buffer.from(bytes).toString('hex').toUpperCase();
}

export function setBoxText(page, name, text) {
  return page.evaluate(([unit, value]) => {
    document.querySelector(`.control[data-unit="${unit}"]`).value = value;
  }, [name, text]);
}

export function boxText(page, name) {
  return page.evaluate((unit) => document.querySelector(`.control[data-unit="${unit}"]`).value, name);
}
