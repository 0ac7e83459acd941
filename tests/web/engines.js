// The three browser engines the page is tested in, behind one small set of
// calls the tests use (a subset of puppeteer's Page):
//
//   chromium   Debian's chromium, headless, through puppeteer-core (DevTools protocol)
//   firefox    Debian's firefox-esr, headless, through puppeteer-core (WebDriver BiDi)
//   webkit     Debian's WebKitWebDriver with its MiniBrowser under a private Xvfb,
//              through plain W3C WebDriver (HTTP and JSON, spoken here: no package needed)
//
// Keys are named by KeyboardEvent.code everywhere.  The DevTools protocol
// takes codes as they are; WebDriver takes key values, so the codes are
// turned into the values whose key positions the WebDriver key table gives.
// A few keys have no WebDriver value at all (the lock keys, the menu key);
// in those engines they are dispatched as key events from the page's own
// script, the one part of the input that is not the browser's.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const puppeteer = require('puppeteer-core');
const png = require('./png.js');

const ENGINES = ['chromium', 'firefox', 'webkit'];

function engineName() {
  const e = process.env.WEB_ENGINE || 'chromium';
  if (!ENGINES.includes(e)) throw new Error(`WEB_ENGINE=${e}: the engines are ${ENGINES.join(', ')}`);
  return e;
}

const EXECUTABLES = {
  chromium: [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'],
  firefox: [process.env.FIREFOX, '/usr/bin/firefox-esr', '/usr/lib/firefox-esr/firefox-esr'],
  webkit: [process.env.WEBKIT_DRIVER, '/usr/bin/WebKitWebDriver'],
};
const MINIBROWSER = [process.env.MINIBROWSER, '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                     '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                     '/usr/libexec/webkit2gtk-4.1/MiniBrowser'];

function firstExisting(list) {
  for (const candidate of list) if (candidate && fs.existsSync(candidate)) return candidate;
  return null;
}
function executable(engine) { return firstExisting(EXECUTABLES[engine]); }

// KeyboardEvent.code -> the WebDriver key value of that key position.  Enter
// is Return (U+E006): U+E007 is the keypad's Enter, and Firefox says so.
const WEBDRIVER_KEYS = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE006', NumpadEnter: '\uE007', ShiftLeft: '\uE008',
  ControlLeft: '\uE009', AltLeft: '\uE00A', Pause: '\uE00B', Escape: '\uE00C', Space: '\uE00D', PageUp: '\uE00E',
  PageDown: '\uE00F', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', NumpadMultiply: '\uE024', NumpadAdd: '\uE025',
  NumpadSubtract: '\uE027', NumpadDivide: '\uE029', MetaLeft: '\uE03D', ShiftRight: '\uE050',
  ControlRight: '\uE051', AltRight: '\uE052', MetaRight: '\uE053',
  // The keypad as with Num Lock off (the program keeps its own Num Lock).
  Numpad9: '\uE054', Numpad3: '\uE055', Numpad1: '\uE056', Numpad7: '\uE057', Numpad4: '\uE058',
  Numpad8: '\uE059', Numpad6: '\uE05A', Numpad2: '\uE05B', Numpad0: '\uE05C', NumpadDecimal: '\uE05D',
  Numpad5: '\uE01F',
  Backquote: '`', Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\', Semicolon: ';',
  Quote: "'", Comma: ',', Period: '.', Slash: '/',
};
for (let f = 1; f <= 12; f++) WEBDRIVER_KEYS['F' + f] = String.fromCharCode(0xE030 + f);
for (const c of 'abcdefghijklmnopqrstuvwxyz') WEBDRIVER_KEYS['Key' + c.toUpperCase()] = c;
for (const d of '0123456789') WEBDRIVER_KEYS['Digit' + d] = d;
// What an engine makes of a WebDriver value differs in places: WebKit takes
// U+E007 for the main Enter.
const UNTYPABLE = {firefox: new Set(), webkit: new Set(['NumpadEnter'])};

// A key event from the page's own script, for the keys WebDriver cannot type.
function dispatchKey(type, code) {
  /* global window, KeyboardEvent */
  const key = {CapsLock: 'CapsLock', NumLock: 'NumLock', ScrollLock: 'ScrollLock', ContextMenu: 'ContextMenu',
               NumpadEnter: 'Enter', PrintScreen: 'PrintScreen'}[code] || code;
  window.dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true, cancelable: true}));
}

// ---- puppeteer: Chromium and Firefox ------------------------------------------------

