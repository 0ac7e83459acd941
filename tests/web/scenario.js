// Plays one end-to-end scenario (tests/e2e/scenario.hpp) in the page and
// compares the canvas, pixel for pixel, with what the headless host shows
// after every step; real key presses and mouse clicks through the engine's
// driver (engines.js).
//
//   node scenario.js SCENARIO
//
// Needs WEB_DIR (the web build), HEADLESS_DUMP and CONTROLS_BIN (the native
// build's) in the environment, and WEB_ENGINE (chromium, firefox, webkit).  Exit status 0 when the scenario holds, 1 when
// not.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const b = require('./browser.js');

// X keysym names as the scenarios write them (support/script.cpp), and the
// key position each is (KeyboardEvent.code); the keypad as with Num Lock
// off.  Written by the build from the hosts' table (KEY_CODES names the file).
// Besides, for the layouts other than the US one, what each key name is
// there: [position, character, character with Shift].
const KEY_TABLES = JSON.parse(fs.readFileSync(process.env.KEY_CODES || path.join(__dirname, 'key_codes.json'), 'utf8'));
const KEY_CODES = KEY_TABLES.codes;
const LAYOUTS = KEY_TABLES.layouts;
// The modifiers a key name may be prefixed with, as the key held down.
const MODIFIER_KEYS = [['shift+', 'ShiftLeft'], ['rshift+', 'ShiftRight'], ['ctrl+', 'ControlLeft'], ['alt+', 'AltLeft']];

// Forms of the input language that only the headless host can play: inputs
// at one instant, keys by scan code, files changed between steps, a fourth
// button.
function headlessOnly(d, text) {
  if (/(^|\s);(\s|$)/.test(text)) return 'inputs joined on one line';
  if (['write', 'remove'].includes(d.verb)) return 'a file changed between steps';
  if (d.args.some((a) => a.startsWith('scan='))) return 'a key by its scan code';
  if (d.args.includes('fourth')) return 'a fourth button';
  return null;
}

function unescape(text) {
  return text.replace(/\\(x[0-9A-Fa-f]{2}|s|.)/g, (_, e) => {
    if (e === 's') return ' ';
    if (e[0] === 'x' && e.length === 3) return String.fromCharCode(parseInt(e.slice(1), 16));
    return e;
  });
}

function readScenario(file) {
  const scenario = {setup: [], steps: [], checks: []};
  // (numlock: a browser sends no key event for the system's lock states, so
  // the page has nothing to do for it.)
  const SETUP = ['record', 'program', 'screen', 'audio', 'controls', 'clock', 'numlock', 'layout'];
  const STEPS = ['key', 'move', 'click', 'press', 'release', 'wait', 'close', 'signal', 'write', 'remove'];
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
    const text = line.replace(/#.*/, '').trim();
    const words = text.split(/\s+/).filter((w) => w !== '');
    if (words.length === 0) return;
    const d = {line: i + 1, verb: words[0], args: words.slice(1)};
    const only = headlessOnly(d, text);
    if (only !== null) throw new Error(`line ${d.line} is for the headless host only (${only}): ${text}`);
    if (d.verb === 'folder') throw new Error(`line ${d.line}: the page has no folders: ${text}`);
    if (SETUP.includes(d.verb)) scenario.setup.push(d);
    else if (STEPS.includes(d.verb)) scenario.steps.push(d);
    else scenario.checks.push(d);
  });
  return scenario;
}

// The settings files of the "record" directives, as bytes.
function recordFiles(scenario) {
  const files = new Map();
  for (const d of scenario.setup) {
    if (d.verb !== 'record') continue;
    const name = d.args[0];
    const at = (Number(d.args[1]) - 1) * 128;
    const text = Buffer.from(d.args.slice(2).map(unescape).join(' '), 'latin1');
    let bytes = files.get(name) || Buffer.alloc(0);
    if (bytes.length < at + text.length) bytes = Buffer.concat([bytes, Buffer.alloc(at + text.length - bytes.length)]);
    text.copy(bytes, at);
    files.set(name, bytes);
  }
  return [...files].map(([name, bytes]) => [name, [...bytes]]);
}

function setupArg(scenario, verb) {
  const d = scenario.setup.find((s) => s.verb === verb);
  return d ? d.args : null;
}

