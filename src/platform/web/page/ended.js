// The bar shown when a program has ended: what it ended with, and "Play
// again", which (as Enter or Space do) starts the first program afresh.

mergeInto(LibraryManager.library, {
  $KXEnded__deps: ['$KX'],
  $KXEnded: {
    // While a program is over: what starts the next one.
    resume: null,
    installed: false,

    over: function() { return KXEnded.resume !== null; },

    install: function() {
      if (KXEnded.installed) return;
      KXEnded.installed = true;
      var again = KX.element('again');
      if (again) again.addEventListener('click', function() { KXEnded.restart(); });
    },

    restart: function() {
      if (KXEnded.resume === null) return;
      var resume = KXEnded.resume;
      KXEnded.resume = null;
      KX.status.ended = null;
      var bar = KX.element('ended');
      if (bar) bar.hidden = true;
      resume();
    },
  },

  kx_program_ended__deps: ['$KXEnded', '$KXInput'],
  kx_program_ended: function(status) {
    return Asyncify.handleSleep(function(wakeUp) {
      KXEnded.install();
      KXInput.clear();
      KX.status.ended = status;
      var bar = KX.element('ended');
      var text = KX.element('ended-text');
      if (text) text.textContent = status === 0 ? 'KRUXOLA has ended.' : 'KRUXOLA ended with status ' + status + '.';
      if (bar) bar.hidden = false;
      KXEnded.resume = function() {
        KX.status.runs++;
        wakeUp();
      };
    });
  },
});
