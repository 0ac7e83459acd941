// The browser's storage of the settings (IndexedDB): the database the page
// has always used, "/kruxola", its object store "FILE_DATA", one record per
// file keyed by its path (storage.js keeps the records), and the channel
// on which the page's tabs tell each other of their saves.
//
// Opening and reading it is the slowest step of a first start, so it is
// asked for by the page's head (the build writes this file into
// index.html), before the page's other files have arrived and while the
// program's code is compiled; storage.js takes the answers.  On a first
// visit there is no database yet: the browser makes it, and that it had
// to is answer enough (nothing is stored), so the program does not wait
// for the making to end.
var KXDatabase = {
  NAME: '/kruxola',
  STORE: 'FILE_DATA',
  VERSION: 21,
  CHANNEL: 'kruxola-settings',
  early: null,      // the opening asked for at the start: a promise of the database
  firstRead: null,  // the first read of the store: a promise of its records (null: unreadable)
  channel: null,    // the tabs' channel, open from the start
  heard: false,     // another tab has saved since the start

  // Calls done(db), or failed(error) when there is no storage to be had;
  // made() (if given) as soon as the browser is found to make the database
  // anew, where nothing was stored.
  open: function(done, failed, made) {
    var early = KXDatabase.early;
    if (early !== null) {
      KXDatabase.early = null;
      early.then(done, failed);
      return;
    }
    var request;
    try {
      if (typeof indexedDB === 'undefined' || indexedDB === null) throw new Error('no IndexedDB');
      request = indexedDB.open(KXDatabase.NAME, KXDatabase.VERSION);
    } catch (e) {
      failed(e);
      return;
    }
    request.onupgradeneeded = function(event) {
      var db = request.result;
      if (!db.objectStoreNames.contains(KXDatabase.STORE)) {
        db.createObjectStore(KXDatabase.STORE).createIndex('timestamp', 'timestamp', {unique: false});
      }
      if (event.oldVersion === 0 && made) made();
    };
    request.onsuccess = function() { done(request.result); };
    request.onerror = function() { failed(request.error); };
    request.onblocked = function() {
      // Another tab holds an older version open; it lets go when told.
    };
  },

  // Every record of the store in one transaction (two requests for the
  // whole store rather than a cursor's round trip per file: a save of
  // another tab waits for this read to end): calls done({keys, values}),
  // or done(null) where the store cannot be read; throws where the
  // database has been closed.
  read: function(db, done) {
    var tx = db.transaction(KXDatabase.STORE, 'readonly');
    var store = tx.objectStore(KXDatabase.STORE);
    var keys = store.getAllKeys();
    var values = store.getAll();
    tx.oncomplete = function() { done({keys: keys.result, values: values.result}); };
    tx.onabort = function() { done(null); };
  },

  start: function() {
    // The channel before the database: a save another tab makes from now on
    // is heard (storage.js reads storage again for it).
    if (typeof BroadcastChannel === 'function') {
      try {
        KXDatabase.channel = new BroadcastChannel(KXDatabase.CHANNEL);
        KXDatabase.channel.onmessage = function() { KXDatabase.heard = true; };
      } catch (e) {
        KXDatabase.channel = null;
      }
    }
    var made = null;
    var empty = new Promise(function(resolve) { made = resolve; });
    var early = new Promise(function(resolve, reject) {
      KXDatabase.open(resolve, reject, function() { made({keys: [], values: []}); });
    });
    early.catch(function() { /* told to the first open() */ });
    KXDatabase.early = early;
    var read = early.then(function(db) {
      return new Promise(function(resolve) {
        try {
          KXDatabase.read(db, resolve);
        } catch (e) {
          resolve(null);
        }
      });
    }, function() { return null; });
    KXDatabase.firstRead = Promise.race([empty, read]);
  },
};
KXDatabase.start();
