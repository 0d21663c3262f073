// Memory of the web build in the machine's Chromium (phone viewport, software WebGL) while level 1 is
// panned and pinched: the page's JavaScript heap (performance.memory), the game's WebAssembly memory, and
// the textures the game holds on the GPU as its texture budget books them (window.peekaboo.textureBytes()).
// Run after scripts/build_web.sh:
//
//   node bench/web/memory.mjs [--seconds S] [--single-thread]
//
// It needs the browser tests' tools: `cd tests/web && npm ci` (scripts/web/test_web.sh does it).
import { serve, launch, PHONE, hook, tapNode, pinch } from '../../tests/web/support.mjs';

const args = process.argv.slice(2);
const seconds = Number(args[args.indexOf('--seconds') + 1]) || 30;
const isolated = !args.includes('--single-thread');
const mb = (bytes) => (bytes / 1048576).toFixed(1);

const SAMPLE = () => ({
  jsUsed: performance.memory?.usedJSHeapSize ?? 0,
  jsTotal: performance.memory?.totalJSHeapSize ?? 0,
  wasm: window.Module?.HEAP8?.buffer?.byteLength ?? 0,
  textures: window.peekaboo?.textureBytes?.() ?? null,
});

const server = await serve({ isolated });
const browser = await launch();
try {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(server.url);
  await hook.ready(page);
  await tapNode(page, 'AcceptButton');
  await hook.items(page);
  const start = await page.evaluate(SAMPLE);
  const samples = [start];
  const { width, height } = PHONE.viewport;
  const cdp = await context.newCDPSession(page);
  const until = Date.now() + seconds * 1000;
  for (let round = 0; Date.now() < until; round++) {
    // A drag across and back, then a pinch in and out about the centre.
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: width * 0.8, y: height / 2 }] });
    for (let i = 0; i < 60; i++) {
      const phase = i / 60;
      const x = width * (phase < 0.5 ? 0.8 - phase * 1.2 : 0.2 + (phase - 0.5) * 1.2);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: height / 2 + 60 * Math.sin(i / 9 + round) }] });
      await page.waitForTimeout(16);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await pinch(page, width / 2, height / 2, 80, round % 2 ? 160 : 320);
    await pinch(page, width / 2, height / 2, 300, 100);
    samples.push(await page.evaluate(SAMPLE));
  }
  const peak = (key) => Math.max(...samples.map((s) => s[key]));
  const peakTextures = Math.max(...samples.map((s) => s.textures?.total ?? 0));
  const last = samples[samples.length - 1];
  console.log(`web memory, ${isolated ? 'threads' : 'one thread'}, ${seconds} s of panning and pinching (${samples.length - 1} rounds)`);
  console.log(`JS heap used MB: start ${mb(start.jsUsed)}, peak ${mb(peak('jsUsed'))}, end ${mb(last.jsUsed)} (total ${mb(peak('jsTotal'))})`);
  console.log(`WebAssembly memory MB: start ${mb(start.wasm)}, peak ${mb(peak('wasm'))}, end ${mb(last.wasm)}`);
  if (last.textures) {
    const t = last.textures;
    console.log(`textures MB (texture budget): now ${mb(t.total)} of ${mb(t.budget)} (tile pages ${mb(t.tilePages)}, images ${mb(t.images)}, glyph atlases ${mb(t.glyphAtlases)}), peak ${mb(Math.max(peakTextures, t.peak))}`);
  } else {
    console.log('textures: the page has no texture hook');
  }
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
