// What the browser tests share: the page served from the web build, a
// browser of the engine WEB_ENGINE names (engines.js), the page's clock and
// sound instrumented, and the canvas read back.
'use strict';
const fs = require('fs');
const childProcess = require('child_process');
const path = require('path');
const engines = require('./engines.js');
const {serve} = require('../../tools/web_serve.js');

const SOURCE = path.resolve(__dirname, '../..');
const BAR_HEIGHT = 52;  // the page's help line and bar below the picture (index.html)
const SCREEN_TIMEOUT_MS = Number(process.env.E2E_SCREEN_TIMEOUT || 10) * 1000;

// The palette the game's surface is shown through, from its own source.
function readPalette() {
  const text = fs.readFileSync(path.join(SOURCE, 'src/platform/screen.cpp'), 'utf8');
  const table = text.match(/PALETTE_RGB\s*=\s*\{([^}]*)\}/);
  if (!table) throw new Error('no palette in screen.cpp');
  const colours = table[1].match(/0x[0-9A-Fa-f]{6}/g).map((c) => parseInt(c, 16));
  if (colours.length !== 16) throw new Error('the palette has ' + colours.length + ' colours');
  return colours;
}
const PALETTE = readPalette();

const ENGINE = engines.engineName();

function launch() { return engines.launch(ENGINE); }

// The instrumentation goes into the page as the first script of index.html,
// as served: plain WebDriver has no way to run a script before the page's
// own, and one way for every engine keeps them alike.
let injected = '';
const HEAD = Buffer.from('<head>');
// A test may also change what is served, as publishing a new version would,
// or as another static host would serve it (web_serve.js: rewrite).
let published = null;
function publish(change) { published = change; }
function inject(name, stored) {
  const bytes = published ? published(name, stored) : stored;
  if (name !== '/index.html' || injected === '' || !Buffer.isBuffer(bytes)) return bytes;
  const at = bytes.indexOf(HEAD);
  if (at < 0) throw new Error('index.html has no <head>');
  return Buffer.concat([bytes.subarray(0, at + HEAD.length), Buffer.from(`<script>${injected}</script>`),
                        bytes.subarray(at + HEAD.length)]);
}

function startServer(folder) {
  return new Promise((resolve) => serve(folder, 0, (server, url) => resolve({server, url}), {rewrite: inject}));
}

