'use strict';
// Keeps the site's files, so that after one visit the page starts with the network gone. Each
// build (build.json names it and gives each file's SHA-256) is kept as a copy of its own, fetched
// past the browser's cache (a host that keeps a new build's files at their old times would have
// that cache take old files for fresh) and checked against build.json, so that a copy never holds
// files of two builds. A visit with the network asks which build the site has and is answered
// from that build's copy, once it is complete (the first visit of a new build waits for it);
// without the network, from the last complete copy.

const KeptPrefix = 'flow-build-';
const Manifest = 'build.json';

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return [...digest].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The copy of the build that the site has now, fetched and checked where it is not yet complete;
// once it is, the only one kept.
async function keepBuild() {
  const listed = await fetch(Manifest, { cache: 'no-store' });
  if (!listed.ok) throw new Error(`${Manifest} could not be fetched: ${listed.status}`);
  const { build, files } = await listed.clone().json();
  const name = KeptPrefix + build;
  const copy = await caches.open(name);
  if (!(await copy.match(Manifest))) {
    await Promise.all(Object.entries(files).map(async ([file, hash]) => {
      const response = await fetch(file, { cache: 'no-store' });
      // A site changed while it was fetched: the next visit keeps the new build whole.
      if (!response.ok || await sha256(await response.clone().arrayBuffer()) !== hash) {
        throw new Error(`${file} is not the one of build ${build}`);
      }
      await copy.put(file, response);
    }));
    await copy.put(Manifest, listed);  // last: the copy is complete
  }
  for (const other of await caches.keys()) {
    if (other !== name) await caches.delete(other);
  }
  return copy;
}

// One copy made at a time, so that none deletes one still being made.
let keeping = Promise.resolve();
function keepSite() {
  keeping = keeping.catch(() => {}).then(keepBuild);
  return keeping;
}

// The last complete copy; null before the first.
async function lastKept() {
  for (const name of await caches.keys()) {
    const copy = await caches.open(name);
    if (name.startsWith(KeptPrefix) && await copy.match(Manifest)) return copy;
  }
  return null;
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepSite().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The page's address carries its settings in its query: whatever they are, it is index.html, of
// the site's build now. Its files come from the same copy.
async function answer(request) {
  if (request.mode === 'navigate') {
    const copy = await keepSite().catch(lastKept);
    const page = await copy?.match('index.html');
    if (page) return page;
  } else {
    const kept = await (await lastKept())?.match(request);
    if (kept) return kept;
  }
  return fetch(request, { cache: 'no-store' });
}

self.addEventListener('fetch', (event) => {
  if (event.request.method === 'GET') event.respondWith(answer(event.request));
});
