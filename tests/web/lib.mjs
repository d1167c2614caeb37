// What the browser tests share: a static host for the built site (brotli and gzip copies, caching
// as web/serve.py serves them, and faults to order), the checks' tally, pixels, the page's
// state and the saved progress read back with the native game.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import pngjs from 'pngjs';

export const tally = { passed: 0, failed: 0 };
export function check(ok, what) {
  if (ok) { tally.passed++; console.log('ok   ' + what); } else { tally.failed++; console.log('FAIL ' + what); }
  return ok;
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

/// Serves `dir` on loopback. `faults[kind]` ('js', 'wasm', 'data') answers that file with a
/// 404, an HTML error page or a cut connection; `requests` lists what was asked for and
/// `bytes` counts the bytes of the files sent; `root` may be changed (a new deploy).
export async function serve(dir) {
  const site = { faults: {}, requests: [], bytes: 0, root: path.resolve(dir) };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    site.requests.push(name);
    const kind = path.extname(name).slice(1);
    const fault = site.faults[kind];
    if (fault === '404') { res.writeHead(404, { 'Content-Type': 'text/plain' }); res.end('Not Found'); return; }
    if (fault === 'html') { res.writeHead(200, { 'Content-Type': 'text/html' }); res.end('<!doctype html><h1>Oops</h1>'); return; }
    if (fault === 'abort') {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': '1000000' });
      res.write(Buffer.alloc(1000));
      setTimeout(() => res.destroy(), 50);
      return;
    }
    const root = site.root;
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404); res.end(); return;
    }
    const accepted = req.headers['accept-encoding'] || '';
    const packing = [['.br', 'br'], ['.gz', 'gzip']].find(([ext, name]) => accepted.includes(name) && fs.existsSync(file + ext));
    const sent = packing ? file + packing[0] : file;
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': /\.[0-9a-f]{16}\.[a-z]+$/.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'Vary': 'Accept-Encoding',
      ...(packing ? { 'Content-Encoding': packing[1] } : {}),
    });
    site.bytes += fs.statSync(sent).size;
    fs.createReadStream(sent).pipe(res);
  });
  await new Promise(r => server.listen(0, '127.0.0.1', r));
  site.url = `http://127.0.0.1:${server.address().port}/`;
  site.close = () => new Promise(r => { server.closeAllConnections(); server.close(r); });
  return site;
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, 'chromium');
    if (fs.existsSync(p)) return p;
  }
  return '/usr/bin/chromium';
}

export const chromiumArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'];

export const decode = (buf) => pngjs.PNG.sync.read(Buffer.from(buf));
export const sleep = (ms) => new Promise(r => setTimeout(r, ms));
/// Polls `f` in the page until it returns true; false after `ms`. (Playwright's and
/// puppeteer's own waits take their arguments differently.)
export async function until(page, f, arg, ms) {
  const end = Date.now() + ms;
  for (;;) {
    if (await page.evaluate(f, arg).catch(() => false)) return true;
    if (Date.now() > end) return false;
    await sleep(100);
  }
}
/// Pixels in a box that satisfy `pred`.
export function count(img, x, y, w, h, pred) {
  let n = 0;
  for (let j = y; j < y + h; j++) for (let i = x; i < x + w; i++) {
    const o = (j * img.width + i) * 4;
    if (pred(img.data[o], img.data[o + 1], img.data[o + 2])) n++;
  }
  return n;
}
/// Samples in a box that differ between two frames.
export function changed(a, b, x, y, w, h, step = 3) {
  let d = 0;
  for (let j = y; j < y + h; j += step) for (let i = x; i < x + w; i += step) {
    const o = (j * a.width + i) * 4;
    if (Math.abs(a.data[o] - b.data[o]) + Math.abs(a.data[o + 1] - b.data[o + 1]) + Math.abs(a.data[o + 2] - b.data[o + 2]) > 60) d++;
  }
  return d;
}
export const red = (r, g, b) => r > 150 && g < 80 && b < 80;
/// Level 1's target centre at 540x960 (the native render test's point).
export const target = { x: 270, y: 528 };

export function makeShots(dir) {
  let n = 0;
  return async (page, name) => {
    const buf = await page.screenshot();
    if (dir) fs.writeFileSync(path.join(dir, `${String(++n).padStart(2, '0')}-${name}.png`), buf);
    return decode(buf);
  };
}

/// Waits until a screenshot satisfies `pred`; the last one either way.
export async function waitForFrame(page, shot, pred, ms, name) {
  const end = Date.now() + ms;
  for (;;) {
    const img = await shot(page, name);
    if (pred(img) || Date.now() > end) return img;
    await sleep(250);
  }
}
export const bullseye = (img) => count(img, target.x - 6, target.y - 6, 12, 12, red) > 100;

/// The page's own screen (another tab, a failure, thanks), or null while the game shows.
export async function board(page) {
  return page.evaluate(() => {
    const b = document.getElementById('board');
    if (!b || b.hidden) return null;
    const button = b.querySelector('button');
    return { kind: b.dataset.kind, title: b.querySelector('h1').textContent, text: b.querySelector('p').textContent,
             button: button.hidden ? null : button.textContent, lang: document.documentElement.lang };
  });
}
export async function waitForBoard(page, kind, ms = 30000) {
  await until(page, (k) => {
    const b = document.getElementById('board');
    return !!b && !b.hidden && b.dataset.kind === k;
  }, kind, ms);
  return board(page);
}
export async function started(page, ms = 60000) {
  return until(page, () => typeof Module !== 'undefined' && !!Module.calledRun, null, ms);
}

/// The saved progress as this page's data folder holds it, read by the native game.
export async function prefs(page, nativeGame) {
  const files = await page.evaluate(() => {
    const out = {};
    for (const name of Module.FS.readdir('/data'))
      if (name.startsWith('prefs.db')) out[name] = Array.from(Module.FS.readFile('/data/' + name));
    return out;
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'timberline-web-prefs-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), Buffer.from(bytes));
  const text = execFileSync(nativeGame, ['--data-dir', dir, '--print-prefs'], { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true, force: true });
  return Object.fromEntries(text.trim().split('\n').filter(Boolean).map(l => l.split('\t')));
}
/// Polls the progress until `pred` holds; the last reading either way.
export async function waitForPrefs(page, nativeGame, pred, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const p = await prefs(page, nativeGame);
    if (pred(p) || Date.now() > end) return p;
    await sleep(200);
  }
}
