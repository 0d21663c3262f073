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

// Serves SITE on a free loopback port. `isolated` adds the headers that give the page shared memory
// (and so the threaded build). Resolves to { url, close() }.
export async function serve({ isolated }) {
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      let file = path.normalize(path.join(SITE, decodeURIComponent(url.pathname)));
      if (!file.startsWith(SITE)) { res.writeHead(403).end(); return; }
      if ((await stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const body = await readFile(file);
      const headers = { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (isolated) {
        headers['Cross-Origin-Opener-Policy'] = 'same-origin';
        headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
      }
      res.writeHead(200, headers).end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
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
};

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

// A hidden cat whose centre is on the canvas, away from the edges where the HUD sits.
export function visibleHiddenCat(items, viewport) {
  return items.find((it) => !it.found && it.x > 30 && it.x < viewport.width - 30 &&
    it.y > 120 && it.y < viewport.height - 120);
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
