// The browser build played as on a phone: chromium headless with a phone's
// screen and touch, against the built folder served on 127.0.0.1. The lobby
// draws, a tap sits at a table, hands are played by taps and one raise by
// dragging, leaving returns the chips, a reload shows the same bankroll from
// IndexedDB, and with the server gone the offline copy starts the game.
//
// Run by scripts/test-web.sh (make test) with LUMI_WEB_SITE set to the
// built folder.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, phonePage, PHONE} = require('./browser.js');

const {sleep, skipReason, serve, screen, until, tapUntil, label, bankroll, pixel, lobby} = require('./game.js');

test('the game in a phone browser', {skip: skipReason(), timeout: 240000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await phonePage(browser);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);

  await t.test('the lobby draws with the starting bankroll', async () => {
    const s = await lobby(page);
    assert.equal(bankroll(s)[0], 'Bankroll: 1000 chips');
    assert.ok(label(s, 'Lumivale Poker'));
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true);
    t.diagnostic(`first lobby frame ${Math.round(await page.evaluate(() => LumiCanvas.firstDrawn.Tables))} ms after navigation`);
    // Table 2's tile is blue beside its name, Table 3's red; the page behind them is dark.
    const blue = await pixel(page, label(s, 'Table 2').x - 70, label(s, 'Table 2').y);
    const red = await pixel(page, label(s, 'Table 3').x - 70, label(s, 'Table 3').y);
    const back = await pixel(page, 196, 760);
    assert.ok(blue[2] > blue[0] + 40 && blue[2] > 90, `Table 2's tile is ${blue}`);
    assert.ok(red[0] > red[2] + 40 && red[0] > 90, `Table 3's tile is ${red}`);
    assert.ok(Math.max(...back) < 40, `the lobby's background is ${back}`);
  });

  await t.test('a tap sits at the table', async () => {
    const s = await lobby(page);
    const table = await tapUntil(page, label(s, 'Table 2'), 'the table', (x) => x.scene === 'GameBoard' && label(x, 'NEW HAND'));
    assert.ok(label(table, 'Table 2  \u00b7  Blinds $10/$20'));
    assert.ok(label(table, 'Stack: $1000'));
    // The felt under the middle of the screen is Table 2's blue.
    const felt = await pixel(page, PHONE.width / 2, PHONE.height / 2);
    assert.ok(felt[2] > felt[0] + 40, `the felt is ${felt}`);
  });

  let stack = 0;
  await t.test('hands are played by taps', async () => {
    // The hero's buttons sit at the bottom of the screen; the bots' speech
    // bubbles (FOLD, CALL...) near their seats are not buttons.
    const bottom = (s, texts) => s.labels.find((l) => texts.includes(l.text) && l.y > PHONE.height * 0.8);
    const stackOf = (s) => {
      const m = s.labels.map((l) => /^Stack: \$(\d+)$/.exec(l.text)).find(Boolean);
      return m ? Number(m[1]) : 0;
    };
    // Taps a button until it is taken: it goes away, or the hand moves on.
    // A button still fading in takes no tap yet, so a tap may need repeating.
    const press = async (button, before) => {
      const gone = (x) => !x.labels.some((l) => l.text === button.text && l.y > PHONE.height * 0.8) || x.labels.length !== before.labels.length;
      for (let attempt = 0; attempt < 5; attempt++) {
        await page.touchscreen.tap(button.x, button.y);
        const end = Date.now() + 2000;
        while (Date.now() < end) {
          if (gone(await screen(page))) return;
          await sleep(100);
        }
      }
      assert.fail(`the button ${button.text} took none of five taps`);
    };
    let dealt = 0;
    let acted = 0;
    let raised = 0;
    const stacks = [];
    const end = Date.now() + 120000;
    while (Date.now() < end) {
      const s = await screen(page);
      const next = bottom(s, ['NEW HAND']);
      // At least three hands, and until the hero has raised and blinds or pots
      // have moved the stack (a new player waits for the big blind), at most ten.
      if (next) stacks.push(stackOf(s));
      if (next && dealt >= 3 && ((raised > 0 && stackOf(s) !== 1000) || dealt === 10)) break;
      // Once, the raise control dragged up with the finger, then its raise
      // pressed on the action button.
      // The hero's turn shows the action button; before it, a lone FOLD
      // folds in advance and is left alone.
      const turn = s.taps.some((x) => x.name === 'Action');
      const control = s.taps.find((x) => x.name === 'Raise');
      if (!next && turn && !raised && control && label(s, 'SET RAISE')) {
        await page.touchscreen.touchStart(control.x, control.y);
        for (let k = 1; k <= 10; k++) await page.touchscreen.touchMove(control.x, control.y - 12 * k);
        await page.touchscreen.touchEnd();
        const staged = await until(page, 'the dragged raise', (x) => x.labels.some((l) => /^RAISE \$\d+$/.test(l.text) && l.y > PHONE.height * 0.8));
        const button = staged.labels.find((l) => /^RAISE \$\d+$/.test(l.text) && l.y > PHONE.height * 0.8);
        raised = Number(button.text.slice(7));
        acted++;
        await press(button, staged);
        continue;
      }
      // Small calls put the hero in the pots; bigger bets are folded, so
      // the stack lasts the hands.
      const call = s.labels.find((l) => l.y > PHONE.height * 0.8 && /^CALL \$(\d+)$/.test(l.text) && Number(l.text.slice(6)) <= 100);
      const button = next || (turn && (bottom(s, ['CHECK']) || call || bottom(s, ['FOLD'])));
      if (button) {
        if (next) dealt++;
        else acted++;
        await press(button, s);
      } else {
        await sleep(150);
      }
    }
    t.diagnostic(`stacks before each hand: ${stacks.join(' ')}`);
    assert.ok(dealt >= 3, `three hands were dealt (${dealt})`);
    assert.ok(acted >= 1, 'the hero acted by taps');
    assert.ok(raised > 0, 'the hero raised by dragging the raise control');
    // The first touch started the page's audio; the table's sounds went through it.
    assert.deepEqual(await page.evaluate(() => [LumiSound.ctx && LumiSound.ctx.state, LumiSound.played > 0]), ['running', true]);
    stack = stackOf(await screen(page));
    assert.ok(stack > 0 && stack !== 1000, `blinds and pots changed the stack (${stack})`);
  });

  await t.test('leaving returns the chips to the bankroll', async () => {
    const s = await screen(page);
    const leave = s.taps.find((x) => x.name === 'LeaveButton');
    assert.ok(leave, 'the table has a leave button');
    const back = await tapUntil(page, leave, 'the lobby', (x) => x.scene === 'Tables' && bankroll(x));
    // The whole bankroll was the buy-in: what comes back is the stack.
    assert.equal(bankroll(back)[0], `Bankroll: ${stack} chips`);
  });

  await t.test('a reload shows the same bankroll', async () => {
    // The write is durable once its copy to IndexedDB is done.
    await page.waitForFunction(() => LumiStore.synced > 0 && !LumiStore.busy && !LumiStore.queued, {timeout: 10000});
    await page.reload();
    const s = await lobby(page);
    assert.equal(bankroll(s)[0], `Bankroll: ${stack} chips`);
  });

  await t.test('with the server gone the game starts from its offline copy', async () => {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    server.kill();
    await new Promise((r) => server.once('exit', r));
    await page.reload();
    const s = await lobby(page);
    assert.equal(bankroll(s)[0], `Bankroll: ${stack} chips`);
    t.diagnostic(`first lobby frame from the offline copy ${Math.round(await page.evaluate(() => LumiCanvas.firstDrawn.Tables))} ms after navigation`);
  });

  assert.deepEqual(errors, []);
});

