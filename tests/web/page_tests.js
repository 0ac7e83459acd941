// What only the page has, tested in the engine WEB_ENGINE names:
//
//   node page_tests.js reload           settings saved by the control-setup program survive a reload
//   node page_tests.js play_again       the page says the program ended, and starts it again
//   node page_tests.js keys             the game's keys do not scroll or navigate, the browser's stay its own;
//                                       no context menu over the picture
//   node page_tests.js resize           every window size shows the largest picture that fits beside the controls
//   node page_tests.js storage_blocked  blocked storage: said once, and the game plays on empty files
//   node page_tests.js idle             a waiting program is not woken, and draws nothing
//   node page_tests.js locks            Num Lock and Caps Lock are the program's own
//   node page_tests.js fullscreen       Alt+Enter and the button: full screen and back, unseen by the program
//   node page_tests.js offline          once visited, the game starts and plays with the network gone; a
//                                       version published meanwhile is the one taken on the next visit
//   node page_tests.js served_plainly   the program's code served with no type of its own still starts;
//                                       code that cannot be had is said so on the page
//
// Screens are compared with the headless host's, as in scenario.js; the
// environment is the same.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const b = require('./browser.js');
const s = require('./scenario.js');

// A scenario written for the occasion, with the headless host's screens;
// its folders go when the check is over.
const made = [];
function scenario(text) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kruxola-web-page-'));
  const file = path.join(folder, 'case.e2e');
  fs.writeFileSync(file, text);
  const parsed = s.readScenario(file);
  const expected = s.headlessScreens(file);
  made.push(folder, expected.dir);
  return {parsed, expected, options: s.pageOptions(parsed), file};
}

