// The page around the game, through the built site (build/web/site) in headless Chromium:
// one tab owns the progress, storage faults and page files that fail are shown, bad address
// options are ignored, the page works offline and installs, a hidden page pauses the level,
// a closed page keeps what was stored, Exit ends on a thanks screen.
// Usage: node page.mjs SITE_DIR NATIVE_TIMBERLINE [SCREENSHOT_DIR]
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { board, bullseye, changed, check, chromiumArgs, chromiumPath, count, makeShots, prefs, serve, started,
         tally, target, until, waitForBoard, waitForFrame, waitForPrefs } from './lib.mjs';

const [siteDir, nativeGame, shotDir] = process.argv.slice(2);
if (!siteDir || !nativeGame) {
  console.error('usage: node page.mjs SITE_DIR NATIVE_TIMBERLINE [SCREENSHOT_DIR]');
  process.exit(2);
}
const site = await serve(siteDir);
const shot = makeShots(shotDir);
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: chromiumArgs });
const errors = [];
const viewport = { width: 540, height: 960 };

async function open(context, query, name) {
  const page = await context.newPage();
  page.consoleLines = [];
  page.on('pageerror', e => errors.push(`${name}: ${e.message}`));
  page.on('console', m => {
    page.consoleLines.push(m.text());
    if (process.env.TIMBERLINE_WEB_VERBOSE) console.log(`  ${name}: ${m.text()}`);
  });
  await page.goto(site.url + 'index.html' + query);
  return page;
}
const storageState = (page) => page.evaluate(() => {
  const s = Module.timberlineStorage;
  return { copies: s.copies, mostInFlight: s.mostInFlight, stopped: s.stopped, fault: s.fault };
});
async function winLevel1(page, name) {
  await waitForFrame(page, shot, bullseye, 30000, name + '-level1');
  await page.mouse.click(target.x, target.y);
  return waitForPrefs(page, nativeGame, p => p['1'] === '1', 10000);
}

// 1. Two tabs: the second is told and waits; the first's progress and run count survive
//    both; "play here" moves the game and the first tab stops for good.
{
  const context = await browser.newContext({ viewport });
  const a = await open(context, '?level=1&seed=1', 'A');
  check(await started(a), 'the first tab starts the game');
  const won = await winLevel1(a, 'A');
  const b = await open(context, '?level=1&seed=1', 'B');
  const told = await waitForBoard(b, 'other-tab');
  await shot(b, 'second-tab');
  check(told && told.title === 'Timberline is open in another tab' && told.button === 'Play here',
        `a second tab is told the game is open in another tab (${JSON.stringify(told)})`);
  check(!(await b.evaluate(() => !!Module.calledRun)), 'the second tab does not start the game while it waits');
  const zh = await open(context, '?level=1&seed=1&lang=zh', 'B-zh');
  const toldZh = await waitForBoard(zh, 'other-tab');
  check(toldZh && toldZh.title === 'Timberline 已在另一个标签页中打开' && toldZh.button === '在这里玩' && toldZh.lang === 'zh-CN',
        `?lang=zh tells it in Chinese, the page's lang zh-CN (${toldZh && toldZh.title})`);
  await zh.close();
  await b.close();
  await a.close();
  const c = await open(context, '?level=1&seed=1', 'C');
  check(await started(c), 'with both tabs closed a new tab starts the game');
  const after = await prefs(c, nativeGame);
  check(won['1'] === '1' && after['1'] === '1' && Number(after.appruncount) === Number(won.appruncount) + 1,
        `the first tab's win and run count are intact (level 1 = ${after['1']}, runs ${won.appruncount} -> ${after.appruncount})`);

  const d = await open(context, '?level=1&seed=1', 'D');
  await waitForBoard(d, 'other-tab');
  await d.click('#board button');
  check(await started(d), '"Play here" starts the game in the second tab');
  const lost = await waitForBoard(c, 'lost', 10000);
  await shot(c, 'lost-tab');
  check(lost && lost.title === 'Timberline is playing in another tab',
        `the first tab says the game went to another tab (${lost && lost.title})`);
  const moved = await waitForPrefs(d, nativeGame, p => p['1'] === '1', 5000);
  check(moved['1'] === '1' && Number(moved.appruncount) === Number(after.appruncount) + 1,
        `the tab that took over has the progress (level 1 = ${moved['1']}, runs ${moved.appruncount})`);
  const before = await storageState(c);
  await c.evaluate(() => { Module.timberlineStorage.written(); Module.timberlineStorage.flush(); });
  await c.waitForTimeout(1500);
  const later = await storageState(c);
  check(before.stopped && later.copies === before.copies, `the tab that lost the game copies nothing more (${before.copies} -> ${later.copies})`);
  const frames = await c.evaluate(() => new Promise(done => {
    // A stopped main loop draws nothing: the canvas's drawing calls stay at zero.
    let calls = 0;
    const gl = Module.canvas.getContext('webgl2');
    const draw = gl.drawElements;
    gl.drawElements = function (...a) { calls++; return draw.apply(this, a); };
    setTimeout(() => done(calls), 1000);
  }));
  check(frames === 0, `the first tab's game has stopped (${frames} draws in a second)`);
  // Its own "Play here" takes the game back.
  await c.click('#board button');
  const back = await started(c) && !(await board(c));
  const lostAgain = await waitForBoard(d, 'lost', 10000);
  check(back && lostAgain, 'the stopped tab\'s "Play here" takes the game back and the other tab stops');
  await context.close();
}

