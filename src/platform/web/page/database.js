// The browser's storage of the settings (IndexedDB): the database the page
// has always used, "/kruxola", its object store "FILE_DATA", one record per
// file keyed by its path (storage.js keeps the records).
//
// Opening it is the slowest step of a first start (the browser makes the
// database), so it is asked for by the page's head (the build writes this
// file into index.html), before the page's other files have arrived and
// while the program's code is compiled; the first open() takes that
// request's answer.
var KXDatabase = {
  NAME: '/kruxola',
  STORE: 'FILE_DATA',
  VERSION: 21,
  early: null,  // the request made at the start: {db, error, settled, then}

  // Calls done(db), or failed(error) when there is no storage to be had.
  open: function(done, failed) {
    var early = KXDatabase.early;
    if (early !== null) {
      KXDatabase.early = null;
      if (!early.settled) {
        early.then = function() { KXDatabase.answer(early, done, failed); };
        return;
      }
      KXDatabase.answer(early, done, failed);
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
    request.onupgradeneeded = function() {
      var db = request.result;
      if (!db.objectStoreNames.contains(KXDatabase.STORE)) {
        db.createObjectStore(KXDatabase.STORE).createIndex('timestamp', 'timestamp', {unique: false});
      }
    };
    request.onsuccess = function() { done(request.result); };
    request.onerror = function() { failed(request.error); };
    request.onblocked = function() {
      // Another tab holds an older version open; it lets go when told.
    };
  },

  answer: function(early, done, failed) {
    if (early.db !== null) done(early.db); else failed(early.error);
  },

  start: function() {
    var early = {db: null, error: null, settled: false, then: null};
    var settle = function() {
      early.settled = true;
      if (early.then !== null) early.then();
    };
    KXDatabase.open(function(db) {
      early.db = db;
      settle();
    }, function(error) {
      early.error = error;
      settle();
    });
    KXDatabase.early = early;
  },
};
KXDatabase.start();
