// The first script of the page (written into index.html by the build):
// the program's code is fetched and compiled from the first moment, while
// the rest of the page arrives.  The program's script (kruxola.js, run as
// soon as it is here) reads the settings' storage meanwhile and starts the
// program with the compiled code once the page is all there.
var Module = (function () {
  var file = 'kruxola.wasm';
  var compiled = null;
  if (typeof WebAssembly === 'object' && typeof fetch === 'function') {
    var fromBytes = function () {
      return fetch(file, {credentials: 'same-origin'}).then(function (r) {
        if (!r.ok) throw new Error(file + ': ' + r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
    };
    // (Compiled as it arrives where the server names its type.)
    compiled = typeof WebAssembly.compileStreaming === 'function'
      ? WebAssembly.compileStreaming(fetch(file, {credentials: 'same-origin'})).catch(fromBytes)
      : fromBytes();
    compiled.catch(function () { /* told when the program would start */ });
  }
  var module = {
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
  };
  if (compiled !== null) {
    module.instantiateWasm = function (imports, receive) {
      compiled.then(function (code) {
        return WebAssembly.instantiate(code, imports).then(function (instance) { receive(instance, code); });
      }).catch(function (e) {
        var why = String(e && e.message || e);
        module.printErr('kruxola: the program cannot start: ' + why);
        // Said where the player looks, below the picture.
        var tell = function () {
          var note = document.getElementById('note');
          if (note) note.textContent = 'The game could not be loaded (' + why + '). Reload the page to try again.';
        };
        if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', tell); else tell();
        if (typeof abort === 'function') abort(e);
      });
      return {};
    };
  }
  return module;
})();
