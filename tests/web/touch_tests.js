// The page played by touch alone, in Chromium's touch emulation at a
// phone's size, upright and on its side: real touch events on the on-screen
// keys and on the picture, the canvas compared with the headless host's
// screens after every step, as the scenarios are.
//
//   node touch_tests.js keypad_game   a whole one-player keypad game, then the give-up question, upright;
//                                     the sound starts with the first tap and is closed between tones;
//                                     taps and drags neither zoom nor scroll the page
//   node touch_tests.js mouse_game    a mouse game (taps on the cells) won, past the continue prompt with
//                                     the Space key, and given up by taps in the question, on its side
//   node touch_tests.js name          a name typed in the control-setup program through the device's
//                                     keyboard (the text field), which comes and goes with the name; a
//                                     letter beyond ASCII typed as the font shows it, one it cannot show
//                                     left out
//
// The environment is the same as scenario.js's; the engine is Chromium.
'use strict';
const b = require('./browser.js');
const s = require('./scenario.js');
const {scenario, check, overlaps, main} = require('./page_tests.js');

const UPRIGHT = {width: 390, height: 844};
const ON_ITS_SIDE = {width: 844, height: 390};

async function centre(page, selector) {
  const r = await page.evaluate((sel) => {
    const e = document.querySelector(sel);
    if (!e || e.offsetParent === null) return null;
    const box = e.getBoundingClientRect();
    return {x: box.left + box.width / 2, y: box.top + box.height / 2, width: box.width, height: box.height};
  }, selector);
  if (r === null) throw new Error(`${selector} is not on the page`);
  return r;
}

// One step of a scenario by touch: a key is the on-screen key of the same
// code, a click a tap on the picture.
async function touchStep(page, d) {
  const t = page.raw.touchscreen;
  switch (d.verb) {
    case 'key': {
      const code = s.KEY_CODES[d.args[0]];
      if (!code) throw new Error(`line ${d.line}: ${d.args[0]} is no key the on-screen keys have`);
      const key = await centre(page, `#touch button[data-code="${code}"]`);
      check(key.width >= 44 && key.height >= 44, `the key ${code} is ${key.width} x ${key.height} CSS pixels`);
      await t.tap(key.x, key.y);
      return;
    }
    case 'click': {
      const p = await b.pagePoint(page, Number(d.args[0]), Number(d.args[1]));
      await t.tap(p.x, p.y);
      return;
    }
    case 'wait':
      await b.sleep(Number(d.args[0]));
      return;
    default:
      throw new Error(`line ${d.line}: ${d.verb} is not played by touch here`);
  }
}

async function playByTouch(page, c, from = 0, to = c.parsed.steps.length) {
  for (let i = from; i < to; i++) {
    await touchStep(page, c.parsed.steps[i]);
    await b.expectCanvas(page, c.expected.screen(i + 1), `step ${i + 1} (line ${c.parsed.steps[i].line}) by touch`);
  }
}

async function openPhone(browser, url, c, size) {
  const {page, errors} = await b.openPage(browser, url, {...c.options, phone: size});
  const shown = await page.evaluate(() => ({
    keys: !document.getElementById('touch').hidden, coarse: matchMedia('(pointer: coarse)').matches,
    width: document.getElementById('screen').getBoundingClientRect().width,
  }));
  check(shown.coarse && shown.keys, `a touch screen shows no on-screen keys: ${JSON.stringify(shown)}`);
  if (size.width < size.height) check(Math.abs(shown.width - size.width) <= 1, `upright, the picture is ${shown.width} wide`);
  await b.expectCanvas(page, c.expected.screen(0), 'the first screen');
  await controlsWhole(page, size);
  return {page, errors};
}

