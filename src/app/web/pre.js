// The page's side of the web player. Before main: the settings store's folder
// is mounted from IndexedDB and loaded, the address's play script (?script=URL)
// is fetched, and the address gives main its arguments. Afterwards: the store
// is copied back after each commit, sound is unlocked by the first tap, and
// quitting shows the "Selesai" page.
// main's arguments, read before preRun: the play script's copy, seed, platform.
(function () {
  var query = new URLSearchParams(location.search);
  var args = [];
  if (query.get('script')) args.push('--script', '/run/script.play');
  ['seed', 'platform'].forEach(function (k) {
    if (query.get(k) !== null) args.push('--' + k, query.get(k));
  });
  Module['arguments'] = args;
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // SDL's software renderer by default: the same pixels as the desktop
  // player's pictures in every browser, whatever its GPU; ?renderer=opengles2
  // draws through WebGL.
  ENV['SDL_RENDER_DRIVER'] = new URLSearchParams(location.search).get('renderer') || 'software';
  FS.mkdir('/store');
  FS.mount(IDBFS, {}, '/store');
  addRunDependency('taman-store');
  FS.syncfs(true, function (err) {
    if (err) console.warn('taman: the saved settings cannot be read (' + err + '); starting afresh');
    removeRunDependency('taman-store');
  });
  var script = new URLSearchParams(location.search).get('script');
  if (script) {
    addRunDependency('taman-script');
    fetch(script).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then(function (b) {
      FS.mkdir('/run');
      FS.writeFile('/run/script.play', new Uint8Array(b));
    }).catch(function (e) {
      console.error('taman: the play script ' + script + ' cannot be read: ' + e);
    }).finally(function () {
      removeRunDependency('taman-script');
    });
  }
});

// Copies /store to IndexedDB; a call during a copy runs one more copy after it.
(function () {
  var running = false, again = false;
  Module['tamanSync'] = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.warn('taman: the settings cannot be saved in this browser (' + err + ')');
      if (again) { again = false; Module['tamanSync'](); }
    });
  };
  Module['tamanSynced'] = function () { return !running && !again; };
})();

// Browsers keep sound off until the person at the page taps or presses a key.
(function () {
  function unlock() {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
    var note = document.getElementById('taman-sound-note');
    if (note) note.hidden = true;
    ['pointerdown', 'touchend', 'keydown'].forEach(function (t) { window.removeEventListener(t, unlock, true); });
  }
  ['pointerdown', 'touchend', 'keydown'].forEach(function (t) { window.addEventListener(t, unlock, true); });
})();

// Quitting cannot close the tab: the canvas gives way to the "Selesai" page.
if (!Module['tamanDone']) Module['tamanDone'] = function () {
  var done = document.getElementById('taman-done');
  var canvas = Module['canvas'];
  if (canvas) canvas.hidden = true;
  var note = document.getElementById('taman-sound-note');
  if (note) note.hidden = true;
  if (done) done.hidden = false;
  else document.body.textContent = 'Selesai';
};

// Touch: SDL reports a cancelled touch as lifted, so the page notes the
// identifiers the browser cancelled (seen before SDL's own listener) and the
// player asks about each as it lifts. Nothing on the page scrolls, zooms or
// opens a long-press menu under a finger.
(function () {
  var cancelled = {};
  window.addEventListener('touchcancel', function (e) {
    for (var i = 0; i < e.changedTouches.length; i++) cancelled[e.changedTouches[i].identifier] = true;
  }, true);
  Module['tamanTouchCancelled'] = function (id) {
    var was = !!cancelled[id];
    delete cancelled[id];
    return was;
  };
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
  document.addEventListener('dblclick', function (e) { e.preventDefault(); }, { passive: false });
})();

// Offline: the service worker (sw.js, written by the build) keeps the page's
// files; it needs https or localhost, and a page opened from a file has none.
if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === 'localhost' ||
    location.hostname === '127.0.0.1')) {
  navigator.serviceWorker.register('sw.js').catch(function (e) {
    console.info('taman: the page cannot be kept for offline use (' + e + ')');
  });
}