// The page shows the headless host's first screen, then plays the steps.
async function playAll(page, c) {
  await b.expectCanvas(page, c.expected.screen(0), 'the first screen');
  await s.playSteps(page, c.parsed, c.expected);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Whether two boxes (left, top, right, bottom) share more than a sliver.
function overlaps(a, z) {
  return Math.min(a.right, z.right) - Math.max(a.left, z.left) > 0.5 &&
         Math.min(a.bottom, z.bottom) - Math.max(a.top, z.top) > 0.5;
}

// The clock runs: the browser's storage tells changed files by their times.
const SAVE_NAMES = `controls
key Down
key Down
key Return      # CONTROL SETUP
key Right       # the mouse
key Down
key Down
key shift+z
key o
key e
key Return
key shift+m
key a
key x
key Return
key Return      # saved: the game's title screen again
`;

// A settings file as a scenario's record lines.
function records(name, bytes) {
  let text = '';
  for (let k = 0; k * 128 < bytes.length; k++) {
    const record = bytes.slice(k * 128, k * 128 + 128);
    while (record.length > 0 && record[record.length - 1] === 0) record.pop();
    if (record.length === 0) continue;
    const escaped = record.map((c) => `\\x${c.toString(16).padStart(2, '0')}`).join('');
    text += `record ${name} ${k + 1} ${escaped}\n`;
  }
  return text;
}

async function reload(browser, url) {
  const save = scenario(SAVE_NAMES);
  const {page} = await b.openPage(browser, url, save.options);
  await playAll(page, save);
  // Saved to the browser's storage when the control-setup program handed over.
  await page.waitForFunction(() => window.kruxola.status.saves > 0 && !window.kruxola.status.unsaved,
                             {timeout: b.SCREEN_TIMEOUT_MS});
  const files = async () => page.evaluate(() => ({
    data: window.kruxola.readFile('data.DAT'), names: window.kruxola.readFile('DATa.DAT'),
  }));
  const before = await files();
  check(before.data.length > 0 && before.names.length > 0, 'the control-setup program saved nothing');

  await b.gotoGame(page, url);  // a reload: the same page address, a new document
  const after = await files();
  check(JSON.stringify(after) === JSON.stringify(before),
        `the settings files changed across the reload: ${JSON.stringify(before)} became ${JSON.stringify(after)}`);
  // The reloaded game shows what a game started on these files shows.
  const show = scenario(`${records('data.DAT', after.data)}${records('DATa.DAT', after.names)}` +
                        'key Down\nkey Return    # the two-player screen with the saved names\n');
  await playAll(page, show);
}

async function playAgain(browser, url) {
  const farewell = scenario('key Up\nkey Return\nkey Left\nkey Return\nkey space\nexit 0\n');
  const {page} = await b.openPage(browser, url, farewell.options);
  await playAll(page, farewell);
  await page.waitForFunction(() => window.kruxola.status.ended === 0, {timeout: b.SCREEN_TIMEOUT_MS});
  check(await page.$eval('#ended', (e) => !e.hidden), 'the page does not say that the program ended');
  // Keys while the program is over start nothing but the offered restart.
  await page.keyboard.press('ArrowDown');
  await b.sleep(100);
  check((await page.evaluate(() => window.kruxola.status.ended)) === 0, 'a key other than Enter or Space restarted');
  await page.click('#again');
  const fresh = scenario('key Down\n');
  await playAll(page, fresh);  // a fresh title screen, and it takes keys
  check(await page.$eval('#ended', (e) => e.hidden), 'the page still says that the program ended');
}

async function keys(browser, url) {
  const {page, context} = await b.openPage(browser, url, {noNavigation: true});
  await b.gotoGame(page, url + '?before');  // somewhere to go back to
  // Left only once its first writes are saved: WebKit keeps a page left in
  // the middle of a save in its back-forward cache with the save's
  // transaction open, and the next page's read of storage waits behind it.
  await page.waitForFunction(() => !window.kruxola.status.unsaved, {timeout: b.SCREEN_TIMEOUT_MS});
  await b.gotoGame(page, url);
  const historyLength = await page.evaluate(() => history.length);
  // Room to scroll, had the page let the keys scroll it.
  await page.evaluate(() => {
    document.documentElement.style.overflow = document.body.style.overflow = 'auto';
    const tall = document.createElement('div');
    tall.style.height = '5000px';
    document.body.appendChild(tall);
    window.__prevented = [];
    window.addEventListener('keydown', (e) => window.__prevented.push([e.code, e.defaultPrevented]));
  });
  const GAME_KEYS = ['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'PageDown', 'PageUp', 'End', 'Home',
                     'Space', 'Backspace', 'Escape', 'Tab', 'Numpad2', 'Numpad3', 'Numpad8', 'KeyA', 'Slash', 'Quote'];
  for (const code of GAME_KEYS) await page.keyboard.press(code);
  const gamePrevented = new Map(await page.evaluate(() => window.__prevented));
  // The browser's own shortcuts stay the browser's.
  await page.evaluate(() => { window.__prevented.length = 0; });
  const BROWSER_KEYS = [['ControlLeft', 'KeyL'], ['AltLeft', 'ArrowLeft'], [null, 'F5'], [null, 'F12'],
                        ['ControlLeft', 'Equal']];
  for (const [held, code] of BROWSER_KEYS) {
    if (held) await page.keyboard.down(held);
    await page.keyboard.down(code);
    await page.keyboard.up(code);
    if (held) await page.keyboard.up(held);
  }
  // A right click on the picture opens no menu (the game has the button).
  await page.evaluate(() => {
    window.__menus = [];
    window.addEventListener('contextmenu', (e) => window.__menus.push(e.defaultPrevented));
  });
  const middle = await b.pagePoint(page, 320, 240);
  await page.mouse.click(middle.x, middle.y, {button: 'right'});
  await b.sleep(200);
  const menus = await page.evaluate(() => window.__menus);
  check(menus.length === 1 && menus[0] === true, `the context menu over the picture: ${JSON.stringify(menus)}`);
  const seen = await page.evaluate(() => ({
    prevented: window.__prevented, scroll: [window.scrollX, window.scrollY], href: location.href,
    history: history.length,
  }));
  const prevented = new Map(seen.prevented);
  for (const code of GAME_KEYS) check(gamePrevented.get(code) === true, `${code} was left to the page`);
  for (const [, code] of BROWSER_KEYS) check(prevented.get(code) === false, `${code} with its modifier was kept from the browser`);
  check(seen.scroll[0] === 0 && seen.scroll[1] === 0, `the page scrolled to ${seen.scroll}`);
  check(seen.href === url && seen.history === historyLength, `the page navigated to ${seen.href}`);
  await b.closeContext(page, context);
}

// Every window gets the largest picture the page's controls leave room for:
// a whole factor of device pixels, exact to the device pixel and centred in
// its room; where no whole factor does (a phone), the largest size that
// fits, still without a blended pixel.
async function resize(browser, url) {
  const {page} = await b.openPage(browser, url, {width: 640, height: 480});
  const indices = await b.canvasIndices(page);
  const CASES = [  // the whole window in CSS pixels, its device pixel ratio, the picture expected
    {width: 640, height: 480 + b.BAR_HEIGHT, dpr: 1, scale: 1, layout: 'below'},
    {width: 1279, height: 959 + b.BAR_HEIGHT, dpr: 1, scale: 1},
    {width: 1280, height: 960 + b.BAR_HEIGHT, dpr: 1, scale: 2, layout: 'below'},
    {width: 1920, height: 969, dpr: 1, scale: 2, layout: 'beside'},  // a maximised window on a 1080p screen
    {width: 1000, height: 1500, dpr: 1, scale: 1},
    {width: 960, height: 720 + b.BAR_HEIGHT, dpr: 2, scale: 3},  // 1920 x 1440 device pixels
    {width: 700, height: 500 + b.BAR_HEIGHT, dpr: 1.5, scale: 1},
    {width: 1100, height: 800 + b.BAR_HEIGHT, dpr: 1.25, scale: 2},
    {width: 1536, height: 776, dpr: 1.25, scale: 2},  // the 1080p window at 125 % zoom
    // and at 300 %: factor 1 would fill a third of the window, factor 2 does
    // not fit beside the controls (three times their size too)
    {width: 640, height: 323, dpr: 3, scale: 'fit'},
    {width: 600, height: 450, dpr: 1, scale: 'fit'},  // not even factor 1 fits
    {width: 390, height: 844, dpr: 3, scale: 'fit', wholeWidth: true},  // a phone upright
  ];
  for (const c of CASES) {
    const what = `${c.width} x ${c.height} at ${c.dpr}`;
    if (c.dpr !== 1 && !page.supportsDeviceScale) {
      console.log(`${what}: not in ${b.ENGINE}, whose driver cannot set the device scale`);
      continue;
    }
    await page.setViewport({width: c.width, height: c.height, deviceScaleFactor: c.dpr});
    await b.sleep(200);
    const shot = await page.screenshot();
    const r = await page.evaluate(() => {
      const box = (id) => {
        const e = document.getElementById(id).getBoundingClientRect();
        return {left: e.left, top: e.top, right: e.right, bottom: e.bottom, width: e.width, height: e.height};
      };
      const canvas = document.getElementById('screen');
      return {picture: box('screen'), stage: box('stage'), controls: box('controls'), layout: canvas.dataset.layout};
    });
    const px = (v) => Math.round(v * c.dpr);
    const pic = {left: px(r.picture.left), top: px(r.picture.top), width: px(r.picture.width),
                 height: px(r.picture.height)};
    // The picture inside the window and clear of the controls.
    check(r.picture.left >= -1e-6 && r.picture.top >= -1e-6 && r.picture.right <= c.width + 1e-6 &&
          r.picture.bottom <= c.height + 1e-6, `${what}: the picture ${JSON.stringify(r.picture)} leaves the window`);
    check(!overlaps(r.picture, r.controls), `${what}: the picture ${JSON.stringify(r.picture)} lies under the controls ` +
                    JSON.stringify(r.controls));
    if (c.layout) check(r.layout === c.layout, `${what}: the controls are ${r.layout} the picture, not ${c.layout}`);
    const whole = c.scale !== 'fit';
    if (whole) {
      check(pic.width === 640 * c.scale && pic.height === 480 * c.scale,
            `${what}: the picture is ${pic.width} x ${pic.height} device pixels, not scaled by ${c.scale}`);
      // Centred in its room to within the step of CSS pixels that fall on whole device pixels.
      const slack = 2 * c.dpr * 4;
      const room = {left: px(r.stage.left), top: px(r.stage.top), width: px(r.stage.width), height: px(r.stage.height)};
      check(Math.abs(pic.left - room.left - (room.width - pic.width) / 2) <= slack &&
            Math.abs(pic.top - room.top - (room.height - pic.height) / 2) <= slack,
            `${what}: the picture at (${pic.left}, ${pic.top}) is not centred in ${JSON.stringify(room)}`);
    } else {
      // The largest that fits: one side fills its room.
      const fillsWidth = Math.abs(r.picture.width - r.stage.width) <= 1;
      const fillsHeight = Math.abs(r.picture.height - r.stage.height) <= 1;
      check(fillsWidth || fillsHeight, `${what}: the fitted picture ${JSON.stringify(r.picture)} fills no side of ${JSON.stringify(r.stage)}`);
      if (c.wholeWidth) check(Math.abs(r.picture.width - c.width) <= 1, `${what}: the picture is ${r.picture.width} wide`);
    }
    // Every device pixel of the picture's room: the picture scaled (exactly,
    // at a whole factor; at a fitted size, each pixel one of the picture's own
    // colours, never a blend), black around it.
    const colours = new Set(b.PALETTE.filter((rgb, i) => indices.includes(i)));
    const room = {x0: px(r.stage.left), y0: px(r.stage.top), x1: px(r.stage.right), y1: px(r.stage.bottom)};
    let wrong = 0, first = null;
    for (let y = room.y0; y < Math.min(room.y1, shot.height); y++) {
      for (let x = room.x0; x < Math.min(room.x1, shot.width); x++) {
        const o = 4 * (y * shot.width + x);
        const rgb = (shot.rgba[o] << 16) | (shot.rgba[o + 1] << 8) | shot.rgba[o + 2];
        const inside = x >= pic.left && y >= pic.top && x < pic.left + pic.width && y < pic.top + pic.height;
        let ok;
        if (!inside) ok = rgb === 0;
        else if (whole) ok = rgb === b.PALETTE[indices[Math.floor((y - pic.top) / c.scale) * 640 + Math.floor((x - pic.left) / c.scale)]];
        else ok = colours.has(rgb);
        if (!ok) {
          wrong++;
          if (first === null) first = `(${x}, ${y}) is ${rgb.toString(16)}`;
        }
      }
    }
    check(wrong === 0, `${what}: ${wrong} device pixels are not the picture ${whole ? 'scaled by ' + c.scale : 'fitted'}, ` +
                       `black around it; ${first}`);
    console.log(`${what}: ${whole ? 'scaled by ' + c.scale : `fitted, ${r.picture.width} x ${r.picture.height} CSS pixels`}, ` +
                `controls ${r.layout}, every device pixel right`);
  }
}

async function storageBlocked(browser, url) {
  const c = scenario('controls\nkey Down\nkey Down\nkey Return\nkey Escape   # the control-setup program and back\n' +
                     'key Down\nkey Return   # the two-player screen on empty files\n');
  const {page} = await b.openPage(browser, url, {...c.options, blockStorage: true});
  await playAll(page, c);
  const note = await page.evaluate(() => ({
    storage: window.kruxola.status.storage, text: document.getElementById('note').textContent,
    kept: document.getElementById('kept').textContent,
    all: document.body.innerText,
  }));
  check(note.storage === 'blocked', `the page took its storage for ${note.storage}`);
  check(note.kept === 'Settings not kept: storage is blocked', `below the picture: "${note.kept}"`);
  check(/does not let the page keep files/.test(note.text), 'the page does not say that the settings are not kept');
  const times = note.all.split('does not let the page keep files').length - 1;
  check(times === 1, `the page says it ${times} times`);
}

// Alt+Enter and the button switch to full screen and back; the program sees
// neither, and the picture is laid out afresh for the screen.
async function fullscreen(browser, url) {
  const c = scenario('key Down\n');
  const {page} = await b.openPage(browser, url, c.options);
  await b.expectCanvas(page, c.expected.screen(0), 'the first screen');
  const state = () => page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {full: document.fullscreenElement !== null, width: r.width, innerWidth, innerHeight,
            bar: getComputedStyle(document.getElementById('bar')).display};
  });
  const until = async (full, what) => {
    const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
    for (;;) {
      const now = await state();
      if (now.full === full) return now;
      if (Date.now() > deadline) throw new Error(`${what}: full screen is ${now.full}`);
      await b.sleep(50);
    }
  };
  await page.keyboard.down('AltLeft');
  await page.keyboard.press('Enter');
  await page.keyboard.up('AltLeft');
  const on = await until(true, 'Alt+Enter');
  check(on.bar === 'none', 'the bar below the picture stays in full screen');
  const k = Math.max(1, Math.floor(Math.min(on.innerWidth / 640, on.innerHeight / 480)));
  check(on.width === 640 * k, `in full screen (${on.innerWidth} x ${on.innerHeight}) the picture is ${on.width} wide`);
  await page.keyboard.down('AltLeft');
  await page.keyboard.press('Enter');
  await page.keyboard.up('AltLeft');
  await until(false, 'Alt+Enter again');
  // The window's own change outlasts the page's event by a moment, and
  // WebKit refuses a request made meanwhile, as it would a player's.
  await b.sleep(500);
  await page.click('#fullscreen');
  await until(true, 'the full-screen button');
  await page.evaluate(() => document.exitFullscreen());
  await until(false, 'leaving full screen');
  // The program saw none of it: its screen is unchanged, and it still takes keys.
  await b.expectCanvas(page, c.expected.screen(0), 'after full screen and back');
  await s.playSteps(page, c.parsed, c.expected);
}

