// What the browser tests share: the built folder served on loopback, a
// league server with its browser listener, and the game's screen read
// through the labels and tappable objects the module exports.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const {spawn} = require('child_process');
const {findChromium, PHONE} = require('./browser.js');

const SITE = process.env.LUMI_WEB_SITE || path.join(__dirname, '../../build-web/site');
const SERVER = path.join(__dirname, '../../scripts/web-serve.py');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function skipReason() {
  if (!findChromium()) return 'chromium is not installed';
  if (!fs.existsSync(path.join(SITE, 'lumipoker.wasm'))) return `no web build in ${SITE}`;
  return false;
}

// The static server on a free loopback port; resolves to its address. With
// leaguePort, the page is told that a league server's browser listener is there.
function serve(leaguePort = 0) {
  return new Promise((resolve, reject) => {
    const args = [SERVER, SITE, '--bind', '127.0.0.1', '--port', '0', '--quiet'];
    if (leaguePort) args.push('--league-port', String(leaguePort));
    const child = spawn('python3', args, {stdio: ['ignore', 'pipe', 'inherit']});
    const timer = setTimeout(() => reject(new Error('the static server did not start')), 10000);
    child.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
      if (m) {
        clearTimeout(timer);
        resolve({child, url: m[0]});
      }
    });
    child.on('exit', (code) => reject(new Error(`the static server stopped (${code})`)));
  });
}

// What the game shows: its scene, labels and tappable objects, in the
// page's CSS pixels (the canvas sits inside the phone's safe area).
async function screen(page) {
  return page.evaluate(() => {
    const s = JSON.parse(Module.UTF8ToString(Module._lumi_test_labels()));
    const at = Module.canvas.getBoundingClientRect();
    for (const o of s.labels.concat(s.taps)) {
      o.x += at.left;
      o.y += at.top;
    }
    return s;
  });
}

// Waits, a bounded time, until the screen passes the check; returns it.
async function until(page, what, check, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    try {
      last = await screen(page);
      if (check(last)) return last;
    } catch (e) {
      // The module is not there yet (a reload in progress).
    }
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}; last screen: ${JSON.stringify(last && {scene: last.scene, labels: last.labels.map((l) => l.text)})}`);
}

// Taps a point until the screen passes the check: a button still fading in
// takes no tap yet. At most three taps, five seconds each.
async function tapUntil(page, at, what, check) {
  for (let attempt = 0; attempt < 3; attempt++) {
    await page.touchscreen.tap(at.x, at.y);
    const end = Date.now() + 5000;
    while (Date.now() < end) {
      const s = await screen(page).catch(() => null);
      if (s && check(s)) return s;
      await sleep(100);
    }
  }
  return until(page, what, check, 1);
}

const label = (s, text) => s.labels.find((l) => l.text === text);
const bankroll = (s) => s.labels.map((l) => /^Bankroll: (\d+) chips$/.exec(l.text)).find(Boolean);

// The canvas's pixel at a point given in CSS pixels, as [r, g, b].
async function pixel(page, x, y) {
  return page.evaluate((px, py, dpr) => {
    const at = Module.canvas.getBoundingClientRect();
    return Array.from(LumiCanvas.ctx.getImageData(Math.round((px - at.left) * dpr), Math.round((py - at.top) * dpr), 1, 1).data.slice(0, 3));
  }, x, y, PHONE.deviceScaleFactor);
}

async function lobby(page) {
  return until(page, 'the lobby', (s) => s.scene === 'Tables' && bankroll(s) && label(s, 'Table 2'));
}


const LEAGUE = process.env.LUMI_LEAGUE_SERVER || path.join(__dirname, '../../build/server/lumileague');

// lumileague on loopback with its browser listener on a free port, SQLite in
// folder; resolves to the process and the listener's port.
function league(folder) {
  return new Promise((resolve, reject) => {
    const child = spawn(LEAGUE, ['--listen', '127.0.0.1:0', '--ws-listen', '127.0.0.1:0', '--db', `sqlite:${path.join(folder, 'league.db')}`,
                                 '--threads', '2'], {stdio: ['ignore', 'pipe', 'pipe']});
    let log = '';
    child.stderr.on('data', (chunk) => { log += chunk; });
    const timer = setTimeout(() => reject(new Error('the league server did not start')), 10000);
    child.stdout.on('data', (chunk) => {
      const m = / 127\.0\.0\.1:(\d+) \(WebSocket\)/.exec(String(chunk));
      if (m) {
        clearTimeout(timer);
        resolve({child, port: Number(m[1]), log: () => log});
      }
    });
    child.on('exit', (code) => reject(new Error(`the league server stopped (${code}): ${log}`)));
  });
}

module.exports = {SITE, LEAGUE, sleep, skipReason, serve, league, screen, until, tapUntil, label, bankroll, pixel, lobby};
