// Opens the page in headless Chromium, types a sample text into the input
// box, clicks "转换", prints both boxes and saves a screenshot.
//   node show_sample.mjs PAGE SCREENSHOT
import { launchBrowser, openPage, control, boxText, kInput, kButton, kOutput } from './page_driver.mjs';

const [pagePath, screenshot] = process.argv.slice(2);
const browser = await launchBrowser();
try {
  const tab = await openPage(browser, pagePath, { viewport: { width: 1000, height: 800 } });
  await tab.type('Hello 中文，测试。2026');
  await tab.click(control(kButton));
  console.log(`input box:  ${await boxText(tab, kInput)}`);
  console.log(`output box: ${await boxText(tab, kOutput)}`);
  await tab.screenshot(screenshot);
  console.log(`screenshot: ${screenshot}`);
} finally {
  await browser.close();
}
