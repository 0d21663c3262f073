// The phone figures of the web build in the machine's Chromium (390x844 at DPR 3, touch): a cold first
// visit over a throttled link (bytes before the consent dialog from the page's resource timing, loading bar,
// first frame, consent, level playable, then a level chosen in the lobby and fetched then), the frame time
// while panning with the drawing buffer capped and at the full 3x against one full-screen textured quad at
// the same size, and the main thread's time while idle. Run after scripts/build_web.sh:
//
//   node bench/web/phone_figures.mjs [--single-thread] [--mbit 10] [--idle-seconds 60]
//
// It needs the browser tests' tools: `cd tests/web && npm ci` (scripts/web/test_web.sh does it).
import { serve, launch, PHONE, hook, until, tapNode, screenshot } from '../../tests/web/support.mjs';
import { mean, panFrameTimes, pct } from './pan.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const isolated = !args.includes('--single-thread');
const mbit = opt('--mbit', 10);
const idleSeconds = opt('--idle-seconds', 60);

const RECORDER = () => {
  window.__marks = {};
  const bar = () => {
    const el = document.getElementById('loading');
    if (el && !window.__marks.bar) window.__marks.bar = performance.now();
    if (!window.__marks.bar) requestAnimationFrame(bar);
  };
  requestAnimationFrame(bar);
  const timer = setInterval(() => {
    const p = window.peekaboo;
    try {
      if (p && !window.__marks.firstFrame && p.frames?.() > 0) window.__marks.firstFrame = performance.now();
      if (p && !window.__marks.consent && p.nodeCenter?.('AcceptButton')) {
        window.__marks.consent = performance.now();
        // What the page had fetched by then: finished entries, their bytes on the wire.
        const entries = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= window.__marks.consent);
        const nav = performance.getEntriesByType('navigation')[0];
        window.__marks.bytesBeforeConsent = entries.reduce((n, e) => n + (e.transferSize || e.encodedBodySize || 0), 0) +
          (nav ? nav.transferSize || nav.encodedBodySize || 0 : 0);
        window.__marks.filesBeforeConsent = entries.map((e) => [e.name.replace(location.origin, ''), e.transferSize, e.encodedBodySize]);
      }
      if (p && !window.__marks.level && p.listItems?.()?.length) window.__marks.level = performance.now();
    } catch { /* the game is not up yet */ }
    if (window.__marks.level) clearInterval(timer);
  }, 4);
};

async function pan(page, context) {
  const frames = await panFrameTimes(page, context, 5);
  return { mean: mean(frames), p99: pct(frames, 0.99) };
}

// The main thread's busy time per second of wall time while nothing happens on screen.
async function idle(page, context, seconds) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const a = await metric();
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const b = await metric();
  const wall = (Date.now() - t0) / 1000;
  await cdp.detach();
  return { task: (b.TaskDuration - a.TaskDuration) / wall, script: (b.ScriptDuration - a.ScriptDuration) / wall };
}

// The limit a frame of the game is held against: one full-screen textured quad drawn every animation
// frame into a drawing buffer of the same size, in the same browser (software WebGL here), and the time
// one such draw takes to finish (gl.finish), averaged over many.
const QUAD_PAGE = `<!doctype html><html><body style="margin:0"><canvas id="c" style="width:100vw;height:100vh;display:block"></canvas>
<script>
window.quad = (w, h, seconds) => new Promise((resolve) => {
  const c = document.getElementById('c'); c.width = w; c.height = h;
  const gl = c.getContext('webgl', { antialias: false, alpha: false });
  const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s; };
  const prog = gl.createProgram();
  gl.attachShader(prog, sh(gl.VERTEX_SHADER, 'attribute vec2 p; varying vec2 uv; void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0, 1); }'));
  gl.attachShader(prog, sh(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 uv; uniform sampler2D t; void main(){ gl_FragColor = texture2D(t, uv); }'));
  gl.linkProgram(prog); gl.useProgram(prog);
  const buf = gl.createBuffer(); gl.bindBuffer(gl.ARRAY_BUFFER, buf);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  const size = 1024, px = new Uint8Array(size * size * 4);
  for (let i = 0; i < px.length; i++) px[i] = (i * 2654435761) >>> 24;
  gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, px);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE); gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  const draw = () => gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  // The draw's own cost.
  draw(); gl.finish();
  const t0 = performance.now(); for (let i = 0; i < 30; i++) draw(); gl.finish();
  const drawMs = (performance.now() - t0) / 30;
  const frames = []; let last = performance.now(); const end = last + seconds * 1000;
  const tick = (now) => { frames.push(now - last); last = now; draw(); if (now < end) requestAnimationFrame(tick); else resolve({ drawMs, frames: frames.slice(5) }); };
  requestAnimationFrame(tick);
});
</script></body></html>`;