async function play(page, d, layout) {
  const kb = page.keyboard, mouse = page.mouse;
  switch (d.verb) {
    case 'key': {
      let name = d.args[0];
      const held = [];
      for (let again = true; again;) {
        again = false;
        for (const [prefix, key] of MODIFIER_KEYS) {
          if (name.startsWith(prefix)) {
            held.push(key);
            name = name.slice(prefix.length);
            again = true;
          }
        }
      }
      const typed = layout ? layout[name] : undefined;
      const code = typed ? typed[0] : KEY_CODES[name];
      if (!code) throw new Error(`line ${d.line}: unknown key ${name}`);
      for (const k of held) await kb.down(k);
      if (typed) {
        // The key events of the player's layout: the position, and what it
        // types there.
        const shift = held.includes('ShiftLeft') || held.includes('ShiftRight');
        await page.evaluate((c, k, s) => {
          for (const type of ['keydown', 'keyup']) {
            window.dispatchEvent(new KeyboardEvent(type, {code: c, key: k, shiftKey: s, bubbles: true, cancelable: true}));
          }
        }, code, shift ? typed[2] : typed[1], shift);
      } else {
        await kb.press(code);
      }
      for (const k of held.reverse()) await kb.up(k);
      return;
    }
    case 'move': {
      const p = await b.pagePoint(page, Number(d.args[0]), Number(d.args[1]));
      await mouse.move(p.x, p.y);
      return;
    }
    case 'click':
    case 'press':
    case 'release': {
      const p = await b.pagePoint(page, Number(d.args[0]), Number(d.args[1]));
      const button = {right: 'right', middle: 'middle'}[d.args[2]] || 'left';
      await mouse.move(p.x, p.y);
      if (d.verb !== 'release') await mouse.down({button});
      if (d.verb !== 'press') await mouse.up({button});
      return;
    }
    case 'wait':
      await b.sleep(Number(d.args[0]));
      return;
    default:
      throw new Error(`line ${d.line}: ${d.verb} has no meaning in a page`);
  }
}

function expectedTones(dir) {
  const text = fs.readFileSync(path.join(dir, 'tones.txt'), 'utf8').trim();
  return text === '' ? [] : text.split('\n').map((l) => l.split(' ').map(Number));
}

// Every tone heard: its frequency and length, band-limited (no harmonic
// above the Nyquist frequency), rising from silence and falling back to it
// within a few milliseconds at its ends (no clicks).
const RAMP_LIMIT_S = 0.01;
async function heardTones(page) {
  const tones = await page.evaluate(() => window.__tones.map((t) => ({...t})));
  for (const t of tones) {
    const what = `the tone of ${t.frequency} Hz`;
    if (t.top === null || t.top * t.frequency > t.rate / 2) {
      throw new Error(`${what} is not band-limited (harmonic ${t.top} at ${t.rate} Hz)`);
    }
    const e = t.envelope || [];
    const first = e[0], rise = e[1], last = e[e.length - 1];
    const clean = e.length >= 3 && first[1] === 0 && Math.abs(first[2] - t.start) < 1e-9 && rise[1] > 0 &&
        rise[2] - t.start <= RAMP_LIMIT_S && last[1] === 0 && last[2] <= t.stop + 1e-9 &&
        t.stop - e[e.length - 2][2] <= RAMP_LIMIT_S;
    if (!clean) throw new Error(`${what} starts or stops with a click: ${JSON.stringify(e)} (${t.start} to ${t.stop})`);
  }
  return tones.map((t) => [t.frequency, Math.round((t.stop - t.start) * 1000)]);
}

async function checkTones(page, d, expected) {
  if (d.args[0] === 'none') await b.sleep(500);  // no tone means something only a while after the last step
  const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
  for (;;) {
    const heard = await heardTones(page);
    const same = JSON.stringify(heard) === JSON.stringify(expected);
    if (same) {
      console.log(`heard: ${heard.map((t) => `${t[0]} Hz ${t[1]} ms`).join('; ') || 'nothing'}`);
      return;
    }
    if (Date.now() > deadline) {
      throw new Error(`line ${d.line}: heard ${JSON.stringify(heard)}, the headless host played ${JSON.stringify(expected)}`);
    }
    await b.sleep(50);
  }
}

// The headless host's screens for the scenario, in a new folder.
function headlessScreens(file) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `kruxola-web-${path.basename(file, '.e2e')}-`));
  const dump = childProcess.spawnSync(process.env.HEADLESS_DUMP, [file, work], {stdio: 'inherit'});
  if (dump.status !== 0) throw new Error('the scenario does not hold on the headless host');
  const endedFile = path.join(work, 'ended-after');
  const endedAfter = fs.existsSync(endedFile) ? Number(fs.readFileSync(endedFile, 'utf8')) : -1;
  const screen = (n) => b.readPgm(path.join(work, `step-${String(n).padStart(3, '0')}.pgm`));
  const pointer = fs.readFileSync(path.join(work, 'pointer.txt'), 'utf8').trim().split('\n');
  return {dir: work, endedAfter, screen, pointer, remove: () => fs.rmSync(work, {recursive: true, force: true})};
}

