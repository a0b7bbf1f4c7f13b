// The fatal error report in the page: the two start-up failures and memory
// running out, in the test build, which takes them from its address.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, waitFor, kPage, kTestPage, control, focus, fill, boxText, count, textOf, cannot,
         requestsBeyondThePage, kInput, kButton, kOutput } from './page_driver.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function reportOf(tab) {
  await waitFor(tab, () => document.querySelector('.report') !== null);
  return {
    caption: await textOf(tab, '.report .caption span'),
    text: await textOf(tab, '.report .text'),
    icon: await count(tab, '.report svg'),
    focus: await tab.evaluate(() => document.activeElement.textContent),
  };
}

const kStartupFailures = [
  { fault: 'unreadable-description', text: '运行时出错!\n\n错误信息：载入窗口模板数据段出错!\n\n0, 0\n' },
  { fault: 'unknown-description', text: '运行时出错!\n\n错误信息：载入启动窗口失败\n\n1375797249, 0\n未找到所指定的窗口\n' },
  { fault: 'window-not-built', text: '运行时出错!\n\n错误信息：载入启动窗口失败\n\n1375797249, 0\n""\n""\n' },
];

test('a start-up failure shows the report, with no window, and OK ends the program with -1', async () => {
  for (const { fault, text } of kStartupFailures) {
    const tab = await openPage(browser, kTestPage, { query: `?UESCAPE_TEST_STARTUP_FAULT=${fault}` });
    assert.deepEqual(await reportOf(tab), { caption: '错误', text, icon: 1, focus: 'OK' }, fault);
    assert.equal(await count(tab, '.window'), 0);
    assert.equal(await tab.evaluate(() => window.uescapeStatus.exitCode), null);
    assert.equal(await textOf(tab, '.report .buttons button'), 'OK');
    await tab.click('.report .buttons button');
    assert.equal(await count(tab, '.report'), 0);
    assert.equal(await tab.evaluate(() => window.uescapeStatus.exitCode), -1);
    await tab.close();
  }
});

// 60,000 characters: the first text of their size is refused.
async function runOutOfMemory(tab) {
  await fill(tab, kInput, '中'.repeat(60000));
  await tab.click(control(kButton));
  return reportOf(tab);
}

test('running out of memory in a conversion shows the report with the byte count', async () => {
  const tab = await openPage(browser, kTestPage, { query: '?UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM=100000' });
  const report = await runOutOfMemory(tab);
  assert.equal(report.caption, '错误');
  assert.match(report.text, /^运行时出错!\n\n错误信息：分配 \d+ 字节内存失败!\n\n0, 0\n$/);
  const bytes = Number(report.text.match(/分配 (\d+) 字节/)[1]);
  assert.ok(bytes >= 100000, `${bytes}`);
  assert.deepEqual(await tab.errorsSeen(), [], 'the page goes on');
  await tab.close();
});

test('while the report shows, the window stays usable but its button starts nothing', async () => {
  const tab = await openPage(browser, kTestPage, { query: '?UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM=100000' });
  await runOutOfMemory(tab);
  await fill(tab, kInput, 'A');
  await tab.click(control(kButton));
  await focus(tab, kButton);
  await tab.press('Space');
  assert.equal(await boxText(tab, kInput), 'A', 'no conversion lowered it');
  assert.equal(await boxText(tab, kOutput), '');
  // A key typed into the input box arrives.
  await focus(tab, kInput);
  await tab.type('bc');
  assert.equal(await boxText(tab, kInput), 'Abc');
  assert.equal(await tab.evaluate(() => window.uescapeStatus.exitCode), null);
  await tab.close();
});

test('Esc or Enter on the report closes it and ends the program with -1, never reaching the window', async () => {
  for (const key of ['Escape', 'Enter']) {
    const tab = await openPage(browser, kTestPage, { query: '?UESCAPE_TEST_REFUSE_ALLOCATIONS_FROM=100000' });
    await runOutOfMemory(tab);
    await tab.press(key);
    assert.equal(await count(tab, '.report'), 0, key);
    assert.equal(await tab.evaluate(() => window.uescapeStatus.exitCode), -1, key);
    assert.equal(await count(tab, '.window'), 0);
    await tab.close();
  }
});

// A browser without WebAssembly, or whose WebAssembly cannot compile the
// program's SIMD instructions, is told so in Chinese and English, and the
// page still asks nothing of the network.
test('a browser that cannot run the program says what it lacks', { skip: cannot('scriptBeforePage') }, async () => {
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
    const tab = await openPage(browser, kPage, { beforePage });
    const line = await textOf(tab, '.missing');
    assert.ok(line.includes(`此浏览器没有 ${missing}，`), line);
    assert.ok(line.includes(`This browser has no ${missing}, `), line);
    assert.ok(line.includes('Firefox 89') && line.includes('Safari 16.4'), line);
    assert.deepEqual(await tab.evaluate(() => {
      const element = document.querySelector('.missing');
      const r = element.getBoundingClientRect();
      return [element.getAttribute('role'), r.width > 0 && r.height > 0 && getComputedStyle(element).visibility];
    }), ['alert', 'visible']);
    assert.equal(await count(tab, '.window'), 0);
    assert.equal(await tab.evaluate(() => window.uescapeStatus.missing), missing);
    assert.deepEqual(await tab.errorsSeen(), []);
    assert.deepEqual(await requestsBeyondThePage(tab), []);
    await tab.close();
  }
});