class PuppeteerPage {
  constructor(engine, page) {
    this.engine = engine;
    this.raw = page;  // for what only one engine's tests do (touch emulation)
    const value = (code) => (engine === 'chromium' ? code : WEBDRIVER_KEYS[code]);
    const untypable = (code) => value(code) === undefined || (UNTYPABLE[engine] || new Set()).has(code);
    this.keyboard = {
      down: async (code) => {
        if (untypable(code)) await page.evaluate(dispatchKey, 'keydown', code);
        else await page.keyboard.down(value(code));
      },
      up: async (code) => {
        if (untypable(code)) await page.evaluate(dispatchKey, 'keyup', code);
        else await page.keyboard.up(value(code));
      },
      press: async (code) => {
        await this.keyboard.down(code);
        await this.keyboard.up(code);
      },
    };
    // WebDriver takes whole pixels only; the DevTools protocol any point.
    const at = (v) => (engine === 'chromium' ? v : Math.floor(v));
    this.mouse = {
      move: (x, y) => page.mouse.move(at(x), at(y)),
      down: (o) => page.mouse.down(o),
      up: (o) => page.mouse.up(o),
      click: (x, y, o) => page.mouse.click(at(x), at(y), o),
    };
    this.supportsDeviceScale = true;
  }
  goto(url) { return this.raw.goto(url); }
  evaluate(fn, ...args) { return this.raw.evaluate(fn, ...args); }
  waitForFunction(fn, options, ...args) { return this.raw.waitForFunction(fn, options, ...args); }
  $eval(selector, fn) { return this.raw.$eval(selector, fn); }
  click(selector) { return this.raw.click(selector); }
  setViewport(v) { return this.raw.setViewport(v); }
  async screenshot() { return png.decode(Buffer.from(await this.raw.screenshot({encoding: 'base64'}), 'base64')); }
  onRequest(listener) { this.raw.on('request', (r) => listener(r.url())); }
  close() { return this.raw.close(); }
}

async function launchPuppeteer(engine) {
  const path = executable(engine);
  if (engine === 'chromium') {
    const args = ['--mute-audio', '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
    // Chromium's sandbox refuses to run as root; a user keeps it.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    return puppeteer.launch({executablePath: path, headless: true, args});
  }
  return puppeteer.launch({
    browser: 'firefox', executablePath: path, headless: true, protocol: 'webDriverBiDi',
    extraPrefsFirefox: {
      // Sound may start with the first key, as in a player's browser; and
      // nothing of the test's profile goes anywhere.
      'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0, 'media.volume_scale': '0.0',
      'browser.shell.checkDefaultBrowser': false, 'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false, 'app.update.enabled': false,
    },
  });
}

class PuppeteerBrowser {
  constructor(engine, browser) {
    this.engine = engine;
    this.raw = browser;
  }
  async newContext() {
    const context = await this.raw.createBrowserContext();
    const engine = this.engine;
    return {
      async newPage() { return new PuppeteerPage(engine, await context.newPage()); },
      close: () => context.close(),
    };
  }
  pid() { return this.raw.process().pid; }
  close() { return this.raw.close(); }
}

// ---- W3C WebDriver: WebKit ---------------------------------------------------------

function request(port, method, path, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : JSON.stringify(body);
    const headers = data === null ? {}
      : {'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(data)};
    const r = http.request({host: '127.0.0.1', port, method, path, headers}, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => {
        let answer;
        try {
          answer = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        } catch (e) {
          reject(new Error(`WebDriver ${method} ${path}: ${response.statusCode} and no JSON`));
          return;
        }
        const v = answer.value;
        if (response.statusCode !== 200 || (v && v.error)) {
          reject(new Error(`WebDriver ${method} ${path}: ${v && v.error}: ${v && v.message}`));
        } else {
          resolve(v);
        }
      });
    });
    r.on('error', reject);
    if (data !== null) r.write(data);
    r.end();
  });
}

// A function and its arguments as a script run in the page; its result (a
// promise's too) comes back as JSON.
function asScript(fn, args) {
  return `const done = arguments[arguments.length - 1];
    Promise.resolve().then(() => (${fn.toString()}).apply(null, ${JSON.stringify(args)}))
      .then((v) => done({ok: v === undefined ? null : v}), (e) => done({error: String(e && e.stack || e)}));`;
}