// Every part of the page inside the window and whole (no text spilling out
// of its box), none over another: the picture, the on-screen keys, the help
// line and the bar.  Their texts may still change just after the start (where
// the settings are kept), so the page is given a moment to lay itself out.
async function controlsWhole(page, size) {
  const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
  for (;;) {
    const parts = await page.evaluate(() => ['screen', 'touch', 'help', 'bar'].map((id) => {
      const e = document.getElementById(id);
      const r = e.getBoundingClientRect();
      return {id, left: r.left, top: r.top, right: r.right, bottom: r.bottom,
              spills: id === 'screen' ? 0 : e.scrollHeight - e.clientHeight};
    }));
    const faults = [];
    for (const p of parts) {
      if (p.left < -0.5 || p.top < -0.5 || p.right > size.width + 0.5 || p.bottom > size.height + 0.5) {
        faults.push(`${p.id} ${JSON.stringify(p)} leaves the ${size.width} x ${size.height} window`);
      }
      if (p.spills > 1) faults.push(`${p.id}'s text spills ${p.spills} px out of its box`);
    }
    for (let i = 0; i < parts.length; i++) {
      for (let j = i + 1; j < parts.length; j++) {
        if (overlaps(parts[i], parts[j])) faults.push(`${parts[i].id} lies over ${parts[j].id}`);
      }
    }
    if (faults.length === 0) return;
    if (Date.now() > deadline) throw new Error(`${size.width} x ${size.height}: ${faults.join('; ')}`);
    await b.sleep(50);
  }
}

async function noErrors(page, errors) {
  const reported = await b.pageErrors(page, errors);
  check(reported.length === 0, 'the page reported: ' + reported.join('; '));
}

// The state of the page's latest sound output.
const audioState = (page) => page.evaluate(() => {
  const c = window.__contexts[window.__contexts.length - 1];
  return c ? c.state : 'none';
});
async function untilAudio(page, want, what) {
  const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
  for (;;) {
    const state = await audioState(page);
    if (state === want) return;
    if (Date.now() > deadline) throw new Error(`${what}: the sound output is ${state}, not ${want}`);
    await b.sleep(50);
  }
}

async function keypadGame(browser, url) {
  const c = scenario(`clock frozen 10:00:00
record data.DAT 2 1
key Return      # ONE PLAYER MODE on the keypad (the setting is KEYPAD)
key KP_Begin    # cross in the centre; a ring bottom middle
key KP_End      # cross bottom left; the ring top right blocks the diagonal
key KP_Next     # cross bottom right; the ring top left blocks the other one
key KP_Up       # cross top middle; a ring middle right
key KP_Left     # cross middle left fills the board: the continue prompt
key space       # the next game on an empty board
key KP_Home     # a cross top left
key Escape      # GIVE UP ?
key Left        # Yes framed
key Return      # given up: the title screen
`);
  const {page, errors} = await openPhone(browser, url, c, UPRIGHT);
  check((await audioState(page)) === 'none', 'the page made its sound output before any tap');
  await playByTouch(page, c, 0, 1);
  // The first tap starts the sound; with no tone the output is closed again.
  await untilAudio(page, 'closed', 'after the first tap, with no tone');
  check(await page.evaluate(() => window.__contexts.length === 1), 'more than one sound output');
  await playByTouch(page, c, 1);
  // Taps and a drag on the picture and the keys neither zoom nor scroll the page.
  const client = await page.raw.createCDPSession();
  const middle = await b.pagePoint(page, 320, 240);
  for (let i = 0; i < 2; i++) await page.raw.touchscreen.tap(middle.x, middle.y);
  const drag = async (x, y0, y1) => {
    await client.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y: y0}]});
    for (let k = 1; k <= 8; k++) {
      await client.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x, y: y0 + (y1 - y0) * k / 8}]});
    }
    await client.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  };
  const startsBefore = await page.evaluate(() => window.kruxola.status.starts);
  await drag(middle.x, 10, 600);  // pulled down from the top: no reload
  await drag(middle.x, 600, 10);
  await b.sleep(300);
  const view = await page.evaluate(() => ({scale: visualViewport.scale, x: scrollX, y: scrollY, nav: performance.getEntriesByType('navigation').length, starts: window.kruxola.status.starts}));
  check(view.scale === 1 && view.x === 0 && view.y === 0, `the page moved under the fingers: ${JSON.stringify(view)}`);
  check(view.starts === startsBefore && view.nav === 1, 'the page was reloaded or the program restarted under the fingers');
  await noErrors(page, errors);
}

