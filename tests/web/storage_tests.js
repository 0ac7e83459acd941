// The settings in the browser's storage, with several tabs of the page, in
// the engine WEB_ENGINE names:
//
//   node storage_tests.js two_tabs        A saves, the untouched B is hidden and closed, a third tab shows
//                                         A's settings
//   node storage_tests.js stale_setup     a tab opened before another's save shows that save in CONTROL
//                                         SETUP, and leaving with Esc writes nothing
//   node storage_tests.js racing_saves    two tabs save different names 50 times in random order and
//                                         timing: every state storage passes through is one save whole,
//                                         and both tabs end showing the last
//   node storage_tests.js closed_in_save  a tab closed at once after SAVE AND PLAY: storage holds the old
//                                         or the new settings whole
//   node storage_tests.js export_import   save, save to a file, the site's storage cleared, load the file
//   node storage_tests.js kept            what the page says about keeping the settings, as the browser
//                                         answers
//   node storage_tests.js not_an_export   files that are not a settings export: said so, nothing changed
//   node storage_tests.js saved_while_starting
//                                         a tab still on its way when another saves: its first program shows
//                                         that save
//   node storage_tests.js slow_to_make    a first visit, the database slow to be made: the title at once, what
//                                         the game wrote meanwhile stored once it is there
//   node storage_tests.js refused_after_making
//                                         ... made and then refused: said so, the game's writes let go
//
// Every tab of one test shares one browser profile, as a player's tabs do.
// Screens are compared with the headless host's, as in scenario.js.
'use strict';
const b = require('./browser.js');
const sc = require('./scenario.js');
const {scenario, playAll, check, main, records, SAVE_NAMES} = require('./page_tests.js');

// ---- Looking at the page and its storage ----------------------------------------

// What the browser's storage holds, read by the test itself: file name ->
// {bytes, stamp}.  A database that does not exist yet is not made.  The
// tab keeps its connection, as a page does, and lets it go when the
// database is to be deleted or upgraded.
function stored(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    /* global indexedDB */
    const read = (db) => {
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        resolve({});
        return;
      }
      const out = {};
      const tx = db.transaction('FILE_DATA', 'readonly');
      tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
        const c = e.target.result;
        if (!c) return;
        const name = String(c.key).replace(/^\/kruxola\//, '');
        if (c.value && c.value.contents && (c.value.mode & 0o111) === 0) {
          out[name] = {bytes: Array.from(c.value.contents), stamp: c.value.stamp || null};
        }
        c.continue();
      };
      tx.oncomplete = () => resolve(out);
      tx.onabort = () => reject(tx.error);
    };
    if (window.__storedDb) {
      read(window.__storedDb);
      return;
    }
    const request = indexedDB.open('/kruxola');
    request.onupgradeneeded = () => request.transaction.abort();
    request.onerror = () => resolve({});
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => {
        db.close();
        window.__storedDb = null;
      };
      if (db.objectStoreNames.contains('FILE_DATA')) window.__storedDb = db;
      read(db);
      if (!window.__storedDb) db.close();
    };
  }));
}

const FILES = ['data.DAT', 'DATa.DAT'];

async function inFolder(page) {
  return page.evaluate((names) => {
    const out = {};
    for (const n of names) {
      try {
        out[n] = window.kruxola.readFile(n);
      } catch (e) {
        out[n] = null;
      }
    }
    return out;
  }, FILES);
}

const status = (page) => page.evaluate(() => ({...window.kruxola.status, asleep: window.kruxola.asleep()}));

// Until the page has started its program number `starts` (or a later one),
// that program waits for input and nothing it wrote is unsaved (or, with
// options.unsaved, whether or not it is).
async function settled(page, starts, what, options = {}) {
  const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
  for (;;) {
    const s = await status(page);
    if (s.starts >= starts && s.asleep && (options.unsaved || !s.unsaved)) return s;
    if (Date.now() > deadline) {
      const errors = await page.evaluate(() => window.__errors || []);
      throw new Error(`${what}: the page did not settle: ${JSON.stringify(s)}; errors: ${errors.join('; ')}`);
    }
    await b.sleep(10);
  }
}

// The names a file holds: the tokens this test types (see saveNames).
const TOKEN = /[ab][0-9]{2}[fs]|old[12]|n[0-9]{2}[fs]/g;
function tokens(bytes) { return (Buffer.from(bytes).toString('latin1').match(TOKEN) || []).join(' '); }

