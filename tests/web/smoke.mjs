// Browser smoke test of the web build (build/web): Debian's Chromium, headless, software
// WebGL 2, driven by playwright-core. It plays as a person would and checks what they see
// and what the browser keeps:
//   level 1 draws its target where the native render test expects it; three taps throw three
//   axes and the misses bring up the lose panel; a won level and the run count survive a
//   reload (read back with the native game's --print-prefs); ?lang=zh draws Chinese text.
// Usage: node smoke.mjs BUILD_WEB_DIR NATIVE_TIMBERLINE [SCREENSHOT_DIR]
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import pngjs from 'pngjs';
import { check, chromiumArgs, chromiumPath, count, prefs as readPrefs, red, serve, tally, target, waitForFrame } from './lib.mjs';
const PNG = { decode: (buf) => pngjs.PNG.sync.read(buf) };

const [webArg, nativeGame, shotDir] = process.argv.slice(2);
const webDir = webArg && path.resolve(webArg);
if (!webArg || !nativeGame) {
  console.error('usage: node smoke.mjs BUILD_WEB_DIR NATIVE_TIMBERLINE [SCREENSHOT_DIR]');
  process.exit(2);
}

// A static server on loopback: the plain web host the page is meant for (no special headers).
const server = await serve(webDir);
const base = server.url + 'timberline.html';

const browser = await chromium.launch({
  executablePath: chromiumPath(), headless: true, args: chromiumArgs,
});
const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
const page = await context.newPage();
const errors = [];
page.on('pageerror', e => errors.push(e.message));
page.on('console', m => { if (process.env.TIMBERLINE_WEB_VERBOSE) console.log('  page: ' + m.text()); });

async function frame(name) {
  const buf = await page.screenshot();
  if (shotDir) fs.writeFileSync(path.join(shotDir, name + '.png'), buf);
  return PNG.decode(buf);
}
const waitFor = (pred, ms, name) => waitForFrame(page, (_, n) => frame(n), pred, ms, name);
// The store as the browser keeps it, read by the native game.
const prefs = () => readPrefs(page, nativeGame);
async function loaded() {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: 60000 });
}

// 1. Level 1 draws its target.
const t0 = Date.now();
await page.goto(base + '?level=1&seed=1');
await loaded();
let img = await waitFor(i => count(i, target.x - 6, target.y - 6, 12, 12, red) > 100, 30000, 'level1');
check(count(img, target.x - 6, target.y - 6, 12, 12, red) > 100, `level 1 shows its bullseye at (${target.x}, ${target.y}) (${Date.now() - t0} ms after loading began)`);
const firstShown = Date.now() - t0;
const fps = await page.evaluate(() => new Promise(done => {
  // The game draws in the page's animation frames: their rate is the game's frame rate.
  let n = 0;
  const start = performance.now();
  const tick = () => { n++; if (performance.now() - start < 3000) requestAnimationFrame(tick); else done(n / 3); };
  requestAnimationFrame(tick);
}));
console.log(`figure: level 1 on screen ${firstShown} ms after the page began loading; ${fps.toFixed(1)} frames a second`);
const sky = count(img, 200, 300, 140, 60, red);
check(sky === 0, 'the sky above the target holds no target colours');

// 2. Three taps away from the target throw three axes; with none left the lose panel comes up.
const before = await frame('before-throws');
const aim = [{ x: 90, y: 300 }, { x: 450, y: 300 }, { x: 90, y: 720 }];
// The HUD's axe icons: warm wood and steel while unthrown, dimmed blue once thrown.
const lit = i => count(i, 0, 0, 220, 100, (r, g, b) => r > 120 && r > b + 40);
let dimmed = 0;
const litAtStart = lit(before);
for (const p of aim) {
  const a = lit(await frame('before-tap'));
  await page.mouse.click(p.x, p.y);
  const b = lit(await waitFor(i => lit(i) < a, 2000, 'after-tap'));
  if (b < a) dimmed++;
  await page.waitForTimeout(900);
}
check(litAtStart > 100 && dimmed === 3, `three taps threw three axes (${dimmed} icons dimmed one by one)`);
img = await waitFor(i => {
  let d = 0;
  for (let j = 330; j < 630; j += 3) for (let x = 120; x < 420; x += 3) {
    const o = (j * 540 + x) * 4;
    if (Math.abs(i.data[o] - before.data[o]) + Math.abs(i.data[o + 1] - before.data[o + 1]) + Math.abs(i.data[o + 2] - before.data[o + 2]) > 80) d++;
  }
  return d > 3000;
}, 8000, 'lose-panel');
let panel = 0;
for (let j = 330; j < 630; j += 3) for (let x = 120; x < 420; x += 3) {
  const o = (j * 540 + x) * 4;
  if (Math.abs(img.data[o] - before.data[o]) + Math.abs(img.data[o + 1] - before.data[o + 1]) + Math.abs(img.data[o + 2] - before.data[o + 2]) > 80) panel++;
}
check(panel > 3000, `the misses brought up the lose panel over the middle of the screen (${panel} of 10000 samples changed)`);
const run1 = await prefs();