class WebDriverPage {
  constructor(session) {
    this.engine = 'webkit';
    this.session = session;
    this.supportsDeviceScale = false;  // the window's scale is the display's
    const key = async (type, code) => {
      const value = WEBDRIVER_KEYS[code];
      if (value === undefined || UNTYPABLE.webkit.has(code)) {
        await this.evaluate(dispatchKey, type === 'keyDown' ? 'keydown' : 'keyup', code);
        return;
      }
      // Keys go to the window with the focus, which closing another window
      // may have moved: each key's window is made the current one anew.
      await this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions: [{type, value}]}]}, true);
    };
    this.keyboard = {
      down: (code) => key('keyDown', code),
      up: (code) => key('keyUp', code),
      // Down and up in one command: the session keeps one keyboard for all
      // its windows, and a key another window's press holds down would not
      // go down again.
      press: async (code) => {
        const value = WEBDRIVER_KEYS[code];
        if (value === undefined || UNTYPABLE.webkit.has(code)) {
          await key('keyDown', code);
          await key('keyUp', code);
          return;
        }
        await this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard',
                                                        actions: [{type: 'keyDown', value}, {type: 'keyUp', value}]}]}, true);
      },
    };
    const BUTTONS = {left: 0, middle: 1, right: 2};
    const pointer = (actions) => this.call('POST', '/actions', {
      actions: [{type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'}, actions}],
    });
    const move = (x, y) => ({type: 'pointerMove', x: Math.floor(x), y: Math.floor(y), origin: 'viewport', duration: 0});
    this.mouse = {
      move: (x, y) => pointer([move(x, y)]),
      down: (o = {}) => pointer([{type: 'pointerDown', button: BUTTONS[o.button || 'left']}]),
      up: (o = {}) => pointer([{type: 'pointerUp', button: BUTTONS[o.button || 'left']}]),
      click: (x, y, o = {}) => pointer([move(x, y), {type: 'pointerDown', button: BUTTONS[o.button || 'left']},
                                        {type: 'pointerUp', button: BUTTONS[o.button || 'left']}]),
    };
  }
  // Each page is a window of its session, the current one while one of its
  // commands runs: a session runs one command at a time, switching windows
  // between pages, so that tabs sharing a profile can be driven at once.
  call(method, path, body, focus = false) {
    const session = this.session;
    const run = async () => {
      if (this.handle === undefined) this.handle = await request(session.port, 'GET', `/session/${session.id}/window`);
      if (session.current !== this.handle || (focus && session.pages.size > 1)) {
        await request(session.port, 'POST', `/session/${session.id}/window`, {handle: this.handle});
        session.current = this.handle;
      }
      return request(session.port, method, `/session/${session.id}${path}`, body);
    };
    const turn = (session.queue || Promise.resolve()).then(run, run);
    session.queue = turn.catch(() => {});
    return turn;
  }
  goto(url) { return this.call('POST', '/url', {url}); }
  async evaluate(fn, ...args) {
    const r = await this.call('POST', '/execute/async', {script: asScript(fn, args), args: []});
    if (r && r.error !== undefined) throw new Error(`in the page: ${r.error}`);
    return r ? r.ok : r;
  }
  async waitForFunction(fn, options = {}, ...args) {
    const deadline = Date.now() + (options.timeout || 30000);
    for (;;) {
      let v = null;
      try {
        v = await this.evaluate(fn, ...args);
      } catch (e) {
        // A page between two documents answers nothing for a moment.
        if (Date.now() > deadline) throw e;
      }
      if (v) return v;
      if (Date.now() > deadline) throw new Error(`waiting for ${fn.toString().slice(0, 80)} timed out`);
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  $eval(selector, fn) {
    return this.evaluate(new Function('selector', `return (${fn.toString()})(document.querySelector(selector));`),
                         selector);
  }
  async click(selector) {
    const r = await this.evaluate((s) => {
      const b = document.querySelector(s).getBoundingClientRect();
      return {x: b.left + b.width / 2, y: b.top + b.height / 2};
    }, selector);
    await this.mouse.click(r.x, r.y);
  }
  // The window is sized so that its page has the size asked for (the
  // browser's own bar takes the rest).
  async setViewport(v) {
    if ((v.deviceScaleFactor || 1) !== 1) throw new Error('WebKit under WebDriver has no device scale of its own');
    let width = v.width, height = v.height;
    for (let tries = 0; tries < 4; tries++) {
      await this.call('POST', '/window/rect', {x: 0, y: 0, width, height});
      const inner = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
      if (inner[0] === v.width && inner[1] === v.height) return;
      width += v.width - inner[0];
      height += v.height - inner[1];
    }
    throw new Error(`the page cannot be made ${v.width} x ${v.height}`);
  }
  async screenshot() { return png.decode(Buffer.from(await this.call('GET', '/screenshot'), 'base64')); }
  onRequest() { /* WebDriver shows no requests; the page's resource list stands in (browser.js) */ }
  // Closes this page's window.  A session ends with its last window, and
  // its storage with it: the last page leaves a blank window behind, which
  // the next page of the session takes, as a browser keeps its profile when
  // its last tab of a site is closed.
  async close() {
    const session = this.session;
    if (!session.pages.has(this)) return null;
    if (session.pages.size === 1) {
      const blank = await this.call('POST', '/window/new', {type: 'tab'});
      session.spare = blank.handle;
    }
    // Keys this window holds down are let go first, or they would stay down
    // for every other window of the session.
    await this.call('DELETE', '/actions').catch(() => {});
    await this.call('DELETE', '/window');
    session.pages.delete(this);
    session.current = undefined;
    return null;
  }
}

async function freePort() {
  return new Promise((resolve) => {
    const s = require('net').createServer().listen(0, '127.0.0.1', () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, child) {
  const deadline = Date.now() + 20000;
  for (;;) {
    if (child.exitCode !== null) throw new Error('WebKitWebDriver ended at once');
    try {
      await request(port, 'GET', '/status');
      return;
    } catch (e) {
      if (Date.now() > deadline) throw new Error('WebKitWebDriver does not answer: ' + e.message);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

class WebDriverBrowser {
  constructor(xvfb, driver, port, display) {
    this.engine = 'webkit';
    this.xvfb = xvfb;
    this.driver = driver;
    this.port = port;
    this.display = display;
    this.sessions = new Set();
  }
  // A session is a browser of its own, with its own (passing) storage.
  async newContext() {
    const binary = firstExisting(MINIBROWSER);
    const value = await request(this.port, 'POST', '/session', {capabilities: {alwaysMatch: {
      'webkitgtk:browserOptions': {binary, args: ['--automation', '--autoplay-policy=allow']},
    }}});
    const session = {port: this.port, id: value.sessionId};
    session.close = async () => {
      if (!this.sessions.has(session)) return;
      this.sessions.delete(session);
      await request(this.port, 'DELETE', `/session/${session.id}`).catch(() => {});
    };
    this.sessions.add(session);
    session.pages = new Set();
    // The session's first window is the first page; every other page a
    // window of its own, opened by the first.
    const newPage = async () => {
      let page;
      if (session.spare !== undefined) {
        page = new WebDriverPage(session);
        page.handle = session.spare;
        session.spare = undefined;
      } else if (session.pages.size === 0) {
        page = new WebDriverPage(session);
      } else {
        const any = session.pages.values().next().value;
        const opened = await any.call('POST', '/window/new', {type: 'tab'});
        page = new WebDriverPage(session);
        page.handle = opened.handle;
      }
      session.pages.add(page);
      return page;
    };
    return {newPage, close: () => session.close()};
  }
  pid() { return this.driver.pid; }
  async close() {
    for (const s of [...this.sessions]) await s.close();
    this.driver.kill();
    this.xvfb.kill();
  }
}

async function launchWebKit() {
  // A display of its own: Xvfb picks a free number and says which.
  const xvfb = childProcess.spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '2200x1600x24', '-nolisten', 'tcp'],
                                  {stdio: ['ignore', 'pipe', 'ignore']});
  const display = await new Promise((resolve, reject) => {
    xvfb.once('error', reject);
    xvfb.once('exit', () => reject(new Error('Xvfb ended at once')));
    let text = '';
    xvfb.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
  });
  const port = await freePort();
  const env = {...process.env, DISPLAY: display};
  delete env.WAYLAND_DISPLAY;
  const driver = childProcess.spawn(executable('webkit'), [`--port=${port}`],
                                    {env, stdio: ['ignore', 'ignore', 'inherit']});
  try {
    await waitForDriver(port, driver);
  } catch (e) {
    driver.kill();
    xvfb.kill();
    throw e;
  }
  return new WebDriverBrowser(xvfb, driver, port, display);
}

async function launch(engine = engineName()) {
  if (engine === 'webkit') return launchWebKit();
  return new PuppeteerBrowser(engine, await launchPuppeteer(engine));
}

module.exports = {ENGINES, engineName, executable, launch, WEBDRIVER_KEYS};
