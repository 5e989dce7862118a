// Keeps the page's own files so that a served page opens again without the
// network: each request is answered from the cache when it is there (the
// address's ?file= and speed= do not matter for the page itself), and the
// cache is brought up to date from the network behind it.
'use strict';

const kCache = 'palomire-page-1';
const kPageFiles = ['index.html', 'style.css', 'page.js', 'palomire.js', 'manifest.webmanifest',
                    'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kPageFiles))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== kCache)
                                        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  const inScope = url.pathname.startsWith(new URL('./', location.href).pathname);
  event.respondWith(caches.open(kCache).then(async (cache) => {
    // The page itself, whatever its address says after the folder.
    const page = inScope && request.mode === 'navigate';
    const kept = await cache.match(request, {ignoreSearch: page}) ||
                 (page ? await cache.match('index.html') : undefined);
    const fresh = fetch(request).then((response) => {
      if (response.ok && kept && !page) cache.put(request, response.clone());
      return response;
    });
    if (kept) {
      event.waitUntil(fresh.catch(() => null));
      return kept;
    }
    return fresh;
  }));
});