// Storage holds one save whole: both files of one save (one stamp), with
// the same names in each (the control-setup program writes every field into
// both files).
function wholeSave(files, what) {
  const [data, names] = FILES.map((n) => files[n]);
  check(data && names, `${what}: storage holds ${Object.keys(files).join(', ') || 'nothing'}`);
  check(data.stamp !== null && data.stamp === names.stamp,
        `${what}: the two files come from different saves (${data.stamp} and ${names.stamp})`);
  check(tokens(data.bytes) === tokens(names.bytes),
        `${what}: a mix of two saves: "${tokens(data.bytes)}" in data.DAT, "${tokens(names.bytes)}" in DATa.DAT`);
  return tokens(data.bytes);
}

// ---- Playing ----------------------------------------------------------------------

// Keys by position, each waited for: the program takes them as they come.
async function press(page, codes) {
  for (const code of codes) await page.keyboard.press(code);
}
function typed(text) {
  return [...text].map((c) => (/[0-9]/.test(c) ? 'Digit' + c : 'Key' + c.toUpperCase()));
}

// From the title screen: CONTROL SETUP, the two names typed afresh, SAVE AND
// PLAY; back at the title screen, with the save in storage.  Gives the time
// from SAVE AND PLAY's key to the save's end.
async function saveNames(page, first, second, options = {}) {
  const before = await settled(page, 0, 'before CONTROL SETUP');
  await press(page, ['ArrowDown', 'ArrowDown', 'Enter']);
  await settled(page, before.starts + 1, `CONTROL SETUP (to save ${first})`);
  const erase = Array(options.erase || 9).fill('Backspace');
  await press(page, ['ArrowDown', 'ArrowDown', ...erase, ...typed(first), 'Enter', ...erase, ...typed(second), 'Enter']);
  if (options.pause) await options.pause();
  await page.evaluate(() => {
    window.__saveKeyAt = null;
    window.addEventListener('keydown', (e) => {
      if (e.code === 'Enter' && window.__saveKeyAt === null) window.__saveKeyAt = performance.now();
    }, {capture: true, once: true});
  });
  const saves = before.saves;
  if (options.held) await holdSaves(page);
  if (options.closeAfter !== undefined) {
    // The tab is closed this long after the key was sent, whether the
    // page has had it yet or not.
    const sent = page.keyboard.press('Enter').catch(() => {});
    await b.sleep(options.closeAfter);
    await page.close();
    await sent;
    return null;
  }
  await page.keyboard.press('Enter');
  if (options.held) return null;
  const after = await settled(page, before.starts + 2, 'the title screen after SAVE AND PLAY');
  check(after.saves > saves, 'SAVE AND PLAY saved nothing');
  const at = await page.evaluate(() => window.__saveKeyAt);
  return after.lastSave.committedAt - at;
}

// Every save of the page from now on is held open in the middle: its
// transaction is kept from committing by one read after another, until the
// tab goes.  Resolves once a save has been started and is being held.
async function holdSaves(page) {
  await page.evaluate(() => {
    /* global IDBDatabase */
    window.__held = 0;
    const real = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function(names, mode, ...rest) {
      const tx = real.call(this, names, mode, ...rest);
      if (mode === 'readwrite') {
        window.__held++;
        const store = tx.objectStore('FILE_DATA');
        const again = () => { store.count().onsuccess = again; };
        again();
      }
      return tx;
    };
  });
}

async function newTab(context, url, options = {}) {
  const {page} = await b.openPage(null, url, {...options, context});
  return page;
}

// What a tab that reads these files shows on the two-player screen, and in
// CONTROL SETUP: the headless host's screens given the files as they are,
// while the tab itself was given none.
function showsSettings(files, steps) {
  const text = records('data.DAT', files['data.DAT'].bytes) + records('DATa.DAT', files['DATa.DAT'].bytes) + steps;
  return scenario(text);
}
// The steps of a scenario on a tab that shows its title screen already.
async function playOn(page, c) {
  await b.expectCanvas(page, c.expected.screen(0), 'the title screen');
  await sc.playSteps(page, c.parsed, c.expected);
}

const TWO_PLAYER_SCREEN = 'key Down\nkey Return    # the two-player screen with the names read\n';
const SETUP_AND_ESC = 'controls\nkey Down\nkey Down\nkey Return    # CONTROL SETUP with the names read\nkey Escape\n';

