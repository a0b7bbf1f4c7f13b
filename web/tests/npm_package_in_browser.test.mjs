// The npm package in a browser, as a web application imports it: served
// from this machine (an ES module, over http://127.0.0.1) to headless
// Chromium, which imports it with no set-up at all and converts, decodes
// and streams.
//   UESCAPE_NPM_PACKAGE=FOLDER node --test npm_package_in_browser.test.mjs
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { join, normalize } from 'node:path';
import { test } from 'node:test';

import { chromium } from 'playwright-core';

const folder = process.env.UESCAPE_NPM_PACKAGE;
const page = `<!doctype html><meta charset="utf-8"><title>uescape</title>
<script type="module">
  import { convert, decode, ConvertStream, version } from "./index.js";
  const stream = new ConvertStream({ escapes: "own" });
  const writer = stream.writable.getWriter();
  writer.write(new Uint8Array([0xe4, 0xb8]));
  writer.write(new Uint8Array([0xad]));
  writer.write("\\ud83d");
  writer.write("\\ude00");
  writer.close();
  let streamed = "";
  for await (const piece of stream.readable) streamed += piece;
  window.results = { window: convert("A1 中"), own: convert("key = 中文", { escapes: "own" }),
                     decoded: decode("\\\\u4E2D\\\\u6587"), streamed, version };
</script>`;

test('the npm package in Chromium', async () => {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    if (path === '/') {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
      return;
    }
    try {
      const body = await readFile(join(folder, normalize(path).replace(/^(\.\.[/\\])+/, '')));
      response.writeHead(200, { 'content-type': 'text/javascript' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch({
    executablePath: process.env.UESCAPE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    const tab = await browser.newPage();
    const errors = [];
    tab.on('pageerror', (error) => errors.push(error.message));
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    await tab.waitForFunction(() => window.results || null, null, { timeout: 30000 });
    const results = await tab.evaluate(() => window.results);
    assert.deepEqual(errors, []);
    assert.deepEqual(results, {
      window: '\\u00E2\\u4E00\\u7C14\\u4E2D',
      own: 'key = \\u4E2D\\u6587',
      decoded: '中文',
      streamed: '\\u4E2D\\uD83D\\uDE00',
      version: process.env.UESCAPE_VERSION,
    });
  } finally {
    await browser.close();
    server.close();
  }
});
