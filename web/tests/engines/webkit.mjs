// WebKitGTK's MiniBrowser, the engine of Safari and of every browser on
// iPhones and iPads, driven over W3C WebDriver by Debian's WebKitWebDriver,
// on a virtual display of its own. The few commands the tests use are
// plain HTTP requests, so no client library is needed. Every tab is the
// one window, loaded anew.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFile } from 'node:fs/promises';
import net from 'node:net';

const kDriver = process.env.UESCAPE_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const kMiniBrowser = process.env.UESCAPE_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// W3C WebDriver's codes for the keys the tests press.
const kKeys = { Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: '\uE00D', Shift: '\uE008',
                Control: '\uE009', Alt: '\uE00A' };

// A virtual display larger than any viewport the tests ask for, with room
// for the window's own bar.
async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let number = '';
  for await (const chunk of server.stdio[3]) {
    number += chunk;
    if (number.includes('\n')) break;
  }
  return { server, display: `:${number.trim()}` };
}

async function freePort() {
  const server = net.createServer().listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  return port;
}

class WebDriver {
  constructor(base) { this.base = base; }

  async command(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  }

  session(method, path, body) { return this.command(method, `/session/${this.id}${path}`, body); }
}

export async function launch() {
  const { server, display } = await startDisplay();
  const port = await freePort();
  const driverProcess = spawn(kDriver, [`--port=${port}`], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  const driver = new WebDriver(`http://127.0.0.1:${port}`);
  for (let attempt = 0; ; ++attempt) {
    try {
      await driver.command('GET', '/status');
      break;
    } catch (error) {
      if (attempt === 100) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const session = await driver.command('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] } } },
  });
  driver.id = session.sessionId;
  await driver.session('POST', '/timeouts', { script: 600000, pageLoad: 60000 });
  return {
    version: `MiniBrowser (WebKitGTK ${session.capabilities.browserVersion})`,
    async open(url, { viewport, beforePage }) {
      if (beforePage !== null) throw new Error('WebDriver cannot run a script before the page\'s own');
      await useAWindow(driver);
      await setViewport(driver, viewport);
      await driver.session('POST', '/url', { url });
      const tab = new WebKitTab(driver);
      await tab.evaluate(() => {
        window.uescapeTestErrors = [];
        window.addEventListener('error', (event) => window.uescapeTestErrors.push(String(event.message)));
        window.addEventListener('unhandledrejection', (event) => window.uescapeTestErrors.push(String(event.reason)));
      });
      return tab;
    },
    async close() {
      await driver.command('DELETE', `/session/${driver.id}`).catch(() => {});
      driverProcess.kill();
      server.kill();
    },
  };
}

// A window to load the page into: the one there is, or a new one where
// the page closed it.
async function useAWindow(driver) {
  const handles = await driver.session('GET', '/window/handles');
  if (handles.length === 0) {
    const { handle } = await driver.session('POST', '/window/new', { type: 'window' });
    await driver.session('POST', '/window', { handle });
  } else {
    await driver.session('POST', '/window', { handle: handles[0] });
  }
}

// The window sized so that the page sees the viewport asked for, whatever
// room the window's bar takes.
async function setViewport(driver, { width, height }) {
  let rect = { width, height };
  for (let attempt = 0; attempt < 5; ++attempt) {
    await driver.session('POST', '/window/rect', { x: 0, y: 0, ...rect });
    const inner = await settledViewport(driver);
    if (inner[0] === width && inner[1] === height) return;
    rect = { width: rect.width + width - inner[0], height: rect.height + height - inner[1] };
  }
  throw new Error(`no window gives a viewport of ${width} x ${height}`);
}

// The page's viewport once the window has taken its new size, which it
// may do after the command has answered: the same size read twice, 50 ms
// apart.
async function settledViewport(driver) {
  let last = null;
  for (let read = 0; read < 40; ++read) {
    const inner = await execute(driver, () => [window.innerWidth, window.innerHeight]);
    if (last !== null && inner[0] === last[0] && inner[1] === last[1]) return inner;
    last = inner;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return last;
}

async function execute(driver, fn, arg) {
  const script = `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (${fn})(arguments[0]))
      .then((value) => done({ value: value === undefined ? null : value }),
            (error) => done({ error: String(error && error.stack || error) }));`;
  const { value, error } = await driver.session('POST', '/execute/async', { script, args: [arg ?? null] });
  if (error !== undefined) throw new Error(error);
  return value;
}

async function element(driver, selector) {
  const found = await driver.session('POST', '/element', { using: 'css selector', value: selector });
  return Object.values(found)[0];
}

class WebKitTab {
  constructor(driver) { this.driver = driver; }

  evaluate(fn, arg) { return execute(this.driver, fn, arg); }
  // WebDriver tells of no request: the page's own record of what it
  // fetched stands in for it.
  requestsMade() {
    return this.evaluate(() => [location.href, ...performance.getEntriesByType('resource').map((entry) => entry.name)]);
  }
  // Nor of errors: those thrown once the page has loaded are caught from
  // the moment the tab is opened.
  errorsSeen() { return this.evaluate(() => window.uescapeTestErrors ?? []); }
  keys(actions) {
    return this.driver.session('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
  type(text) {
    return this.keys([...text].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]));
  }
  press(keys) {
    const values = keys.split('+').map((key) => kKeys[key] ?? key);
    return this.keys([...values.map((value) => ({ type: 'keyDown', value })),
                      ...values.reverse().map((value) => ({ type: 'keyUp', value }))]);
  }
  async click(selector) {
    await this.driver.session('POST', `/element/${await element(this.driver, selector)}/click`, {});
  }
  pointer(actions) {
    return this.driver.session('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
  }
  mouseClick(x, y) {
    return this.pointer([{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) },
                         { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  }
  mouseDrag(from, to) {
    return this.pointer([{ type: 'pointerMove', origin: 'viewport', x: Math.round(from[0]), y: Math.round(from[1]) },
                         { type: 'pointerDown', button: 0 },
                         { type: 'pointerMove', origin: 'viewport', x: Math.round(to[0]), y: Math.round(to[1]) },
                         { type: 'pointerUp', button: 0 }]);
  }
  setViewport(viewport) { return setViewport(this.driver, viewport); }
  async screenshot(path) {
    await writeFile(path, Buffer.from(await this.driver.session('GET', '/screenshot'), 'base64'));
  }
  async screenshotOf(selector) {
    return this.driver.session('GET', `/element/${await element(this.driver, selector)}/screenshot`);
  }
  async byRole(role, name) {
    // WebKit's accessibility tree, asked for each element's role and name.
    // Every element a screen reader could stop at; WebKit answers nothing
    // for those it leaves out of the tree.
    const found = await this.driver.session('POST', '/elements', {
      using: 'css selector', value: 'textarea, button, input, [role], [aria-label], [tabindex]',
    });
    const units = [];
    for (const reference of found.map((item) => Object.values(item)[0])) {
      const path = `/element/${reference}`;
      const ask = (what) => this.driver.session('GET', `${path}/${what}`).catch(() => null);
      if (await ask('computedrole') !== role) continue;
      if (await ask('computedlabel') !== name) continue;
      units.push(await this.driver.session('GET', `${path}/attribute/data-unit`) ?? 'unnamed');
    }
    return units;
  }
  async visitAnotherTab() {
    const mine = await this.driver.session('GET', '/window');
    const { handle } = await this.driver.session('POST', '/window/new', { type: 'tab' });
    await this.driver.session('POST', '/window', { handle });
    await this.driver.session('DELETE', '/window');
    await this.driver.session('POST', '/window', { handle: mine });
  }
  async closedWithin(ms) {
    const mine = await this.driver.session('GET', '/window').catch(() => null);
    for (const end = Date.now() + ms; Date.now() < end;) {
      const handles = await this.driver.session('GET', '/window/handles');
      if (!handles.includes(mine)) return true;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return false;
  }
  async close() {}
}
