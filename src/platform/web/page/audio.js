// The speaker through Web Audio.  The tone's shape is the host's (its level,
// its ramps and its highest harmonic: platform/tone_shape.hpp, handed over
// by kx_tone_shape), so that it sounds as the desktop's does.

mergeInto(LibraryManager.library, {
  $KXAudio__deps: ['$KX'],
  $KXAudio: {
    audio: null,
    voice: null,
    waves: null,  // PeriodicWave by highest harmonic
    shape: {level: 0, rampSeconds: 0, highestShare: 0},
    // Points on each ramp: a raised cosine drawn with straight pieces.
    RAMP_STEPS: 6,
    // How early by the page's clock the program may start the next tone and
    // still mean it to follow the one before; and how far the sound device's
    // clock may be behind before tones are no longer queued after each other.
    CATCH_UP_SECONDS: 0.05,
    BEHIND_SECONDS: 0.5,

    // The sound output is closed this long after the last tone, as the
    // desktop closes its device: an open output costs the page CPU all the
    // while the game waits (a merely suspended one too, in Firefox), and the
    // next tone opens a new one.
    REST_SECONDS: 0.5,
    restTimer: null,
    // Whether the browser has let the sound run once: after that an output
    // may be opened by a tone without a key or a click of its own.
    started: false,

    open: function() {
      try {
        var Context = window.AudioContext || window.webkitAudioContext;
        KXAudio.audio = Context ? new Context() : false;
      } catch (e) {
        KXAudio.audio = false;  // no sound is no reason not to play
      }
      KXAudio.waves = new Map();  // a wave belongs to its output
      return KXAudio.audio;
    },

    // The first key or click of the page may start its sound, as browsers
    // require.
    gesture: function() {
      if (KXAudio.started || KXAudio.audio === false) return;
      var ctx = KXAudio.audio || KXAudio.open();
      if (!ctx) return;
      if (ctx.state === 'running') {
        KXAudio.started = true;
      } else if (ctx.state === 'suspended') {
        ctx.resume().then(function() { KXAudio.started = true; }, function() {});
      }
      // Closed again in a while, even if it never starts (a browser without
      // a sound device may leave it suspended, running all the same).
      KXAudio.rest();
    },

    // The output closed once the last tone is over.
    rest: function() {
      var ctx = KXAudio.audio;
      if (!ctx) return;
      if (KXAudio.restTimer !== null) clearTimeout(KXAudio.restTimer);
      // By the page's clock: the output's own may stand still (suspended,
      // or with no device to drive it).
      var v = KXAudio.voice;
      var left = v ? Math.max(0, v.wallEnd - performance.now()) / 1000 : 0;
      KXAudio.restTimer = setTimeout(function() {
        KXAudio.restTimer = null;
        var w = KXAudio.voice;
        if (KXAudio.audio !== ctx) return;
        if (w && w.wallEnd > performance.now()) {
          KXAudio.rest();
          return;
        }
        KXAudio.audio = null;
        KXAudio.voice = null;
        ctx.close().catch(function() {});
      }, Math.ceil(1000 * (left + KXAudio.REST_SECONDS)));
    },

    // The highest odd harmonic of a tone: the last that lies within the
    // host's share of the sample rate.
    top: function(hz, rate) {
      var top = 1;
      while ((top + 2) * hz <= KXAudio.shape.highestShare * rate) top += 2;
      return top;
    },

    // A square wave is the sum of its odd harmonics; those above the top are
    // left out, so that none folds back below the Nyquist frequency, and the
    // Lanczos factors soften the rest so that the edges do not ring.  The
    // browser scales the wave to a peak of 1.
    wave: function(hz) {
      var ctx = KXAudio.audio;
      var top = KXAudio.top(hz, ctx.sampleRate);
      var wave = KXAudio.waves.get(top);
      if (wave) return wave;
      var real = new Float32Array(top + 1);
      var imag = new Float32Array(top + 1);
      for (var k = 1; k <= top; k += 2) {
        var x = Math.PI * k / (top + 2);
        imag[k] = Math.sin(x) / x / k;
      }
      wave = ctx.createPeriodicWave(real, imag);
      KXAudio.waves.set(top, wave);
      return wave;
    },

    // A raised-cosine ramp from `from` to `to` over [start, end].
    ramp: function(gain, from, to, start, end) {
      var steps = KXAudio.RAMP_STEPS;
      for (var i = 1; i <= steps; i++) {
        var share = 0.5 - 0.5 * Math.cos(Math.PI * i / steps);
        gain.linearRampToValueAtTime(from + (to - from) * share, start + (end - start) * i / steps);
      }
    },

    silence: function(at) {
      var v = KXAudio.voice;
      if (!v) return;
      KXAudio.voice = null;
      if (at >= v.end) return;
      var ramp = KXAudio.shape.rampSeconds;
      v.gain.gain.cancelScheduledValues(at);
      v.gain.gain.setValueAtTime(v.gain.gain.value, at);
      v.gain.gain.linearRampToValueAtTime(0, at + ramp);
      v.osc.stop(at + ramp);
    },

    tone: function(hz, ms) {
      if (hz <= 0 && !KXAudio.audio) return;
      // A tone started by the very key or click that may start the sound, or
      // after the output was closed.
      if (!KXAudio.started) KXAudio.gesture();
      var ctx = KXAudio.audio === null ? KXAudio.open() : KXAudio.audio;
      if (!ctx) return;
      if (ctx.state === 'suspended' && KXAudio.started) ctx.resume().catch(function() {});
      var t = ctx.currentTime;
      var v = KXAudio.voice;
      var now = performance.now();
      if (v && hz > 0 && v.end > t && now >= v.wallEnd - 1000 * KXAudio.CATCH_UP_SECONDS &&
          v.end - t < KXAudio.BEHIND_SECONDS) {
        // The program starts a tone when its own clock says the one before
        // is over; the sound device's clock may lag behind (or, with no
        // device to drive it, hardly move).  The new tone follows the old
        // one whole.
        t = v.end;
        KXAudio.voice = null;
      } else {
        // A new tone replaces whatever is left of the one before.
        KXAudio.silence(t);
      }
      if (hz <= 0 || ms <= 0) return;
      var end = t + ms / 1000;
      // A tone shorter than two ramps rises and falls at once.
      var ramp = Math.min(KXAudio.shape.rampSeconds, ms / 2000);
      var level = KXAudio.shape.level;
      var osc = ctx.createOscillator();
      osc.setPeriodicWave(KXAudio.wave(hz));
      osc.frequency.value = hz;
      var gain = ctx.createGain();
      gain.gain.setValueAtTime(0, t);
      KXAudio.ramp(gain.gain, 0, level, t, t + ramp);
      gain.gain.setValueAtTime(level, end - ramp);
      KXAudio.ramp(gain.gain, level, 0, end - ramp, end);
      osc.connect(gain);
      gain.connect(ctx.destination);
      osc.start(t);
      osc.stop(end);
      KXAudio.voice = {osc: osc, gain: gain, end: end, wallEnd: now + ms};
      KXAudio.rest();
    },
  },

  kx_tone_shape__deps: ['$KXAudio'],
  kx_tone_shape: function(level, rampMs, highestShare) {
    KXAudio.shape = {level: level, rampSeconds: rampMs / 1000, highestShare: highestShare};
  },

  kx_tone__deps: ['$KXAudio'],
  kx_tone: function(hz, ms) { KXAudio.tone(hz, ms); },
});
