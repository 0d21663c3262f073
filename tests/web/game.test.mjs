// The game in a phone's browser, end to end: first launch, a find by a tap, the find kept across a reload,
// a pinch, a second tab that says it cannot write and takes the store over, and a load with the network off.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { stat } from 'node:fs/promises';
import path from 'node:path';
import { SITE, serve, launch, PHONE, hook, until, visibleHiddenCat, screenshot, pinch, tapNode, tapElement, tapCat } from './support.mjs';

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
    await tapCat(page, cat);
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

    // A second tab of the same browser sees the progress, may not write it, and says so in a dialog that
    // covers the game (no tap reaches a find that would not be kept).
    const second = await context.newPage();
    second.on('pageerror', (e) => errors.push(String(e)));
    await second.goto(server.url);
    await hook.ready(second);
    const seen = await hook.items(second);
    assert.ok(seen.find((i) => i.name === cat.name)?.found, 'the second tab sees the find');
    assert.equal(await hook.writable(second), false, 'the second tab cannot write');
    await hook.dialog(second, 'elsewhere');
    await screenshot(second, 'phone-second-tab.png');

    // "Play here": the first tab copies what it has and stops saving, the second loads again and owns.
    await tapElement(second, '#play-here');
    await hook.dialog(page, 'stopped');
    await screenshot(page, 'phone-stopped.png');
    await until(second, 'the second tab to own the store', () =>
      window.peekaboo?.storeState === 'owner' && window.peekaboo.storeWritable() === true, undefined, 30000);
    await hook.ready(second);
    assert.equal(await second.evaluate(() => document.getElementById('elsewhere').hidden), true, 'no dialog in the owner');

    // A find in the second tab, then a reload of it: both tabs' finds are kept.
    await hook.settled(second);
    const secondItems = await hook.items(second);
    const cat2 = visibleHiddenCat(secondItems, PHONE.viewport);
    assert.ok(cat2, 'a hidden cat on screen in the second tab');
    await tapCat(second, cat2);
    await until(second, 'the copy to storage', () => {
      const s = globalThis.engineStorage;
      return s && s.syncs > 0 && !s.inFlight && !s.queued;
    }, undefined, 10000);
    await second.reload();
    await hook.ready(second);
    const kept = await hook.items(second);
    for (const name of [cat.name, cat2.name]) {
      assert.ok(kept.find((i) => i.name === name)?.found, `${name} is kept across the two tabs`);
    }
    await until(second, 'the reloaded owner', () => window.peekaboo.storeState === 'owner', undefined, 10000);
    await page.waitForTimeout(5000);  // longer than a waiting tab's grace: the owner kept the store
    assert.equal(await second.evaluate(() => window.peekaboo.storeState), 'owner', 'the reloaded tab still owns');
    assert.equal(await page.evaluate(() => globalThis.engineStorage.state), 'stopped', 'the first tab still waits');

    // The owning tab closes: the waiting one takes over by itself, loading what was stored.
    await second.close();
    await until(page, 'the first tab to take over', () => window.peekaboo?.storeState === 'owner', undefined, 30000);
    await hook.ready(page);
    const back = await hook.items(page);
    for (const name of [cat.name, cat2.name]) {
      assert.ok(back.find((i) => i.name === name)?.found, `${name} is found in the tab that took over`);
    }
    assert.equal(await hook.writable(page), true, 'the tab that took over writes');

    // Two fingers apart zoom in: the camera shows less of the picture.
    const before = await hook.settled(page);
    await pinch(page, PHONE.viewport.width / 2, PHONE.viewport.height / 2, 80, 260);
    const zoomed = await until(page, 'the pinch to settle', (z) => {
      const now = window.peekaboo.cameraZoom();
      return now < z * 0.9 ? now : null;
    }, before, 5000);
    assert.ok(zoomed < before, `zoom went from ${before} to ${zoomed}`);
    assert.deepEqual(errors, []);
  });
}

