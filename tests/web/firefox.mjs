// Debian's Firefox ESR driven over WebDriver BiDi by puppeteer-core (playwright drives only its
// own build of Firefox), on an Xvfb display of its own: headless Firefox has no WebGL, which the
// crt look draws with. Its pages answer the calls of playwright's Page that the page's tests and
// benchmark make, so that the same tests run in Chromium and in Firefox.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A file saved into `folder` that is not among `before`, once Firefox has finished writing it
// (until then the file is empty, and it writes NAME.part beside it).
async function newDownload(folder, before, timeout = 30000) {
  for (let waited = 0; waited < timeout; waited += 100) {
    const names = readdirSync(folder);
    const saved = names.find((name) => !before.includes(name) && !name.endsWith('.part') &&
      !names.includes(`${name}.part`) && statSync(path.join(folder, name)).size > 0);
    if (saved) {
      return {
        suggestedFilename: () => saved,
        saveAs: async (file) => copyFileSync(path.join(folder, saved), file),
      };
    }
    await pause(100);
  }
  throw new Error(`no download in ${timeout} ms`);
}

// Playwright's names of the keys that WebDriver BiDi knows by their character instead.
const BidiKeys = { Space: ' ' };
const bidiKey = (key) => BidiKeys[key] ?? key;

class FirefoxPage {
  constructor(page, downloads) {
    this.page = page;
    this.downloads = downloads;
    this.keyboard = {
      press: (key) => page.keyboard.press(bidiKey(key)),
      down: (key) => page.keyboard.down(bidiKey(key)),
      up: (key) => page.keyboard.up(bidiKey(key)),
    };
  }

  on(event, listener) { this.page.on(event, listener); }
  goto(url) { return this.page.goto(url); }
  url() { return this.page.url(); }
  evaluate(work, argument) { return this.page.evaluate(work, argument); }
  waitForFunction(condition, argument, { timeout } = {}) {
    return this.page.waitForFunction(condition, { timeout }, argument);
  }
  waitForTimeout(ms) { return pause(ms); }
  waitForNavigation() { return this.page.waitForNavigation(); }
  textContent(selector) { return this.page.$eval(selector, (element) => element.textContent); }
  inputValue(selector) { return this.page.$eval(selector, (element) => element.value); }
  async isVisible(selector) { return (await this.page.$(selector))?.isVisible() ?? false; }
  focus(selector) { return this.page.focus(selector); }
  click(selector) { return this.page.click(selector); }
  selectOption(selector, value) { return this.page.select(selector, value); }
  setViewportSize({ width, height }) { return this.page.setViewport({ width, height }); }
  viewportSize() { return this.page.viewport(); }
  screenshot(options) { return this.page.screenshot(options); }
  close() { return this.page.close(); }

  locator(selector) {
    const element = () => this.page.waitForSelector(selector);
    return {
      boundingBox: async () => (await element()).boundingBox(),
      screenshot: async () => Buffer.from(await (await element()).screenshot()),
      innerText: async () => (await element()).evaluate((node) => node.innerText),
    };
  }

  waitForEvent(event) {
    if (event !== 'download') throw new Error(`FirefoxPage waits for no "${event}" event`);
    return newDownload(this.downloads, readdirSync(this.downloads));
  }
}

// An Xvfb server of its own, as xvfb-run would start it but without needing xauth: it listens on
// no network and writes its display's number when it is ready.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten',
      'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let written = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`Xvfb ended with code ${code} before it was ready`)));
    server.stdio[3].on('data', (data) => {
      written += data;
      if (written.endsWith('\n')) resolve({ display: `:${written.trim()}`, server });
    });
  });
}

class FirefoxContext {
  constructor(browser, xvfb, downloads) {
    this.browser = browser;
    this.xvfb = xvfb;
    this.downloads = downloads;
    this.pages = [];
    this.offline = false;
  }

  async newPage() {
    const page = await this.browser.newPage();
    if (this.offline) await page.setOfflineMode(true);
    this.pages.push(page);
    return new FirefoxPage(page, this.downloads);
  }

  async setOffline(offline) {
    this.offline = offline;
    for (const page of this.pages.filter((open) => !open.isClosed())) {
      await page.setOfflineMode(offline);
    }
  }

  async close() {
    try {
      await this.browser.close();
    } finally {
      this.xvfb.removeAllListeners('exit');
      this.xvfb.kill();
    }
  }
}

// Firefox with `profile` as its profile and downloads saved without asking into a folder in it;
// `device` has the viewport.
export async function launchFirefox(executablePath, profile, device) {
  const downloads = path.join(profile, 'downloads');
  mkdirSync(downloads);
  const { display, server } = await startXvfb();
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath,
    headless: false,
    env: { ...process.env, DISPLAY: display },
    userDataDir: profile,
    defaultViewport: device.viewport,
    extraPrefsFirefox: {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
    },
  }).catch((error) => {
    server.removeAllListeners('exit');
    server.kill();
    throw error;
  });
  return new FirefoxContext(browser, server, downloads);
}
