// Keeps the page's files for offline use. The build writes its version (a
// hash of the files) and their list; a new build is a new cache, filled at
// install, and the older caches of this app are deleted once it takes over.
// Only the Cache Storage is touched: the settings store lives in IndexedDB.
var PREFIX = 'taman-@APP@-';
var CACHE = PREFIX + '@VERSION@';
var FILES = @FILES@;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) {
    return c.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf(PREFIX) === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The kept files first (the page's address with its settings is the page);
// anything else from the network.
self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(req, { ignoreSearch: true }).then(function (hit) { return hit || fetch(req); });
  }));
});