async function quad(browser, width, height) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.setContent(QUAD_PAGE);
  const r = await page.evaluate(([w, h]) => window.quad(w, h, 3), [width, height]);
  await context.close();
  return { buffer: `${width}x${height}`, drawMs: r.drawMs, mean: mean(r.frames), p99: pct(r.frames, 0.99) };
}

// The link is paced by the server (a page's throttling does not reach its service worker's fetches).
const slow = await serve({ isolated, rate: (mbit * 1e6) / 8 });
const server = await serve({ isolated });
const browser = await launch();
const out = { variant: isolated ? 'threaded' : 'single-thread', mbit };
try {
  // A cold visit over the throttled link.
  {
    const context = await browser.newContext(PHONE);
    await context.addInitScript(RECORDER);
    const page = await context.newPage();
    let wireAtConsent = null;
    const t0 = Date.now();
    await page.goto(slow.url);
    await hook.ready(page);
    await until(page, 'consent', () => window.__marks?.consent, undefined, 180000);
    // Bytes the server had sent by then, the later package's first part included.
    wireAtConsent = slow.log.reduce((n, e) => n + (e.sent || 0), 0);
    await tapNode(page, 'AcceptButton');
    await until(page, 'the level', () => window.__marks?.level, undefined, 300000);
    const marks = await page.evaluate(() => window.__marks);
    // The files the page had whole before the consent (its resource timing), at their size as served.
    const served = (name) => slow.log.find((e) => e.path === new URL(name, slow.url).pathname && e.status === 200)?.bytes ?? 0;
    marks.requiredBeforeConsent = [...new Set(marks.filesBeforeConsent.map((f) => f[0]))].reduce((n, f) => n + served(f), 0) + served('/');
    out.cold = {
      loadingBarMs: marks.bar, firstFrameMs: marks.firstFrame, consentMs: marks.consent, levelMs: marks.level,
      servedBytesOfFilesBeforeConsent: marks.requiredBeforeConsent, decodedBytesBeforeConsent: marks.bytesBeforeConsent, wireBytesAtConsent: wireAtConsent, files: marks.filesBeforeConsent,
    };
    // A level fetched when it is chosen, over the same link (level 1's finer tiles and level 2 on their
    // way meanwhile): from the tap on its card in the lobby to the level taking taps.
    await until(page, 'level 1 to take taps', () => window.peekaboo.isInteractive(), undefined, 60000);
    const names = (await hook.listItems(page)).map((i) => i.name);
    await tapNode(page, 'BackButton');
    const card = await hook.node(page, 'ContentRect');
    const chosen = Date.now();
    await page.touchscreen.tap(card.x, card.y + 520 * (card.y / 500));  // the third picture
    await page.waitForTimeout(800);
    await screenshot(page, 'phone-level-loading.png');
    await until(page, 'the chosen level', (before) => {
      if (!window.peekaboo.isInteractive()) return null;
      const items = window.peekaboo.listItems();
      return items.length && !items.some((i) => before.includes(i.name));
    }, names, 180000);
    out.cold.chosenLevelMs = Date.now() - chosen;
    await context.close();
  }
  // Pan at DPR 3: the capped buffer (the default) against the full one.
  for (const [name, query] of [['capped', ''], ['full', '?pixelRatio=3']]) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.goto(server.url + query);
    await hook.ready(page);
    await tapNode(page, 'AcceptButton');
    await hook.items(page);
    await page.waitForTimeout(1500);
    const size = await page.evaluate(() => [document.querySelector('canvas').width, document.querySelector('canvas').height]);
    out[`pan_${name}`] = { buffer: size.join('x'), ...(await pan(page, context)) };
    if (name === 'capped') out.idle = await idle(page, context, idleSeconds);
    await context.close();
    const [w, h] = size;
    out[`quad_${name}`] = await quad(browser, w, h);
    out[`pan_${name}`].ratioToQuad = out[`pan_${name}`].mean / out[`quad_${name}`].mean;
  }
} finally {
  await browser.close();
  await server.close();
  await slow.close();
}
console.log(JSON.stringify(out, null, 1));
