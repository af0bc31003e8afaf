// The leagues from a phone's browser: a real lumileague with its browser
// listener on loopback, the page told where it is, a signup through the
// game's own screens and the standings it shows; then the network cut and
// the game started from its offline copy, the league offline.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');
const {launch, phonePage} = require('./browser.js');
const {LEAGUE, skipReason, serve, league, until, tapUntil, label, bankroll, lobby} = require('./game.js');

function leagueSkip() {
  return skipReason() || (!fs.existsSync(LEAGUE) && `no league server at ${LEAGUE}`);
}

// The league server's own record of an account, read from its database.
function account(folder, username) {
  const script = 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); ' +
                 'r = c.execute("select username, league_id is not null from users where username = ?", (sys.argv[2],)).fetchone(); print(r)';
  return execFileSync('python3', ['-c', script, path.join(folder, 'league.db'), username]).toString().trim();
}

test('a league signup and its standings over the browser listener', {skip: leagueSkip(), timeout: 180000}, async (t) => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-browser-'));
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-league-'));
  const server = await league(data);
  const {child: site, url} = await serve(server.port);
  const browser = await launch(profile);
  t.after(async () => {
    await browser.close();
    site.kill();
    server.child.kill();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(data, {recursive: true, force: true});
  });
  const page = await phonePage(browser);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const logged = [];
  page.on('console', (m) => logged.push(m.text()));
  await page.goto(url);

  let username = '';
  await t.test('the page reaches the league over WebSocket and signs up', async () => {
    const s = await until(page, 'the league introduction', (x) => x.scene === 'Tables' && x.taps.some((o) => o.name === 'leagueOnboarding'));
    assert.equal(await page.evaluate(() => LumiLeague.servers), `127.0.0.1:${server.port}`);
    const go = s.taps.find((o) => o.name === 'Continue');
    // The suggested names come from the server.
    const picker = await tapUntil(page, go, 'the names', (x) => label(x, 'Pick your league username') && x.taps.some((o) => o.name === 'Name0'));
    const first = picker.taps.find((o) => o.name === 'Name0');
    // The name on the suggestion's row: the lobby's own labels lie under the picker.
    const suggested = picker.labels.find((l) => Math.abs(l.y - first.y) < 8 && /^[A-Za-z]+\d*$/.test(l.text));
    assert.ok(suggested && /^[A-Za-z]+\d*$/.test(suggested.text), JSON.stringify(suggested));
    username = suggested.text;
    const chosen = await tapUntil(page, first, 'the name chosen', (x) => x.labels.filter((l) => l.text === username).length >= 2);
    const join = chosen.taps.find((o) => o.name === 'Accept');
    await tapUntil(page, join, 'the league bar', (x) => x.taps.some((o) => o.name === 'leagueInfoBar'));
    assert.equal(account(data, username), `('${username}', 1)`);
  });

  await t.test('the standings are the server\'s', async () => {
    const bar = await until(page, 'a rank and points', (x) => x.labels.some((l) => /^\d+(st|nd|rd|th)$/.test(l.text)) &&
                                                          x.labels.some((l) => /^\d+ points$/.test(l.text)));
    // A new league is full from the start: its newest player is last, with no points.
    assert.ok(label(bar, '25th'), JSON.stringify(bar.labels.map((l) => l.text)));
    assert.ok(label(bar, '0 points'));
    const rankings = await tapUntil(page, bar.taps.find((o) => o.name === 'Rankings'), 'the rankings',
                                    (x) => x.scene === 'Rankings' && x.labels.some((l) => / Rankings$/.test(l.text) && l.text !== 'Rankings'));
    const places = rankings.labels.filter((l) => /^\d+(st|nd|rd|th)$/.test(l.text)).map((l) => l.text);
    assert.deepEqual(places.slice(0, 3), ['1st', '2nd', '3rd']);
    const answered = await page.evaluate(() => [LumiLeague.opened, LumiLeague.answered]);
    assert.ok(answered[1] >= 3 && answered[1] <= answered[0], `exchanges ${answered}`);
    // Every request went to the browser listener, none elsewhere.
    assert.ok(!logged.some((l) => /WebSocket connection to .* failed/.test(l)), logged.join('\n'));
    await tapUntil(page, rankings.taps.find((o) => o.name === 'RedCloseBox'), 'the lobby', (x) => x.scene === 'Tables');
  });

  await t.test('with the network cut the game starts from its offline copy and the league says it is offline', async () => {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
    await page.waitForFunction(() => LumiStore.synced > 0 && !LumiStore.busy && !LumiStore.queued, {timeout: 10000});
    site.kill();
    server.child.kill();
    await page.setOfflineMode(true);
    await page.reload();
    const s = await lobby(page);
    assert.equal(bankroll(s)[0], 'Bankroll: 1000 chips');
    await until(page, 'the league offline', (x) => x.labels.some((l) => l.text === 'League standings are offline.\nTrying again...'), 40);
    await page.setOfflineMode(false);
  });

  assert.deepEqual(errors, []);
});
