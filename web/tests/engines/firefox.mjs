// Debian's Firefox ESR, headless, driven over WebDriver BiDi by
// puppeteer-core. Each tab in a browser context of its own.
import puppeteer from 'puppeteer-core';

import { DrivenTab } from './driven_tab.mjs';

const kFirefox = process.env.UESCAPE_FIREFOX || '/usr/bin/firefox-esr';
// The keys as puppeteer names them.
const kKeys = { Space: ' ' };

export async function launch() {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: kFirefox,
    headless: true,
    // Nothing of the browser's own reaches for the network.
    extraPrefsFirefox: {
      'network.dns.disableIPv6': true,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'app.update.enabled': false,
      'network.captive-portal-service.enabled': false,
      // Clocks to the microsecond, as the other engines have them, for the
      // click benchmark.
      'privacy.reduceTimerPrecision': false,
    },
  });
  return {
    version: await browser.version(),
    async open(url, { viewport, beforePage }) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      if (beforePage !== null) await page.evaluateOnNewDocument(beforePage);
      const tab = new FirefoxTab(context, page);
      await page.goto(url);
      return tab;
    },
    close: () => browser.close(),
  };
}

class FirefoxTab extends DrivenTab {
  async press(keys) {
    const names = keys.split('+').map((key) => kKeys[key] ?? key);
    const key = names.pop();
    try {
      for (const modifier of names) await this.page.keyboard.down(modifier);
      await this.page.keyboard.press(key);
      for (const modifier of names.reverse()) await this.page.keyboard.up(modifier);
    } catch (error) {
      // A key that closes the tab leaves nothing to release it in.
      if (!/no such frame|DiscardedBrowsingContext/.test(error.message)) throw error;
    }
  }
  click(selector) { return this.page.click(selector); }
  setViewport(viewport) { return this.page.setViewport(viewport); }
  async screenshotOf(selector) {
    const element = await this.page.$(selector);
    return Buffer.from(await element.screenshot()).toString('base64');
  }
  async byRole(role, name) {
    // Firefox's own accessibility tree, asked through WebDriver BiDi.
    const found = await this.page.$$(`::-p-aria([name="${name}"][role="${role}"])`);
    return Promise.all(found.map((element) => element.evaluate((e) => e.dataset.unit ?? e.tagName)));
  }
  closedWithin(ms) {
    return new Promise((resolve) => {
      if (this.page.isClosed()) resolve(true);
      this.page.once('close', () => resolve(true));
      setTimeout(() => resolve(this.page.isClosed()), ms);
    });
  }
}
