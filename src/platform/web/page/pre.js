// Runs before the program: the settings folder is made (the program's
// start fills it from the browser's storage, storage.js).  The page's
// script may run before the page has all its elements (it is fetched and
// run beside the page, not after it): the program waits for them.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var start = function() {
    KXStorage.mount();
    KXSettingsFile.install();
  };
  if (document.readyState !== 'loading') {
    start();
    return;
  }
  addRunDependency('kx-page');
  document.addEventListener('DOMContentLoaded', function() {
    start();
    removeRunDependency('kx-page');
  });
});