test('a browser that keeps nothing says so and plays', {skip: skipReason(), timeout: 120000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await phonePage(browser);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // As in a private window without storage: no IndexedDB at all.
  await page.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', {value: undefined}));
  await page.goto(url);
  const s = await lobby(page);
  assert.equal(bankroll(s)[0], 'Bankroll: 1000 chips');
  const problem = await page.evaluate(() => [document.getElementById('problem').hidden, document.getElementById('problem').textContent]);
  assert.deepEqual(problem, [false, 'This browser keeps nothing for this page (no IndexedDB): you can play, but nothing is saved.']);
  const tile = label(s, 'Table 2');
  await page.touchscreen.tap(tile.x, tile.y);
  await until(page, 'the table', (x) => x.scene === 'GameBoard' && label(x, 'Stack: $1000'));
  assert.deepEqual(errors, []);
});

test('an address picks the table but nothing the leagues use', {skip: skipReason(), timeout: 120000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await phonePage(browser);
  const logged = [];
  page.on('console', (m) => logged.push(m.text()));
  await page.goto(`${url}?set=league.servers=127.0.0.9:1&set=table.number=2`);
  await until(page, 'table 2, opened by the address', (x) => x.scene === 'GameBoard' && label(x, 'Table 2  \u00b7  Blinds $10/$20') && label(x, 'Stack: $1000'));
  assert.ok(logged.some((l) => l.includes("the address's set=league.servers=127.0.0.9:1 is refused")), logged.join('\n'));
  // The league client still tries its own servers, never the address's.
  assert.ok(!logged.some((l) => /WebSocket.*127\.0\.0\.9/.test(l)), logged.join('\n'));
});