// The page as it is published: served by tools/web_serve.js in a process of
// its own (a static host is no part of the browser's test process), with no
// script of the tests' in it.  Resolves to {url, close}.
function servePublished(folder) {
  const server = childProcess.spawn(process.execPath, [path.join(__dirname, '../../tools/web_serve.js'), folder, '0'],
                                    {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (d) => {
      said += d;
      const m = said.match(/(http:\/\/\S+)/);
      if (m) resolve({url: m[1], close: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error(`web_serve.js ended with ${code}`)));
  });
}

// Loads the page at url in a fresh profile: the time from navigation start
// to its first picture (ms).
async function firstPicture(browser, url) {
  const {page, context} = await openPage(browser, url, {noNavigation: true});
  await page.goto(url);
  await page.waitForFunction(() => window.kruxola && window.kruxola.status.presents > 0, {timeout: SCREEN_TIMEOUT_MS});
  const first = await page.evaluate(() => window.kruxola.status.firstPresentAt);
  await closeContext(page, context);
  return first;
}

// Runs in the page before any of its scripts: the wall clock frozen (when
// asked), the sound device missing (when asked), files put into the
// settings folder before the program starts, and every tone the page
// schedules recorded.
function instrument(options) {
  /* global window */
  // What the page reports as an error, kept for the test to read.
  window.__errors = [];
  window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => window.__errors.push('unhandled: ' + String(e.reason)));
  const consoleError = console.error.bind(console);
  console.error = (...args) => {
    window.__errors.push(args.map(String).join(' '));
    consoleError(...args);
  };
  if (options.frozenAt !== null) {
    const [h, m, s] = options.frozenAt.split(':').map(Number);
    const RealDate = Date;
    const frozen = new RealDate(2026, 11, 22, h, m, s, 0).getTime();
    class FrozenDate extends RealDate {
      constructor(...args) {
        if (args.length === 0) super(frozen); else super(...args);
      }
      static now() { return frozen; }
    }
    window.Date = FrozenDate;
  }
  window.__tones = [];
  window.__waves = [];
  if (options.noAudio) {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  } else if (window.AudioContext) {
    const Real = window.AudioContext;
    window.__contexts = [];
    class Recording extends Real {
      constructor(...args) {
        super(...args);
        window.__contexts.push(this);
      }
      createPeriodicWave(real, imag, constraints) {
        let top = 0;
        for (let k = 0; k < imag.length; k++) if (imag[k] !== 0 || real[k] !== 0) top = k;
        const wave = super.createPeriodicWave(real, imag, constraints);
        window.__waves.push({wave, top});
        return wave;
      }
      createGain() {
        const node = super.createGain();
        const envelope = [];
        node.__envelope = envelope;
        for (const name of ['setValueAtTime', 'linearRampToValueAtTime']) {
          const real = node.gain[name].bind(node.gain);
          node.gain[name] = (value, time) => {
            envelope.push([name, value, time]);
            return real(value, time);
          };
        }
        return node;
      }
      createOscillator() {
        const osc = super.createOscillator();
        const ctx = this;
        const record = {frequency: null, start: null, stop: null, top: null, rate: ctx.sampleRate, envelope: null};
        const connect = osc.connect.bind(osc);
        osc.connect = (node, ...rest) => {
          if (node && node.__envelope) record.envelope = node.__envelope;
          return connect(node, ...rest);
        };
        const setWave = osc.setPeriodicWave.bind(osc);
        osc.setPeriodicWave = (wave) => {
          const found = window.__waves.find((w) => w.wave === wave);
          record.top = found ? found.top : null;
          setWave(wave);
        };
        const start = osc.start.bind(osc);
        osc.start = (when) => {
          record.frequency = osc.frequency.value;
          record.start = when === undefined ? ctx.currentTime : when;
          window.__tones.push(record);
          start(when);
        };
        const stop = osc.stop.bind(osc);
        osc.stop = (when) => {
          record.stop = when === undefined ? ctx.currentTime : when;
          stop(when);
        };
        return osc;
      }
    }
    window.AudioContext = Recording;
  }
  if (options.files.length > 0) {
    window.kruxolaPrepare = (write) => {
      for (const [name, bytes] of options.files) write(name, bytes);
    };
  }
  // The browser's answer to keeping the page's storage.
  if (options.persist !== null) {
    const answer = () => Promise.resolve(options.persist);
    if (window.StorageManager) {
      for (const name of ['persist', 'persisted']) {
        Object.defineProperty(window.StorageManager.prototype, name, {value: answer, configurable: true, writable: true});
      }
    } else {
      // A browser without the StorageManager keeps whatever it likes.
      Object.defineProperty(window.Navigator.prototype, 'storage', {
        get: () => ({persist: answer, persisted: answer}), configurable: true,
      });
    }
  }
  // The page's first opening of its database answered only when the test
  // says: window.__releaseOpen() (a browser slow to make it), or
  // window.__refuseOpen() (one that makes it and then refuses it).  The
  // making itself (the upgrade) goes on as it would.
  if (options.holdOpen) {
    const real = window.IDBFactory.prototype.open;
    let first = true;
    const waiting = [];
    let refuse = null;
    window.__openHeld = true;
    window.__releaseOpen = () => {
      window.__openHeld = false;
      waiting.splice(0).forEach((answer) => answer());
    };
    window.__refuseOpen = () => {
      window.__openHeld = false;
      waiting.length = 0;
      if (refuse) refuse();
    };
    window.IDBFactory.prototype.open = function(...args) {
      const request = real.apply(this, args);
      if (!first) return request;
      first = false;
      let handler = null;
      let failed = null;
      Object.defineProperty(request, 'onsuccess', {configurable: true, get: () => handler, set: (f) => { handler = f; }});
      Object.defineProperty(request, 'onerror', {configurable: true, get: () => failed, set: (f) => { failed = f; }});
      refuse = () => { if (failed) failed.call(request, new Event('error')); };
      request.addEventListener('success', (e) => {
        const answer = () => { if (handler) handler.call(request, e); };
        if (window.__openHeld) waiting.push(answer); else answer();
      });
      return request;
    };
  }
  if (options.blockStorage) {
    const blocked = () => { throw new DOMException('storage is blocked', 'SecurityError'); };
    Object.defineProperty(window, 'indexedDB', {get: () => ({open: blocked, deleteDatabase: blocked})});
  }
}

// The page is whole: it asks for nothing but its own files.
const OWN_FILES = new RegExp('^(|index\\.html|kruxola\\.js|kruxola\\.wasm|sw\\.js|' +
                           'manifest\\.webmanifest|icon-[0-9]+\\.png)(\\?.*)?$');
function ownFile(url, u) { return u.startsWith(url) && OWN_FILES.test(u.slice(url.length)); }

