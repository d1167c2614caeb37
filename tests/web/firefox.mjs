// The core of the browser tests in a second engine: Debian's Firefox ESR through
// puppeteer-core (WebDriver BiDi), with a window under Xvfb (headless Firefox has no WebGL 2
// here). Level 1 is won by a tap, a second tab is told the game is open in another tab and
// takes it over with "Play here", and a reload keeps the win.
// Usage: xvfb-run -a node firefox.mjs SITE_DIR NATIVE_TIMBERLINE [SCREENSHOT_DIR]
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { board, bullseye, check, makeShots, prefs, serve, started, tally, target, waitForBoard, waitForFrame,
         waitForPrefs } from './lib.mjs';

const [siteDir, nativeGame, shotDir] = process.argv.slice(2);
if (!siteDir || !nativeGame) {
  console.error('usage: node firefox.mjs SITE_DIR NATIVE_TIMBERLINE [SCREENSHOT_DIR]');
  process.exit(2);
}
const site = await serve(siteDir);
const shot = makeShots(shotDir);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'timberline-web-firefox-'));
const browser = await puppeteer.launch({
  browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: false,
  userDataDir: profile, defaultViewport: { width: 540, height: 960 },
  extraPrefsFirefox: { 'media.autoplay.default': 0, 'browser.shell.checkDefaultBrowser': false },
});
const errors = [];
async function open(query, name) {
  const page = await browser.newPage();
  page.on('pageerror', e => errors.push(`${name}: ${e.message}`));
  page.on('console', m => { if (process.env.TIMBERLINE_WEB_VERBOSE) console.log(`  ${name}: ${m.text()}`); });
  await page.goto(site.url + 'index.html' + query);
  return page;
}

const a = await open('?level=1&seed=1', 'A');
const ok = await started(a);
const level = await waitForFrame(a, shot, bullseye, 40000, 'firefox-level1');
check(ok && bullseye(level), 'Firefox: level 1 shows its target');
await a.mouse.click(target.x, target.y);
const won = await waitForPrefs(a, nativeGame, p => p['1'] === '1', 15000);
check(won['1'] === '1', `Firefox: a tap on the target wins level 1 (key "1" = ${won['1']})`);

const b = await open('?level=1&seed=1', 'B');
const told = await waitForBoard(b, 'other-tab', 30000);
await shot(b, 'firefox-second-tab');
check(told && told.title === 'Timberline is open in another tab', `Firefox: a second tab is told (${told && told.title})`);
await b.click('#board button');
const moved = await started(b);
const lost = await waitForBoard(a, 'lost', 10000);
check(moved && lost && lost.title === 'Timberline is playing in another tab',
      'Firefox: "Play here" moves the game to the second tab and the first says so');
await a.close();

await b.reload();
await started(b);
await waitForFrame(b, shot, bullseye, 40000, 'firefox-reloaded');
const kept = await prefs(b, nativeGame);
check(kept['1'] === '1' && Number(kept.appruncount) === Number(won.appruncount) + 2,
      `Firefox: a reload keeps level 1 won and counts the runs (${won.appruncount} -> ${kept.appruncount})`);
check(!(await board(b)), 'Firefox: the reloaded tab plays (no board over it)');

check(errors.length === 0, 'Firefox: no page errors' + (errors.length ? ': ' + errors.join('; ') : ''));
await browser.close();
await site.close();
fs.rmSync(profile, { recursive: true, force: true });
console.log(`web firefox: ${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed ? 1 : 0);
