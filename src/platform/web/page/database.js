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
  early: null,  // the opening asked for at the start: a promise of the database

  // Calls done(db), or failed(error) when there is no storage to be had.
  open: function(done, failed) {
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

  start: function() {
    var early = new Promise(function(resolve, reject) { KXDatabase.open(resolve, reject); });
    early.catch(function() { /* told to the first open() */ });
    KXDatabase.early = early;
  },
};
KXDatabase.start();
