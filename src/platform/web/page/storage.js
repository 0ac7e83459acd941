// The settings folder: the browser's persistent storage (IndexedDB), loaded
// before the program starts; storage that is blocked leaves the folder in
// memory only, which the page says once.

mergeInto(LibraryManager.library, {
  $KXStorage__deps: ['$KX', '$FS', '$IDBFS'],
  $KXStorage: {
    folder: '/kruxola',
    persistent: false,
    saving: false,
    saveAgain: false,
    installed: false,

    mount: function() {
      KXStorage.install();
      FS.mkdir(KXStorage.folder);
      try {
        if (typeof indexedDB === 'undefined' || indexedDB === null) throw new Error('no IndexedDB');
        FS.mount(IDBFS, {}, KXStorage.folder);
      } catch (e) {
        KXStorage.blocked(e);
        KXStorage.prepared();
        return;
      }
      addRunDependency('kx-settings');
      FS.syncfs(true, function(error) {
        if (error) {
          KXStorage.blocked(error);
        } else {
          KXStorage.persistent = true;
          KX.status.storage = 'persistent';
          // Asks the browser not to clear the settings when it runs short of
          // room; a refusal changes nothing else.
          if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
        }
        KXStorage.prepared();
        removeRunDependency('kx-settings');
      });
    },

    // A page that embeds the game (or a test) may put files into the
    // settings folder before the program starts.
    prepared: function() {
      if (typeof window.kruxolaPrepare !== 'function') return;
      window.kruxolaPrepare(function(name, bytes) {
        FS.writeFile(KXStorage.folder + '/' + name, Uint8Array.from(bytes));
      });
    },

    blocked: function(error) {
      KXStorage.persistent = false;
      KX.status.storage = 'blocked';
      var note = KX.element('note');
      if (note) {
        note.textContent = 'This browser does not let the page keep files: the settings start empty ' +
            'and are lost when the page is closed.';
      }
      if (typeof console !== 'undefined') console.warn('kruxola: storage blocked:', error);
    },

    save: function() {
      if (!KXStorage.persistent) return;
      KX.status.unsaved = true;
      if (KXStorage.saving) {
        KXStorage.saveAgain = true;
        return;
      }
      KXStorage.saving = true;
      FS.syncfs(false, function(error) {
        KXStorage.saving = false;
        if (error) {
          console.warn('kruxola: the settings could not be saved:', error);
        } else {
          KX.status.saves++;
        }
        if (KXStorage.saveAgain) {
          KXStorage.saveAgain = false;
          KXStorage.save();
        } else {
          KX.status.unsaved = false;
        }
      });
    },

    install: function() {
      if (KXStorage.installed) return;
      KXStorage.installed = true;
      // What is written is kept also when the page goes away mid-program.
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') KXStorage.save();
      });
      window.addEventListener('pagehide', function() { KXStorage.save(); });
      KX.api().readFile = function(name) { return Array.from(FS.readFile(KXStorage.folder + '/' + name)); };
    },
  },

  kx_save_files__deps: ['$KXStorage'],
  kx_save_files: function() { KXStorage.save(); },

  kx_settings_folder__deps: ['$KXStorage'],
  kx_settings_folder: function(path, size) { return stringToUTF8(KXStorage.folder, path, size); },
});