// A program waiting for input sleeps until it comes: not one wake-up, not
// one picture while nothing happens.
async function idle(browser, url) {
  const c = scenario('key Down\nkey Return    # the two-player screen, waiting for a move\n');
  const {page} = await b.openPage(browser, url, c.options);
  for (const [what, steps] of [['the title screen', 0], ['the two-player screen', 2]]) {
    if (steps > 0) await s.playSteps(page, c.parsed, c.expected);
    else await b.expectCanvas(page, c.expected.screen(0), what);
    await b.sleep(300);  // what a screen may still do once drawn
    const before = await page.evaluate(() => ({...window.kruxola.status}));
    await b.sleep(2000);
    const after = await page.evaluate(() => ({...window.kruxola.status}));
    check(after.wakes === before.wakes && after.presents === before.presents,
          `${what}: woken ${after.wakes - before.wakes} times and drawn ${after.presents - before.presents} ` +
          'times while nothing happened');
  }
}

// Num Lock and Caps Lock are the program's own: their presses reach it, and
// the browser's lock states count for nothing.
async function locks(browser, url) {
  const c = scenario(`controls
key Num_Lock    # on at the title screen; the game switches it off again
key Down
key Down
key Return      # the control-setup program
key Down
key Down        # the first player's name
key Caps_Lock
key a
key b
key Caps_Lock
key c
key Num_Lock
key KP_Home     # a digit with Num Lock on
key Return
key Return
key Return      # saved: the game again
key Return      # ONE PLAYER MODE
key Num_Lock
key KP_Begin    # with Num Lock on the keypad types a digit, not a move
`);
  const {page} = await b.openPage(browser, url, c.options);
  await playAll(page, c);
}

