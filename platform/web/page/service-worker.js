'use strict';
// Keeps the site's files, so that after one visit the page starts with the network gone. Each
// file comes from the network while there is one (so a new build is seen at once) and is kept
// again; from the kept copy when there is none.

const Kept = 'flow-site';
const SiteFiles = ['./', 'index.html', 'flow.js', 'program_worker.js', 'look.js',
  'picture_file.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
  'flow32.js', 'flow32.wasm', 'flow16.js', 'flow16.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Kept).then((kept) => kept.addAll(SiteFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

async function fromNetworkOrKept(request) {
  const kept = await caches.open(Kept);
  // The page's address carries its settings in its query: whatever they are, it is one page.
  const url = new URL(request.url);
  const key = request.mode === 'navigate' ? url.origin + url.pathname : request;
  try {
    const response = await fetch(request);
    if (response.ok) await kept.put(key, response.clone());
    return response;
  } catch (error) {
    const copy = await kept.match(key);
    if (copy) return copy;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  if (event.request.method === 'GET') event.respondWith(fromNetworkOrKept(event.request));
});