// ---- The checks -------------------------------------------------------------------

async function twoTabs(browser, url) {
  const context = await browser.newContext();
  const tabB = await newTab(context, url);  // opened first, and never touched
  await settled(tabB, 1, 'tab B');
  const save = scenario(SAVE_NAMES);
  const tabA = await newTab(context, url, {...save.options, files: []});
  await playAll(tabA, save);
  await settled(tabA, 3, 'tab A after its save');
  const saved = await stored(tabA);
  wholeSave(saved, 'after A saved');
  const folderA = await inFolder(tabA);
  for (const n of FILES) {
    check(JSON.stringify(saved[n].bytes) === JSON.stringify(folderA[n]), `storage does not hold A's ${n}`);
  }
  await tabA.close();
  // B becomes the visible tab, is hidden again, and is closed.
  await tabB.evaluate(() => {
    for (const state of ['visible', 'hidden']) {
      Object.defineProperty(document, 'visibilityState', {value: state, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    }
  });
  await b.sleep(200);
  const sB = await status(tabB);
  check(!sB.unsaved, 'tab B has writes of its own to save');
  await tabB.close();
  const tabC = await newTab(context, url);
  await settled(tabC, 1, 'tab C');
  const after = await stored(tabC);
  check(JSON.stringify(after) === JSON.stringify(saved),
        `B's hiding and closing changed storage: ${JSON.stringify(saved)} became ${JSON.stringify(after)}`);
  await playAll(tabC, showsSettings(saved, TWO_PLAYER_SCREEN));
  await context.close();
}

async function staleSetup(browser, url) {
  const context = await browser.newContext();
  const tabB = await newTab(context, url);
  const startB = await settled(tabB, 1, 'tab B');
  const tabA = await newTab(context, url);
  const took = await saveNames(tabA, 'old1', 'old2');
  console.log(`SAVE AND PLAY to the settings in storage: ${took.toFixed(1)} ms`);
  const saved = await stored(tabA);
  wholeSave(saved, 'after A saved');
  // B opens CONTROL SETUP: it shows A's names, read when it started.
  const c = showsSettings(saved, SETUP_AND_ESC);
  await playOn(tabB, c);
  const sB = await settled(tabB, startB.starts + 2, 'B back at the title screen');
  check(sB.saves === startB.saves, `B saved ${sB.saves - startB.saves} times for opening CONTROL SETUP`);
  await tabB.close();
  const tabC = await newTab(context, url);
  await settled(tabC, 1, 'tab C');
  const after = await stored(tabC);
  check(JSON.stringify(after) === JSON.stringify(saved), 'the stale tab changed storage');
  await context.close();
}

// Another tab saves while a tab is still on its way (the program's script
// held back by the server): the new tab has read storage before that save
// (its page's head asks at once), and its first program shows the save all
// the same.
async function savedWhileStarting(browser, url) {
  const context = await browser.newContext();
  const tabA = await newTab(context, url);
  await settled(tabA, 1, 'tab A');
  let release = null;
  const held = new Promise((resolve) => { release = resolve; });
  b.publish((name, bytes) => (name === '/kruxola.js' ? held.then(() => bytes) : bytes));
  try {
    const tabB = await newTab(context, url, {noNavigation: true});
    // (Not goto: that waits for every file of the page.)
    await tabB.evaluate((u) => { setTimeout(() => { window.location.href = u; }, 0); }, url);
    await tabB.waitForFunction(() => {
      const d = window.KXDatabase;
      if (!d || !d.firstRead) return false;
      if (!window.__firstRead) {
        window.__firstRead = 'asked';
        d.firstRead.then(() => { window.__firstRead = 'read'; });
      }
      return window.__firstRead === 'read' && !window.kruxola;
    }, {timeout: b.SCREEN_TIMEOUT_MS});
    await saveNames(tabA, 'old1', 'old2');
    const saved = await stored(tabA);
    wholeSave(saved, 'after A saved');
    release();
    await tabB.waitForFunction(() => window.kruxola && window.kruxola.status.presents > 0,
                               {timeout: b.SCREEN_TIMEOUT_MS});
    await settled(tabB, 1, 'tab B');
    await playOn(tabB, showsSettings(saved, TWO_PLAYER_SCREEN));
  } finally {
    release();
    b.publish(null);
  }
  await context.close();
}

// A first visit, the browser slow to make the database (the page's opening
// of it held): the title comes all the same, since nothing can be stored
// yet, and what the game writes meanwhile reaches storage once the
// database is there.
async function slowToMake(browser, url) {
  const context = await browser.newContext();
  const tab = await startedWithOpenHeld(context, url);
  await tab.evaluate(() => window.__releaseOpen());
  const after = await settled(tab, 1, 'the tab once its database is open');
  check(after.saves === 1 && after.storage === 'persistent', `once the database is open: ${JSON.stringify(after)}`);
  const folder = await inFolder(tab);
  const saved = await stored(tab);
  for (const n of FILES) {
    if (folder[n] === null) continue;
    check(saved[n] && JSON.stringify(saved[n].bytes) === JSON.stringify(folder[n]), `storage does not hold ${n}`);
  }
  check(FILES.some((n) => folder[n] !== null), 'the game wrote none of its files');
  await context.close();
}

// A first visit whose browser makes the database and then refuses it: the
// page says the settings are not kept, and what the game wrote is let go
// (the page does not go on waiting to save it).
async function refusedAfterMaking(browser, url) {
  const context = await browser.newContext();
  const tab = await startedWithOpenHeld(context, url);
  await tab.evaluate(() => window.__refuseOpen());
  const after = await settled(tab, 1, 'the tab once its database is refused');
  check(after.storage === 'blocked' && after.kept === 'blocked' && after.saves === 0,
        `once the database is refused: ${JSON.stringify(after)}`);
  await context.close();
}

// A first visit with the page's opening of its database held: its title
// comes all the same, and the game's first writes wait to be saved.
async function startedWithOpenHeld(context, url) {
  const tab = await newTab(context, url, {holdOpen: true});
  const first = await settled(tab, 1, 'the title, the database held', {unsaved: true});
  const held = await tab.evaluate(() => window.__openHeld);
  check(held && first.storage === 'loading' && first.saves === 0,
        `the title came after the database was open: ${JSON.stringify({held, ...first})}`);
  check(first.unsaved, 'the game wrote nothing at its start: nothing shows what becomes of its writes');
  return tab;
}

// A small seeded generator, so that a failing order can be played again
// (STORAGE_SEED=...).
function random(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) / 4294967296;
  };
}