test('offline: the page loaded once, each file downloaded once, plays again with the network off', { timeout: 300000 }, async (t) => {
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

  // One download: the page's fetches went through the worker, which kept them; nothing came twice.
  const fetched = {};
  for (const entry of server.log) {
    if (entry.path === '/connectivity.txt') continue;  // the connectivity probe, never kept by design
    fetched[entry.path] = (fetched[entry.path] ?? 0) + (entry.status === 200 ? 1 : 0);
  }
  const twice = Object.entries(fetched).filter(([, n]) => n > 1);
  assert.deepEqual(twice, [], `files downloaded twice on a first visit: ${JSON.stringify(fetched)}`);
  for (const big of ['/peekaboo.data', '/mt/peekaboo.wasm']) assert.equal(fetched[big], 1, `${big} downloaded once`);
  // Compressed on the wire: the server handed out the precompressed copies.
  for (const big of ['/peekaboo.data', '/mt/peekaboo.wasm']) {
    const sent = server.log.find((e) => e.path === big && e.status === 200).bytes;
    const size = (await stat(path.join(SITE, big))).size;
    assert.ok(sent < size * 0.8, `${big} came compressed (${sent} of ${size} bytes)`);
  }

  // The network goes: the server stops and the browser is offline.
  await server.close();
  await context.setOffline(true);
  await page.reload();
  await hook.ready(page);
  const items = await hook.playable(page);
  const cat = visibleHiddenCat(items, PHONE.viewport);
  assert.ok(cat, 'the level is on screen offline');
  await tapCat(page, cat);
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

test('a first visit over a 10 Mbit/s link: the loading bar at once, under 4 MB before the consent', { timeout: 300000 }, async (t) => {
  const server = await serve({ isolated: true, rate: 10e6 / 8 });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await hook.ready(page);
  await hook.node(page, 'AcceptButton', 120000);
  // The files the page had whole when the consent showed (its resource timing), at their size as served.
  const { files, paint } = await page.evaluate(() => ({
    files: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname),
    paint: performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint')?.startTime,
  }));
  const served = (p) => server.log.find((e) => e.path === p && e.status === 200)?.bytes ?? 0;
  const bytes = [...new Set(['/', ...files])].reduce((n, p) => n + served(p), 0);
  assert.ok(bytes < 4 * 1024 * 1024, `${bytes} bytes before the consent (${files.join(', ')})`);
  assert.ok(paint !== undefined && paint < 300, `the loading screen painted at ${paint} ms`);
  // The levels arrive meanwhile: after the consent the level is playable.
  await tapNode(page, 'AcceptButton');
  await hook.items(page);
});

test('idle: a minute with nothing moving costs the page under a fifth of one core', { timeout: 300000 }, async (t) => {
  const server = await serve({ isolated: true });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await hook.ready(page);
  await tapNode(page, 'AcceptButton');
  await hook.items(page);
  await hook.settled(page);
  await page.waitForTimeout(3000);  // the level's opening effects end
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const frames = await page.evaluate(() => window.peekaboo.frames());
  const before = await busy();
  const started = Date.now();
  await page.waitForTimeout(60000);
  const share = (await busy() - before) / ((Date.now() - started) / 1000);
  assert.ok(await page.evaluate(() => window.peekaboo.frames()) > frames + 100, 'the game ran its frames');
  assert.ok(share < 0.2, `the main thread was busy ${(share * 100).toFixed(1)}% of the idle minute`);
  // A tap still reaches the game, and it draws again.
  const cat = visibleHiddenCat(await hook.listItems(page), PHONE.viewport);
  await tapCat(page, cat);
});

test('levels fetched when played: the first one before the consent, another when chosen, both offline after', { timeout: 300000 }, async (t) => {
  const server = await serve({ isolated: true });
  const browser = await launch();
  t.after(async () => { await browser.close(); await server.close(); });
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(server.url);
  await hook.ready(page);
  await hook.node(page, 'AcceptButton');

  // Before the consent: the program, the first package and the first level's coarse part, nothing of the
  // other levels nor the first one's finer tiles.
  const early = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname));
  const served = (p) => server.log.find((e) => e.path === p && e.status === 200)?.bytes ?? 0;
  const bytes = [...new Set(['/', ...early])].reduce((n, p) => n + served(p), 0);
  assert.ok(bytes < 4 * 1024 * 1024, `${bytes} bytes before the consent (${early.join(', ')})`);
  assert.ok(early.includes('/levels/Level1/coarse.data'), `the first level's coarse part came first: ${early.join(', ')}`);
  const parts = early.filter((p) => p.startsWith('/levels/') || p.startsWith('/sounds/'));
  assert.deepEqual(parts, ['/levels/Level1/coarse.data'], 'only the first level\'s coarse part before the consent');

  await tapNode(page, 'AcceptButton');
  const first = await hook.playable(page);
  // While level 1 is played its finer tiles arrive, then the next level's behind them.
  await until(page, 'level 1\'s finer tiles and level 2', () => {
    const got = performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname);
    return ['/levels/Level1/1.data', '/levels/Level1/0.data', '/levels/Level2/coarse.data'].every((p) => got.includes(p));
  }, undefined, 60000);
  assert.ok(!server.log.some((e) => e.path.startsWith('/levels/Level3/')), 'level 3 is not fetched before it is chosen');

  // The lobby, then the third picture (second row, left card): its pictures are fetched now, coarse first.
  await tapNode(page, 'BackButton');
  await hook.node(page, 'LevelList');
  const card = await hook.node(page, 'ContentRect');
  const chosenAt = await page.evaluate(() => performance.now());
  // The cards' rows are as tall as the first row's centre lies under the top of the screen minus the
  // header's height (rows 520 high under a 240 high header, at the interface's scale).
  const scale = card.y / 500;
  await page.touchscreen.tap(card.x, card.y + 520 * scale);
  const third = await until(page, 'level 3 to take taps', (names) => {
    if (!window.peekaboo?.isInteractive?.()) return null;
    const items = window.peekaboo.listItems();
    return items.length && !items.some((i) => names.includes(i.name)) ? items : null;
  }, first.map((i) => i.name), 60000);
  const timing = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => e.name.includes('/levels/Level3/')).map((e) => ({ path: new URL(e.name).pathname, start: e.startTime })));
  const coarse = timing.find((e) => e.path === '/levels/Level3/coarse.data');
  assert.ok(coarse && coarse.start >= chosenAt, `level 3's coarse part fetched when chosen: ${JSON.stringify(timing)}`);
  await screenshot(page, 'phone-level3.png');
  // Its finer tiles follow; each part crossed the network once.
  await until(page, 'level 3\'s finer tiles', () => {
    const got = performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname);
    return got.includes('/levels/Level3/1.data') && got.includes('/levels/Level3/0.data');
  }, undefined, 60000);
  for (const p of ['/levels/Level3/coarse.data', '/levels/Level3/1.data', '/levels/Level3/0.data']) {
    assert.equal(server.log.filter((e) => e.path === p && e.status === 200).length, 1, `${p} downloaded once`);
  }
  const cat = visibleHiddenCat(third, PHONE.viewport);
  assert.ok(cat, 'a hidden cat of level 3 on screen');
  await tapCat(page, cat);
  await until(page, 'the copy to storage', () => {
    const s = globalThis.engineStorage;
    return s && s.syncs > 0 && !s.inFlight && !s.queued;
  }, undefined, 10000);
  // The worker kept every part the page fetched.
  const kept = await page.evaluate(async () => {
    const names = [];
    for (const key of await caches.keys()) {
      for (const request of await (await caches.open(key)).keys()) names.push(new URL(request.url).pathname);
    }
    return names;
  });
  for (const p of ['/levels/Level1/coarse.data', '/levels/Level3/coarse.data', '/levels/Level3/0.data', '/sounds/main_music.data']) {
    assert.ok(kept.includes(p), `${p} is kept for offline play`);
  }

  // Offline: the game opens on level 3 (the one being played), from what the worker kept, with its find.
  await server.close();
  await context.setOffline(true);
  await page.reload();
  await hook.ready(page);
  const again = await hook.playable(page);
  assert.ok(again.find((i) => i.name === cat.name)?.found, `${cat.name} is found after an offline reload`);
  const next = visibleHiddenCat(again, PHONE.viewport);
  assert.ok(next, 'level 3 is on screen offline');
  await tapCat(page, next);
  // Back to level 1 from the lobby, also offline.
  await tapNode(page, 'BackButton');
  await hook.node(page, 'LevelList');
  const firstCard = await hook.node(page, 'ContentRect');
  await page.touchscreen.tap(firstCard.x, firstCard.y);
  await until(page, 'level 1 offline', (names) => {
    if (!window.peekaboo?.isInteractive?.()) return null;
    const items = window.peekaboo.listItems();
    return items.length && items.every((i) => names.includes(i.name)) ? items : null;
  }, first.map((i) => i.name), 60000);
  assert.deepEqual(errors.filter((e) => !/ERR_INTERNET_DISCONNECTED|Failed to fetch|connectivity/.test(e)), []);
});
