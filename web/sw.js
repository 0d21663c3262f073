// The game's service worker: it keeps every file of the site in the browser, so the game starts and plays
// with no network, and a phone can keep it on its home screen.
//
// scripts/web/package_offline.sh writes the site's sw.js as one line naming the site's files and their
// content hash, followed by this file. The hash names the cache, so a changed site installs a new cache and
// the old one is deleted once the new worker takes over.
//
// The site holds two builds of the game, st/ (one thread) and mt/ (threads); a page runs one of them. The
// page registers the worker as "sw.js?variant=st" or "?variant=mt", and the worker installs only that
// build and the shared files (without the parameter it installs both). A listed file it did not install is
// kept the first time the page fetches it.
//
// Served from the cache: the site's listed files, first from the cache, from the network when the cache
// lacks one. Never served from the cache: anything that asks for no cache (the game's connectivity probe
// does, and must fail when the network is gone), other methods than GET, files the list does not name and
// other origins; those go to the network untouched.

const PRECACHE = self.PEEKABOO_PRECACHE || { version: 'unpackaged', files: [], uncached: [] };
const CACHE_PREFIX = 'peekaboo-';
const CACHE_NAME = CACHE_PREFIX + PRECACHE.version;
const SCOPE = new URL(self.registration.scope);
const FILES = new Set(PRECACHE.files);
const UNCACHED = new Set(PRECACHE.uncached || []);
const VARIANTS = ['st', 'mt'];
const VARIANT = new URL(self.location.href).searchParams.get('variant');

// Installed at once: the shared files and the page's build (both builds when the page did not say).
function installs(path) {
  const top = path.split('/')[0];
  return !VARIANTS.includes(VARIANT) || !VARIANTS.includes(top) || top === VARIANT;
}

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

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE_NAME);
    // From the network, not the HTTP cache: the hash is of exactly these bytes. One missing file fails the
    // whole install, and the worker already installed stays in charge.
    const files = PRECACHE.files.filter((path) => !UNCACHED.has(path) && installs(path));
    await cache.addAll(files.map((path) => new Request(urlOf(path), { cache: 'reload' })));
    // The game reads all its files when it starts, so a page that is already running loses nothing when
    // the new files take over.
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
    const response = await fetch(request);
    if (response.ok && response.status === 200 && response.type === 'basic') {
      event.waitUntil(cache.put(urlOf(path), response.clone()));
    }
    return response;
  })());
});
