// The settings as a file, and back: "Save settings to a file" downloads
// every stored settings file in one JSON file, "Load settings from a file"
// puts such a file's files into storage (one transaction) and this tab's
// folder, and tells the other tabs, as a save does.  The format is in
// README.md ("Playing in a web browser").

mergeInto(LibraryManager.library, {
  $KXSettingsFile__deps: ['$KX', '$KXStorage', '$FS'],
  $KXSettingsFile: {
    EXPORT_FORMAT: 'kruxola-settings',
    EXPORT_VERSION: 1,
    // What a settings export may hold: a few small files with plain names.
    EXPORT_MAX_BYTES: 1 << 20,
    EXPORT_MAX_FILES: 16,
    FILE_MAX_BYTES: 1 << 16,
    installed: false,

    // The settings as a file: the stored files, or where storage is blocked
    // the folder's; either way, the files the programs keep (the page's own
    // program files, marked runnable, stay out).
    exportText: function(done) {
      var finish = function(files) {
        var out = {};
        Array.from(files.keys()).sort().forEach(function(name) {
          var r = files.get(name);
          if ((r.mode & 73) === 0) out[name] = KXSettingsFile.toBase64(r.contents);  // 73: 0111
        });
        done(JSON.stringify({format: KXSettingsFile.EXPORT_FORMAT, version: KXSettingsFile.EXPORT_VERSION, files: out}, null, 1) + '\n');
      };
      KXStorage.readAll(function(files) {
        if (files !== null) {
          finish(files);
          return;
        }
        var here = new Map();
        FS.readdir(KXStorage.folder).forEach(function(name) {
          var path = KXStorage.folder + '/' + name;
          var node = FS.lookupPath(path).node;
          if (FS.isFile(node.mode) && KXStorage.plainName(name)) {
            here.set(name, {mode: node.mode, contents: FS.readFile(path)});
          }
        });
        finish(here);
      });
    },

    toBase64: function(bytes) {
      var s = '';
      for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
      return btoa(s);
    },

    // The files of a settings export, or a message saying why the text is
    // not one.
    parseExport: function(text) {
      var NOT = 'That file is not a KRUXOLA settings file (one made by "Save settings to a file")';
      var data;
      try {
        data = JSON.parse(text);
      } catch (e) {
        return {error: NOT + '.'};
      }
      if (!data || typeof data !== 'object' || data.format !== KXSettingsFile.EXPORT_FORMAT) return {error: NOT + '.'};
      if (data.version !== KXSettingsFile.EXPORT_VERSION) {
        return {error: 'That settings file is of version ' + data.version + '; this page reads version ' +
                       KXSettingsFile.EXPORT_VERSION + '.'};
      }
      if (!data.files || typeof data.files !== 'object' || Array.isArray(data.files)) return {error: NOT + ': it holds no files.'};
      var names = Object.keys(data.files);
      if (names.length === 0 || names.length > KXSettingsFile.EXPORT_MAX_FILES) return {error: NOT + ': it holds no files.'};
      var files = [];
      for (var i = 0; i < names.length; i++) {
        var name = names[i], value = data.files[name], bytes;
        if (!KXStorage.plainName(name)) return {error: NOT + ': "' + name.slice(0, 40) + '" is no settings file name.'};
        try {
          if (typeof value !== 'string' || !/^[A-Za-z0-9+/]*={0,2}$/.test(value)) throw new Error('not base64');
          var raw = atob(value);
          bytes = new Uint8Array(raw.length);
          for (var k = 0; k < raw.length; k++) bytes[k] = raw.charCodeAt(k);
        } catch (e) {
          return {error: NOT + ': the contents of ' + name + ' are damaged.'};
        }
        if (bytes.length > KXSettingsFile.FILE_MAX_BYTES) return {error: NOT + ': ' + name + ' is too large.'};
        files.push({name: name, contents: bytes});
      }
      return {files: files};
    },

    // The loaded files into storage (one transaction) and this tab's folder;
    // the other tabs hear of them as of a save.  They take effect at the
    // programs' next read of the settings.
    importText: function(text, done) {
      var parsed = KXSettingsFile.parseExport(text);
      if (parsed.error) {
        done(false, parsed.error);
        return;
      }
      var stamp = KXStorage.newStamp();
      var records = parsed.files.map(function(f) {
        return {name: f.name, record: {timestamp: new Date(), mode: 33188, contents: f.contents, stamp: stamp}};  // 0100644
      });
      var list = records.map(function(r) { return r.name; }).join(' and ');
      var here = function() {
        records.forEach(function(r) {
          KXStorage.dirty.delete(r.name);
          KXStorage.known.delete(r.name);
          KXStorage.take(r.name, r.record);
        });
      };
      if (KXStorage.db === null) {
        here();
        KX.status.imports = (KX.status.imports || 0) + 1;
        done(true, 'Loaded ' + list + ' for this page only: the browser does not let it keep them.');
        return;
      }
      var tx;
      try {
        tx = KXStorage.db.transaction(KXDatabase.STORE, 'readwrite');
      } catch (e) {
        done(false, 'The settings could not be loaded: ' + e.message);
        return;
      }
      var store = tx.objectStore(KXDatabase.STORE);
      records.forEach(function(r) { store.put(r.record, KXStorage.folder + '/' + r.name); });
      tx.oncomplete = function() {
        here();
        KXStorage.tell(records);
        KXStorage.askToKeep();
        KX.status.imports = (KX.status.imports || 0) + 1;
        done(true, 'Loaded ' + list + ': they count from the next time the game reads its settings.');
      };
      tx.onabort = function() { done(false, 'The settings could not be loaded: ' + (tx.error && tx.error.message)); };
    },

    download: function() {
      KXSettingsFile.exportText(function(text) {
        var url = URL.createObjectURL(new Blob([text], {type: 'application/json'}));
        var a = document.createElement('a');
        a.href = url;
        a.download = 'kruxola-settings.json';
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
        KX.status.exports = (KX.status.exports || 0) + 1;
      });
    },

    load: function(file) {
      var show = function(ok, text) {
        var line = KX.element('settings-message');
        if (line) {
          line.textContent = text;
          line.className = ok ? 'good' : 'bad';
        }
        KX.status.importMessage = text;
        KX.status.loads = (KX.status.loads || 0) + 1;
      };
      if (file.size > KXSettingsFile.EXPORT_MAX_BYTES) {
        show(false, KXSettingsFile.parseExport('').error);
        return;
      }
      var reader = new FileReader();
      reader.onload = function() { KXSettingsFile.importText(String(reader.result), show); };
      reader.onerror = function() { show(false, 'The file could not be read.'); };
      reader.readAsText(file);
    },

    install: function() {
      if (KXSettingsFile.installed) return;
      KXSettingsFile.installed = true;
      var exporter = KX.element('export');
      if (exporter) exporter.addEventListener('click', function() { exporter.blur(); KXSettingsFile.download(); });
      var importer = KX.element('import');
      var chooser = KX.element('import-file');
      if (importer && chooser) {
        importer.addEventListener('click', function() { importer.blur(); chooser.click(); });
        chooser.addEventListener('change', function() {
          if (chooser.files && chooser.files[0]) KXSettingsFile.load(chooser.files[0]);
          chooser.value = '';
        });
      }
      KX.api().exportSettings = function() { return new Promise(function(resolve) { KXSettingsFile.exportText(resolve); }); };
    },
  },
});
