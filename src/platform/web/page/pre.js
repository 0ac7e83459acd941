// Runs before the program: the settings folder is mounted and loaded from
// the browser's storage first.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  KXStorage.mount();
  KXSettingsFile.install();
});