// Plays the steps, each followed by the headless host's screen on the canvas
// (while the program runs).
async function playSteps(page, scenario, expected) {
  const layout = setupArg(scenario, 'layout');
  for (let i = 0; i < scenario.steps.length; i++) {
    await play(page, scenario.steps[i], layout ? LAYOUTS[layout[0]] : undefined);
    if (expected.endedAfter >= 0 && i + 1 >= expected.endedAfter) continue;  // the page says so instead
    const what = `step ${i + 1} (line ${scenario.steps[i].line})`;
    await b.expectCanvas(page, expected.screen(i + 1), what);
    await expectPointer(page, expected.pointer[i + 1], what);
  }
}

// The page's pointer over the picture is shown or hidden as the headless
// host's is.
async function expectPointer(page, want, what) {
  const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
  for (;;) {
    const cursor = await page.$eval('#stage', (e) => getComputedStyle(e).cursor);
    const got = cursor === 'none' ? 'hidden' : 'shown';
    if (got === want) return;
    if (Date.now() > deadline) throw new Error(`${what}: the pointer is ${got} (cursor ${cursor}), not ${want}`);
    await b.sleep(30);
  }
}

// The page's options for the scenario's set-up.
function pageOptions(scenario) {
  const screen = setupArg(scenario, 'screen');
  const clock = setupArg(scenario, 'clock');
  const audio = setupArg(scenario, 'audio');
  return {
    width: screen ? Number(screen[0]) : 640,
    height: screen ? Number(screen[1]) : 480,
    frozenAt: clock ? clock[1] : null,
    noAudio: audio !== null && audio[0] === 'none',
    files: recordFiles(scenario),
  };
}

async function run(file) {
  const name = path.basename(file, '.e2e');
  const scenario = readScenario(file);
  for (const d of [...scenario.setup, ...scenario.steps]) {
    if (['program', 'close', 'signal'].includes(d.verb)) throw new Error(`line ${d.line}: ${d.verb} has no page to act on`);
  }
  const expected = headlessScreens(file);
  const expectedDir = expected.dir;
  const endedAfter = expected.endedAfter;

  const {server, url} = await b.startServer(process.env.WEB_DIR);
  const browser = await b.launch();
  try {
    const {page, errors} = await b.openPage(browser, url, pageOptions(scenario));
    await b.expectCanvas(page, expected.screen(0), 'the first screen');
    await expectPointer(page, expected.pointer[0], 'the first screen');
    await playSteps(page, scenario, expected);
    for (const d of scenario.checks) {
      if (d.verb === 'exit') {
        const status = Number(d.args[0]);
        await page.waitForFunction((s) => window.kruxola.status.ended === s, {timeout: b.SCREEN_TIMEOUT_MS}, status)
            .catch(() => { throw new Error(`line ${d.line}: the page does not show the program ended with ${status}`); });
        const shown = await page.$eval('#ended', (e) => !e.hidden);
        if (!shown) throw new Error('the page does not say that the program ended');
      } else if (d.verb === 'tones') {
        await checkTones(page, d, expectedTones(expectedDir));
      } else {
        throw new Error(`line ${d.line}: ${d.verb} cannot be checked in a page`);
      }
    }
    if (endedAfter < 0 && (await page.evaluate(() => window.kruxola.status.ended)) !== null) {
      throw new Error('the program ended in the page, but not on the headless host');
    }
    const reported = await b.pageErrors(page, errors);
    if (reported.length > 0) throw new Error('the page reported: ' + reported.join('; '));
    console.log(`[${name}] ok in ${b.ENGINE}: ${scenario.steps.length} steps`);
  } finally {
    await browser.close();
    server.close();
    expected.remove();
  }
}

module.exports = {readScenario, recordFiles, headlessScreens, playSteps, pageOptions, play, KEY_CODES};

if (require.main === module) {
  run(process.argv[2]).then(() => process.exit(0), (e) => {
    console.error(`[${path.basename(process.argv[2] || '', '.e2e')}] FAIL: ${e.message}`);
    process.exit(1);
  });
}
