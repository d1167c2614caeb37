// Frame rate of the browser build (build/web) on phone-sized pages in headless Chromium with
// software WebGL 2 (SwiftShader): levels 1, 50 and 100 at 390x844 (pixel ratio 3) and
// 540x960 (ratio 1), without and with 4x CPU throttling (the DevTools protocol's stand-in
// for a mid-range phone). Prints one line per case; not a test (no pass or fail).
// Usage: node bench.mjs BUILD_WEB_DIR [SECONDS]   (scripts/web-bench runs it on 2 cores)
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromiumArgs, chromiumPath, serve } from './lib.mjs';

const [webArg, secondsArg] = process.argv.slice(2);
if (!webArg) {
  console.error('usage: node bench.mjs BUILD_WEB_DIR [SECONDS]');
  process.exit(2);
}
const webDir = path.resolve(webArg);
const seconds = Number(secondsArg || 5);

const server = await serve(webDir);  // the plain build, as a static host serves it
const base = server.url + 'timberline.html';

const browser = await chromium.launch({
  executablePath: chromiumPath(), headless: true, args: chromiumArgs,
});

const screens = [
  { name: '390x844@3', width: 390, height: 844, ratio: 3 },
  { name: '540x960@1', width: 540, height: 960, ratio: 1 },
];
// The game logs each step of its resolution to its log file ("Resolution: frame WxH (R pixels a
// point), 3D scene WxH (step N)"); the last one is the state the figures were measured in.
async function lastResolution(page) {
  return page.evaluate(() => {
    let text = '';
    try { text = Module.FS.readFile('/data/timberline.log', { encoding: 'utf8' }); } catch (e) { return '?'; }
    const lines = text.split('\n').filter(l => l.includes('Resolution: '));
    return lines.length ? lines[lines.length - 1].replace(/^.*Resolution: /, '') : '?';
  });
}
// CPU time (ms) the browser's processes (every descendant of this one) have used: divided by
// the frames drawn it says what a frame costs, which the machine's other work does not change
// as much as it changes the frame rate.
function browserCpuMs() {
  const parent = {};
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const st = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
      parent[d] = { ppid: f[1], ticks: Number(f[11]) + Number(f[12]) };
    } catch (e) { /* gone meanwhile */ }
  }
  let ticks = 0;
  for (const [pid, p] of Object.entries(parent)) {
    for (let q = p.ppid, hops = 0; q && q !== '0' && hops < 20; q = parent[q] ? parent[q].ppid : null, hops++)
      if (q === String(process.pid)) { ticks += p.ticks; break; }
  }
  return ticks * 10;  // USER_HZ 100
}
const load = () => os.loadavg().map(v => v.toFixed(2)).join(' ');
console.log(`load average at the start: ${load()} (${os.cpus().length} CPUs visible to the machine)`);
console.log('screen      level throttle   fps  p95 gap ms  cpu ms/f  drawing buffer  3D scene at the end');
for (const rate of [1, 4]) {
  for (const s of screens) {
    for (const level of [1, 50, 100]) {
      const context = await browser.newContext({
        viewport: { width: s.width, height: s.height }, deviceScaleFactor: s.ratio, hasTouch: true, isMobile: true,
      });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await page.goto(`${base}?level=${level}&seed=1`);
      await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: 120000 });
      await page.waitForTimeout(2500);  // the first draws: shaders, uploads, the art
      const cpu0 = browserCpuMs();
      const r = await page.evaluate((ms) => new Promise(done => {
        // The game draws in the page's animation frames: their rate is its frame rate.
        const gaps = [];
        let last = performance.now();
        const start = last;
        const tick = (t) => {
          gaps.push(t - last);
          last = t;
          if (t - start < ms) requestAnimationFrame(tick);
          else {
            gaps.sort((a, b) => a - b);
            const c = document.getElementById('canvas');
            done({ fps: gaps.length / ((t - start) / 1000), p95: gaps[Math.floor(gaps.length * 0.95)],
                   buffer: `${c.width}x${c.height}` });
          }
        };
        requestAnimationFrame(tick);
      }), seconds * 1000);
      const cpuPerFrame = (browserCpuMs() - cpu0) / (r.fps * seconds);
      const resolution = await lastResolution(page);
      console.log(`${s.name.padEnd(11)} ${String(level).padStart(5)} ${String(rate + 'x').padStart(8)} ` +
                  `${r.fps.toFixed(1).padStart(5)} ${r.p95.toFixed(1).padStart(11)} ${cpuPerFrame.toFixed(1).padStart(9)}  ${r.buffer.padEnd(14)}  ${resolution.replace(/^frame \S+ \(([\d.]+) pixels a point\), 3D scene /, '')}`);
      await context.close();
    }
  }
}
console.log(`load average at the end: ${load()}`);
await browser.close();
await server.close();
