// The page side of the web host (see page.hpp for what the host calls).
//
// Input is queued here as it arrives and taken by the host when the program
// looks for it; a program that waits sleeps (Asyncify) until an event is
// queued or its deadline passes, so a waiting page runs no code at all.

mergeInto(LibraryManager.library, {
  $KX__deps: ['$FS', '$IDBFS'],
  $KX: {
    // KeyboardEvent.code -> index in the host's key table (made by
    // install(): a library object keeps plain values only).
    keys: null,
    // Events not yet taken: [type, a, b, c, d] (see web_host.cpp).
    queue: [],
    wake: null,
    timer: null,
    shiftLeft: false,
    shiftRight: false,
    buttonsDown: 0,  // a bit per MouseEvent.button pressed on the picture
    pointerVisible: false,
    audio: null,
    voice: null,
    waves: null,  // PeriodicWave by number of harmonics
    image: null,
    context: null,
    folder: '/kruxola',
    persistent: false,
    saving: false,
    saveAgain: false,
    ended: null,
    installed: false,

    // The state the tests and the page's own script read.
    status: {
      ready: false, storage: 'loading', saves: 0, unsaved: false, ended: null, runs: 0,
      // Programs started (each hand-over starts one), pictures shown and
      // when (performance.now()): what the page's figures are measured by.
      starts: 0, presents: 0, firstPresentAt: null, lastPresentAt: null, wakes: 0,
    },

    EVENT_KEY: 1, EVENT_MOVE: 2, EVENT_BUTTON: 3,
    PAGE_SHIFT_LEFT: 1, PAGE_SHIFT_RIGHT: 2, PAGE_CTRL: 4, PAGE_ALT: 8,

    // Short ramps at both ends of a tone keep its edges from clicking.
    TONE_RAMP: 0.004,
    TONE_LEVEL: 0.15,
    // A square wave is the sum of its odd harmonics; those above this are
    // left out, so that no harmonic folds back below the Nyquist frequency
    // and the tone stays as clean as the desktop's.
    TONE_TOP_HZ: 10000,
    // How early by the page's clock the program may start the next tone and
    // still mean it to follow the one before; and how far the sound device's
    // clock may be behind before tones are no longer queued after each other.
    TONE_CATCH_UP: 0.05,
    TONE_BEHIND: 0.5,

    element: function(id) { return document.getElementById(id); },

    // The settings folder: the browser's persistent storage (IndexedDB),
    // loaded before the program starts; storage that is blocked leaves the
    // folder in memory only, which the page says once.
    mount: function() {
      FS.mkdir(KX.folder);
      try {
        if (typeof indexedDB === 'undefined' || indexedDB === null) throw new Error('no IndexedDB');
        FS.mount(IDBFS, {}, KX.folder);
      } catch (e) {
        KX.storageBlocked(e);
        KX.prepared();
        return;
      }
      addRunDependency('kx-settings');
      FS.syncfs(true, function(error) {
        if (error) {
          KX.storageBlocked(error);
        } else {
          KX.persistent = true;
          KX.status.storage = 'persistent';
          // Asks the browser not to clear the settings when it runs short of
          // room; a refusal changes nothing else.
          if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function() {});
        }
        KX.prepared();
        removeRunDependency('kx-settings');
      });
    },

    // A page that embeds the game (or a test) may put files into the
    // settings folder before the program starts.
    prepared: function() {
      if (typeof window.kruxolaPrepare !== 'function') return;
      window.kruxolaPrepare(function(name, bytes) {
        FS.writeFile(KX.folder + '/' + name, Uint8Array.from(bytes));
      });
    },

    storageBlocked: function(error) {
      KX.persistent = false;
      KX.status.storage = 'blocked';
      var note = KX.element('note');
      if (note) {
        note.textContent = 'This browser does not let the page keep files: the settings start empty ' +
            'and are lost when the page is closed.';
      }
      if (typeof console !== 'undefined') console.warn('kruxola: storage blocked:', error);
    },

    save: function() {
      if (!KX.persistent) return;
      KX.status.unsaved = true;
      if (KX.saving) {
        KX.saveAgain = true;
        return;
      }
      KX.saving = true;
      FS.syncfs(false, function(error) {
        KX.saving = false;
        if (error) {
          console.warn('kruxola: the settings could not be saved:', error);
        } else {
          KX.status.saves++;
        }
        if (KX.saveAgain) {
          KX.saveAgain = false;
          KX.save();
        } else {
          KX.status.unsaved = false;
        }
      });
    },

    push: function(event) {
      var q = KX.queue;
      // Moves that pile up between two looks count only by their last
      // position, as a polled mouse would show them.
      if (event[0] === KX.EVENT_MOVE && q.length > 0 && q[q.length - 1][0] === KX.EVENT_MOVE) {
        q[q.length - 1] = event;
      } else {
        q.push(event);
      }
      if (KX.wake) KX.wake();
    },

    // The first key or click of the page may start its sound, as browsers
    // require.
    gesture: function() {
      if (KX.audio !== null) {
        if (KX.audio && KX.audio.state === 'suspended') KX.audio.resume();
        return;
      }
      try {
        var Context = window.AudioContext || window.webkitAudioContext;
        KX.audio = Context ? new Context() : false;
        if (KX.audio && KX.audio.state === 'suspended') KX.audio.resume();
      } catch (e) {
        KX.audio = false;  // no sound is no reason not to play
      }
    },

    modifiers: function(e) {
      var m = 0;
      if (KX.shiftLeft) m |= KX.PAGE_SHIFT_LEFT;
      if (KX.shiftRight) m |= KX.PAGE_SHIFT_RIGHT;
      // A Shift whose own press the page never saw (it was pressed before
      // the page had the focus) counts as the left one.
      if (e.shiftKey && !KX.shiftLeft && !KX.shiftRight) m |= KX.PAGE_SHIFT_LEFT;
      if (e.ctrlKey) m |= KX.PAGE_CTRL;
      if (e.altKey) m |= KX.PAGE_ALT;
      return m;
    },

    // The keys the game may take keep their default action from the page
    // (no scrolling, no going back, no typing into anything); with Ctrl,
    // Alt or the Windows key held, and the function keys, stay the
    // browser's own shortcuts.
    keepsFromPage: function(e) {
      if (!KX.keys.has(e.code)) return false;
      if (e.ctrlKey || e.altKey || e.metaKey) return false;
      if (/^F[0-9]+$/.test(e.code)) return false;
      return true;
    },

    onKeyDown: function(e) {
      if (KX.ended !== null) {
        KX.gesture();
        if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space') {
          e.preventDefault();
          if (!e.repeat) KX.restart();
        }
        return;
      }
      // Alt+Enter belongs to the page: the program never sees it.
      if (e.code === 'Enter' && e.altKey) {
        e.preventDefault();
        if (!e.repeat) KX.toggleFullscreen();
        KX.gesture();
        return;
      }
      if (e.code === 'ShiftLeft') KX.shiftLeft = true;
      if (e.code === 'ShiftRight') KX.shiftRight = true;
      var index = KX.keys.get(e.code);
      if (index !== undefined) {
        if (KX.keepsFromPage(e)) e.preventDefault();
        KX.push([KX.EVENT_KEY, index, KX.modifiers(e), 0, 0]);
      }
      // After the key is taken: making the sound device may take a while.
      KX.gesture();
    },

    onKeyUp: function(e) {
      if (e.code === 'ShiftLeft') KX.shiftLeft = false;
      if (e.code === 'ShiftRight') KX.shiftRight = false;
      if (KX.keepsFromPage(e)) e.preventDefault();
    },

    // Where a mouse event lies on the surface; the black around the picture
    // counts on the picture's nearest edge (the host clamps).
    surfacePoint: function(e) {
      var canvas = KX.element('screen');
      var r = canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - r.left) * 640 / r.width), Math.floor((e.clientY - r.top) * 480 / r.height)];
    },

    onStage: function(e) {
      var stage = KX.element('stage');
      return stage && stage.contains(e.target);
    },

    onMouseMove: function(e) {
      if (KX.ended !== null || !KX.onStage(e)) return;
      var p = KX.surfacePoint(e);
      KX.push([KX.EVENT_MOVE, p[0], p[1], 0, 0]);
    },

    onMouseButton: function(e) {
      // A release counts wherever it happens, as the window's would: the
      // button may have been dragged off the picture while held.
      var press = e.type === 'mousedown';
      if (press ? !KX.onStage(e) : !(KX.buttonsDown & (1 << e.button))) return;
      if (press) KX.buttonsDown |= 1 << e.button; else KX.buttonsDown &= ~(1 << e.button);
      if (KX.ended === null) {
        // No text selection, no middle-button scrolling, no focus moving.
        e.preventDefault();
        var p = KX.surfacePoint(e);
        KX.push([KX.EVENT_BUTTON, e.button, press ? 1 : 0, p[0], p[1]]);
      }
      KX.gesture();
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

    install: function() {
      if (KX.installed) return;
      KX.installed = true;
      KX.keys = new Map();
      KX.waves = new Map();
      window.addEventListener('keydown', KX.onKeyDown, true);
      window.addEventListener('keyup', KX.onKeyUp, true);
      window.addEventListener('mousemove', KX.onMouseMove, true);
      window.addEventListener('mousedown', KX.onMouseButton, true);
      window.addEventListener('mouseup', KX.onMouseButton, true);
      window.addEventListener('blur', function() { KX.shiftLeft = KX.shiftRight = false; });
      var stage = KX.element('stage');
      if (stage) stage.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      var button = KX.element('fullscreen');
      if (button) {
        button.addEventListener('click', function() {
          button.blur();
          KX.toggleFullscreen();
        });
      }
      var again = KX.element('again');
      if (again) again.addEventListener('click', function() { KX.restart(); });
      // What is written is kept also when the page goes away mid-program.
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') KX.save();
      });
      window.addEventListener('pagehide', function() { KX.save(); });
      var canvas = KX.element('screen');
      KX.context = canvas.getContext('2d', {alpha: false});
      KX.image = KX.context.createImageData(640, 480);
      // For the page's own script and for tests: what the page is doing,
      // and the settings folder's files.
      window.kruxola = {
        status: KX.status,
        readFile: function(name) { return Array.from(FS.readFile(KX.folder + '/' + name)); },
        heapInUse: function() { return Module['_kx_heap_in_use'](); },
        memoryBytes: function() { return HEAP8.length; },
        asleep: function() { return KX.wake !== null || KX.ended !== null; },
      };
      KX.status.ready = true;
    },

    setPointer: function() {
      var stage = KX.element('stage');
      if (stage) stage.style.cursor = KX.pointerVisible ? 'default' : 'none';
    },

    wave: function(hz) {
      var ctx = KX.audio;
      var count = Math.max(1, Math.min(64, Math.floor((Math.min(KX.TONE_TOP_HZ, ctx.sampleRate / 2) / hz + 1) / 2)));
      var wave = KX.waves.get(count);
      if (wave) return wave;
      var real = new Float32Array(2 * count + 1);
      var imag = new Float32Array(2 * count + 1);
      for (var k = 1; k <= 2 * count - 1; k += 2) imag[k] = 4 / (Math.PI * k);
      wave = ctx.createPeriodicWave(real, imag);
      KX.waves.set(count, wave);
      return wave;
    },

    silence: function(at) {
      var v = KX.voice;
      if (!v) return;
      KX.voice = null;
      if (at >= v.end) return;
      v.gain.gain.cancelScheduledValues(at);
      v.gain.gain.setValueAtTime(v.gain.gain.value, at);
      v.gain.gain.linearRampToValueAtTime(0, at + KX.TONE_RAMP);
      v.osc.stop(at + KX.TONE_RAMP);
    },

    tone: function(hz, ms) {
      // A tone started by the very key or click that may start the sound.
      if (KX.audio === null && hz > 0) KX.gesture();
      var ctx = KX.audio;
      if (!ctx) return;
      var t = ctx.currentTime;
      var v = KX.voice;
      var now = performance.now();
      if (v && hz > 0 && v.end > t && now >= v.wallEnd - 1000 * KX.TONE_CATCH_UP && v.end - t < KX.TONE_BEHIND) {
        // The program starts a tone when its own clock says the one before
        // is over; the sound device's clock may lag behind (or, with no
        // device to drive it, hardly move).  The new tone follows the old
        // one whole.
        t = v.end;
        KX.voice = null;
      } else {
        // A new tone replaces whatever is left of the one before.
        KX.silence(t);
      }
      if (hz <= 0 || ms <= 0) return;
      var end = t + ms / 1000;
      var ramp = Math.min(KX.TONE_RAMP, ms / 2000);
      var osc = ctx.createOscillator();
      osc.setPeriodicWave(KX.wave(hz));
      osc.frequency.value = hz;
      var gain = ctx.createGain();
      gain.gain.setValueAtTime(0, t);
      gain.gain.linearRampToValueAtTime(KX.TONE_LEVEL, t + ramp);
      gain.gain.setValueAtTime(KX.TONE_LEVEL, end - ramp);
      gain.gain.linearRampToValueAtTime(0, end);
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(t);
      osc.stop(end);
      KX.voice = {osc: osc, gain: gain, end: end, wallEnd: now + ms};
    },

    restart: function() {
      if (KX.ended === null) return;
      var resume = KX.ended;
      KX.ended = null;
      KX.status.ended = null;
      var bar = KX.element('ended');
      if (bar) bar.hidden = true;
      resume();
    },
  },

  kx_register_key__deps: ['$KX'],
  kx_register_key: function(code, length, index) {
    KX.install();
    KX.keys.set(UTF8ToString(code, length), index);
  },

  kx_take_event__deps: ['$KX'],
  kx_take_event: function(out) {
    var e = KX.queue.shift();
    if (!e) return 0;
    for (var i = 1; i < 5; i++) HEAP32[(out >> 2) + i - 1] = e[i];
    return e[0];
  },

  kx_clear_events__deps: ['$KX'],
  kx_clear_events: function() {
    KX.queue.length = 0;
    KX.status.starts++;
  },

  kx_wait__deps: ['$KX'],
  kx_wait: function(timeout) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (KX.queue.length > 0) {
        wakeUp();
        return;
      }
      KX.wake = function() {
        if (KX.timer !== null) clearTimeout(KX.timer);
        KX.timer = null;
        KX.wake = null;
        KX.status.wakes++;
        wakeUp();
      };
      if (timeout >= 0) KX.timer = setTimeout(KX.wake, Math.ceil(timeout));
    });
  },

  kx_present__deps: ['$KX'],
  kx_present: function(pixels) {
    KX.image.data.set(HEAPU8.subarray(pixels, pixels + 640 * 480 * 4));
    KX.context.putImageData(KX.image, 0, 0);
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

  kx_tone__deps: ['$KX'],
  kx_tone: function(hz, ms) { KX.tone(hz, ms); },

  kx_time_of_day_ms: function() {
    var d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
  },

  kx_save_files__deps: ['$KX'],
  kx_save_files: function() { KX.save(); },

  kx_settings_folder__deps: ['$KX'],
  kx_settings_folder: function(path, size) { return stringToUTF8(KX.folder, path, size); },

  kx_program_ended__deps: ['$KX'],
  kx_program_ended: function(status) {
    return Asyncify.handleSleep(function(wakeUp) {
      KX.queue.length = 0;
      KX.status.ended = status;
      var bar = KX.element('ended');
      var text = KX.element('ended-text');
      if (text) text.textContent = status === 0 ? 'KRUXOLA has ended.' : 'KRUXOLA ended with status ' + status + '.';
      if (bar) bar.hidden = false;
      KX.ended = function() {
        KX.status.runs++;
        wakeUp();
      };
    });
  },
});
