// Figures of the browser build (make bench-web), printed, not checked: what
// a first start downloads, the first lobby frame with a cold cache and from
// the offline copy, the frames at a table playing itself on a 1080x2340
// phone, and the page's memory there and after it has played HANDS hands.
// The hands are played fast: the run's preferences turn animations off and
// give the hero a bankroll she cannot spend, so the demo sits down again
// each time she loses her chips. "node figures.js SITE [SECONDS] [HANDS]".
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

// Resident memory of the browser's processes, from /proc: the largest
// renderer (the page's), with what is its own (its resident pages less
// those it shares, chromium's code the most), and the GPU process.
function resident(browser) {
  const kids = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(pid));
    } catch (e) { /* gone */ }
  }
  const out = {renderer: 0, rendererOwn: 0, gpu: 0};
  const walk = (pid) => {
    for (const kid of kids.get(pid) || []) {
      try {
        const cmd = fs.readFileSync(`/proc/${kid}/cmdline`, 'utf8');
        const rollup = fs.readFileSync(`/proc/${kid}/smaps_rollup`, 'utf8');
        const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)[1]) * 1024;
        const rss = kb('Rss');
        if (cmd.includes('--type=renderer') && rss > out.renderer) {
          out.renderer = rss;
          out.rendererOwn = kb('Private_Clean') + kb('Private_Dirty');
        }
        if (cmd.includes('--type=gpu-process')) out.gpu = Math.max(out.gpu, rss);
      } catch (e) { /* gone */ }
      walk(kid);
    }
  };
  walk(browser.process().pid);
  return out;
}

async function memory(browser, page) {
  const metrics = await page.metrics();
  const page_ = await page.evaluate(() => {
    const bytes = (c) => c.width * c.height * 4;
    let pictures = 0, tints = 0;
    LumiCanvas.images.forEach((c) => { pictures += bytes(c); });
    LumiCanvas.tinted.forEach((t) => { tints += bytes(t.canvas); });
    return {wasm: Module.HEAP8.buffer.byteLength, pictures, pictureCount: LumiCanvas.images.size, tints, tintCount: LumiCanvas.tinted.size};
  });
  const rss = resident(browser);
  const mb = (x) => (x / 1e6).toFixed(0);
  return `renderer ${mb(rss.renderer)} MB resident (${mb(rss.rendererOwn)} MB its own), GPU process ${mb(rss.gpu)} MB; ` +
         `wasm memory ${mb(page_.wasm)} MB, JS heap ${mb(metrics.JSHeapUsedSize)} MB, ` +
         `${page_.pictureCount} pictures ${mb(page_.pictures)} MB, ${page_.tintCount} tinted copies ${mb(page_.tints)} MB`;
}

// The preferences file with some values set, its end line's count and
// checksum (FNV-1a over the body) made again.
function withPrefs(text, values) {
  const lines = text.split('\n').slice(1).filter((l) => l && !l.startsWith('end\t'));
  const kept = lines.filter((l) => !(l.split('\t')[1] in values));
  for (const [key, v] of Object.entries(values)) kept.push(`${typeof v === 'number' ? 'i' : 's'}\t${key}\t${v}`);
  const body = kept.map((l) => l + '\n').join('');
  let h = 1469598103934665603n;
  for (const byte of Buffer.from(body, 'utf8')) h = BigInt.asUintN(64, (h ^ BigInt(byte)) * 1099511628211n);
  return `${text.split('\n')[0]}\n${body}end\t${kept.length}\t${h.toString(16).padStart(16, '0')}\n`;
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
    let page = await browser.newPage();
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
    await sleep(2000);
    console.log(`Memory at the table: ${await memory(browser, page)}`);

    // The fast run: the preferences written and stored, then the table again.
    const fast = withPrefs(await page.evaluate((file) => FS.readFile(file, {encoding: 'utf8'}), PREFS),
                           {prefs_animation: 2, BANKROLL_STRING: '1000000000000'});
    await page.evaluate((file, text) => new Promise((resolve, reject) => {
      FS.writeFile(file, text);
      FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
    }), PREFS, fast);
    // In a tab of its own, as a player opens the game once and plays.
    await page.close();
    page = await browser.newPage();
    await page.setViewport(PHONE);
    await page.goto(`${url}?set=table.number=2&set=table.autoplay=1`);
    await page.waitForFunction(() => window.LumiCanvas && LumiCanvas.scene === 'GameBoard', {timeout: 30000});
    await sleep(15000);
    console.log(`Memory at the table in a tab of its own, animations off: ${await memory(browser, page)}`);
    // The hands the table has recorded, from its count in the preferences.
    const hands = () => page.evaluate((file) => {
      const m = /^i\thand_history_number\t(\d+)$/m.exec(FS.readFile(file, {encoding: 'utf8'}));
      return m ? Number(m[1]) : 0;
    }, PREFS);
    const first = await hands();
    const started = Date.now();
    // A table that deals no more ends the wait too.
    let last = first;
    let moved = Date.now();
    while (last - first < HANDS && Date.now() - started < 45 * 60 * 1000 && Date.now() - moved < 3 * 60 * 1000) {
      await sleep(5000);
      const now = await hands();
      if (now !== last) moved = Date.now();
      if (Math.floor((now - first) / 50) > Math.floor((last - first) / 50) && now - first < HANDS) {
        console.log(`  after ${now - first} hands (${Math.round((Date.now() - started) / 1000)} s): ${await memory(browser, page)}`);
      }
      last = now;
    }
    const played = last - first;
    if (played < HANDS) console.log(`The table stopped dealing after ${played} of ${HANDS} hands.`);
    console.log(`Memory after ${played} more hands, animations off (${Math.round((Date.now() - started) / 1000)} s): ` +
                `${await memory(browser, page)}`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
