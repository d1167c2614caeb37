// The browser build on a phone's screen, in headless Chromium (software WebGL 2):
//   a 390x844 page at pixel ratio 3 has no black bars (its top and bottom rows are the
//   scene), its drawing buffer and its 3D scene are held below the display's ratio, a tap on
//   the target and on the pause button in the window's corner land; turned on its side it
//   shows the hint to turn the phone, and turned back the level waits with its pause panel.
// Usage: node screen.mjs BUILD_WEB_DIR [SCREENSHOT_DIR]
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import pngjs from 'pngjs';
import { check, chromiumArgs, chromiumPath, count, red, serve, tally, waitForFrame } from './lib.mjs';

const [webArg, shotDir] = process.argv.slice(2);
if (!webArg) {
  console.error('usage: node screen.mjs BUILD_WEB_DIR [SCREENSHOT_DIR]');
  process.exit(2);
}
const webDir = path.resolve(webArg);

const server = await serve(webDir);  // the plain build, as a static host serves it
const base = server.url + 'timberline.html';

const browser = await chromium.launch({
  executablePath: chromiumPath(), headless: true, args: chromiumArgs,
});
const errors = [];
const context = await browser.newContext({
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
});
const page = await context.newPage();
page.on('pageerror', e => errors.push(e.message));

async function frame(name) {
  // In CSS pixels: the screenshot is scaled down from the device's.
  const buf = await page.screenshot({ scale: 'css' });
  if (shotDir) fs.writeFileSync(path.join(shotDir, name + '.png'), buf);
  return pngjs.PNG.sync.read(buf);
}
const black = (r, g, b) => r + g + b < 60;
// The game's log lines of one kind, oldest first.
async function logLines(what) {
  return page.evaluate((what) => {
    try {
      return Module.FS.readFile('/data/timberline.log', { encoding: 'utf8' }).split('\n').filter(l => l.includes(what));
    } catch (e) { return []; }
  }, what);
}
const waitFor = (pred, ms, name) => waitForFrame(page, (_, n) => frame(n), pred, ms, name);

// The portrait field keeps the layout's width: 390 points wide, 693 tall, centred; level 1's
// target centre is 55% of the field down (528 of 960), in the middle.
const fieldH = 390 * 960 / 540, fieldTop = (844 - fieldH) / 2;
const target = { x: 195, y: Math.round(fieldTop + fieldH * 528 / 960) };

await page.goto(base + '?level=1&seed=1');
await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: 60000 });
let img = await waitFor(i => count(i, target.x - 5, target.y - 5, 10, 10, red) > 50, 30000, 'phone-level1');
check(count(img, target.x - 5, target.y - 5, 10, 10, red) > 50, `the bullseye is at (${target.x}, ${target.y}), where the portrait field's rules put it`);
const topBlack = count(img, 0, 0, 390, 3, black), bottomBlack = count(img, 0, 841, 390, 3, black);
check(topBlack === 0 && bottomBlack === 0, `no black bars: the top and bottom rows are the scene (${topBlack} and ${bottomBlack} black pixels)`);
const sky = count(img, 0, 0, 390, 3, (r, g, b) => b > r + 30), ground = count(img, 0, 841, 390, 3, (r, g, b) => g > r && g > b);
check(sky > 1000 && ground > 1000, `sky along the top edge and ground along the bottom (${sky}, ${ground} of 1170 pixels)`);

const buffer = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
check(buffer[0] <= 2 * 390 && buffer[0] >= 390 && Math.abs(buffer[1] / buffer[0] - 844 / 390) < 0.01,
      `the drawing buffer is capped below the display's 3 pixels a point (${buffer[0]}x${buffer[1]}, not 1170x2532)`);
const res = (await logLines('Resolution: ')).pop() || '';
const scene = res.match(/3D scene (\d+)x(\d+)/);
check(scene && Number(scene[1]) <= 1.5 * 390 && Number(scene[1]) < buffer[0],
      `the 3D scene is drawn at most 1.5 pixels a point, fewer than the frame's (${res.replace(/^.*Resolution: /, '')})`);

// The pause button sits in the window's top-left corner, above the field: a tap there pauses.
const pauseAt = { x: Math.round(44 * 390 / 540), y: Math.round(48 * 390 / 540) };
check(pauseAt.y < fieldTop, `the pause button (${pauseAt.x}, ${pauseAt.y}) is in the extended area above the field (top ${fieldTop.toFixed(0)})`);
const playing = await frame('phone-playing');
await page.touchscreen.tap(pauseAt.x, pauseAt.y);
// The pause panel's wooden board over the middle of the field (the level there is sky blue).
const panelLit = (i) => count(i, 60, 250, 90, 150, (r, g, b) => r > 150 && g > 100 && b < 110);
check(panelLit(playing) < 500, 'no board over the middle while playing');
img = await waitFor(i => panelLit(i) > 3000, 5000, 'phone-paused');
check(panelLit(img) > 3000, 'a tap on the pause button opened the pause panel');
await page.waitForTimeout(300);
await page.keyboard.press('p');  // resumes
await waitFor(i => panelLit(i) < 500, 5000, 'phone-resumed');
const hitsBefore = (await logLines('TargetHit')).length;
await page.touchscreen.tap(target.x, target.y);
// On 2 loaded cores the axe's flight takes longer than at 60 frames a second: wait for it.
let hits = 0;
for (const end = Date.now() + 8000; Date.now() < end && hits < 1; await page.waitForTimeout(250))
  hits = (await logLines('TargetHit')).length - hitsBefore;
await page.waitForTimeout(500);
await frame('phone-hit');
hits = (await logLines('TargetHit')).length - hitsBefore;
check(hits === 1, `a tap on the target threw an axe that hit it (${hits} hit logged)`);

// On its side: the hint to turn the phone; the level waits.
await page.goto(base + '?level=1&seed=2');
await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: 60000 });
await page.waitForTimeout(1500);
await page.setViewportSize({ width: 844, height: 390 });
await page.waitForTimeout(1500);
const side = await frame('phone-landscape');
const hint = (await logLines('Turn hint: ')).pop() || '';
check(/turnphone/.test(hint), `turned on its side, the phone is told to turn upright (${hint.replace(/^.*Turn hint: /, '')})`);
const lightText = count(side, 312, 200, 220, 60, (r, g, b) => r > 200 && g > 180 && b > 140);
check(lightText > 150, `the hint's words are drawn under the phone's outline (${lightText} light pixels)`);
await page.setViewportSize({ width: 390, height: 844 });
await page.waitForTimeout(1500);
const back = await frame('phone-turned-back');
const gone = (await logLines('Turn hint: ')).pop() || '';
check(/gone/.test(gone) && panelLit(back) > 3000, 'turned back upright, the hint is gone and the pause panel waits');

check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join('; ') : ''));
await browser.close();
await server.close();
console.log(`web screen: ${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed ? 1 : 0);
