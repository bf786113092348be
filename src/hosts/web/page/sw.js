// The page's service worker: it keeps the game's files, so that the page, once installed (or
// only visited), starts and plays with no network. Each file comes from the network while there
// is one (a new build shows at the next load) and from the kept copy when there is none.
'use strict';

var kCache = 'zelbarrovantine';
var kFiles = ['./', 'index.html', 'index.js', 'index.wasm', 'manifest.webmanifest', 'icon-256.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) { return cache.addAll(kFiles); })
                    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      // The address's options (?seed=, ?computer=) do not make another file.
      var key = new URL(request.url);
      key.search = '';
      caches.open(kCache).then(function (cache) { return cache.put(key.href, copy); });
    }
    return response;
  }, function () {
    return caches.match(request, { ignoreSearch: true }).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
