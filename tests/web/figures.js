// Figures of the browser build (make bench-web), printed, not checked: what
// a first start downloads, the first lobby frame with a cold cache and from
// the offline copy, the frames at a table playing itself on a 1080x2340
// phone, and the page's memory after it has played HANDS hands.
// "node figures.js SITE [SECONDS] [HANDS]".
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {spawn} = require('child_process');
const {launch} = require('./browser.js');

const SITE = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web/site'));
const SECONDS = Number(process.argv[3] || 60);
const HANDS = Number(process.argv[4] || 200);
const PREFS = '/home/web_user/.local/share/lumivale-poker/prefs';
const SERVER = path.join(__dirname, '../../scripts/web-serve.py');
const PHONE = {width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function serve() {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', [SERVER, SITE, '--port', '0', '--quiet'], {stdio: ['ignore', 'pipe', 'inherit']});
    child.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
      if (m) resolve({child, url: m[0]});
    });
    child.on('exit', (code) => reject(new Error(`the static server stopped (${code})`)));
  });
}

function quantiles(values) {
  const v = [...values].sort((a, b) => a - b);
  const at = (q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  return {n: v.length, p50: at(0.5), p95: at(0.95), p99: at(0.99), max: v[v.length - 1]};
}

async function firstLobby(page) {
  await page.waitForFunction(() => window.LumiCanvas && LumiCanvas.firstDrawn.Tables, {timeout: 30000});
  return page.evaluate(() => LumiCanvas.firstDrawn.Tables);
}

(async () => {
  let total = 0;
  console.log('Download of a first start (gzip -9, as a server compressing would send it):');
  for (const file of ['index.html', 'lumipoker.js', 'lumipoker.worker.js', 'lumipoker.wasm', 'lumipoker.data', 'sw.js', 'manifest.webmanifest', 'icon.svg']) {
    const bytes = fs.readFileSync(path.join(SITE, file));
    const packed = zlib.gzipSync(bytes, {level: 9}).length;
    total += packed;
    console.log(`  ${file.padEnd(22)} ${(bytes.length / 1e6).toFixed(2).padStart(6)} MB raw ${(packed / 1e6).toFixed(2).padStart(6)} MB compressed`);
  }
  console.log(`  total ${(total / 1e6).toFixed(2)} MB compressed`);

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-figures-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    console.log(`First lobby frame, cold cache: ${Math.round(await page.goto(url).then(() => firstLobby(page)))} ms after navigation`);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});
    await page.reload();
    console.log(`First lobby frame, from the offline copy: ${Math.round(await firstLobby(page))} ms after navigation`);

    await page.goto(`${url}?set=table.number=2&set=table.autoplay=1`);
    await page.waitForFunction(() => window.LumiCanvas && LumiCanvas.scene === 'GameBoard', {timeout: 30000});
    await sleep(1000);
    await page.evaluate(() => { LumiCanvas.work = []; });
    const intervals = await page.evaluate((seconds) => new Promise((resolve) => {
      const out = [];
      let last = performance.now();
      const end = last + seconds * 1000;
      const tick = (now) => {
        out.push(now - last);
        last = now;
        if (now < end) requestAnimationFrame(tick);
        else resolve(out);
      };
      requestAnimationFrame(tick);
    }), SECONDS);
    const work = quantiles(await page.evaluate(() => LumiCanvas.work));
    const gaps = quantiles(intervals);
    const fmt = (q) => `p50 ${q.p50.toFixed(2)} ms, p95 ${q.p95.toFixed(2)}, p99 ${q.p99.toFixed(2)}, max ${q.max.toFixed(2)} (${q.n} frames)`;
    console.log(`At table 2 playing itself, 1080x2340 device pixels, ${SECONDS} s after its first second:`);
    console.log(`  update and drawing per frame: ${fmt(work)}`);
    console.log(`  between frames: ${fmt(gaps)}; over 50 ms: ${intervals.filter((x) => x > 50).length}`);
    // The hands the table has recorded, from its count in the preferences.
    const hands = () => page.evaluate((file) => {
      const m = /^i\thand_history_number\t(\d+)$/m.exec(FS.readFile(file, {encoding: 'utf8'}));
      return m ? Number(m[1]) : 0;
    }, PREFS);
    const first = await hands();
    const started = Date.now();
    // A table that deals no more (the hero out of chips) ends the wait too.
    let last = first;
    let moved = Date.now();
    while (last - first < HANDS && Date.now() - started < 45 * 60 * 1000 && Date.now() - moved < 3 * 60 * 1000) {
      await sleep(5000);
      const now = await hands();
      if (now !== last) moved = Date.now();
      last = now;
    }
    const played = last - first;
    if (played < HANDS) console.log(`The table stopped dealing after ${played} of ${HANDS} hands.`);
    const metrics = await page.metrics();
    const wasm = await page.evaluate(() => Module.HEAP8.buffer.byteLength);
    console.log(`Memory after ${played} more hands (${Math.round((Date.now() - started) / 1000)} s): wasm ${(wasm / 1e6).toFixed(0)} MB, ` +
                `JS heap ${(metrics.JSHeapUsedSize / 1e6).toFixed(0)} MB`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