test('a second tab of the game says so and does not start', {skip: skipReason(), timeout: 120000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const first = await phonePage(browser);
  await first.goto(url);
  await lobby(first);
  const second = await phonePage(browser);
  await second.goto(url);
  await second.waitForFunction(() => !document.getElementById('status').hidden &&
                               document.getElementById('status').textContent.startsWith('The game is already open'), {timeout: 20000});
  assert.equal(await second.evaluate(() => document.getElementById('status').textContent),
               'The game is already open in another tab or window of this browser. Close it there, then reload this page.');
  assert.equal(await second.evaluate(() => Object.keys(LumiCanvas.firstDrawn).length), 0);
  // The first tab plays on.
  assert.equal(bankroll(await lobby(first))[0], 'Bankroll: 1000 chips');
});

test('a phone held sideways is asked to turn upright', {skip: skipReason(), timeout: 60000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await phonePage(browser);
  await page.goto(url);
  await lobby(page);
  const panel = () => page.evaluate(() => [getComputedStyle(document.getElementById('turn')).display, document.getElementById('turn').textContent]);
  assert.equal((await panel())[0], 'none');
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true});
  assert.deepEqual(await panel(), ['block', 'Turn your phone upright to play.']);
  await page.setViewport(PHONE);
  assert.equal((await panel())[0], 'none');
});

test('on a notched phone the game stays inside the safe area', {skip: skipReason(), timeout: 120000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const {child: server, url} = await serve();
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = await phonePage(browser);
  // A notch above and a home indicator below, as on a phone of this size.
  const top = 59, bottom = 34;
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {top, bottom, left: 0, right: 0}});
  await page.goto(url);
  const s = await lobby(page);
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return [r.top, r.bottom, r.left, r.right, Module.canvas.width, Module.canvas.height];
  });
  assert.deepEqual(box, [top, PHONE.height - bottom, 0, PHONE.width, PHONE.width * 3, (PHONE.height - top - bottom) * 3]);
  // Nothing of the game under the notch or the indicator: the page shows there.
  assert.ok(s.labels.every((l) => l.y > top && l.y < PHONE.height - bottom), JSON.stringify(s.labels.map((l) => [l.text, l.y])));
  assert.deepEqual(await page.evaluate((y) => [document.elementFromPoint(196, 20).tagName, document.elementFromPoint(196, y).tagName],
                                       PHONE.height - 10), ['BODY', 'BODY']);
  // A tap lands on what is drawn under the finger.
  await tapUntil(page, label(s, 'Table 2'), 'the table', (x) => x.scene === 'GameBoard' && label(x, 'NEW HAND'));
});

// IndexedDB refusing the game's saves: a full storage (the write refused),
// and a save the browser aborts, which this emscripten's IndexedDB file
// system never reports by itself.
for (const [what, refuse, message] of [
  ['a full storage', 'throw', 'The browser\u2019s storage for this page is full: your latest chips are not saved. Free some space and keep the page open.'],
  ['an aborted save', 'abort', 'Your progress could not be saved in this browser (the save was aborted).'],
]) {
  test(`${what} is said on the page, and the next save after it keeps the chips`, {skip: skipReason(), timeout: 120000}, async (t) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
    const {child: server, url} = await serve();
    const browser = await launch(profile);
    t.after(async () => {
      await browser.close();
      server.kill();
      fs.rmSync(profile, {recursive: true, force: true});
    });
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument((how) => {
      window.lumiRefuse = false;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function(...args) {
        if (!window.lumiRefuse) return put.apply(this, args);
        if (how === 'throw') throw new DOMException('the storage is full', 'QuotaExceededError');
        // As a full storage does: every write taken, then the whole
        // transaction aborted before it commits.
        const request = put.apply(this, args);
        const tx = this.transaction;
        if (!tx.lumiAborting) {
          tx.lumiAborting = true;
          queueMicrotask(() => tx.abort());
        }
        return request;
      };
    }, refuse);
    await page.goto(url);
    const s = await lobby(page);
    await page.evaluate(() => { window.lumiRefuse = true; });
    // Sitting down takes the buy-in from the bankroll: a durable write.
    const tile = label(s, 'Table 2');
    await page.touchscreen.tap(tile.x, tile.y);
    await until(page, 'the table', (x) => x.scene === 'GameBoard' && label(x, 'Stack: $1000'));
    await page.waitForFunction((text) => !document.getElementById('problem').hidden && document.getElementById('problem').textContent === text,
                               {timeout: 20000}, message);
    assert.equal(await page.evaluate(() => LumiStore.busy), false, 'the failed copy is over');
    // Storage back: leaving the table is the next durable write; it clears the bar and is kept.
    await page.evaluate(() => { window.lumiRefuse = false; });
    const synced = await page.evaluate(() => LumiStore.synced);
    const leave = (await screen(page)).taps.find((x) => x.name === 'LeaveButton');
    await page.touchscreen.tap(leave.x, leave.y);
    await lobby(page);
    await page.waitForFunction((n) => LumiStore.synced > n && !LumiStore.busy && !LumiStore.queued, {timeout: 20000}, synced);
    assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true);
    await page.reload();
    assert.equal(bankroll(await lobby(page))[0], 'Bankroll: 1000 chips');
  });
}
