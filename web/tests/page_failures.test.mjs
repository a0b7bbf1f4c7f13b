// The fatal error report in the page: the two start-up failures and memory
// running out, in the test build, which takes them from its address.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium, openPage, kPage, kTestPage, control, boxText, kInput, kButton, kOutput } from './chromium.mjs';

let browser;
before(async () => { browser = await launchChromium(); });
after(async () => { await browser?.close(); });

async function reportOf(page) {
  await page.locator('.report').waitFor();
  return {
    caption: await page.locator('.report .caption span').textContent(),
    text: await page.locator('.report .text').textContent(),
    icon: await page.locator('.report svg').count(),
    focus: await page.evaluate(() => document.activeElement.textContent),
  };
}

const kStartupFailures = [
  { fault: 'unreadable-description', text: '运行时出错!\n\n错误信息：载入窗口模板数据段出错!\n\n0, 0\n' },
  { fault: 'unknown-description', text: '运行时出错!\n\n错误信息：载入启动窗口失败\n\n1375797249, 0\n未找到所指定的窗口\n' },
  { fault: 'window-not-built', text: '运行时出错!\n\n错误信息：载入启动窗口失败\n\n1375797249, 0\n""\n""\n' },
];

test('a start-up failure shows the report, with no window, and OK ends the program with -1', async () => {
  for (const { fault, text } of kStartupFailures) {
    const { page, context } = await openPage(browser, kTestPage, { query: `?UESCAPE_TEST_STARTUP_FAULT=${fault}` });
    assert.deepEqual(await reportOf(page), { caption: '错误', text, icon: 1, focus: 'OK' }, fault);
    assert.equal(await page.locator('.window').count(), 0);
    assert.equal(await page.evaluate(() => window.uescapeStatus.exitCode), null);
    await page.locator('.report button', { hasText: 'OK' }).click();
    assert.equal(await page.locator('.report').count(), 0);
    assert.equal(await page.evaluate(() => window.uescapeStatus.exitCode), -1);
    await context.close();
  }
});

// 60,000 characters: the first text of their size is refused.
async function runOutOfMemory(page) {
  await control(page, kInput).fill('中'.repeat(60000));
  await control(page, kButton).click();
  return reportOf(page);
}

test('running out of memory in a conversion shows the report with the byte count', async () => {
  const { page, context, errors } = await openPage(browser, kTestPage, { query: '?UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM=100000' });
  const report = await runOutOfMemory(page);
  assert.equal(report.caption, '错误');
  assert.match(report.text, /^运行时出错!\n\n错误信息：分配 \d+ 字节内存失败!\n\n0, 0\n$/);
  const bytes = Number(report.text.match(/分配 (\d+) 字节/)[1]);
  assert.ok(bytes >= 100000, `${bytes}`);
  assert.deepEqual(errors, [], 'the page goes on');
  await context.close();
});

test('while the report shows, the window stays usable but its button starts nothing', async () => {
  const { page, context } = await openPage(browser, kTestPage, { query: '?UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM=100000' });
  await runOutOfMemory(page);
  await control(page, kInput).fill('A');
  await control(page, kButton).click();
  await control(page, kButton).focus();
  await page.keyboard.press('Space');
  assert.equal(await boxText(page, kInput), 'A', 'no conversion lowered it');
  assert.equal(await boxText(page, kOutput), '');
  // A key typed into the input box arrives.
  await control(page, kInput).focus();
  await page.keyboard.type('bc');
  assert.equal(await boxText(page, kInput), 'Abc');
  assert.equal(await page.evaluate(() => window.uescapeStatus.exitCode), null);
  await context.close();
});

test('Esc or Enter on the report closes it and ends the program with -1, never reaching the window', async () => {
  for (const key of ['Escape', 'Enter']) {
    const { page, context } = await openPage(browser, kTestPage, { query: '?UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM=100000' });
    await runOutOfMemory(page);
    await page.keyboard.press(key);
    assert.equal(await page.locator('.report').count(), 0, key);
    assert.equal(await page.evaluate(() => window.uescapeStatus.exitCode), -1, key);
    assert.equal(await page.locator('.window').count(), 0);
    await context.close();
  }
});

// A browser without WebAssembly, or whose WebAssembly cannot compile the
// program's SIMD instructions, is told so in Chinese and English, and the
// page still asks nothing of the network.
test('a browser that cannot run the program says what it lacks', async () => {
  const browsers = [
    { missing: 'WebAssembly', beforePage: () => { delete window.WebAssembly; } },
    {
      missing: 'WebAssembly SIMD',
      beforePage: () => {
        WebAssembly.Module = function Module() { throw new WebAssembly.CompileError('invalid opcode 0xfd'); };
      },
    },
  ];
  for (const { missing, beforePage } of browsers) {
    const { page, context, requests, errors } = await openPage(browser, kPage, { beforePage });
    const line = await page.locator('.missing').textContent();
    assert.ok(line.includes(`此浏览器没有 ${missing}，`), line);
    assert.ok(line.includes(`This browser has no ${missing}, `), line);
    assert.ok(line.includes('Firefox 89') && line.includes('Safari 16.4'), line);
    assert.equal(await page.locator('.missing').getAttribute('role'), 'alert');
    assert.ok(await page.locator('.missing').isVisible());
    assert.equal(await page.locator('.window').count(), 0);
    assert.equal(await page.evaluate(() => window.uescapeStatus.missing), missing);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests.filter((url) => !url.startsWith('file:')), []);
    await context.close();
  }
});
