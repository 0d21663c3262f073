// The game's service worker: it keeps every file of the site the page uses in the browser, so the game
// starts and plays with no network, and a phone can keep it on its home screen.
//
// scripts/web/package_offline.sh writes the site's sw.js as one line naming the site's files, their content
// hashes and the shell, followed by this file. The site's hash names the cache, so a changed site installs
// a new cache and the old one is deleted once the new worker takes over.
//
// A first visit downloads each file once: the worker installs only the shell (the page, its script and
// style, the icons and the manifest, asked of the server with revalidation, so what the browser already
// holds costs no body), and keeps every other file of the list the first time the page fetches it through
// the worker (the page waits for the worker before its big downloads). The builds (st/ one thread, mt/
// threads), the asset packages and the levels' tiles are fetched by the page when it needs them; a page runs
// one build, so only that one is kept. A new version of the site takes over from the old cache every file
// whose content hash is unchanged, so an update downloads only what changed.
//
// Served from the cache: the site's listed files, first from the cache, from the network when the cache
// lacks one. Never served from the cache: anything that asks for no cache (the game's connectivity probe
// does, and must fail when the network is gone), other methods than GET, files the list does not name and
// other origins; those go to the network untouched.

const PRECACHE = self.PEEKABOO_PRECACHE || { version: 'unpackaged', files: [], shell: [], hashes: {}, uncached: [] };
const CACHE_PREFIX = 'peekaboo-';
const CACHE_NAME = CACHE_PREFIX + PRECACHE.version;
const SCOPE = new URL(self.registration.scope);
const FILES = new Set(PRECACHE.files);
const UNCACHED = new Set(PRECACHE.uncached || []);
const HASHES = PRECACHE.hashes || {};
const HASH_HEADER = 'X-Site-Hash';
// Files being downloaded and kept: path -> a promise settled once the cache holds them.
const arriving = new Map();

function urlOf(path) {
  return new URL(path.split('/').map(encodeURIComponent).join('/'), SCOPE).href;
}

// The site's file a request asks for (a folder means its index.html), or null when it is not one.
function siteFileOf(url) {
  if (url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) {
    return null;
  }
  let path;
  try {
    path = decodeURIComponent(url.pathname.slice(SCOPE.pathname.length));
  } catch (e) {
    return null;
  }
  if (path === '' || path.endsWith('/')) {
    path += 'index.html';
  }
  return FILES.has(path) && !UNCACHED.has(path) ? path : null;
}

// A copy of `response` for the cache, marked with the file's content hash.
async function marked(response, path) {
  const headers = new Headers(response.headers);
  headers.set(HASH_HEADER, HASHES[path] || '');
  // The body is decoded already: what the cache hands out is the file itself.
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(await response.blob(), { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE_NAME);
    // Revalidated with the server: the bytes are the current ones, and a file the browser just loaded
    // costs a 304. One missing file fails the whole install, and the worker already installed stays.
    const shell = (PRECACHE.shell || []).filter((path) => !UNCACHED.has(path));
    await Promise.all(shell.map(async (path) => {
      // The page itself as the browser asked for it (the folder's address), which its HTTP cache holds.
      const asked = path === 'index.html' ? SCOPE.href : urlOf(path);
      const response = await fetch(new Request(asked, { cache: 'no-cache' }));
      if (!response.ok) throw new Error(`${path}: ${response.status}`);
      await cache.put(urlOf(path), await marked(response, path));
    }));
    // Files of the old version whose content is unchanged come over without a download.
    for (const name of await caches.keys()) {
      if (!name.startsWith(CACHE_PREFIX) || name === CACHE_NAME) continue;
      const old = await caches.open(name);
      for (const request of await old.keys()) {
        const path = siteFileOf(new URL(request.url));
        if (path === null || shell.includes(path) || await cache.match(request)) continue;
        const response = await old.match(request);
        if (response && HASHES[path] && response.headers.get(HASH_HEADER) === HASHES[path]) {
          await cache.put(request, response);
        }
      }
    }
    // The game reads what it started with from memory, and fetches later files by name; a page that is
    // already running loses nothing when the new files take over.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.cache === 'no-store') {
    return;
  }
  const path = siteFileOf(new URL(request.url));
  if (path === null) {
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(CACHE_NAME);
    const cached = await cache.match(urlOf(path));
    if (cached) {
      return cached;
    }
    // A file already on its way (the threaded build's workers ask for their script at once) is served
    // from the cache once it has arrived, not downloaded again.
    if (arriving.has(path)) {
      await arriving.get(path);
      const arrived = await cache.match(urlOf(path));
      if (arrived) {
        return arrived;
      }
    }
    const response = await fetch(request);
    if (response.ok && response.status === 200 && response.type === 'basic') {
      // The page reads one copy of the body while the cache takes the other: one download.
      const copy = response.clone();
      const kept = marked(copy, path).then((marked) => cache.put(urlOf(path), marked)).catch(() => {});
      arriving.set(path, kept);
      kept.then(() => arriving.delete(path));
      event.waitUntil(kept);
    }
    return response;
  })());
});