// 1b. A browser without the lock API plays and says in the console what that means.
{
  const context = await browser.newContext({ viewport });
  await context.addInitScript(() => { Object.defineProperty(Navigator.prototype, 'locks', { value: undefined, configurable: true }); });
  const page = await open(context, '?level=1&seed=1', 'no-locks');
  const ok = await started(page);
  const said = page.consoleLines.some(l => l.includes('no lock API') && l.includes('saves last keeps its progress'));
  check(ok && said, 'without navigator.locks the game plays and the console says two tabs may overwrite each other');
  await context.close();
}

// 2. Storage that fails: the on-screen notice (the native read-only folder's), and the game plays.
{
  const faults = [
    ['IndexedDB missing', () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); }],
    ['IndexedDB throwing on open', () => {
      IDBFactory.prototype.open = function () { throw new DOMException('The user denied storage', 'SecurityError'); };
    }],
    ['a write failing (over quota)', () => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    }],
  ];
  // The notice: a dark red strip near the top (in a level below its title card, whose brown
  // wood has far less blue in it).
  const notice = (img) => count(img, 40, 96, 460, 210, (r, g, b) => r > 115 && r < 180 && g < 60 && b < 60 && b > 0.7 * g && r > 2.5 * g);
  for (const [name, fault] of faults) {
    const context = await browser.newContext({ viewport });
    await context.addInitScript(fault);
    const page = await open(context, '?level=1&seed=1', name);
    const ok = await started(page);
    const img = await waitForFrame(page, shot, i => notice(i) > 3000, 15000, 'notice');
    const state = ok ? await storageState(page) : {};
    check(ok && notice(img) > 3000 && state.fault, `${name}: the notice is drawn (${notice(img)} strip pixels; "${state.fault}")`);
    await waitForFrame(page, shot, bullseye, 20000, 'notice-level1');
    await page.mouse.click(target.x, target.y);
    const hit = await waitForFrame(page, shot, i => !bullseye(i), 5000, 'notice-hit');
    check(!bullseye(hit), `${name}: the game plays on (a tap shatters the target)`);
    await context.close();
  }
}

// 3. A page file that fails to load: a message with Retry; Retry once it is back plays.
{
  const context = await browser.newContext({ viewport, serviceWorkers: 'block' });
  const cases = [['404', 'the server answered 404'], ['html', 'the server sent a web page instead'], ['abort', 'the download was cut off']];
  let page = null;
  for (const [fault, why] of cases) {
    site.faults.wasm = fault;
    if (page) await page.close();
    page = await open(context, '?level=1&seed=1', 'wasm-' + fault);
    const shown = await waitForBoard(page, 'failed', 20000);
    if (fault === '404') await shot(page, 'load-failed');
    check(shown && shown.title === 'Timberline could not be loaded' && shown.button === 'Retry' && shown.text.includes('.wasm') &&
          shown.text.includes(why), `a .wasm answered with ${fault}: "${shown && shown.text}" and Retry`);
  }
  site.faults = {};
  await page.click('#board button');
  const again = await started(page, 30000);
  const img = await waitForFrame(page, shot, bullseye, 30000, 'retried');
  check(again && bullseye(img), 'Retry after the .wasm is back starts the game and level 1 shows');
  await context.close();
  // (A new visitor: the one before keeps the game's files in its HTTP cache.)
  const fresh = await browser.newContext({ viewport, serviceWorkers: 'block' });
  site.faults.js = '404';
  const other = await open(fresh, '?level=1&seed=1', 'js-404');
  const js = await waitForBoard(other, 'failed', 20000);
  check(js && js.text.includes('.js: the server answered 404'), `a .js answered with 404 says so too ("${js && js.text}")`);
  site.faults = {};
  await fresh.close();
}

// 4. Address options out of range are ignored with a console line; level 1 plays.
for (const query of ['?level=999', '?level=0', '?level=abc', '?scene=menu']) {
  const context = await browser.newContext({ viewport });
  const page = await open(context, query + '&seed=1', query);
  const ok = await started(page);
  const img = await waitForFrame(page, shot, bullseye, 30000, 'address');
  const said = page.consoleLines.some(l => l.startsWith('timberline: ignoring the address option ' + query.slice(1)));
  check(ok && bullseye(img) && said, `${query} is ignored with a console line and level 1 plays`);
  await context.close();
}