// 3. A reload starts a new run: the run count rises by one. Win level 1 this time.
await page.reload();
await loaded();
img = await waitFor(i => count(i, target.x - 6, target.y - 6, 12, 12, red) > 100, 30000, 'level1-again');
await page.mouse.click(target.x, target.y);
await page.waitForTimeout(6000);  // the win sequence, then level 2
const run2 = await prefs();
check(Number(run2.appruncount) === Number(run1.appruncount) + 1, `the run count rose by one on reload (${run1.appruncount} -> ${run2.appruncount})`);
check(run2['1'] === '1', `level 1 is stored as won (key "1" = ${run2['1']})`);

// 4. The progress survives a reload.
await page.reload();
await loaded();
await page.waitForTimeout(1500);
const run3 = await prefs();
check(run3['1'] === '1' && Number(run3.appruncount) === Number(run2.appruncount) + 1,
      `after another reload level 1 is still won and the run count is ${run3.appruncount}`);

// 5. Chinese: the level's label is drawn in other glyphs than in English.
const en = await frame('english');
await page.goto(base + '?level=1&lang=zh&seed=1');
await loaded();
// The level's title card passes over the label first: wait for the label itself.
const labelPixels = i => count(i, 150, 110, 240, 60, (r, g, b) => r > 200 && g > 190 && b > 150);
const zh = await waitFor(i => count(i, target.x - 6, target.y - 6, 12, 12, red) > 100 && labelPixels(i) > 80, 30000, 'chinese');
let textDiff = 0, textPixels = 0;
for (let j = 110; j < 170; j++) for (let x = 150; x < 390; x++) {
  const o = (j * 540 + x) * 4;
  if (zh.data[o] > 200 && zh.data[o + 1] > 190 && zh.data[o + 2] > 150) textPixels++;
  if (Math.abs(zh.data[o] - en.data[o]) + Math.abs(zh.data[o + 1] - en.data[o + 1]) > 120) textDiff++;
}
check(textPixels > 80 && textDiff > 80, `?lang=zh draws the level label in Chinese (${textPixels} text pixels, ${textDiff} differ from English)`);

// Japanese, a language of the game's table: the label in other glyphs than in English and Chinese.
await page.goto(base + '?level=1&lang=ja&seed=1');
await loaded();
const ja = await waitFor(i => count(i, target.x - 6, target.y - 6, 12, 12, red) > 100 && labelPixels(i) > 80, 30000, 'japanese');
let jaPixels = 0, jaFromEn = 0, jaFromZh = 0;
for (let j = 110; j < 170; j++) for (let x = 150; x < 390; x++) {
  const o = (j * 540 + x) * 4;
  if (ja.data[o] > 200 && ja.data[o + 1] > 190 && ja.data[o + 2] > 150) jaPixels++;
  if (Math.abs(ja.data[o] - en.data[o]) + Math.abs(ja.data[o + 1] - en.data[o + 1]) > 120) jaFromEn++;
  if (Math.abs(ja.data[o] - zh.data[o]) + Math.abs(ja.data[o + 1] - zh.data[o + 1]) > 120) jaFromZh++;
}
check(jaPixels > 80 && jaFromEn > 80 && jaFromZh > 80,
      `?lang=ja draws the level label in Japanese (${jaPixels} text pixels, ${jaFromEn} differ from English, ${jaFromZh} from Chinese)`);

// 6. A landscape desktop window: the portrait field is centred with bars at the sides, and a
// touch on the target (scaled with the field) throws an axe that hits it.
await page.setViewportSize({ width: 1280, height: 720 });
await page.goto(base + '?level=1&seed=2');
await loaded();
const scale = 720 / 960, left = Math.round((1280 - 540 * scale) / 2);
const wide = { x: Math.round(left + target.x * scale), y: Math.round(target.y * scale) };
const land = await waitFor(i => count(i, wide.x - 5, wide.y - 5, 10, 10, red) > 50, 30000, 'landscape');
const bars = count(land, 0, 0, left - 4, 720, (r, g, b) => r + g + b < 90) + count(land, 1280 - left + 4, 0, left - 4, 720, (r, g, b) => r + g + b < 90);
check(count(land, wide.x - 5, wide.y - 5, 10, 10, red) > 50 && bars > 0.95 * 2 * (left - 4) * 720,
      `a 1280x720 window shows the portrait field centred with dark bars (target at ${wide.x}, ${wide.y})`);
const touch = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true });
const tpage = await touch.newPage();
tpage.on('pageerror', e => errors.push(e.message));
await tpage.goto(base + '?level=1&seed=3');
await tpage.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: 60000 });
await tpage.waitForTimeout(2500);
await tpage.touchscreen.tap(wide.x, wide.y);
await tpage.waitForTimeout(2500);
const hit = pngjs.PNG.sync.read(await tpage.screenshot());
if (shotDir) fs.writeFileSync(path.join(shotDir, 'touch-hit.png'), pngjs.PNG.sync.write(hit));
check(count(hit, wide.x - 5, wide.y - 5, 10, 10, red) < 30, 'a touch on the target shatters it (the bullseye is gone)');
await touch.close();

check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join('; ') : ''));
await browser.close();
await server.close();
console.log(`web: ${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed ? 1 : 0);