async function racingSaves(browser, url) {
  const SAVES = 50;
  const seed = Number(process.env.STORAGE_SEED || Date.now() % 1000000);
  console.log(`order and timing from STORAGE_SEED=${seed}`);
  const next = random(seed);
  const context = await browser.newContext();
  const tabs = {a: await newTab(context, url), b: await newTab(context, url)};
  const observer = await newTab(context, url, {noAudio: true});
  for (const t of Object.values(tabs)) await settled(t, 1, 'a tab');
  // Which tab makes each save, and after what pause.
  const plan = {a: [], b: []};
  for (let i = 0; i < SAVES; i++) plan[next() < 0.5 ? 'a' : 'b'].push({i, pause: Math.floor(next() * 40)});
  const made = new Set(['']);  // every save's names, after the empty files the first tab made
  const times = {a: [], b: []};
  let done = false;
  const seen = new Set();
  // Storage looked at all the while, from a third tab.
  const watch = (async () => {
    while (!done) {
      const files = await stored(observer);
      if (Object.keys(files).length > 0) seen.add(wholeSave(files, 'while the tabs save'));
      await b.sleep(next() * 15);
    }
  })();
  const work = async (name) => {
    for (const step of plan[name]) {
      const n = String(step.i).padStart(2, '0');
      const first = `${name}${n}f`, second = `${name}${n}s`;
      made.add(`${first} ${second}`);
      await b.sleep(step.pause);
      times[name].push(await saveNames(tabs[name], first, second, {erase: 4, pause: () => b.sleep(step.pause / 2)}));
    }
  };
  try {
    await Promise.all([work('a'), work('b')]);
  } finally {
    done = true;
    await watch;
  }
  for (const state of seen) check(made.has(state), `storage held "${state}", which no save wrote`);
  const last = wholeSave(await stored(observer), 'at the end');
  // Both tabs show the winning save at their next read.
  for (const [name, tab] of Object.entries(tabs)) {
    const deadline = Date.now() + b.SCREEN_TIMEOUT_MS;
    for (;;) {
      const folder = await inFolder(tab);
      if (tokens(folder['data.DAT']) === last && tokens(folder['DATa.DAT']) === last) break;
      if (Date.now() > deadline) {
        throw new Error(`tab ${name} reads "${tokens(folder['data.DAT'])}" while storage holds "${last}"`);
      }
      await b.sleep(20);
    }
  }
  console.log(`${SAVES} saves (${plan.a.length} by A, ${plan.b.length} by B), ${seen.size} states seen in ` +
              `storage, each one save whole; the last: "${last}"`);
  for (const [name, list] of Object.entries(times)) {
    if (list.length === 0) continue;
    list.sort((x, y) => x - y);
    const at = (q) => list[Math.min(list.length - 1, Math.floor(q * list.length))].toFixed(1);
    const shown = await tabs[name].evaluate(() => document.visibilityState);
    console.log(`tab ${name.toUpperCase()} (${shown}): SAVE AND PLAY to the settings in storage: median ${at(0.5)} ms, ` +
                `90th percentile ${at(0.9)} ms, longest ${list[list.length - 1].toFixed(1)} ms`);
  }
  await context.close();
}