// The page's kept files (sw.js): once the page has been visited, it starts
// and plays with the network gone; a version published in between is the
// one the next visit shows, online and then offline.
async function offline(browser, url, server) {
  const c = scenario(`clock frozen 10:00:00
record data.DAT 2 1
key Return      # ONE PLAYER MODE on the keypad
key KP_Begin
key KP_End
key KP_Next
key KP_Up
key KP_Left     # a drawn game: the continue prompt
key space       # the next game
`);
  const {page} = await b.openPage(browser, url, c.options);
  await b.expectCanvas(page, c.expected.screen(0), 'the first visit');
  const kept = () => page.evaluate(async () => ({
    controlled: navigator.serviceWorker.controller !== null,
    caches: await caches.keys(),
    published: (document.querySelector('meta[name=published]') || {content: null}).content,
  }));
  const until = async (want, what) => {
    const deadline = Date.now() + 2 * b.SCREEN_TIMEOUT_MS;
    for (;;) {
      const now = await kept();
      if (want(now)) return now;
      if (Date.now() > deadline) throw new Error(`${what}: ${JSON.stringify(now)}`);
      await b.sleep(100);
    }
  };
  const first = await until((k) => k.controlled && k.caches.length === 1, 'the files are not kept after a visit');
  // A new version: another page and another worker (whose version differs).
  b.publish((name, bytes) => {
    if (name === '/index.html') return Buffer.from(bytes.toString('utf8').replace('<head>', '<head><meta name="published" content="2">'));
    if (name === '/sw.js') return Buffer.from(bytes.toString('utf8').replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-2'"));
    return bytes;
  });
  await b.gotoGame(page, url);
  const second = await until((k) => k.published === '2' && k.caches.length === 1 && k.caches[0] !== first.caches[0],
                             'the next visit after a new version was published');
  check(second.caches[0] === first.caches[0] + '-2', `the files are kept as ${second.caches[0]}`);
  // The network gone: nothing answers at the page's address any more.
  server.close();
  server.closeAllConnections();
  await b.gotoGame(page, url);
  const third = await kept();
  check(third.published === '2', 'offline, the page is not the version published last');
  await playAll(page, c);
}

// Static hosts as they are: one that names the program's code by no type
// of its own still starts the game (the page compiles it from its bytes);
// where the code cannot be had at all, the page says so below the picture.
async function servedPlainly(browser, url) {
  const c = scenario('key Down\nkey Return    # TWO PLAYER MODE\n');
  b.publish((name, bytes) => (name === '/kruxola.wasm' ? {bytes, type: 'application/octet-stream'} : bytes));
  const {page, context, errors} = await b.openPage(browser, url, c.options);
  await playAll(page, c);
  const seen = await b.pageErrors(page, errors);
  check(seen.length === 0, `served as application/octet-stream: ${seen.join('; ')}`);
  await b.closeContext(page, context);

  b.publish((name, bytes) => (name === '/kruxola.wasm' ? null : bytes));
  const missing = await b.openPage(browser, url, {noNavigation: true});
  await missing.page.goto(url);
  await missing.page.waitForFunction(() => /could not be loaded .*404.*Reload the page/.test(
      document.getElementById('note').textContent), {timeout: b.SCREEN_TIMEOUT_MS});
  b.publish(null);
}

const CHECKS = {
  idle, locks, reload, play_again: playAgain, keys, resize, storage_blocked: storageBlocked, fullscreen, offline,
  served_plainly: servedPlainly,
};

// Runs the check the command line names, from a table of checks, in a
// fresh browser and server; the status says how it went.
async function runCheck(checks, name) {
  const test = checks[name];
  if (!test) throw new Error(`no check ${name}; there are ${Object.keys(checks).join(', ')}`);
  const {server, url} = await b.startServer(process.env.WEB_DIR);
  const browser = await b.launch();
  try {
    await test(browser, url, server);
    console.log(`[${name}] ok in ${b.ENGINE}`);
  } finally {
    await browser.close();
    if (server.listening) server.close();
    cleanUp();
  }
}

function main(checks) {
  runCheck(checks, process.argv[2]).then(() => process.exit(0), (e) => {
    console.error(`[${process.argv[2]}] FAIL: ${e.stack}`);
    process.exit(1);
  });
}

function cleanUp() {
  for (const folder of made.splice(0)) fs.rmSync(folder, {recursive: true, force: true});
}

module.exports = {scenario, playAll, check, overlaps, main, records, SAVE_NAMES};

if (require.main === module) main(CHECKS);
