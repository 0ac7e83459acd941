// The settings folder and the browser's storage (IndexedDB).
//
// The programs read and write the folder, which lives in memory; the
// browser's storage holds what was saved, shared by every tab of the page:
//
// - A tab writes only what its program wrote.  Every change the program
//   makes to a file of the folder (a write, a truncation, a file created or
//   renamed into place, a removal) marks that name; once the program has
//   done what it was doing and waits (the next turn of the browser's event
//   loop), the marked files go into storage, each whole, all in one
//   transaction, and nothing else.  A save of the settings (both files
//   renamed into place one after the other) is therefore one transaction: a
//   reader sees both files of one save or of the one before.  A file the
//   game merely created empty because it was missing is put into storage
//   only where storage has no file of that name, so that it never hides
//   what another tab saved.
// - A tab reads what another tab saved.  The files are read from storage
//   when the page starts and again at every program start; a tab that saves
//   tells the others (BroadcastChannel), which take the saved files into
//   their folders at once, unless they have unsaved writes of their own to
//   those names; and a tab coming back into view reads storage again.
//   Transactions on one store run one after the other, so of two saves at
//   once the later wins whole.
// - The storage is the one the page has always used (database.js opens
//   it): one record per file keyed by its path ("/kruxola/data.DAT"),
//   {timestamp, mode, contents}; each save adds a "stamp" that tells one
//   save from another.
//
// The player sees below the picture whether the browser keeps the settings,
// and may save them to a file and load them from one (settings_file.js).

