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
export async function openPage(browser, pagePath, { query = '', viewport = { width: 1280, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport });
  await context.setOffline(true);
  const page = await context.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  const url = pathToFileURL(pagePath).href + query;
  await page.goto(url);
  await page.waitForFunction(() => window.uescapeStatus?.readyAfterMs !== null
                                   || document.querySelector('.report') !== null);
  return { context, page, requests, errors, url };
}
