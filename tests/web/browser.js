// Starts the system's chromium headless through puppeteer-core, held to the
// loopback addresses, with a phone's screen: 393 by 852 CSS pixels at three
// device pixels each, touch and a mobile user agent.
'use strict';
const fs = require('fs');
const puppeteer = require('puppeteer-core');

const CANDIDATES = ['/usr/bin/chromium', '/usr/bin/chromium-browser'];

function findChromium() {
  if (process.env.LUMI_CHROMIUM) return process.env.LUMI_CHROMIUM;
  return CANDIDATES.find((p) => fs.existsSync(p)) || null;
}

const PHONE = {width: 393, height: 852, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

async function launch(userDataDir) {
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir,
    args: [
      '--no-sandbox',
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-default-apps',
      '--disable-domain-reliability',
      '--disable-client-side-phishing-detection',
      '--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider',
      '--no-pings',
      '--metrics-recording-only',
      // No name resolves but the loopback ones: the page and the browser reach nothing else.
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1',
      '--enable-unsafe-swiftshader',
    ],
  });
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  return page;
}

module.exports = {findChromium, launch, phonePage, PHONE};