mergeInto(LibraryManager.library, {
  $KXStorage__deps: ['$KX', '$FS', '$PATH_FS'],
  $KXStorage__postset: 'KXStorage.begin();',
  $KXStorage: {
    folder: '/kruxola',
    plainName: function(name) { return /^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$/.test(name); },

    db: null,
    opening: null,      // while the database is being opened: who waits for it (an array)
    blockedWhy: null,   // why the storage cannot be used, once it is known
    kept: null,         // 'persistent', 'best-effort' or 'blocked'
    channel: null,
    tab: '',
    saveCount: 0,
    // The stamp of the stored file this tab's folder holds, by name: what it
    // last read from storage or saved there (a Map, made by install(): a
    // library object keeps plain values only).
    known: null,
    // Names the program changed and storage does not have yet: 'written',
    // 'created' (made empty where nothing was) or 'removed' (a Map).
    dirty: null,
    // Names of the save on its way to storage (a Set): what storage held
    // before it, read meanwhile, is older than this folder.
    inFlight: null,
    // The program runs: its changes to the folder are its own.  Before the
    // first program the page places its own files.
    tracking: false,
    // > 0 while this library itself writes into the folder.
    quiet: 0,
    flushQueued: false,
    saving: false,
    retries: 0,
    asked: false,
    installed: false,

    nameIn: function(path) {
      if (typeof path !== 'string') return null;
      var prefix = KXStorage.folder + '/';
      if (path.indexOf(prefix) !== 0) return null;
      var name = path.slice(prefix.length);
      return name === '' || name.indexOf('/') >= 0 ? null : name;
    },

    resolved: function(path) {
      try {
        return PATH_FS.resolve(path);
      } catch (e) {
        return null;
      }
    },

    exists: function(path) {
      try {
        FS.lookupPath(path, {follow: true});
        return true;
      } catch (e) {
        return false;
      }
    },

    mark: function(name, what) {
      if (name === null || !KXStorage.tracking || KXStorage.quiet > 0) return;
      var before = KXStorage.dirty.get(name);
      // A file created and then written is written; one removed and made
      // again is written (storage may hold an older one).
      if (what === 'created' && before !== undefined) what = before === 'removed' ? 'written' : before;
      KXStorage.dirty.set(name, what);
      KX.status.unsaved = true;
      KXStorage.queueFlush();
    },

    markNode: function(node) {
      try {
        KXStorage.mark(KXStorage.nameIn(FS.getPath(node)), 'written');
      } catch (e) {
        // A node without a path (already removed) is nobody's file.
      }
    },

    // The file system's own calls, watched for changes to the folder.
    watch: function() {
      var open = FS.open, write = FS.write, truncate = FS.truncate, rename = FS.rename, unlink = FS.unlink;
      FS.open = function(path, flags, mode, fdStart, fdEnd) {
        var was = typeof path === 'string' && (flags & {{{ cDefine('O_CREAT') }}}) ? KXStorage.exists(path) : true;
        var stream = open(path, flags, mode, fdStart, fdEnd);
        if (typeof path === 'string') {
          var name = KXStorage.nameIn(stream.path);
          if (!was) {
            KXStorage.mark(name, 'created');
          } else if ((flags & {{{ cDefine('O_TRUNC') }}}) && (flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}}) {
            KXStorage.mark(name, 'written');
          }
        }
        return stream;
      };
      FS.write = function(stream, buffer, offset, length, position, canOwn) {
        var n = write(stream, buffer, offset, length, position, canOwn);
        if (length > 0) KXStorage.markNode(stream.node);
        return n;
      };
      FS.truncate = function(path, len) {
        truncate(path, len);
        if (typeof path === 'string') {
          KXStorage.mark(KXStorage.nameIn(KXStorage.resolved(path)), 'written');
        } else {
          KXStorage.markNode(path);
        }
      };
      FS.rename = function(from, to) {
        rename(from, to);
        var away = KXStorage.nameIn(KXStorage.resolved(from));
        var into = KXStorage.nameIn(KXStorage.resolved(to));
        if (away !== null && away !== into) KXStorage.removed(away);
        KXStorage.mark(into, 'written');
      };
      FS.unlink = function(path) {
        unlink(path);
        var name = KXStorage.nameIn(KXStorage.resolved(path));
        if (name !== null) KXStorage.removed(name);
      };
    },

    // A name gone from the folder: storage loses it too, if it had it; a
    // file that never reached storage (a save's temporary) is simply
    // forgotten.
    removed: function(name) {
      if (!KXStorage.tracking || KXStorage.quiet > 0) return;
      if (KXStorage.known.has(name)) {
        KXStorage.mark(name, 'removed');
      } else if (KXStorage.dirty.delete(name) && KXStorage.dirty.size === 0 && !KXStorage.saving) {
        KX.status.unsaved = false;
      }
    },

    // The program's changes go into storage once it has finished what it was
    // doing: the browser runs queued work only while the program waits.
    queueFlush: function() {
      if (KXStorage.flushQueued) return;
      KXStorage.flushQueued = true;
      Promise.resolve().then(function() {
        KXStorage.flushQueued = false;
        KXStorage.flush();
      });
    },

    record: function(name, stamp) {
      var path = KXStorage.folder + '/' + name;
      var node = FS.lookupPath(path, {follow: true}).node;
      return {timestamp: new Date(), mode: node.mode, contents: FS.readFile(path), stamp: stamp};
    },

    newStamp: function() {
      KXStorage.saveCount++;
      return Date.now() + '-' + KXStorage.tab + '-' + KXStorage.saveCount;
    },

    stampOf: function(record) {
      if (record.stamp) return String(record.stamp);
      return record.timestamp instanceof Date ? String(record.timestamp.getTime()) : 'unknown';
    },

    // Puts the changed files into storage in one transaction.
    flush: function() {
      if (KXStorage.dirty.size === 0) return;
      if (KXStorage.db === null) {
        // Nowhere to keep them: the folder in memory is all there is.
        if (KXStorage.kept === 'blocked') {
          KXStorage.dirty.clear();
          KX.status.unsaved = false;
        }
        return;
      }
      if (KXStorage.saving) return;  // flushed again when this save is over
      var stamp = KXStorage.newStamp();
      var files = [];
      KXStorage.dirty.forEach(function(what, name) {
        var path = KXStorage.folder + '/' + name;
        if (what !== 'removed' && !KXStorage.exists(path)) what = 'removed';
        if (what === 'removed' && !KXStorage.known.has(name)) return;
        files.push({name: name, what: what, record: what === 'removed' ? null : KXStorage.record(name, stamp)});
      });
      KXStorage.dirty.clear();
      if (files.length === 0) {
        KX.status.unsaved = false;
        return;
      }
      KXStorage.saving = true;
      files.forEach(function(f) { KXStorage.inFlight.add(f.name); });
      var requested = performance.now();
      var tx;
      try {
        tx = KXStorage.db.transaction(KXDatabase.STORE, 'readwrite');
      } catch (e) {
        KXStorage.failed(files, e);
        return;
      }
      var store = tx.objectStore(KXDatabase.STORE);
      // Files the game created empty, found in storage after all.
      var found = [];
      files.forEach(function(f) {
        var key = KXStorage.folder + '/' + f.name;
        if (f.what === 'removed') {
          store.delete(key);
        } else if (f.what === 'created') {
          var look = store.get(key);
          look.onsuccess = function() {
            if (look.result) {
              found.push({name: f.name, record: look.result});
            } else {
              store.put(f.record, key);
            }
          };
        } else {
          store.put(f.record, key);
        }
      });
      tx.oncomplete = function() {
        KXStorage.saving = false;
        KXStorage.inFlight.clear();
        KXStorage.retries = 0;
        var told = [];
        files.forEach(function(f) {
          if (found.some(function(g) { return g.name === f.name; })) return;
          if (f.what === 'removed') {
            KXStorage.known.delete(f.name);
          } else {
            KXStorage.known.set(f.name, stamp);
          }
          told.push({name: f.name, record: f.record});
        });
        found.forEach(function(g) { KXStorage.take(g.name, g.record); });
        KX.status.saves++;
        KX.status.lastSave = {stamp: stamp, requestedAt: requested, committedAt: performance.now(),
                              names: told.map(function(t) { return t.name; })};
        if (told.length > 0) KXStorage.tell(told);
        KXStorage.askToKeep();
        KX.status.unsaved = KXStorage.dirty.size > 0;
        if (KXStorage.dirty.size > 0) KXStorage.flush();
      };
      tx.onabort = function() { KXStorage.failed(files, tx.error); };
    },

    // A save that did not go through: its files are still to be saved,
    // unless the program has changed them again meanwhile.
    failed: function(files, error) {
      KXStorage.saving = false;
      KXStorage.inFlight.clear();
      console.warn('kruxola: the settings could not be saved:', error);
      files.forEach(function(f) {
        if (!KXStorage.dirty.has(f.name)) KXStorage.dirty.set(f.name, f.what);
      });
      KX.status.unsaved = true;
      KX.status.saveFailures = (KX.status.saveFailures || 0) + 1;
      // The database may have been closed under us (the site's data
      // cleared): opened afresh, the files go there; a few times running,
      // and then at the next save, program end or hiding of the page.
      KXStorage.db = null;
      if (++KXStorage.retries > 3) return;
      KXStorage.open(function() { if (KXStorage.db !== null) KXStorage.flush(); });
    },

    // A stored file (or, with no record, its removal) into the folder, unless
    // the program has changed that file and not saved it yet, or its save is
    // on its way.
    take: function(name, record) {
      if (!KXStorage.plainName(name) || KXStorage.dirty.has(name) || KXStorage.inFlight.has(name)) return;
      var stamp = record ? KXStorage.stampOf(record) : null;
      if (stamp !== null && KXStorage.known.get(name) === stamp) return;
      var path = KXStorage.folder + '/' + name;
      KXStorage.quiet++;
      try {
        if (record) {
          FS.writeFile(path, record.contents);
          KXStorage.known.set(name, stamp);
        } else if (KXStorage.known.has(name)) {
          if (KXStorage.exists(path)) FS.unlink(path);
          KXStorage.known.delete(name);
        }
      } catch (e) {
        console.warn('kruxola: cannot take ' + name + ' from storage:', e);
      } finally {
        KXStorage.quiet--;
      }
    },

    // Every stored file of the folder: calls done(map of name -> record), or
    // done(null) when storage cannot be read.  A read asked for while the
    // database is being opened waits for it.
    readAll: function(done) {
      if (KXStorage.db === null && KXStorage.opening !== null) {
        KXStorage.opening.push(function() { KXStorage.readAll(done); });
        return;
      }
      if (KXStorage.db === null) {
        done(null);
        return;
      }
      try {
        KXDatabase.read(KXStorage.db, function(records) { done(KXStorage.filesOf(records)); });
      } catch (e) {
        KXStorage.db = null;
        done(null);
      }
    },

    // The store's records as the folder's files (null: unreadable).
    filesOf: function(records) {
      if (records === null) return null;
      var files = new Map();
      for (var i = 0; i < records.keys.length; i++) {
        var name = KXStorage.nameIn(String(records.keys[i]));
        var r = records.values[i];
        if (name !== null && r && r.contents && FS.isFile(r.mode)) files.set(name, r);
      }
      return files;
    },

    // Makes the folder what storage holds now (files this tab has changed
    // and not saved stay as they are); then done().
    readThrough: function(done) {
      if (!KXStorage.filled) {
        // Not filled yet: the first program start reads storage afresh instead.
        KXStorage.readAgain = true;
        done();
        return;
      }
      KXStorage.readAll(function(files) {
        KXStorage.takeAll(files);
        done();
      });
    },

    takeAll: function(files) {
      if (files === null) return;
      files.forEach(function(record, name) { KXStorage.take(name, record); });
      // Gone from storage (the site's data cleared, or removed by another
      // tab): gone here too.
      Array.from(KXStorage.known.keys()).forEach(function(name) {
        if (!files.has(name)) KXStorage.take(name, null);
      });
    },

    // The other tabs hear of every save.
    tell: function(files) {
      if (KXStorage.channel === null) return;
      try {
        KXStorage.channel.postMessage({from: KXStorage.tab, names: files.map(function(f) { return f.name; })});
      } catch (e) {
        // A tab that cannot tell the others: they read storage at their
        // next program start.
      }
    },

    // Another tab saved: storage, not the message, says what is saved now,
    // since two tabs' messages may cross their saves.
    heard: function(message) {
      var data = message.data;
      if (!data || data.from === KXStorage.tab) return;
      KX.status.heard = (KX.status.heard || 0) + 1;
      KXStorage.readThrough(function() {});
    },

    // Opens the database (once at a time: whoever asks meanwhile waits for
    // the same opening); then done().
    open: function(done) {
      if (KXStorage.opening !== null) {
        KXStorage.opening.push(done);
        return;
      }
      KXStorage.opening = [done];
      var opened = function() {
        var waiting = KXStorage.opening;
        KXStorage.opening = null;
        if (KXStorage.started) KXStorage.settled();
        waiting.forEach(function(then) { then(); });
        // What the program wrote while the database was being opened: saved,
        // or (storage refused) let go.
        if (KXStorage.dirty.size > 0) KXStorage.flush();
      };
      KXDatabase.open(function(db) {
        // The site's data cleared, or a newer page wants the database: this
        // tab lets go, and opens it again when it next needs it.
        db.onversionchange = function() {
          db.close();
          if (KXStorage.db === db) KXStorage.db = null;
        };
        db.onclose = function() { if (KXStorage.db === db) KXStorage.db = null; };
        KXStorage.db = db;
        if (KXStorage.kept === null || KXStorage.kept === 'blocked') KXStorage.showKept('best-effort');
        opened();
      }, function(error) {
        KXStorage.blocked(error);
        opened();
      });
    },

    // As soon as the library is there: storage (asked for by database.js)
    // is read while the program's code is still being compiled, two waits
    // of a start side by side rather than one after the other.  Where the
    // browser is making the database anew, the read is done at once (empty)
    // and the opening goes on while the program starts.
    begin: function() {
      KXStorage.install();
      KXDatabase.firstRead.then(function(records) {
        KXStorage.firstRead = KXStorage.filesOf(records);
        var then = KXStorage.whenRead;
        KXStorage.whenRead = null;
        if (then) then();
      });
      KXDatabase.firstRead = null;
      KXStorage.open(function() {});
    },
    firstRead: undefined,  // storage as begin() read it (null: unreadable)
    whenRead: null,        // the first program start, waiting for that read
    filled: false,         // the folder has been filled from storage once
    started: false,        // ... and the first program has started
    readAgain: false,      // another tab saved, or the page came back into view, before that

    // Before the first program, the page's elements all there: the folder
    // made.  The program starts at once; what it reads from storage comes
    // at its start (fill), and its code and its first steps do not wait for
    // storage meanwhile.
    mount: function() {
      FS.mkdir(KXStorage.folder);
      KXStorage.watch();
      // What begin() found out before the page's elements were there.
      if (KXStorage.kept !== null) KXStorage.showKept(KXStorage.kept);
      if (KXStorage.said !== null) KXStorage.say(KXStorage.said);
    },

    // The page's first program start: the folder filled with what begin()
    // read (with storage as it is now where another tab has saved since);
    // then done().
    fill: function(done) {
      var filled = function() {
        KXStorage.prepared();
        KXStorage.started = true;
        KXStorage.settled();
        done();
      };
      var take = function() {
        KXStorage.filled = true;
        if (KXStorage.readAgain) {
          KXStorage.readAgain = false;
          KXStorage.readThrough(filled);
          return;
        }
        KXStorage.takeAll(KXStorage.firstRead);
        filled();
      };
      if (KXStorage.firstRead === undefined) {
        KXStorage.whenRead = take;
      } else {
        take();
      }
    },

    // The first program started and the database open: the page says how
    // the settings are kept (once).
    settled: function() {
      if (KXStorage.db === null || KX.status.storage === 'persistent') return;
      KX.status.storage = 'persistent';
      if (KXStorage.known.size > 0) KXStorage.askToKeep();
      KXStorage.checkKept();
    },

    // A page that embeds the game (or a test) may put files into the
    // settings folder before the program starts; they are this tab's only.
    prepared: function() {
      if (typeof window.kruxolaPrepare !== 'function') return;
      window.kruxolaPrepare(function(name, bytes) {
        FS.writeFile(KXStorage.folder + '/' + name, Uint8Array.from(bytes));
      });
    },

    blocked: function(error) {
      KXStorage.db = null;
      KX.status.storage = 'blocked';
      KXStorage.showKept('blocked');
      if (KXStorage.blockedWhy !== null) return;
      KXStorage.blockedWhy = String(error && error.message || error);
      KXStorage.say('This browser does not let the page keep files: the settings start empty ' +
                    'and are lost when the page is closed.');
      console.warn('kruxola: storage blocked:', error);
    },

    // Asks the browser not to clear the settings when it runs short of room,
    // once there are settings to keep; a refusal changes nothing else.
    askToKeep: function() {
      if (KXStorage.kept === 'persistent' || KXStorage.asked) return;
      KXStorage.asked = true;
      if (!navigator.storage || !navigator.storage.persist) return;
      navigator.storage.persist().then(function(granted) {
        if (granted && KXStorage.db !== null) KXStorage.showKept('persistent');
      }, function() {});
    },

    checkKept: function() {
      if (!navigator.storage || !navigator.storage.persisted) {
        KXStorage.showKept('best-effort');
        return;
      }
      navigator.storage.persisted().then(function(persisted) {
        if (KXStorage.db !== null) KXStorage.showKept(persisted ? 'persistent' : 'best-effort');
      }, function() { KXStorage.showKept('best-effort'); });
    },

    KEPT_TEXT: {
      'persistent': 'Settings kept in this browser',
      'best-effort': 'Settings kept until the browser needs room',
      'blocked': 'Settings not kept: storage is blocked',
    },

    showKept: function(kept) {
      KXStorage.kept = kept;
      KX.status.kept = kept;
      var text = KX.element('kept');
      if (text) text.textContent = KXStorage.KEPT_TEXT[kept];
    },

    said: null,
    say: function(text) {
      KXStorage.said = text;
      var note = KX.element('note');
      if (note) note.textContent = text;
    },

    install: function() {
      if (KXStorage.installed) return;
      KXStorage.installed = true;
      KXStorage.known = new Map();
      KXStorage.dirty = new Map();
      KXStorage.inFlight = new Set();
      KXStorage.tab = Math.random().toString(36).slice(2, 10);
      // The channel database.js opened at the start: a save heard before
      // now is read at the first program start.
      KXStorage.channel = KXDatabase.channel;
      if (KXStorage.channel !== null) KXStorage.channel.onmessage = KXStorage.heard;
      if (KXDatabase.heard) KXStorage.readAgain = true;
      // What is written and not yet saved is saved also when the page goes
      // away mid-program; nothing else is written then.
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') {
          KXStorage.flush();
        } else if (KXStorage.db !== null) {
          KXStorage.readThrough(function() {});
        }
      });
      window.addEventListener('pagehide', function() { KXStorage.flush(); });
      var api = KX.api();
      api.readFile = function(name) { return Array.from(FS.readFile(KXStorage.folder + '/' + name)); };
    },
  },

  kx_save_files__deps: ['$KXStorage'],
  kx_save_files: function() { KXStorage.flush(); },

  kx_read_files__deps: ['$KXStorage'],
  kx_read_files: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!KXStorage.filled) {
        // What the page placed before its first program is not the program's.
        KXStorage.fill(function() {
          KXStorage.tracking = true;
          wakeUp();
        });
        return;
      }
      KXStorage.tracking = true;
      if (KXStorage.db === null && KXStorage.kept !== 'blocked') {
        // Let go of (the site's data cleared): opened afresh.
        KXStorage.open(function() { KXStorage.readThrough(wakeUp); });
        return;
      }
      KXStorage.readThrough(wakeUp);
    });
  },

  kx_settings_folder__deps: ['$KXStorage', '$KXSettingsFile'],
  kx_settings_folder: function(path, size) { return stringToUTF8(KXStorage.folder, path, size); },
});
