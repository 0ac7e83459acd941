// The page's figures on this machine, in the engine WEB_ENGINE names
// (chromium, firefox, webkit; reported, not asserted):
//
//   WEB_DIR=build-web KEY_CODES=build/tests/web/key_codes.json HEADLESS_DUMP=... \
//     WEB_ENGINE=chromium node tests/web/measure.js [idle_seconds] [round_trips]
//
//   page weight          every file a first visit loads (the service worker keeps them all), gzip -9
//                        and brotli, as tools/web_serve.js sends them
//   first title frame    navigation start to the first picture on the canvas (median of 15 loads, each
//                        in a fresh profile), the page as a player gets it: served by tools/web_serve.js
//                        in a process of its own, without the tests' script
//   waiting CPU          the CPU time of the browser's processes for the page (its renderer, and all
//                        of them, the browser's own included) while the game waits on each waiting
//                        screen, and while a blank page is shown (the browser's own floor)
//   picture              the picture's size in a maximised window (1920 x 969) and on a phone
//   key to canvas        keydown to the changed picture put on the canvas, and to the next frame
//   tap to canvas        (Chromium) a touch on the on-screen Down key to the changed picture
//   hand-overs           (Chromium) game -> control setup -> game round trips, wasm memory and heap in use
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const childProcess = require('child_process');
const b = require('./browser.js');
const s = require('./scenario.js');

const IDLE_SECONDS = Number(process.argv[2] || 20);
const ROUND_TRIPS = Number(process.argv[3] || 2500);

// The page's files, as its service worker lists them, and the worker.
function pageFiles(dir) {
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const list = sw.match(/const FILES = \[([^\]]*)\]/);
  if (!list) throw new Error('sw.js lists no files');
  return [...list[1].matchAll(/'([^']+)'/g)].map((m) => m[1]).concat(['sw.js']);
}

