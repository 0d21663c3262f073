// Figures of the web build in the machine's Chromium (phone viewport, software WebGL): time to the first
// frame and to the first interactive frame of level 1, frame times while panning, and the time from a tap to
// the find being durable. Run after scripts/build_web.sh:
//
//   node bench/web/measure.mjs [--runs N] [--single-thread] [--dpr R]
//
// It needs the browser tests' tools: `cd tests/web && npm ci` (scripts/web/test_web.sh does it).
import { serve, launch, PHONE, hook, until, visibleHiddenCat, tapNode } from '../../tests/web/support.mjs';
import { panFrameTimes, pct } from './pan.mjs';

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf('--runs') + 1]) || 5;
const isolated = !args.includes('--single-thread');
const dpr = args.includes('--dpr') ? Number(args[args.indexOf('--dpr') + 1]) : PHONE.deviceScaleFactor;

// Records, from the page's own clock, when the first frame was drawn and when the level was first listed.
const RECORDER = () => {
  window.__marks = {};
  const timer = setInterval(() => {
    const p = window.peekaboo;
    try {
      if (p && !window.__marks.firstFrame && p.frames?.() > 0) window.__marks.firstFrame = performance.now();
      if (p && !window.__marks.level && p.listItems?.()?.length) window.__marks.level = performance.now();
    } catch { /* the game is not up yet */ }
    if (window.__marks.level) clearInterval(timer);
  }, 4);
};

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = await serve({ isolated });
const browser = await launch();
const firstFrames = [], levels = [], durable = [];
let pan = null;
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ ...PHONE, deviceScaleFactor: dpr });
    await context.addInitScript(RECORDER);
    const page = await context.newPage();
    await page.goto(server.url);
    await hook.ready(page);
    await tapNode(page, 'AcceptButton');
    await hook.items(page);
    // The second start is the player's usual one: consent given, straight to level 1.
    await page.reload();
    await hook.items(page);
    const marks = await until(page, 'the marks', () => (window.__marks?.level ? window.__marks : null));
    firstFrames.push(marks.firstFrame);
    levels.push(marks.level);

    const items = await hook.listItems(page);
    const cat = visibleHiddenCat(items, PHONE.viewport);
    if (cat) {
      const t0 = await page.evaluate(() => performance.now());
      await page.touchscreen.tap(cat.x, cat.y);
      // The store's page side records when its last copy to IndexedDB completed.
      const t1 = await until(page, 'the find to be durable', ({ name, since }) => {
        const found = window.peekaboo.listItems().find((i) => i.name === name)?.found;
        const at = globalThis.engineStorage?.lastDurableAt;
        return found && at > since ? at : null;
      }, { name: cat.name, since: t0 }, 10000);
      durable.push(t1 - t0);
    }

    if (run === 0) {
      // One finger across the picture and back for three seconds.
      const frames = await panFrameTimes(page, context, 1);
      pan = { frames: frames.length, p50: pct(frames, 0.5), p99: pct(frames, 0.99), max: Math.max(...frames) };
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
const fmt = (x) => (x === undefined ? 'n/a' : `${x.toFixed(1)} ms`);
console.log(`variant: ${isolated ? 'threaded (cross-origin isolated)' : 'single-thread'}; pixel ratio ${dpr}; ${runs} runs`);
console.log(`first frame after navigation: median ${fmt(median(firstFrames))} (min ${fmt(Math.min(...firstFrames))})`);
console.log(`first interactive frame of level 1 (second start): median ${fmt(median(levels))}`);
if (pan) console.log(`pan: ${pan.frames} frames, p50 ${fmt(pan.p50)}, p99 ${fmt(pan.p99)}, max ${fmt(pan.max)}`);
if (durable.length) console.log(`tap to durable find: median ${fmt(median(durable))}, max ${fmt(Math.max(...durable))}`);
