// Debian's Chromium, headless, driven by playwright-core: the flags keep
// it from reaching for the network on its own, so that every request the
// tests see is the page's. Each tab in a context of its own, offline.
import { chromium } from 'playwright-core';

import { DrivenTab } from './driven_tab.mjs';

const kChromium = process.env.UESCAPE_CHROMIUM || '/usr/bin/chromium';

export async function launch() {
  const browser = await chromium.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--font-render-hinting=none'],
  });
  return {
    version: browser.version(),
    async open(url, { viewport, beforePage, phone }) {
      const context = await browser.newContext(phone ? { viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
                                                     : { viewport });
      await context.setOffline(true);
      if (beforePage !== null) await context.addInitScript(beforePage);
      const page = await context.newPage();
      const tab = new ChromiumTab(context, page);
      await page.goto(url);
      return tab;
    },
    close: () => browser.close(),
  };
}

class ChromiumTab extends DrivenTab {
  // Keys named as Playwright names them, which the other engines follow.
  press(keys) { return this.page.keyboard.press(keys); }
  click(selector) { return this.page.locator(selector).click(); }
  setViewport(viewport) { return this.page.setViewportSize(viewport); }
  async screenshotOf(selector) {
    return (await this.page.locator(selector).screenshot({ caret: 'hide' })).toString('base64');
  }
  async byRole(role, name) {
    const found = this.page.getByRole(role, { name, exact: true });
    return found.evaluateAll((elements) => elements.map((element) => element.dataset.unit ?? element.tagName));
  }
  closedWithin(ms) { return this.page.waitForEvent('close', { timeout: ms }).then(() => true, () => false); }
  // Touch, in a phone's tab: a tap, and a finger put down at a point and
  // moved by `dy` CSS pixels (upwards for less than zero) in ten steps
  // before it is lifted.
  tap(selector) { return this.page.locator(selector).tap(); }
  async swipe(x, y, dy) {
    const session = await this.context.newCDPSession(this.page);
    const at = (step) => [{ x: Math.round(x), y: Math.round(y + (dy * step) / 10) }];
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let step = 1; step <= 10; ++step) {
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(step) });
    }
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await session.detach();
  }
}
