// Shared pieces of the browser tests: a static server for the built site, the machine's Chromium, a phone
// context, and the page's test hook (window.peekaboo) polled until the game answers.
import { createServer } from 'node:http';
import { readFile, stat, mkdir } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const SITE = path.resolve(process.env.PEEKABOO_WEB_SITE ?? new URL('../../build/web/site', import.meta.url).pathname);
export const SHOTS = path.resolve(process.env.PEEKABOO_WEB_SHOTS ?? path.join(SITE, '..', 'screens'));

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.svg': 'image/svg+xml', '.css': 'text/css', '.data': 'application/octet-stream',
  '.txt': 'text/plain',
};

// Serves SITE on a free loopback port, as scripts/web/serve.py does: a file's precompressed copy (.br, else
// .gz) to a browser that accepts it. `isolated` adds the headers that give the page shared memory (and so
// the threaded build). Resolves to { url, close(), log }, log being every request's path, status, body
// size as served and bytes sent so far.
// `rate` (bytes a second) paces every response body through one shared link, as a slow network would.
export async function serve({ isolated, rate = 0 }) {
  const log = [];
  let linkFree = 0;  // when the shared link has sent what it was given
  const send = async (res, body, entry) => {
    if (!rate) { entry.sent = body.length; res.end(body); return; }
    const chunk = 16384;
    for (let at = 0; at < body.length; at += chunk) {
      const piece = body.subarray(at, at + chunk);
      const now = Date.now();
      linkFree = Math.max(linkFree, now) + (piece.length / rate) * 1000;
      if (linkFree - now > 1) await new Promise((resolve) => setTimeout(resolve, linkFree - now));
      if (!res.write(piece)) await new Promise((resolve) => res.once('drain', resolve));
      entry.sent = at + piece.length;
    }
    res.end();
  };
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      let file = path.normalize(path.join(SITE, decodeURIComponent(url.pathname)));
      if (!file.startsWith(SITE)) { res.writeHead(403).end(); return; }
      if ((await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const headers = { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' };
      // Revalidation, as serve.py answers it: an unchanged file costs a 304 and no body.
      const modified = new Date(Math.floor((await stat(file)).mtimeMs / 1000) * 1000);
      headers['Last-Modified'] = modified.toUTCString();
      const since = Date.parse(req.headers['if-modified-since'] ?? '');
      if (!Number.isNaN(since) && modified.getTime() <= since) {
        log.push({ path: url.pathname, status: 304, bytes: 0 });
        res.writeHead(304, headers).end();
        return;
      }
      const accepted = String(req.headers['accept-encoding'] ?? '');
      let body = null;
      for (const [suffix, encoding] of [['.br', 'br'], ['.gz', 'gzip']]) {
        if (!accepted.includes(encoding)) continue;
        try {
          body = await readFile(file + suffix);
          headers['Content-Encoding'] = encoding;
          headers.Vary = 'Accept-Encoding';
          break;
        } catch { /* no such copy */ }
      }
      body ??= await readFile(file);
      if (isolated) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      }
      headers['Content-Length'] = String(body.length);
      const entry = { path: url.pathname, status: 200, bytes: body.length, sent: 0 };
      log.push(entry);
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end(); else await send(res, body, entry);
    } catch {
      log.push({ path: req.url, status: 404, bytes: 0 });
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    close: () => new Promise((resolve) => { for (const s of sockets) s.destroy(); server.close(resolve); }),
  };
}

function chromiumPath() {
  if (process.env.PEEKABOO_CHROMIUM) return process.env.PEEKABOO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH: install it (scripts/web/deps.sh does) or set PEEKABOO_CHROMIUM');
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist'],
  });
}

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Polls `fn` in the page until it returns something truthy; fails with `what` after `timeout` ms.
export async function until(page, what, fn, arg, timeout = 60000) {
  const start = Date.now();
  for (;;) {
    let value;
    try { value = await page.evaluate(fn, arg); } catch { value = undefined; }
    if (value) return value;
    if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

export const hook = {
  ready: (page) => until(page, 'the first frame', () => window.peekaboo?.isReady?.() || window.peekaboo?.readyFlag === true),
  node: (page, name, timeout) => until(page, `node ${name}`, (n) => window.peekaboo?.nodeCenter?.(n), name, timeout),
  items: (page) => until(page, 'the level items', () => {
    const items = window.peekaboo?.listItems?.();
    return items && items.length ? items : null;
  }),
  // The level's items once a tap on the picture counts (the level is up and no dialog or fade takes taps):
  // wait for this, not for the mere list, before tapping a cat.
  playable: (page) => until(page, 'the level to take taps', () => {
    if (!window.peekaboo?.isInteractive?.()) return null;
    const items = window.peekaboo.listItems();
    return items && items.length ? items : null;
  }),
  listItems: (page) => page.evaluate(() => window.peekaboo.listItems()),
  zoom: (page) => page.evaluate(() => window.peekaboo.cameraZoom()),
  writable: (page) => page.evaluate(() => window.peekaboo.storeWritable()),
  // The level camera at rest (it glides back to where the player left it when a level opens).
  settled: async (page) => {
    let last = await hook.zoom(page);
    for (let i = 0; i < 40; i++) {
      await page.waitForTimeout(250);
      const now = await hook.zoom(page);
      if (now > 0 && now === last) return now;
      last = now;
    }
    throw new Error('the camera did not settle');
  },
  // The page's "open in another tab" dialog, shown for `state` ("elsewhere" or "stopped").
  dialog: (page, state) => until(page, `the ${state} dialog`, (want) =>
    window.peekaboo?.storeState === want && !document.getElementById('elsewhere').hidden, state, 20000),
};

// Taps a hidden cat until the game counts it found: once the level takes taps (hook.playable) and the cat
// stays put (the camera may still glide to where the player left it), and never twice in quick succession
// (the game takes that for a double tap that zooms).
export async function tapCat(page, cat) {
  const where = async () => (await hook.listItems(page)).find((i) => i.name === cat.name) ?? cat;
  for (let attempt = 0; attempt < 8; attempt++) {
    await hook.playable(page);
    const before = await where();
    await page.waitForTimeout(300);
    const now = await where();
    if (Math.abs(now.x - before.x) > 1 || Math.abs(now.y - before.y) > 1) continue;
    await page.touchscreen.tap(now.x, now.y);
    try {
      await until(page, `${cat.name} found`, (name) => window.peekaboo.listItems().find((i) => i.name === name)?.found, cat.name, 2000);
      return;
    } catch { /* tap again, long after */ }
  }
  await screenshot(page, `missed-${cat.name}.png`);
  throw new Error(`tapping ${cat.name} did not find it`);
}

// Taps a page element (not the game's canvas) at its centre through the browser's touch input.
export async function tapElement(page, selector) {
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`${selector} is not on screen`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Taps a UI node the way a player does: once it has settled on screen and a tap there reaches it (a dialog
// ignores taps while it is still opening), again if the tap did not take.
export async function tapNode(page, name) {
  for (let attempt = 0; attempt < 4; attempt++) {
    const at = await until(page, `node ${name} to take taps`, (n) => {
      const c = window.peekaboo?.nodeCenter?.(n);
      return c && c.tappable ? c : null;
    }, name);
    await page.touchscreen.tap(at.x, at.y);
    try {
      await until(page, `${name} to go`, (n) => !window.peekaboo.nodeCenter(n), name, 3000);
      return;
    } catch { /* tap again */ }
  }
  throw new Error(`tapping ${name} did nothing`);
}

// A hidden cat whose centre is on the canvas, away from the edges where the HUD sits and from the hint
// button in the bottom right corner (a tap there asks for a hint, which moves the camera).
export function visibleHiddenCat(items, viewport) {
  return items.find((it) => !it.found && it.x > 30 && it.x < viewport.width - 30 &&
    it.y > 120 && it.y < viewport.height - 120 &&
    !(it.x > viewport.width - 140 && it.y > viewport.height - 240));
}

export async function screenshot(page, name) {
  await mkdir(SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS, name) });
}

// Two fingers about (x, y) moving from `from` to `to` CSS pixels apart, through the browser's touch input.
export async function pinch(page, x, y, from, to, steps = 12) {
  const cdp = await page.context().newCDPSession(page);
  const points = (d) => [{ x: x - d / 2, y, id: 1 }, { x: x + d / 2, y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points(from) });
  for (let i = 1; i <= steps; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: points(from + ((to - from) * i) / steps) });
    await page.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}
