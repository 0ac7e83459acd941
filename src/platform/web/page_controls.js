// The page around the picture: where the picture and the page's own
// controls go, the help line, and the on-screen keys for touch.
//
// The picture is drawn at the largest whole factor of its 640 x 480 pixels
// in device pixels that fits the room the controls leave, so that every
// surface pixel is a sharp square; the controls go below the picture or
// beside it, whichever leaves the larger picture (beside, on a wide window).
// Where not even factor 1 fits, or on a dense screen (two or more device
// pixels to a CSS pixel, a phone's) where a whole factor would leave much of
// the room empty, the picture takes the largest size that fits, drawn
// without smoothing: there the uneven pixels are too small to be seen.
//
// The on-screen keys send exactly the key codes a keyboard sends (the
// keypad's digits as keypad keys, the arrows as the grey ones): they are
// key events of the page, taken by the same key table as a real key.  A tap
// on the picture is the left button at that point.  There is no right
// button by touch: its one use, passing the continue prompt, is the Space
// key's too, and a second finger would come too late: the first would
// already have pressed the left button where it lay (a move, in the next
// game).  Further fingers are left alone.
(function () {
  'use strict';
  var root = document.documentElement;
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var controls = document.getElementById('controls');
  var touch = document.getElementById('touch');
  var help = document.getElementById('help');
  var toggle = document.getElementById('keys');
  var typing = document.getElementById('typing');

  // A whole factor gives way to the fitted size on a dense screen only when
  // the fitted picture is this much larger.
  var FIT_GAIN = 1.15;

  var HELP_KEYS = 'Arrows and Enter choose, Esc gives up, the keypad or the digits 1-9 play (7 8 9 the top row), ' +
      'Space goes on; CONTROL SETUP sets MOUSE for the mouse.';
  var HELP_TOUCH = 'Tap the picture to click; the keypad plays (7 8 9 the top row), the arrows and Enter choose, ' +
      'Esc gives up, Space goes on.';

  // Device pixels per surface pixel for a room of w x h CSS pixels.
  function pictureScale(w, h, dpr) {
    var dw = Math.floor(w * dpr), dh = Math.floor(h * dpr);
    var fit = Math.min(dw / 640, dh / 480);
    var k = Math.floor(fit);
    if (k < 1 || (dpr >= 2 && fit >= FIT_GAIN * k)) return Math.max(1, Math.floor(640 * fit)) / 640;
    return k;
  }

  // The corner on a whole CSS pixel that is also a whole device pixel (a
  // ratio of 1.5 allows every second CSS pixel), or the browser would blend
  // the edges.
  function corner(room, size, dpr) {
    var step = 1;
    while (step < 64 && Math.abs(step * dpr - Math.round(step * dpr)) > 1e-6) step++;
    return Math.floor(Math.max(0, (room - size) / 2) / step) * step;
  }

  function place(element, x, y, w, h) {
    element.style.left = x + 'px';
    element.style.top = y + 'px';
    element.style.width = w + 'px';
    element.style.height = h + 'px';
  }

  function layout() {
    var dpr = window.devicePixelRatio || 1;
    var W = root.clientWidth, H = root.clientHeight;
    var full = !!document.fullscreenElement;
    root.classList.toggle('full', full);
    var best = null;
    ['below', 'beside'].forEach(function (mode) {
      controls.className = mode;
      controls.style.width = controls.style.height = '';
      controls.style.left = controls.style.top = '0px';
      if (mode === 'below') controls.style.width = W + 'px';
      var box = controls.getBoundingClientRect();
      var cw = mode === 'below' ? 0 : Math.ceil(box.width);
      var ch = mode === 'below' ? Math.ceil(box.height) : 0;
      if (controls.childElementCount === 0 || getComputedStyle(controls).display === 'none') {
        cw = ch = 0;
      } else if (mode === 'beside' && Math.ceil(box.height) > H) {
        return;  // a column taller than the window: its keys would be cut off
      }
      var rw = W - cw, rh = H - ch;
      if (rw <= 0 || rh <= 0) return;
      var s = pictureScale(rw, rh, dpr);
      if (best === null || s > best.s + 1e-9) best = {mode: mode, s: s, rw: rw, rh: rh, cw: cw, ch: ch};
    });
    if (best === null) best = {mode: 'below', s: pictureScale(W, H, dpr), rw: W, rh: H, cw: 0, ch: 0};
    controls.className = best.mode;
    // The picture and the controls together in the middle of the window,
    // the controls right under or beside the picture.
    var css = best.s / dpr;
    if (best.mode === 'below') {
      var ph = Math.min(best.rh, Math.ceil(480 * css));
      var top = corner(best.rh, ph, dpr);
      place(stage, 0, top, W, ph);
      place(controls, 0, top + ph, W, best.ch);
    } else {
      var pw = Math.min(best.rw, Math.ceil(640 * css));
      var left = corner(best.rw, pw, dpr);
      place(stage, left, 0, pw, H);
      place(controls, left + pw, 0, best.cw, H);
    }
    // The size by a transform rather than by a width in CSS pixels: a
    // fractional width would be rounded by the layout to 1/64 pixel, and
    // the picture drawn a device pixel too wide.
    canvas.style.width = '640px';
    canvas.style.height = '480px';
    canvas.style.transformOrigin = '0 0';
    canvas.style.transform = 'scale(' + css + ')';
    canvas.style.left = corner(stage.clientWidth, 640 * css, dpr) + 'px';
    canvas.style.top = corner(stage.clientHeight, 480 * css, dpr) + 'px';
    canvas.dataset.scale = String(best.s);
    canvas.dataset.layout = best.mode;
  }

  // ---- The on-screen keys ------------------------------------------------------

  var KEY_NAMES = {
    Numpad7: '7', Numpad8: '8', Numpad9: '9', Numpad4: '4', Numpad5: '5', Numpad6: '6', Numpad1: '1',
    Numpad2: '2', Numpad3: '3', ArrowUp: 'ArrowUp', ArrowLeft: 'ArrowLeft', ArrowDown: 'ArrowDown',
    ArrowRight: 'ArrowRight', Enter: 'Enter', Escape: 'Escape', Space: ' ', Backspace: 'Backspace',
  };

  // A key pressed and let go, as the keyboard would send it.
  function sendKey(code, key, shift) {
    var init = {code: code, key: key || KEY_NAMES[code] || code, shiftKey: !!shift, bubbles: true, cancelable: true};
    if (shift) window.dispatchEvent(new KeyboardEvent('keydown', {code: 'ShiftLeft', key: 'Shift', shiftKey: true,
                                                                 bubbles: true, cancelable: true}));
    window.dispatchEvent(new KeyboardEvent('keydown', init));
    window.dispatchEvent(new KeyboardEvent('keyup', init));
    if (shift) window.dispatchEvent(new KeyboardEvent('keyup', {code: 'ShiftLeft', key: 'Shift', bubbles: true,
                                                               cancelable: true}));
  }

  function showTouch(on) {
    touch.hidden = !on;
    root.classList.toggle('touch', on);
    toggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    help.textContent = on ? HELP_TOUCH : HELP_KEYS;
    help.title = help.textContent;
    layout();
  }

  touch.addEventListener('pointerdown', function (e) {
    var button = e.target.closest('button[data-code]');
    if (!button) return;
    // No focus, no text selection, no click after it: the key acts on the
    // touch itself.
    e.preventDefault();
    button.classList.add('down');
    sendKey(button.dataset.code);
  });
  // The end of a touch is what lets a page start its sound (its start is
  // not), so the sound is started there, as a key starts it.
  function startSound() {
    if (window.kruxola && window.kruxola.gesture) window.kruxola.gesture();
  }
  function lift(e) {
    var button = e.target.closest && e.target.closest('button[data-code]');
    if (button) button.classList.remove('down');
    if (e.type === 'pointerup') startSound();
  }
  touch.addEventListener('pointerup', lift);
  touch.addEventListener('pointercancel', lift);
  touch.addEventListener('pointerleave', lift, true);
  touch.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // ---- Touches on the picture ----------------------------------------------------

  var fingers = {};  // the touch that holds the left button, by its identifier

  function mouse(type, button, t) {
    var down = type === 'mousedown';
    canvas.dispatchEvent(new MouseEvent(type, {
      clientX: t.clientX, clientY: t.clientY, button: button, buttons: down ? 1 << button : 0,
      bubbles: true, cancelable: true, view: window,
    }));
  }

  stage.addEventListener('touchstart', function (e) {
    // No scrolling, no zooming, no mouse events made up after the touch.
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (Object.keys(fingers).length > 0) continue;
      fingers[t.identifier] = 0;
      mouse('mousemove', 0, t);
      mouse('mousedown', 0, t);
    }
  }, {passive: false});
  stage.addEventListener('touchmove', function (e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (fingers[t.identifier] === 0) mouse('mousemove', 0, t);
    }
  }, {passive: false});
  function release(e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      var button = fingers[t.identifier];
      if (button === undefined) continue;
      delete fingers[t.identifier];
      mouse('mouseup', button, t);
    }
    startSound();
  }
  stage.addEventListener('touchend', release, {passive: false});
  stage.addEventListener('touchcancel', release, {passive: false});

  // ---- Typing names: the device's own keyboard ---------------------------------------

  // Characters typed into the text field go to the program as the key
  // presses that type them on a PC keyboard, the character in the event's
  // key as a real keyboard's event carries it (the program stores what the
  // key typed, not what the key would type on a US keyboard); the field
  // itself stays empty.  A character with no key of its own on a US
  // keyboard comes by the key of its letter (an accented one: the letter's)
  // or, failing that, by the key left of 1; one the font cannot show is
  // not sent at all.
  var CHAR_CODES = {' ': ['Space', false], '-': ['Minus', false], '_': ['Minus', true], '=': ['Equal', false],
                    '+': ['Equal', true], '.': ['Period', false], ',': ['Comma', false], '/': ['Slash', false],
                    ';': ['Semicolon', false], "'": ['Quote', false], '[': ['BracketLeft', false],
                    ']': ['BracketRight', false], '!': ['Digit1', true], '?': ['Slash', true]};
  function typable(c) {
    var k = window.kruxola;
    if (k && k.typable) return k.typable(c.codePointAt(0));
    return /^[ -~]$/.test(c);  // the program not yet started: ASCII at least
  }
  function typeChar(c) {
    if (!typable(c)) return;
    if (/^[0-9]$/.test(c)) return sendKey('Digit' + c, c, false);
    var m = CHAR_CODES[c];
    if (m) return sendKey(m[0], c, m[1]);
    var letter = c.normalize ? c.normalize('NFD').charAt(0) : c;
    var upper = c !== c.toLowerCase();
    if (/^[a-zA-Z]$/.test(letter)) return sendKey('Key' + letter.toUpperCase(), c, upper);
    sendKey('Backquote', c, upper);
  }
  typing.addEventListener('input', function () {
    var text = typing.value;
    typing.value = '';
    for (var i = 0; i < text.length;) {
      var c = String.fromCodePoint(text.codePointAt(i));
      i += c.length;
      typeChar(c);
    }
  });
  // A key pressed while the field has the focus: the keys that type go to
  // the program through the field's text (above), so that a device keyboard
  // and a real one type alike; the others (Backspace, Enter, Esc, the
  // arrows) are the program's as they come.  This listener comes before the
  // program's own (this script runs first).
  var FIELD_KEYS = {Backspace: 'Backspace', Enter: 'Enter', Escape: 'Escape', Tab: 'Tab', ArrowUp: 'ArrowUp',
                    ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight'};
  function fieldKey(e) {
    if (e.target !== typing) return;
    var code = FIELD_KEYS[e.key];
    if (code === undefined) {
      e.stopImmediatePropagation();
    } else if (!e.code) {
      // A device keyboard's key without a position: sent as the key's own.
      e.stopImmediatePropagation();
      e.preventDefault();
      if (e.type === 'keydown') sendKey(code);
    }
  }
  window.addEventListener('keydown', fieldKey, true);
  window.addEventListener('keyup', fieldKey, true);
  // The program asks for the device's keyboard while a name is typed.
  window.kruxolaTextEntry = function (on) {
    root.classList.toggle('typing', !!on);
    if (on) {
      typing.value = '';
      typing.focus({preventScroll: true});
    } else if (document.activeElement === typing) {
      typing.blur();
    }
  };

  toggle.addEventListener('click', function () {
    toggle.blur();
    showTouch(touch.hidden);
  });

  var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  window.addEventListener('resize', layout);
  // What the controls say changes their size (where the settings are kept,
  // the end-of-program bar): laid out again in the next frame, outside the
  // observer's own round.
  if (typeof ResizeObserver === 'function') {
    var queued = false;
    var observer = new ResizeObserver(function () {
      if (queued) return;
      queued = true;
      requestAnimationFrame(function () {
        queued = false;
        layout();
      });
    });
    [touch, help, document.getElementById('bar')].forEach(function (part) { observer.observe(part); });
  }
  document.addEventListener('fullscreenchange', layout);
  // A zoom or a move to another screen changes the ratio without a resize.
  (function watchRatio() {
    if (!window.matchMedia) return;
    var q = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var once = function () {
      if (q.removeEventListener) q.removeEventListener('change', once);
      layout();
      watchRatio();
    };
    if (q.addEventListener) q.addEventListener('change', once);
  })();
  showTouch(coarse);
})();