async function closedInSave(browser, url) {
  const context = await browser.newContext();
  const first = await newTab(context, url);
  await saveNames(first, 'old1', 'old2');
  await first.close();
  const observer = await newTab(context, url, {noAudio: true});
  await settled(observer, 1, 'the observing tab');
  let before = wholeSave(await stored(observer), 'the first save');
  const outcomes = [];
  // Closed while its save is held open: storage keeps the old settings whole.
  // Then closed a while after the key that saves: the old or the new.
  const CASES = [['held', {held: true}], ...[0, 1, 2, 3, 5, 8, 12, 20, 40].map((d) => [`${d} ms`, {closeAfter: d}])];
  for (const [k, [what, options]] of CASES.entries()) {
    const tab = await newTab(context, url);
    const n = String(k).padStart(2, '0');
    const wanted = `n${n}f n${n}s`;
    await saveNames(tab, `n${n}f`, `n${n}s`, options);
    if (options.held) {
      await tab.waitForFunction(() => window.__held > 0, {timeout: b.SCREEN_TIMEOUT_MS});
      await b.sleep(50);
      check((await status(tab)).unsaved, 'the held save is over');
      await tab.close();
    }
    await b.sleep(100);
    const now = wholeSave(await stored(observer), `closed ${what} after SAVE AND PLAY`);
    check(now === before || (now === wanted && !options.held), `closed ${what} after SAVE AND PLAY, storage holds "${now}"`);
    outcomes.push(`${what}: ${now === wanted ? 'new' : 'old'}`);
    before = now;
  }
  console.log(`closed after SAVE AND PLAY: ${outcomes.join(', ')}`);
  await context.close();
}

// The page's own download, as the button makes it.
async function exported(page) {
  await page.evaluate(() => {
    window.__exports = [];
    const real = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (blob) => {
      window.__exports.push(blob.text());
      return real(blob);
    };
  });
  await page.click('#settings');
  await page.click('#export');
  await page.waitForFunction(() => window.__exports.length > 0, {timeout: b.SCREEN_TIMEOUT_MS});
  return page.evaluate(() => window.__exports[0]);
}

// A file handed to "Load settings from a file", as the player would choose
// it; gives what the page says.
async function load(page, text) {
  const before = await page.evaluate(() => window.kruxola.status.loads || 0);
  await page.evaluate((content) => {
    const input = document.getElementById('import-file');
    const files = new DataTransfer();
    files.items.add(new File([content], 'settings.json', {type: 'application/json'}));
    input.files = files.files;
    input.dispatchEvent(new Event('change'));
  }, text);
  await page.waitForFunction((n) => (window.kruxola.status.loads || 0) > n, {timeout: b.SCREEN_TIMEOUT_MS}, before);
  return page.evaluate(() => {
    const line = document.getElementById('settings-message');
    return {text: line.textContent, good: line.className === 'good'};
  });
}

