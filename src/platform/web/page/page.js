// The page itself: the canvas the surface is shown on, the pointer over it,
// full screen, and what the page tells its own script and the tests
// (window.kruxola).  The sizes come from the host (kx_open_page): the
// program owns its surface.
//
// The page's library is one file per concern, each an object of its own:
// KX here, KXInput (input.js), KXAudio (audio.js), KXStorage (storage.js),
// KXSettingsFile (settings_file.js: the settings saved to a file and loaded
// back) and KXEnded (ended.js, the bar shown when a program has ended).

mergeInto(LibraryManager.library, {
  $KX: {
    width: 0,
    height: 0,
    image: null,
    imageAt: 0,
    context: null,
    buffer: null,
    bufferContext: null,
    pointerVisible: false,
    opened: false,

    // The state the tests and the page's own script read.
    status: {
      ready: false, storage: 'loading', kept: null, saves: 0, unsaved: false, ended: null, runs: 0,
      // Programs started (each hand-over starts one), pictures shown and
      // when (performance.now()): what the page's figures are measured by.
      starts: 0, presents: 0, firstPresentAt: null, lastPresentAt: null, wakes: 0,
    },

    element: function(id) { return document.getElementById(id); },

    // What the page offers its own script and the tests; each part of the
    // library adds its own members.
    api: function() {
      if (!window.kruxola) window.kruxola = {status: KX.status};
      return window.kruxola;
    },

    toggleFullscreen: function() {
      var d = document;
      if (d.fullscreenElement) {
        if (d.exitFullscreen) d.exitFullscreen().catch(function() {});
        return;
      }
      var root = d.documentElement;
      if (!root.requestFullscreen) return;
      root.requestFullscreen().then(function() {
        // Esc is one of the game's keys: with the keyboard locked the
        // browser leaves full screen only when Esc is held.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(function() {});
      }).catch(function() {});
    },

    setPointer: function() {
      var stage = KX.element('stage');
      if (stage) stage.style.cursor = KX.pointerVisible ? 'default' : 'none';
    },

    open: function(width, height) {
      if (KX.opened) return;
      KX.opened = true;
      KX.width = width;
      KX.height = height;
      var stage = KX.element('stage');
      if (stage) stage.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      var button = KX.element('fullscreen');
      if (button) {
        button.addEventListener('click', function() {
          button.blur();
          KX.toggleFullscreen();
        });
      }
      var canvas = KX.element('screen');
      KX.context = canvas.getContext('2d', {alpha: false});
      // The pictures are put into a canvas of the page's memory and drawn
      // from there: a picture put straight into the shown canvas, which the
      // browser keeps on the graphics card, took WebKit some 20 ms the first
      // time, most of a start.  The shown canvas stays where it was, drawn
      // sharp at any size.
      KX.buffer = document.createElement('canvas');
      KX.buffer.width = width;
      KX.buffer.height = height;
      KX.bufferContext = KX.buffer.getContext('2d', {alpha: false, willReadFrequently: true});
      var api = KX.api();
      api.heapInUse = function() { return Module['_kx_heap_in_use'](); };
      api.memoryBytes = function() { return HEAP8.length; };
      KX.status.ready = true;
    },
  },

  kx_open_page__deps: ['$KX'],
  kx_open_page: function(width, height) { KX.open(width, height); },

  kx_present__deps: ['$KX'],
  kx_present: function(pixels) {
    // The picture is read where the program left it, in its memory (a
    // view, not a copy; made anew when the memory has grown).
    if (KX.image === null || KX.image.data.buffer !== HEAPU8.buffer || KX.imageAt !== pixels) {
      KX.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, KX.width * KX.height * 4), KX.width, KX.height);
      KX.imageAt = pixels;
    }
    KX.bufferContext.putImageData(KX.image, 0, 0);
    KX.context.drawImage(KX.buffer, 0, 0);
    var at = performance.now();
    if (KX.status.firstPresentAt === null) KX.status.firstPresentAt = at;
    KX.status.lastPresentAt = at;
    KX.status.presents++;
  },

  kx_pointer_visible__deps: ['$KX'],
  kx_pointer_visible: function(visible) {
    KX.pointerVisible = visible !== 0;
    KX.setPointer();
  },
});