// 5. A first visit downloads at most 2 MB; offline after it, the service worker starts the
//    game; the bar counted every byte.
{
  const context = await browser.newContext({ viewport });
  site.bytes = 0;
  const page = await open(context, '?level=1&seed=1', 'offline');
  await started(page);
  const bar = await page.evaluate(() => document.getElementById('status-fill').style.width);
  check(bar === '100%', `the loading bar filled with the bytes of every file (${bar})`);
  const kept = await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 })
    .then(() => true, () => false);
  await page.waitForTimeout(1000);  // the service worker's copies
  check(site.bytes <= 2e6, `a first visit downloads ${(site.bytes / 1e6).toFixed(2)} MB (at most 2 MB)`);
  await context.setOffline(true);
  await page.reload();
  const ok = await started(page, 30000);
  const img = await waitForFrame(page, shot, bullseye, 30000, 'offline');
  check(kept && ok && bullseye(img), 'offline, a reload after the first visit plays from the service worker');
  await context.close();
}

// 5b. A new build deployed: the next visit takes it, the new worker keeps it for offline
//     starts, and the old build's copy goes. (The new page is told by a mark of its own:
//     the game sets the document's title itself.)
{
  const next = fs.mkdtempSync(path.join(os.tmpdir(), 'timberline-web-next-'));
  fs.cpSync(siteDir, next, { recursive: true });
  const swText = fs.readFileSync(path.join(next, 'sw.js'), 'utf8');
  const oldBuild = swText.match(/const BUILD = '([0-9a-f]+)'/)[1];
  fs.writeFileSync(path.join(next, 'sw.js'), swText.replace(`'${oldBuild}'`, `'${oldBuild}0'`));
  const html = fs.readFileSync(path.join(next, 'index.html'), 'utf8');
  fs.writeFileSync(path.join(next, 'index.html'), html.replace('<title>', '<meta name="deploy" content="next"><title>'));
  for (const f of ['sw.js.gz', 'sw.js.br', 'index.html.gz', 'index.html.br']) fs.rmSync(path.join(next, f));
  const isNext = () => !!document.querySelector('meta[name="deploy"]');
  const context = await browser.newContext({ viewport });
  const first = await open(context, '?level=1&seed=1', 'deploy');
  await started(first);
  await first.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 }).catch(() => {});
  const before = await first.evaluate(() => caches.keys());
  const oldRoot = site.root;
  site.root = next;
  const url = site.url + 'index.html?level=1&seed=1';
  await first.goto(url);
  const online = await first.evaluate(isNext);
  // The browser looks for a new service worker after a navigation; the new one drops the old copy.
  const taken = await until(first, (b) => caches.keys().then(k => k.length === 1 && k[0] === 'timberline-' + b + '0'),
                            oldBuild, 30000);
  await context.setOffline(true);
  await first.goto(url).catch(() => {});
  const offline = await started(first, 30000) && await first.evaluate(isNext);
  check(before.length === 1 && before[0] === 'timberline-' + oldBuild && online && taken && offline,
        `a new deploy is taken at the next visit and the old copy dropped (${JSON.stringify(before)}: new page ${online}, ` +
        `old copy replaced ${taken}, new page offline ${offline})`);
  site.root = oldRoot;
  await context.close();
  fs.rmSync(next, { recursive: true, force: true });
}

