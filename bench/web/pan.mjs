// One finger across the picture and back for three seconds, as both figure scripts time a pan: the page's
// own animation-frame intervals, in milliseconds.
import { PHONE } from '../../tests/web/support.mjs';

export const pct = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(s.length * p))];
};
export const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

// `skip`: the first frames to leave out (the one in flight when the recording starts, and any warm-up).
export async function panFrameTimes(page, context, skip) {
  const cdp = await context.newCDPSession(page);
  await page.evaluate(() => {
    window.__frames = [];
    window.__stop = false;
    let last = performance.now();
    const tick = (now) => { window.__frames.push(now - last); last = now; if (!window.__stop) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const { width, height } = PHONE.viewport;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: width * 0.8, y: height / 2 }] });
  for (let i = 0; i < 180; i++) {
    const phase = (i % 60) / 60;
    const x = width * (phase < 0.5 ? 0.8 - phase * 1.2 : 0.2 + (phase - 0.5) * 1.2);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: height / 2 + 40 * Math.sin(i / 9) }] });
    await page.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const frames = await page.evaluate((n) => { window.__stop = true; return window.__frames.slice(n); }, skip);
  await cdp.detach();
  return frames;
}
