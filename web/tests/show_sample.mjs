// Opens the page in headless Chromium, types a sample text into the input
// box, clicks "转换", prints both boxes and saves a screenshot.
//   node show_sample.mjs PAGE SCREENSHOT
import { launchChromium, openPage, control, boxText, kInput, kButton, kOutput } from './chromium.mjs';

const [pagePath, screenshot] = process.argv.slice(2);
const browser = await launchChromium();
try {
  const { page } = await openPage(browser, pagePath, { viewport: { width: 1000, height: 800 } });
  await page.keyboard.type('Hello 中文，测试。2026');
  await control(page, kButton).click();
  console.log(`input box:  ${await boxText(page, kInput)}`);
  console.log(`output box: ${await boxText(page, kOutput)}`);
  await page.screenshot({ path: screenshot });
  console.log(`screenshot: ${screenshot}`);
} finally {
  await browser.close();
}
