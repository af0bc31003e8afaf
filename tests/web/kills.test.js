// Ten page kills at random moments mid-hand, as a phone's browser kills a
// page in the background: each time the renderer is crashed and the game
// opened again, the bankroll it starts with is the chips of one of the
// writes the killed page made last, never more and never an older one.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, phonePage, PHONE} = require('./browser.js');
const {skipReason, serve, screen, tapUntil, label, bankroll, lobby, sleep} = require('./game.js');

const KILLS = 10;
const PREFS = '/home/web_user/.local/share/lumivale-poker/prefs';
// Longer than any copy of the data folder to IndexedDB takes here: a write
// older than this before the kill must have reached it, unless a later one did.
const COPY_WINDOW_MS = 1000;

// The chips a whole preference file holds: the bankroll and the table's.
function chipsOf(text) {
  if (!/\nend\t\d+\t[0-9a-f]+\n$/.test(text)) return null;
  const bank = /^s\tBANKROLL_STRING\t(-?\d+)$/m.exec(text);
  const table = /^i\tchips_on_table\t(-?\d+)$/m.exec(text);
  return (bank ? Number(bank[1]) : 1000) + (table ? Number(table[1]) : 0);
}

// The totals the next start may find: those written within the copy window
// before the kill, and the last one before it.
function allowedAfter(writes, killedAt) {
  const recent = writes.filter((w) => w.at >= killedAt - COPY_WINDOW_MS).map((w) => w.chips);
  const older = writes.filter((w) => w.at < killedAt - COPY_WINDOW_MS);
  if (older.length) recent.push(older[older.length - 1].chips);
  return new Set(recent);
}

test('ten page kills at random moments mid-hand lose and double nothing', {skip: skipReason(), timeout: 600000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  let allowed = new Set([1000]);
  const seen = [];
  for (let round = 0; round <= KILLS; round++) {
    const page = await phonePage(browser);
    page.on('error', () => {});  // the crash below
    const writes = [];
    await page.exposeFunction('lumiWrote', (text) => {
      const chips = chipsOf(text);
      if (chips !== null) writes.push({at: Date.now(), chips});
    });
    await page.goto(url);
    const s = await lobby(page);
    const chips = Number(bankroll(s)[1]);
    seen.push(chips);
    assert.ok(allowed.has(chips), `start ${round}: a bankroll of ${chips}, where the killed page left one of ${[...allowed].join(', ')}`);
    if (round === KILLS) {
      await page.close();
      break;
    }
    // Every durable write from here, as the file is when it asks for its copy.
    await page.evaluate((file) => {
      const read = () => { try { lumiWrote(FS.readFile(file, {encoding: 'utf8'})); } catch (e) { /* not written yet */ } };
      const flush = LumiStore.flush;
      LumiStore.flush = function() {
        read();
        return flush.apply(this, arguments);
      };
      read();
    }, PREFS);
    const tile = label(s, 'Table 1');
    let table = await tapUntil(page, tile, 'table 1', (x) => x.scene === 'GameBoard' && label(x, 'NEW HAND'));
    // Somewhere in the hands after the first deal, while a hand is on.
    const killAfter = 1500 + Math.random() * 6000;
    const started = Date.now();
    const bottom = (x, texts) => x.labels.find((l) => texts.includes(l.text) && l.y > PHONE.height * 0.8);
    for (;;) {
      table = await screen(page);
      const next = bottom(table, ['NEW HAND']);
      if (!next && Date.now() - started > killAfter) break;
      assert.ok(Date.now() - started < 60000, 'a hand to kill was dealt');
      const turn = table.taps.some((x) => x.name === 'Action');
      const call = table.labels.find((l) => l.y > PHONE.height * 0.8 && /^CALL \$(\d+)$/.test(l.text) && Number(l.text.slice(6)) <= 50);
      const button = next || (turn && (bottom(table, ['CHECK']) || call || bottom(table, ['FOLD'])));
      if (button && Math.random() < 0.7) await page.touchscreen.tap(button.x, button.y);
      await sleep(50 + Math.random() * 150);
    }
    // The renderer dies as a killed page does: no unload, nothing flushed.
    const cdp = await page.createCDPSession();
    const killedAt = Date.now();
    cdp.send('Page.crash').catch(() => {});
    await sleep(300);
    await page.close().catch(() => {});
    allowed = allowedAfter(writes, killedAt);
    t.diagnostic(`kill ${round + 1} at ${Math.round(killAfter)} ms: ${writes.length} writes, next start may hold ${[...allowed].join(' or ')}`);
    assert.ok(writes.length > 0, 'the hands wrote the chips');
  }
  t.diagnostic(`bankroll at each start: ${seen.join(' ')}`);
});
