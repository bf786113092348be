// The page's service worker: it keeps the game's files, so that the page, once installed (or
// only visited), starts and plays with no network. Each file comes from the network while there
// is one (a new build shows at the next load) and from the kept copy when there is none, or when
// the network does not answer within a few seconds (a captive portal that takes the connection
// and never replies would otherwise hold the page's start for as long as the browser waits).
'use strict';

var kCache = 'zelbarrovantine';
var kFiles = ['./', 'index.html', 'index.js', 'index.wasm', 'manifest.webmanifest',
              'icon-192.png', 'icon-256.png', 'icon-512.png'];
// How long a file may take from the network before the kept copy is given instead.
var kNetworkMillis = 3000;
// Once the network has let a file wait that long, the next files of the same load come from the
// kept copies at once, for this long, so that a load waits the limit once and not once a file.
var kSlowNetworkMillis = 30000;
var slowUntil = 0;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) { return cache.addAll(kFiles); })
                    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

function kept(request) {
  return caches.match(request, { ignoreSearch: true });
}

// The file from the network, kept for later when it came whole.
function fromNetwork(request, signal) {
  return fetch(request, { signal: signal }).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      // The address's options (?seed=, ?computer=) do not make another file.
      var key = new URL(request.url);
      key.search = '';
      caches.open(kCache).then(function (cache) { return cache.put(key.href, copy); });
    }
    return response;
  });
}

function respond(request) {
  if (Date.now() < slowUntil) {
    return kept(request).then(function (copy) { return copy || fromNetwork(request); });
  }
  var abort = typeof AbortController === 'function' ? new AbortController() : null;
  var network = fromNetwork(request, abort ? abort.signal : undefined);
  return new Promise(function (resolve, reject) {
    var settled = false;
    function give(response) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(response);
    }
    // No answer in time: the kept copy, if there is one; else the network is all there is.
    var timer = setTimeout(function () {
      kept(request).then(function (copy) {
        if (!copy || settled) return;
        slowUntil = Date.now() + kSlowNetworkMillis;
        give(copy);
        if (abort) abort.abort();  // the connection is no use any more
      });
    }, kNetworkMillis);
    network.then(give, function (error) {
      if (settled) return;
      clearTimeout(timer);
      kept(request).then(function (copy) {
        if (copy) give(copy); else if (!settled) { settled = true; reject(error); }
      });
    });
  }).catch(function () { return Response.error(); });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(respond(request));
});