async function mouseGame(browser, url) {
  const c = scenario(`clock frozen 15:30:45
record data.DAT 1 2
record data.DAT 2 3
key Return        # ONE PLAYER MODE with the mouse
click 310 250     # cross in the centre; a ring bottom right
click 430 370     # on that ring: nothing
wait 100
click 190 130     # cross top left; a ring bottom middle
click 190 370     # cross bottom left; a ring top right
click 190 250     # cross middle left: the left column, 1 : 0 and the prompt
key space         # the next game, 1 : 0 kept
key Escape        # GIVE UP ?
click 282 247     # selects Yes
click 282 247     # and answers it: the title screen
`);
  const {page, errors} = await openPhone(browser, url, c, ON_ITS_SIDE);
  const layout = await page.$eval('#screen', (e) => e.dataset.layout);
  check(layout === 'beside', `on its side, the keys are ${layout} the picture`);
  await playByTouch(page, c, 0, 7);
  // The win's two tones, heard, then the output is closed again.
  await page.waitForFunction(() => window.__tones.length >= 2, {timeout: b.SCREEN_TIMEOUT_MS}).catch(() => {});
  const tones = await page.evaluate(() => window.__tones.map((t) => Math.round(t.frequency)));
  check(JSON.stringify(tones) === '[870,570]', `the win sounded ${JSON.stringify(tones)}, ` +
        `sound output ${JSON.stringify(await page.evaluate(() => [window.__contexts.map((c) => c.state), window.__errors]))}`);
  await untilAudio(page, 'running', 'while the tones sound');
  await untilAudio(page, 'closed', 'after the tones');
  await playByTouch(page, c, 7);
  await noErrors(page, errors);
}

async function name(browser, url) {
  // A letter beyond ASCII, as a phone's keyboard types it; the expected
  // screens are those of a German keyboard typing the same name.
  const typed = 'Jürgen';
  const KEY_NAMES = {'ü': 'udiaeresis'};
  const keys = [...typed].map((ch) => (KEY_NAMES[ch] ? `key ${KEY_NAMES[ch]}` : /[A-Z]/.test(ch)
    ? `key shift+${ch.toLowerCase()}` : `key ${ch}`)).join('\n');
  const c = scenario(`layout de
controls
key Down
key Down
key Return      # CONTROL SETUP
key Down
key Down        # the first player's name: the device's keyboard comes up
${keys}
key Up          # the level: the keyboard goes
key Escape      # back to the game unsaved
`);
  const {page, errors} = await openPhone(browser, url, c, UPRIGHT);
  const field = () => page.evaluate(() => document.activeElement === document.getElementById('typing'));
  const nameAt = 5;
  await playByTouch(page, c, 0, nameAt - 1);
  check(!(await field()), 'the text field has the focus before a name is selected');
  await playByTouch(page, c, nameAt - 1, nameAt);
  check(await field(), 'a selected name does not bring up the text field');
  // What a device's keyboard sends: the text, inserted into the field.
  const client = await page.raw.createCDPSession();
  // The euro sign, which the font cannot show, is left out of the name.
  for (const ch of typed) {
    await client.send('Input.insertText', {text: ch});
    if (ch === 'ü') await client.send('Input.insertText', {text: '€'});
  }
  await b.expectCanvas(page, c.expected.screen(nameAt + typed.length), `"${typed}" typed through the text field`);
  check((await page.$eval('#typing', (e) => e.value)) === '', 'the text field keeps what was typed');
  await playByTouch(page, c, nameAt + typed.length, nameAt + typed.length + 1);
  check(!(await field()), 'the text field keeps the focus after the name');
  await playByTouch(page, c, nameAt + typed.length + 1);
  await noErrors(page, errors);
}

const CHECKS = {keypad_game: keypadGame, mouse_game: mouseGame, name};

if (require.main === module) {
  if (b.ENGINE !== 'chromium') throw new Error('touch is emulated in Chromium only');
  main(CHECKS);
}
