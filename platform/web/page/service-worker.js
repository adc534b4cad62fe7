'use strict';
// Keeps the site's files, so that after one visit the page starts with the network gone. While
// there is a network every file comes from it, past the browser's cache (a host that keeps a new
// build's files at their old times would have that cache serve the old ones beside the new); and
// each visit keeps the whole site again, as one copy that replaces the last only once complete,
// so that offline the page never mixes files of two builds either.

const KeptPrefix = 'flow-site-';
const SiteFiles = ['./', 'index.html', 'flow.js', 'program_worker.js', 'look.js',
  'picture_file.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
  'flow32.js', 'flow32.wasm', 'flow16.js', 'flow16.wasm'];

async function keepWholeSite() {
  const name = KeptPrefix + Date.now();
  const copy = await caches.open(name);
  try {
    await copy.addAll(SiteFiles.map((file) => new Request(file, { cache: 'no-store' })));
  } catch (error) {
    await caches.delete(name);
    throw error;
  }
  for (const other of await caches.keys()) {
    if (other !== name) await caches.delete(other);
  }
}

// One copy at a time, so that a copy never deletes one still being made.
let keeping = Promise.resolve();
function keepSite() {
  keeping = keeping.catch(() => {}).then(keepWholeSite);
  return keeping;
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepSite().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

async function fromNetworkOrKept(event) {
  const { request } = event;
  try {
    const response = await fetch(request, { cache: 'no-store' });
    if (request.mode === 'navigate' && response.ok) event.waitUntil(keepSite().catch(() => {}));
    return response;
  } catch (error) {
    // The page's address carries its settings in its query: whatever they are, it is one page.
    const url = new URL(request.url);
    const copy = await caches.match(request.mode === 'navigate' ? url.origin + url.pathname
      : request);
    if (copy) return copy;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  if (event.request.method === 'GET') event.respondWith(fromNetworkOrKept(event));
});
