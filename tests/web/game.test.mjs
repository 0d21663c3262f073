// The game in a phone's browser, end to end: first launch, a find by a tap, the find kept across a reload,
// a pinch, a second tab that reads but cannot write, and a load with the network off.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, PHONE, hook, until, visibleHiddenCat, screenshot, pinch, tapNode } from './support.mjs';

// Each variant of the page: the threaded build where the page is cross-origin isolated, the single-thread
// build where it is not. The whole play-through runs on the threaded one; the other gets a first find.
for (const isolated of [true, false]) {
  const variant = isolated ? 'threaded' : 'single-thread';

  test(`${variant} page: first launch, a find, its survival and the second tab`, { timeout: 300000 }, async (t) => {
    const server = await serve({ isolated });
    const browser = await launch();
    t.after(async () => { await browser.close(); await server.close(); });
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

    await page.goto(server.url);
    await hook.ready(page);
    const threads = await page.evaluate(() => window.crossOriginIsolated);
    assert.equal(threads, isolated, 'the page runs the build its headers allow');

    // A first launch asks for consent; a tap on its button accepts it.
    await hook.node(page, 'AcceptButton');
    if (isolated) await screenshot(page, 'phone-consent.png');
    await tapNode(page, 'AcceptButton');

    const items = await hook.playable(page);
    const cat = visibleHiddenCat(items, PHONE.viewport);
    assert.ok(cat, `a hidden cat on screen among ${items.length}`);
    await page.touchscreen.tap(cat.x, cat.y);
    await until(page, `${cat.name} found`, (name) => window.peekaboo.listItems().find((i) => i.name === name)?.found, cat.name, 10000);
    if (isolated) await screenshot(page, 'phone-found.png');
    if (!isolated) { assert.deepEqual(errors, []); return; }

    // The find's copy to the browser's storage is handed over within the write; wait for it to complete.
    await until(page, 'the copy to storage', () => {
      const s = globalThis.engineStorage;
      return s && s.syncs > 0 && !s.inFlight && !s.queued;
    }, undefined, 10000);

    // A reload starts the game again from what the browser kept: no consent, the cat still found.
    await page.reload();
    await hook.ready(page);
    const after = await hook.items(page);
    assert.ok(after.find((i) => i.name === cat.name)?.found, `${cat.name} is still found after a reload`);
    // A node answers once it has settled, so look for the consent dialog over a while, not once.
    const askedAgain = await hook.node(page, 'AcceptButton', 2000).then(() => true, () => false);
    assert.equal(askedAgain, false, 'consent is kept');
    assert.equal(await hook.writable(page), true, 'the first tab owns the store');

    // Two fingers apart zoom in: the camera shows less of the picture.
    const before = await hook.zoom(page);
    await pinch(page, PHONE.viewport.width / 2, PHONE.viewport.height / 2, 80, 260);
    const zoomed = await until(page, 'the pinch to settle', (z) => {
      const now = window.peekaboo.cameraZoom();
      return now < z * 0.9 ? now : null;
    }, before, 5000);
    assert.ok(zoomed < before, `zoom went from ${before} to ${zoomed}`);

    // A second tab of the same browser sees the progress and may not write it.
    const second = await context.newPage();
    await second.goto(server.url);
    await hook.ready(second);
    const seen = await hook.items(second);
    assert.ok(seen.find((i) => i.name === cat.name)?.found, 'the second tab sees the find');
    assert.equal(await hook.writable(second), false, 'the second tab cannot write');
    await second.close();
    assert.deepEqual(errors, []);
  });
}

test('offline: the page loaded once plays again with the network off', { timeout: 300000 }, async (t) => {
  const server = await serve({ isolated: true });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await hook.ready(page);
  await until(page, 'the service worker to take over', () => navigator.serviceWorker?.controller ? true : null, undefined, 30000)
    .catch(async () => { await page.reload(); await hook.ready(page); });
  await tapNode(page, 'AcceptButton');
  await hook.items(page);

  // The network goes: the server stops and the browser is offline.
  await server.close();
  await context.setOffline(true);
  await page.reload();
  await hook.ready(page);
  const items = await hook.playable(page);
  const cat = visibleHiddenCat(items, PHONE.viewport);
  assert.ok(cat, 'the level is on screen offline');
  await page.touchscreen.tap(cat.x, cat.y);
  await until(page, `${cat.name} found offline`, (name) => window.peekaboo.listItems().find((i) => i.name === name)?.found, cat.name, 10000);
});

test('a large screen: 1080x1920 fits without cropping, and resizes follow', { timeout: 300000 }, async (t) => {
  const server = await serve({ isolated: true });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext({ viewport: { width: 1080, height: 1920 }, deviceScaleFactor: 1, hasTouch: true });
  const page = await context.newPage();
  await page.goto(server.url);
  await hook.ready(page);
  const size = await page.evaluate(() => {
    const c = document.querySelector('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
  });
  assert.deepEqual(size, { w: 1080, h: 1920, cw: 1080, ch: 1920 });
  await hook.node(page, 'AcceptButton');
  await screenshot(page, 'large-consent.png');

  // A resize (a rotated phone, a resized window) reaches the drawing buffer, and the game draws on.
  for (const [w, h] of [[1920, 1080], [720, 1280]]) {
    await page.setViewportSize({ width: w, height: h });
    await until(page, `the canvas at ${w}x${h}`, ([cw, ch]) => {
      const c = document.querySelector('canvas');
      return c.width === cw && c.height === ch;
    }, [w, h], 10000);
  }
  const frames = await page.evaluate(() => window.peekaboo.frames());
  await until(page, 'frames after the resizes', (f) => window.peekaboo.frames() > f + 10, frames, 10000);
  const accept = await hook.node(page, 'AcceptButton', 10000);
  assert.ok(accept.x > 0 && accept.x < 720 && accept.y > 0 && accept.y < 1280, 'the dialog is on the resized screen');
});