// A page of a fresh browser profile (its own storage), showing the game.
async function openPage(browser, url, options = {}) {
  const context = options.context || (await browser.newContext());
  const page = await context.newPage();
  const settings = {
    frozenAt: options.frozenAt || null,
    noAudio: !!options.noAudio,
    files: options.files || [],
    blockStorage: !!options.blockStorage,
    holdOpen: !!options.holdOpen,
    persist: options.persist === undefined ? null : options.persist,
  };
  injected = `(${instrument.toString()})(${JSON.stringify(settings)});`;
  const errors = [];
  page.onRequest((u) => {
    if (!ownFile(url, u)) errors.push('the page asked for ' + u);
  });
  page.url = url;
  // A phone: its window as a whole (no bar added), touch its only input.
  await page.setViewport(options.phone ? {
    width: options.phone.width, height: options.phone.height, deviceScaleFactor: options.phone.dpr || 3,
    isMobile: true, hasTouch: true, isLandscape: options.phone.width > options.phone.height,
  } : {
    width: options.width || 640,
    height: (options.height || 480) + BAR_HEIGHT,
    deviceScaleFactor: options.deviceScaleFactor || 1,
  });
  if (!options.noNavigation) await gotoGame(page, url);
  return {page, context, errors};
}

// Closes a page's browser profile once the page's service worker (if it
// registered one) is installed: Chromium's browser process has been seen
// to die when profiles are closed, one after another, in the middle of
// their workers' installs.
async function closeContext(page, context) {
  await page.evaluate(async () => {
    if (!navigator.serviceWorker) return true;
    const registration = await navigator.serviceWorker.getRegistration();
    if (registration) await navigator.serviceWorker.ready;
    return true;
  }).catch(() => {});
  await context.close();
}

// Everything the page reported as an error, and every file it asked for
// that is not its own.
async function pageErrors(page, errors) {
  const seen = await page.evaluate(() => ({
    errors: window.__errors || [],
    files: performance.getEntriesByType('resource').map((e) => e.name),
  }));
  const strays = seen.files.filter((u) => !ownFile(page.url, u)).map((u) => 'the page asked for ' + u);
  return [...new Set([...errors, ...seen.errors, ...strays])];
}

async function gotoGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.kruxola && window.kruxola.status.presents > 0, {timeout: SCREEN_TIMEOUT_MS});
}

// The canvas as palette indices (-1 for a colour off the palette), worked
// out in the page: a letter a pixel is what travels back.
async function canvasIndices(page) {
  const letters = await page.evaluate((palette) => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const index = new Map(palette.map((rgb, i) => [rgb, i]));
    const out = new Array(data.length / 4);
    for (let i = 0, p = 0; i < data.length; i += 4, p++) {
      const k = index.get((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      out[p] = k === undefined ? '?' : String.fromCharCode(97 + k);
    }
    return out.join('');
  }, PALETTE);
  const out = new Int8Array(640 * 480);
  for (let p = 0; p < out.length; p++) {
    const c = letters.charCodeAt(p);
    out[p] = c === 63 ? -1 : c - 97;
  }
  return out;
}

function readPgm(file) {
  const bytes = fs.readFileSync(file);
  const header = bytes.toString('latin1', 0, 32).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!header || header[1] !== '640' || header[2] !== '480') throw new Error(file + ' is not a 640x480 PGM');
  return bytes.subarray(header[0].length);
}

function describeDifference(actual, expected) {
  let count = 0, first = -1;
  for (let p = 0; p < expected.length; p++) {
    if (actual[p] !== expected[p]) {
      if (first < 0) first = p;
      count++;
    }
  }
  if (count === 0) return null;
  const x = first % 640, y = Math.floor(first / 640);
  return `${count} pixels differ, the first at (${x}, ${y}): colour ${actual[first]} instead of ${expected[first]}`;
}

// Waits until the canvas shows exactly the expected picture.
async function expectCanvas(page, expected, what) {
  const deadline = Date.now() + SCREEN_TIMEOUT_MS;
  for (;;) {
    const problem = describeDifference(await canvasIndices(page), expected);
    if (problem === null) return;
    if (Date.now() > deadline) throw new Error(`${what}: ${problem}`);
    await sleep(30);
  }
}

// Where surface pixel (x, y) lies in the page: the middle of its square.
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height};
  });
  return {x: r.left + (x + 0.5) * r.width / 640, y: r.top + (y + 0.5) * r.height / 480};
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

module.exports = {
  PALETTE, BAR_HEIGHT, SCREEN_TIMEOUT_MS, ENGINE, launch, startServer, servePublished, firstPicture, publish, openPage, closeContext,
  pageErrors,
  gotoGame, canvasIndices, readPgm, describeDifference, expectCanvas, pagePoint, sleep,
};