// 6. Installable: Chromium's own check finds nothing missing.
{
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'timberline-web-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args: chromiumArgs, viewport });
  const page = context.pages()[0] || await context.newPage();
  await page.goto(site.url + 'index.html?seed=1');
  await started(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 }).catch(() => {});
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  const manifest = await cdp.send('Page.getAppManifest');
  check(installabilityErrors.length === 0 && manifest.url.endsWith('manifest.webmanifest'),
        `the page is installable (${JSON.stringify(installabilityErrors)})`);
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// 7. A hidden page pauses the level (the timer stands) and its sound stops; shown again, the
//    pause panel waits.
{
  const context = await browser.newContext({ viewport });
  const page = await open(context, '?level=1&seed=1', 'hidden');
  await started(page);
  await waitForFrame(page, shot, bullseye, 30000, 'hide-level1');
  await page.waitForTimeout(1500);
  const playing = await shot(page, 'before-hide');
  const setVisibility = (state) => page.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
    Object.defineProperty(document, 'hidden', { value: s === 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  const copiesBefore = (await storageState(page)).copies;
  await setVisibility('hidden');
  await page.waitForTimeout(300);
  const copiesHidden = (await storageState(page)).copies;
  const hidden = await shot(page, 'hidden');
  const sound = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none');
  await page.waitForTimeout(3000);
  await setVisibility('visible');
  await page.waitForTimeout(500);
  const shown = await shot(page, 'shown-again');
  // The level's timer sits under the title; the pause panel fills the middle.
  const timer = changed(hidden, shown, 190, 165, 160, 40, 1);
  const panel = changed(playing, shown, 120, 330, 300, 300);
  check(timer === 0 && panel > 3000, `hidden 3 s, the timer stood (${timer} pixels moved) and the pause panel waits (${panel} of 10000)`);
  check(sound === 'suspended' || sound === 'closed', `the sound stopped while hidden (${sound})`);
  check(copiesHidden > copiesBefore, `hiding the page copied the folder at once (${copiesBefore} -> ${copiesHidden} copies)`);
  check(page.consoleLines.some(l => l.includes('may clear the saved progress')),
        'persistent storage was asked for (headless Chromium declines it, and the console says what that means)');
  await context.close();
}

// 8. A page closed one second after the level is stored keeps it; saves ran one at a time.
{
  const context = await browser.newContext({ viewport });
  const page = await open(context, '?level=1&seed=1', 'close');
  await started(page);
  const t0 = Date.now();
  const won = await winLevel1(page, 'close');
  await page.waitForTimeout(1000);
  const state = await storageState(page);
  const seconds = (Date.now() - t0) / 1000;
  await page.close();
  check(state.mostInFlight === 1 && state.copies <= 2 * seconds,
        `copies ran one at a time (${state.copies} in ${seconds.toFixed(1)} s, at most ${state.mostInFlight} at once)`);
  const next = await open(context, '?level=1&seed=1', 'reopened');
  await started(next);
  await next.waitForTimeout(3000);  // the start's own writes are done
  // Writes during a copy ask for exactly one more copy, however many there are.
  const burst = await next.evaluate(() => new Promise(done => {
    const s = Module.timberlineStorage, FS = s.fs.FS, syncfs = FS.syncfs;
    let calls = 0;
    FS.syncfs = (populate, cb) => { calls++; setTimeout(() => syncfs.call(FS, populate, cb), 300); };
    s.written();
    setTimeout(() => { for (let i = 0; i < 5; i++) { s.written(); s.appended(); } }, 100);
    setTimeout(() => { FS.syncfs = syncfs; done({ calls, most: s.mostInFlight }); }, 1500);
  }));
  check(burst.calls === 2 && burst.most === 1, `ten writes during a copy asked for one more (${burst.calls} copies, ${burst.most} at once)`);
  await started(next);
  const kept = await prefs(next, nativeGame);
  check(won['1'] === '1' && kept['1'] === '1', `closed 1 s after the win, level 1 is still stored (${kept['1']})`);
  await context.close();
}

// 9. No WebGL 2: the page says so, in the game's language; nothing is downloaded.
for (const [lang, title] of [['en', 'This browser cannot show Timberline'], ['zh', '此浏览器无法显示 Timberline']]) {
  const context = await browser.newContext({ viewport });
  await context.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
  });
  site.requests = [];
  const page = await open(context, '?lang=' + lang, 'no-webgl-' + lang);
  const told = await waitForBoard(page, 'no-webgl', 10000);
  if (lang === 'en') await shot(page, 'no-webgl');
  check(told && told.title === title && !site.requests.some(r => r.endsWith('.wasm')),
        `without WebGL 2 the page says so in ${lang} ("${told && told.title}") and fetches no .wasm`);
  await context.close();
}

// 10. Exit, "Leave the game?", Yes: thanks for playing; a tap starts a new game.
{
  const context = await browser.newContext({ viewport });
  const page = await open(context, '?scene=levels&seed=1', 'exit');
  await started(page);
  await page.waitForTimeout(2500);
  await page.mouse.click(100, 890);  // Exit, in the level selection's top left
  await page.waitForTimeout(800);
  await page.mouse.click(180, 555);  // Yes
  const thanks = await waitForBoard(page, 'thanks', 10000);
  await shot(page, 'thanks');
  check(thanks && thanks.title === 'Thanks for playing!', `Exit and Yes show "${thanks && thanks.title}"`);
  await page.mouse.click(270, 700);
  const again = await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun &&
                                                  document.getElementById('board').hidden, null, { timeout: 30000 })
    .then(() => true, () => false);
  check(again, 'a tap on the thanks screen starts a new game');
  await context.close();
}

check(errors.length === 0, 'no page errors' + (errors.length ? ': ' + errors.join('; ') : ''));
await browser.close();
await site.close();
console.log(`web page: ${tally.passed} passed, ${tally.failed} failed`);
process.exit(tally.failed ? 1 : 0);