async function exportImport(browser, url) {
  const context = await browser.newContext();
  const tab = await newTab(context, url);
  await saveNames(tab, 'old1', 'old2');
  const saved = await stored(tab);
  wholeSave(saved, 'the save');
  const text = await exported(tab);
  const file = JSON.parse(text);
  check(file.format === 'kruxola-settings' && file.version === 1, `the export says ${text.slice(0, 80)}`);
  check(JSON.stringify(Object.keys(file.files).sort()) === JSON.stringify([...FILES].sort()),
        `the export holds ${Object.keys(file.files).join(', ')}`);
  for (const n of FILES) {
    check(JSON.stringify(Array.from(Buffer.from(file.files[n], 'base64'))) === JSON.stringify(saved[n].bytes),
          `the export's ${n} is not the saved one`);
  }
  // The site's data cleared while the tab is open (the tab lets go of it).
  await tab.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.deleteDatabase('/kruxola');
    r.onsuccess = resolve;
    r.onerror = () => reject(r.error);
  }));
  await tab.close();
  const empty = await newTab(context, url);
  await settled(empty, 1, 'a tab on cleared storage');
  const cleared = await stored(empty);
  for (const n of FILES) check(!cleared[n] || cleared[n].bytes.length === 0, `${n} outlived clearing the storage`);
  const answer = await load(empty, text);
  check(answer.good, `loading the export: ${answer.text}`);
  const loaded = await stored(empty);
  for (const n of FILES) {
    check(loaded[n] && JSON.stringify(loaded[n].bytes) === JSON.stringify(saved[n].bytes), `${n} was not loaded`);
  }
  // The next read of the settings in this tab (CONTROL SETUP's start), and a
  // new tab, show them.
  await playOn(empty, showsSettings(saved, SETUP_AND_ESC));
  const another = await newTab(context, url);
  await playAll(another, showsSettings(saved, TWO_PLAYER_SCREEN));
  await context.close();
}

const KEPT = {
  true: 'Settings kept in this browser',
  false: 'Settings kept until the browser needs room',
  blocked: 'Settings not kept: storage is blocked',
};

async function kept(browser, url) {
  for (const [how, options] of [['true', {persist: true}], ['false', {persist: false}],
                                ['blocked', {blockStorage: true}], ['as the browser answers', {}]]) {
    const context = await browser.newContext();
    const tab = await newTab(context, url, options);
    await settled(tab, 1, how);
    await b.sleep(300);  // the browser's answer to the page's request to keep the settings
    const page = await tab.evaluate(async () => ({
      text: document.getElementById('kept').textContent,
      persisted: navigator.storage && navigator.storage.persisted ? await navigator.storage.persisted() : false,
    }));
    const want = KEPT[how] || KEPT[String(page.persisted)];
    check(page.text === want, `persisted ${how}: the page says "${page.text}", not "${want}"`);
    console.log(`persisted ${how}: "${page.text}"`);
    await context.close();
  }
}

async function notAnExport(browser, url) {
  const context = await browser.newContext();
  const tab = await newTab(context, url);
  await saveNames(tab, 'old1', 'old2');
  const saved = await stored(tab);
  const folder = await inFolder(tab);
  const good = JSON.parse(await exported(tab));
  const CASES = [
    ['a text file', 'Zoe and Max\n', /is not a KRUXOLA settings file/],
    ['other JSON', '{"names": ["Zoe", "Max"]}', /is not a KRUXOLA settings file/],
    ['a later version', JSON.stringify({...good, version: 2}), /of version 2; this page reads version 1/],
    ['no files', JSON.stringify({...good, files: {}}), /holds no files/],
    ['a path for a name', JSON.stringify({...good, files: {'../data.DAT': good.files['data.DAT']}}),
     /"..\/data.DAT" is no settings file name/],
    ['damaged contents', JSON.stringify({...good, files: {...good.files, 'data.DAT': 'not base64!'}}),
     /the contents of data.DAT are damaged/],
    ['binary', '\u0000\u0001PK\u0003\u0004', /is not a KRUXOLA settings file/],
  ];
  for (const [what, text, message] of CASES) {
    const answer = await load(tab, text);
    check(!answer.good && message.test(answer.text), `${what}: the page says "${answer.text}"`);
    check(JSON.stringify(await stored(tab)) === JSON.stringify(saved), `${what}: storage changed`);
    check(JSON.stringify(await inFolder(tab)) === JSON.stringify(folder), `${what}: the folder changed`);
    console.log(`${what}: "${answer.text}"`);
  }
  await context.close();
}

const CHECKS = {
  two_tabs: twoTabs, stale_setup: staleSetup, racing_saves: racingSaves, closed_in_save: closedInSave,
  export_import: exportImport, kept, not_an_export: notAnExport, saved_while_starting: savedWhileStarting,
  slow_to_make: slowToMake, refused_after_making: refusedAfterMaking,
};

main(CHECKS);
