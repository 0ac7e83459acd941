// Keys and the mouse: queued here as they arrive and taken by the host when
// the program looks for them; a program that waits sleeps (Asyncify) until
// an event is queued or its deadline passes, so a waiting page runs no code
// at all.  The record layout and its codes are the host's (web_host.cpp),
// handed over by kx_input_codes.

mergeInto(LibraryManager.library, {
  $KXInput__deps: ['$KX', '$KXAudio', '$KXEnded'],
  $KXInput: {
    // KeyboardEvent.code -> index in the host's key table (made by
    // install(): a library object keeps plain values only).
    keys: null,
    // Events not yet taken: [type, a, b, c, d].
    queue: [],
    wake: null,
    timer: null,
    shiftLeft: false,
    shiftRight: false,
    buttonsDown: 0,  // a bit per MouseEvent.button pressed on the picture
    installed: false,
    // The host's event types and modifier bits.
    code: {key: 0, move: 0, button: 0, shiftLeft: 0, shiftRight: 0, ctrl: 0, alt: 0},

    clear: function() { KXInput.queue.length = 0; },

    push: function(event) {
      var q = KXInput.queue;
      // Moves that pile up between two looks count only by their last
      // position, as a polled mouse would show them.
      if (event[0] === KXInput.code.move && q.length > 0 && q[q.length - 1][0] === KXInput.code.move) {
        q[q.length - 1] = event;
      } else {
        q.push(event);
      }
      if (KXInput.wake) KXInput.wake();
    },

    modifiers: function(e) {
      var c = KXInput.code;
      var m = 0;
      if (KXInput.shiftLeft) m |= c.shiftLeft;
      if (KXInput.shiftRight) m |= c.shiftRight;
      // A Shift whose own press the page never saw (it was pressed before
      // the page had the focus) counts as the left one.
      if (e.shiftKey && !KXInput.shiftLeft && !KXInput.shiftRight) m |= c.shiftLeft;
      if (e.ctrlKey) m |= c.ctrl;
      if (e.altKey) m |= c.alt;
      return m;
    },

    // The keys the game may take keep their default action from the page
    // (no scrolling, no going back, no typing into anything); with Ctrl,
    // Alt or the Windows key held, and the function keys, stay the
    // browser's own shortcuts.
    keepsFromPage: function(e) {
      if (!KXInput.keys.has(e.code)) return false;
      if (e.ctrlKey || e.altKey || e.metaKey) return false;
      if (/^F[0-9]+$/.test(e.code)) return false;
      return true;
    },

    // The character the player's layout typed with the key (the program
    // stores it as its code page 437 byte): 0 for none, as for a dead key,
    // a key with a name ("Enter"), or Ctrl or Alt held without AltGr.
    typedBy: function(e) {
      if (typeof e.key !== 'string' || e.key === '' || e.metaKey) return 0;
      var altGr = typeof e.getModifierState === 'function' && e.getModifierState('AltGraph');
      if ((e.ctrlKey || e.altKey) && !altGr) return 0;
      var c = e.key.codePointAt(0);
      return String.fromCodePoint(c) === e.key ? c : 0;
    },

    onKeyDown: function(e) {
      if (KXEnded.over()) {
        KXAudio.gesture();
        if (e.code === 'Enter' || e.code === 'NumpadEnter' || e.code === 'Space') {
          e.preventDefault();
          if (!e.repeat) KXEnded.restart();
        }
        return;
      }
      // Alt+Enter belongs to the page: the program never sees it.
      if (e.code === 'Enter' && e.altKey) {
        e.preventDefault();
        if (!e.repeat) KX.toggleFullscreen();
        KXAudio.gesture();
        return;
      }
      if (e.code === 'ShiftLeft') KXInput.shiftLeft = true;
      if (e.code === 'ShiftRight') KXInput.shiftRight = true;
      var index = KXInput.keys.get(e.code);
      if (index !== undefined) {
        if (KXInput.keepsFromPage(e)) e.preventDefault();
        KXInput.push([KXInput.code.key, index, KXInput.modifiers(e), KXInput.typedBy(e), 0]);
      }
      // After the key is taken: making the sound device may take a while.
      KXAudio.gesture();
    },

    onKeyUp: function(e) {
      if (e.code === 'ShiftLeft') KXInput.shiftLeft = false;
      if (e.code === 'ShiftRight') KXInput.shiftRight = false;
      if (KXInput.keepsFromPage(e)) e.preventDefault();
    },

    // Where a mouse event lies on the surface; the black around the picture
    // lies off it, which the platform puts on the picture's nearest edge.
    surfacePoint: function(e) {
      var canvas = KX.element('screen');
      var r = canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - r.left) * KX.width / r.width), Math.floor((e.clientY - r.top) * KX.height / r.height)];
    },

    onStage: function(e) {
      var stage = KX.element('stage');
      return stage && stage.contains(e.target);
    },

    onMouseMove: function(e) {
      if (KXEnded.over() || !KXInput.onStage(e)) return;
      var p = KXInput.surfacePoint(e);
      KXInput.push([KXInput.code.move, p[0], p[1], 0, 0]);
    },

    onMouseButton: function(e) {
      // A release counts wherever it happens, as the window's would: the
      // button may have been dragged off the picture while held.
      var press = e.type === 'mousedown';
      if (press ? !KXInput.onStage(e) : !(KXInput.buttonsDown & (1 << e.button))) return;
      if (press) KXInput.buttonsDown |= 1 << e.button; else KXInput.buttonsDown &= ~(1 << e.button);
      if (!KXEnded.over()) {
        // No text selection, no middle-button scrolling, no focus moving.
        e.preventDefault();
        var p = KXInput.surfacePoint(e);
        KXInput.push([KXInput.code.button, e.button, press ? 1 : 0, p[0], p[1]]);
      }
      KXAudio.gesture();
    },

    install: function() {
      if (KXInput.installed) return;
      KXInput.installed = true;
      KXInput.keys = new Map();
      window.addEventListener('keydown', KXInput.onKeyDown, true);
      window.addEventListener('keyup', KXInput.onKeyUp, true);
      window.addEventListener('mousemove', KXInput.onMouseMove, true);
      window.addEventListener('mousedown', KXInput.onMouseButton, true);
      window.addEventListener('mouseup', KXInput.onMouseButton, true);
      window.addEventListener('blur', function() { KXInput.shiftLeft = KXInput.shiftRight = false; });
      KX.api().asleep = function() { return KXInput.wake !== null || KXEnded.over(); };
      // The page's on-screen keys and touches start the sound as keys do.
      KX.api().gesture = function() { KXAudio.gesture(); };
      // Whether the font shows a character (the page's text field asks).
      KX.api().typable = function(c) { return Module['_kx_typable'](c) !== 0; };
    },
  },

  kx_input_codes__deps: ['$KXInput'],
  kx_input_codes: function(key, move, button, shiftLeft, shiftRight, ctrl, alt) {
    KXInput.install();
    KXInput.code = {key: key, move: move, button: button, shiftLeft: shiftLeft, shiftRight: shiftRight, ctrl: ctrl, alt: alt};
  },

  kx_register_key__deps: ['$KXInput'],
  kx_register_key: function(code, length, index) {
    KXInput.install();
    KXInput.keys.set(UTF8ToString(code, length), index);
  },

  kx_take_event__deps: ['$KXInput'],
  kx_take_event: function(out) {
    var e = KXInput.queue.shift();
    if (!e) return 0;
    for (var i = 1; i < 5; i++) HEAP32[(out >> 2) + i - 1] = e[i];
    return e[0];
  },

  kx_clear_events__deps: ['$KXInput'],
  kx_clear_events: function() {
    KXInput.clear();
    KX.status.starts++;
  },

  kx_wait__deps: ['$KXInput'],
  kx_wait: function(timeout) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (KXInput.queue.length > 0) {
        wakeUp();
        return;
      }
      KXInput.wake = function() {
        if (KXInput.timer !== null) clearTimeout(KXInput.timer);
        KXInput.timer = null;
        KXInput.wake = null;
        KX.status.wakes++;
        wakeUp();
      };
      if (timeout >= 0) KXInput.timer = setTimeout(KXInput.wake, Math.ceil(timeout));
    });
  },
});
