// The page's figures in headless Chromium on this machine (reported, not
// asserted):
//
//   WEB_DIR=build-web node tests/web/measure.js [idle_seconds] [round_trips]
//
//   page weight          index.html + kruxola.js + kruxola.wasm, gzip -9
//   first title frame    navigation start to the first picture on the canvas (median of 5 loads)
//   idle CPU             the renderer processes' CPU time while the game waits at the title
//   key to canvas        keydown to the changed picture put on the canvas, and to the next frame
//   hand-overs           game -> control setup -> game round trips, wasm memory and heap in use
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const childProcess = require('child_process');
const b = require('./browser.js');

const IDLE_SECONDS = Number(process.argv[2] || 20);
const ROUND_TRIPS = Number(process.argv[3] || 2500);

function pageWeight(dir) {
  let total = 0;
  const parts = [];
  for (const name of ['index.html', 'kruxola.js', 'kruxola.wasm']) {
    const size = zlib.gzipSync(fs.readFileSync(path.join(dir, name)), {level: 9}).length;
    parts.push(`${name} ${size}`);
    total += size;
  }
  return `${total} bytes (${(total / 1024).toFixed(1)} KiB; ${parts.join(', ')})`;
}

// The renderer processes of the browser and their CPU time in clock ticks.
function rendererTicks(browserPid) {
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
  let ticks = 0;
  for (const [, pid, , args] of rows) {
    if (!descendants.has(Number(pid)) || !args.includes('--type=renderer')) continue;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch (e) { /* gone meanwhile */ }
  }
  return ticks;
}

function median(values) {
  const v = [...values].sort((x, y) => x - y);
  return v[Math.floor(v.length / 2)];
}

async function main() {
  const dir = process.env.WEB_DIR;
  console.log(`page weight (gzip -9): ${pageWeight(dir)}`);
  const {server, url} = await b.startServer(dir);
  const browser = await b.launch();
  try {
    // Navigation to the first title frame, each load in a fresh profile.
    const firsts = [];
    for (let i = 0; i < 5; i++) {
      const {page, context} = await b.openPage(browser, url, {});
      firsts.push(await page.evaluate(() => window.kruxola.status.firstPresentAt));
      await context.close();
    }
    console.log(`navigation to first title frame: median ${median(firsts).toFixed(1)} ms ` +
                `(${firsts.map((t) => t.toFixed(1)).join(', ')})`);

    const {page} = await b.openPage(browser, url, {});
    // The renderer's CPU while the game waits at the title.
    const hz = Number(childProcess.execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
    await b.sleep(1000);
    const pid = browser.pid();
    const before = rendererTicks(pid);
    await b.sleep(IDLE_SECONDS * 1000);
    const used = (rendererTicks(pid) - before) / hz;
    console.log(`renderer CPU at the title over ${IDLE_SECONDS} s: ${(100 * used / IDLE_SECONDS).toFixed(2)} % ` +
                `of a core (${used.toFixed(2)} s)`);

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
