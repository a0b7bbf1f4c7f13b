// Debian's Chromium, headless, driven by playwright-core: the flags keep
// it from reaching for the network on its own, so that every request the
// tests see is the page's. Each tab in a context of its own, offline.
import { chromium } from 'playwright-core';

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
    async open(url, { viewport, beforePage }) {
      const context = await browser.newContext({ viewport });
      await context.setOffline(true);
      if (beforePage !== null) await context.addInitScript(beforePage);
      const page = await context.newPage();
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      const errors = [];
      page.on('pageerror', (error) => errors.push(error));
      await page.goto(url);
      return new ChromiumTab(context, page, requests, errors);
    },
    close: () => browser.close(),
  };
}

class ChromiumTab {
  constructor(context, page, requests, errors) {
    Object.assign(this, { context, page, requests, errors });
  }

  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  async requestsMade() { return this.requests; }
  async errorsSeen() { return this.errors; }
  type(text) { return this.page.keyboard.type(text); }
  // Keys named as Playwright names them, which the other engines follow.
  press(keys) { return this.page.keyboard.press(keys); }
  click(selector) { return this.page.locator(selector).click(); }
  async mouseClick(x, y) { await this.page.mouse.click(x, y); }
  async mouseDrag(from, to) {
    await this.page.mouse.move(...from);
    await this.page.mouse.down();
    await this.page.mouse.move(...to);
    await this.page.mouse.up();
  }
  setViewport(viewport) { return this.page.setViewportSize(viewport); }
  screenshot(path) { return this.page.screenshot({ path }); }
  async screenshotOf(selector) {
    return (await this.page.locator(selector).screenshot({ caret: 'hide' })).toString('base64');
  }
  async byRole(role, name) {
    const found = this.page.getByRole(role, { name, exact: true });
    return found.evaluateAll((elements) => elements.map((element) => element.dataset.unit ?? element.tagName));
  }
  async visitAnotherTab() {
    const other = await this.context.newPage();
    await other.bringToFront();
    await this.page.bringToFront();
    await other.close();
  }
  closedWithin(ms) { return this.page.waitForEvent('close', { timeout: ms }).then(() => true, () => false); }
  close() { return this.context.close(); }
}