function pageWeight(dir) {
  const sizes = {gzip: 0, br: 0};
  const parts = [];
  for (const name of pageFiles(dir)) {
    const bytes = fs.readFileSync(path.join(dir, name));
    const packed = name.endsWith('.png');  // sent as they are
    const gz = packed ? bytes.length : zlib.gzipSync(bytes, {level: 9}).length;
    const br = packed ? bytes.length : zlib.brotliCompressSync(bytes, {params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length;
    sizes.gzip += gz;
    sizes.br += br;
    parts.push(`${name} ${bytes.length}/${gz}/${br}`);
  }
  return `gzip -9 ${sizes.gzip} B, brotli ${sizes.br} B (file: raw/gzip/brotli: ${parts.join(', ')})`;
}

// The processes of the browser (all descendants of pid) and, among them,
// the page's renderers, with their CPU time in clock ticks.
const RENDERER = {
  // (Not the renderers of the browser's own user interface, which run
  // whatever page is open: one of them works a while some 30 s after the
  // start, which came out as the page's own CPU on a waiting screen.)
  chromium: (args) => args.includes('--type=renderer') && !args.includes('--top-chrome-webui'),
  firefox: (args) => args.includes('-contentproc') && /\btab\b/.test(args),
  webkit: (args) => args.includes('WebKitWebProcess'),
};
function processTicks(browserPid) {
  const out = childProcess.execFileSync('ps', ['-e', '-o', 'pid=,ppid=,args='], {encoding: 'utf8'});
  const rows = out.trim().split('\n').map((l) => l.trim().match(/^(\d+)\s+(\d+)\s+(.*)$/)).filter(Boolean);
  const descendants = new Set([browserPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [, pid, ppid] of rows) {
      if (descendants.has(Number(ppid)) && !descendants.has(Number(pid))) {
        descendants.add(Number(pid));
        grew = true;
      }
    }
  }
  const ticks = {renderer: 0, all: 0};
  for (const [, pid, , args] of rows) {
    if (!descendants.has(Number(pid))) continue;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const t = Number(fields[11]) + Number(fields[12]);  // utime, stime
      ticks.all += t;
      if (RENDERER[b.ENGINE](args)) ticks.renderer += t;
    } catch (e) { /* gone meanwhile */ }
  }
  return ticks;
}

function median(values) {
  const v = [...values].sort((x, y) => x - y);
  return v[Math.floor(v.length / 2)];
}

// The waiting screens, each reached by its own input from a fresh page.
const WAITS = [
  ['title, before any key', ''],
  ['title, after a key', 'key Down\nkey Up\n'],
  ['keypad game', 'key Return\n'],
  ['Yes/No box', 'key Return\nkey Escape\n'],
  ['continue prompt (after a win and its tones)', `clock frozen 15:30:45
record data.DAT 1 2
record data.DAT 2 3
key Return
click 310 250
click 430 370
wait 100
click 190 130
click 190 370
click 190 250
`],
  ['mouse game', 'record data.DAT 1 2\nkey Return\n'],
  ['CONTROL SETUP', 'key Down\nkey Down\nkey Return\n'],
];

// The CPU of the same processes while a page that does nothing at all is
// shown: what the browser (and its driver) costs by itself.
async function blankCpu(browser, hz) {
  const server = http.createServer((request, response) => {
    response.writeHead(200, {'Content-Type': 'text/html'});
    response.end('<!DOCTYPE html><html><head><title>blank</title></head><body style="background:#000"></body></html>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await b.sleep(1500);
    const before = processTicks(browser.pid());
    await b.sleep(IDLE_SECONDS * 1000);
    const after = processTicks(browser.pid());
    const pct = (t) => (100 * t / hz / IDLE_SECONDS).toFixed(2);
    console.log(`  a blank page, for comparison: renderer ${pct(after.renderer - before.renderer)} %, all processes ` +
                `${pct(after.all - before.all)} % of a core`);
    await context.close();
  } finally {
    server.close();
  }
}

async function waitingCpu(browser, url, hz) {
  await blankCpu(browser, hz);
  const folder = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kruxola-measure-'));
  try {
    for (const [what, text] of WAITS) {
      const file = path.join(folder, 'wait.e2e');
      fs.writeFileSync(file, text);
      const parsed = s.readScenario(file);
      const {page, context} = await b.openPage(browser, url, s.pageOptions(parsed));
      for (const d of parsed.steps) {
        await s.play(page, d);
        await b.sleep(150);
      }
      await b.sleep(1500);  // what the screen still does once shown (and the sound's rest)
      const before = processTicks(browser.pid());
      await b.sleep(IDLE_SECONDS * 1000);
      const after = processTicks(browser.pid());
      const pct = (t) => (100 * t / hz / IDLE_SECONDS).toFixed(2);
      console.log(`  ${what}: renderer ${pct(after.renderer - before.renderer)} %, all processes ` +
                  `${pct(after.all - before.all)} % of a core`);
      await b.closeContext(page, context);
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

async function pictureSizes(browser, url) {
  const sizes = [];
  for (const [what, viewport, phone] of [
    ['maximised window 1920 x 969', {width: 1920, height: 969 - b.BAR_HEIGHT}, null],
    ['phone 390 x 844 upright', null, {width: 390, height: 844}],
    ['phone 844 x 390 on its side', null, {width: 844, height: 390}],
  ]) {
    if (phone && b.ENGINE !== 'chromium') continue;
    const {page, context} = await b.openPage(browser, url, phone ? {phone} : viewport);
    const r = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const box = c.getBoundingClientRect();
      return {width: box.width, height: box.height, scale: c.dataset.scale, layout: c.dataset.layout,
              dpr: devicePixelRatio};
    });
    sizes.push(`${what}: ${r.width.toFixed(1)} x ${r.height.toFixed(1)} CSS px (${Number(r.scale).toFixed(3)} device ` +
               `px per pixel at ratio ${r.dpr}, controls ${r.layout})`);
    await b.closeContext(page, context);
  }
  return sizes;
}

async function tapToCanvas(browser, url) {
  const {page, context} = await b.openPage(browser, url, {phone: {width: 390, height: 844}});
  await page.evaluate(() => {
    window.__tapAt = [];
    window.__frameAt = [];
    window.__handledAt = [];
    window.addEventListener('touchstart', (e) => {
      window.__tapAt.push(e.timeStamp);
      requestAnimationFrame(() => window.__frameAt.push(performance.now()));
    }, true);
    // When the page's script has the touch: what came before it is the
    // browser's own dispatch.
    window.addEventListener('pointerdown', () => window.__handledAt.push(performance.now()), true);
  });
  const key = await page.evaluate(() => {
    const r = document.querySelector('#touch button[data-code="ArrowDown"]').getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
  const toPresent = [], toFrame = [], handledToPresent = [];
  for (let i = 0; i < 30; i++) {
    const presents = await page.evaluate(() => window.kruxola.status.presents);
    await page.raw.touchscreen.tap(key.x, key.y);
    await page.waitForFunction((n) => window.kruxola.status.presents > n && window.__frameAt.length > 0, {},
                               presents);
    const t = await page.evaluate(() => {
      const r = [window.__tapAt.pop(), window.kruxola.status.lastPresentAt, window.__frameAt.pop(),
                 window.__handledAt.pop()];
      window.__tapAt.length = window.__frameAt.length = window.__handledAt.length = 0;
      return r;
    });
    toPresent.push(t[1] - t[0]);
    toFrame.push(t[2] - t[0]);
    handledToPresent.push(t[1] - t[3]);
    await b.sleep(30);
  }
  await b.closeContext(page, context);
  return `touch on the Down key to changed canvas: median ${median(toPresent).toFixed(2)} ms, max ` +
         `${Math.max(...toPresent).toFixed(2)} ms (from the page's handler: median ` +
         `${median(handledToPresent).toFixed(2)} ms, max ${Math.max(...handledToPresent).toFixed(2)} ms); ` +
         `to the frame that shows it: median ${median(toFrame).toFixed(2)} ms, ` +
         `max ${Math.max(...toFrame).toFixed(2)} ms (a frame: 16.7 ms)`;
}

// Navigation start to the first picture, each load in a fresh profile, the
// page as it is published (browser.js: servePublished).
async function firstFrames(browser, dir, loads) {
  const published = await b.servePublished(dir);
  try {
    const firsts = [];
    for (let i = 0; i < loads; i++) firsts.push(await b.firstPicture(browser, published.url));
    return firsts;
  } finally {
    published.close();
  }
}

async function main() {
  const dir = process.env.WEB_DIR;
  console.log(`[${b.ENGINE}]`);
  console.log(`page weight: ${pageWeight(dir)}`);
  const {server, url} = await b.startServer(dir);
  const browser = await b.launch();
  try {
    const firsts = await firstFrames(browser, dir, 15);
    const sorted = [...firsts].sort((x, y) => x - y);
    console.log(`navigation to first title frame: median ${median(firsts).toFixed(1)} ms, quartiles ` +
                `${sorted[Math.floor(sorted.length / 4)].toFixed(1)} to ` +
                `${sorted[Math.floor(3 * sorted.length / 4)].toFixed(1)} ms ` +
                `(${firsts.map((t) => t.toFixed(0)).join(', ')})`);
    for (const line of await pictureSizes(browser, url)) console.log(`picture, ${line}`);

    const hz = Number(childProcess.execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
    console.log(`CPU while waiting ${IDLE_SECONDS} s on each waiting screen:`);
    await waitingCpu(browser, url, hz);

    const {page} = await b.openPage(browser, url, {});
    // Key press to changed canvas: the menu frame moves with every press.
    await page.evaluate(() => {
      window.__keyAt = [];
      window.__frameAt = [];
      // The event's own time stamp: the page's listener, which draws, runs
      // before this one.
      window.addEventListener('keydown', (e) => {
        window.__keyAt.push(e.timeStamp);
        requestAnimationFrame((t) => window.__frameAt.push(performance.now()));
      }, true);
    });
    const toPresent = [], toFrame = [];
    for (let i = 0; i < 40; i++) {
      const presents = await page.evaluate(() => window.kruxola.status.presents);
      await page.keyboard.press(i % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
      await page.waitForFunction((n) => window.kruxola.status.presents > n && window.__frameAt.length > 0, {}, presents);
      const t = await page.evaluate(() => {
        const r = [window.__keyAt.pop(), window.kruxola.status.lastPresentAt, window.__frameAt.pop()];
        window.__keyAt.length = window.__frameAt.length = 0;
        return r;
      });
      toPresent.push(t[1] - t[0]);
      toFrame.push(t[2] - t[0]);
      await b.sleep(30);
    }
    console.log(`keydown to changed canvas: median ${median(toPresent).toFixed(2)} ms, max ` +
                `${Math.max(...toPresent).toFixed(2)} ms; to the frame that shows it: median ` +
                `${median(toFrame).toFixed(2)} ms, max ${Math.max(...toFrame).toFixed(2)} ms (a frame: 16.7 ms)`);

    if (b.ENGINE !== 'chromium') return;
    console.log(await tapToCanvas(browser, url));

    // Round trips to the control-setup program and back: every one starts two
    // programs afresh, each through several hand-offs.
    const result = await page.evaluate(async (trips) => {
      const k = window.kruxola;
      const key = (code) => {
        window.dispatchEvent(new KeyboardEvent('keydown', {code, bubbles: true, cancelable: true}));
        window.dispatchEvent(new KeyboardEvent('keyup', {code, bubbles: true, cancelable: true}));
      };
      const settle = async (starts) => {
        while (k.status.starts < starts || !k.asleep()) await new Promise((r) => setTimeout(r, 0));
      };
      const trip = async () => {
        const starts = k.status.starts;
        key('ArrowDown'); key('ArrowDown'); key('Enter');
        await settle(starts + 1);
        key('Escape');
        await settle(starts + 2);
      };
      for (let i = 0; i < 20; i++) await trip();  // warmed up: first allocations made
      const start = {memory: k.memoryBytes(), heap: k.heapInUse(), starts: k.status.starts, at: performance.now()};
      for (let i = 0; i < trips; i++) await trip();
      return {start, end: {memory: k.memoryBytes(), heap: k.heapInUse(), starts: k.status.starts,
                           at: performance.now()}};
    }, ROUND_TRIPS);
    const switches = result.end.starts - result.start.starts;
    console.log(`${ROUND_TRIPS} round trips (${switches} program starts, each at least two hand-offs) in ` +
                `${((result.end.at - result.start.at) / 1000).toFixed(1)} s: wasm memory ${result.start.memory} -> ` +
                `${result.end.memory} bytes, heap in use ${result.start.heap} -> ${result.end.heap} bytes`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => {
  console.error(`measure: ${e.stack || e.message}`);
  process.exit(1);
});
