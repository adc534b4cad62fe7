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

// The Firefox ESR of Debian 12's main archive (140) lacks two WebDriver BiDi commands that puppeteer
// sends and later ESRs have; it answers "unknown command", and the call is made without them.
// Returns `call`'s result, or `without`'s where the browser does not know `command`.
export async function unlessUnknown(command, call, without) {
  try {
    return await call();
  } catch (error) {
    if (!String(error?.message).includes(`(${command}): unknown command`)) throw error;
    return without();
  }
}

// Sets `page`'s viewport (puppeteer's, with its device pixel ratio): puppeteer sends the screen's
// orientation with it, which the page does not need; without that command, the viewport alone.
export function setViewport(page, viewport) {
  return unlessUnknown('emulation.setScreenOrientationOverride', () => page.setViewport(viewport),
    () => page.mainFrame().browsingContext.setViewport({
      viewport: { width: viewport.width, height: viewport.height },
      devicePixelRatio: viewport.deviceScaleFactor ?? null,
    }));
}

// Playwright's names of the keys that WebDriver BiDi knows by their character instead.
const BidiKeys = { Space: ' ' };
const bidiKey = (key) => BidiKeys[key] ?? key;

// Playwright's keyboard: a key, or modifiers and a key as "Shift+Tab".
function keyboardOf(keyboard) {
  return {
    press: async (keys) => {
      const [key, ...modifiers] = keys.split('+').reverse();
      for (const modifier of modifiers) await keyboard.down(modifier);
      await keyboard.press(bidiKey(key));
      for (const modifier of modifiers) await keyboard.up(modifier);
    },
    down: (key) => keyboard.down(bidiKey(key)),
    up: (key) => keyboard.up(bidiKey(key)),
  };
}

// An element as playwright's locators give it.
class FirefoxElement {
  constructor(handle) { this.handle = handle; }
  boundingBox() { return this.handle.boundingBox(); }
  async screenshot() { return Buffer.from(await this.handle.screenshot()); }
  innerText() { return this.handle.evaluate((node) => node.innerText); }
  getAttribute(name) { return this.handle.evaluate((node, named) => node.getAttribute(named), name); }
}

// Playwright's locator of `selector`, which may end each of its parts with :visible.
class FirefoxLocator {
  constructor(page, selector) {
    const parts = selector.split(',').map((part) => part.trim());
    this.page = page;
    this.onlyVisible = parts.every((part) => part.endsWith(':visible'));
    if (!this.onlyVisible && parts.some((part) => part.endsWith(':visible'))) {
      throw new Error(`FirefoxLocator takes :visible on every part or none: "${selector}"`);
    }
    this.css = parts.map((part) => part.replace(/:visible$/, '')).join(', ');
  }

  async handles() {
    const all = await this.page.$$(this.css);
    if (!this.onlyVisible) return all;
    const visible = await Promise.all(all.map((handle) => handle.isVisible()));
    return all.filter((_, index) => visible[index]);
  }

  async first() {
    await this.page.waitForSelector(this.css, { visible: this.onlyVisible || undefined });
    return new FirefoxElement((await this.handles())[0]);
  }

  async all() { return (await this.handles()).map((handle) => new FirefoxElement(handle)); }
  async boundingBox() { return (await this.first()).boundingBox(); }
  async screenshot() { return (await this.first()).screenshot(); }
  async innerText() { return (await this.first()).innerText(); }
  async getAttribute(name) { return (await this.first()).getAttribute(name); }
  // `work` gets the elements as one array, as playwright gives them; puppeteer takes elements
  // only as arguments of their own.
  async evaluateAll(work) {
    // eslint-disable-next-line no-new-func
    const onArray = new Function('...elements', `return (${work})(elements);`);
    return this.page.evaluate(onArray, ...await this.handles());
  }
}

class FirefoxPage {
  constructor(page, downloads, viewport) {
    this.page = page;
    this.downloads = downloads;
    this.viewport = viewport;
    this.keyboard = keyboardOf(page.keyboard);
  }

  on(event, listener) { this.page.on(event, listener); }
  goto(url) { return this.page.goto(url); }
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
  // As playwright fills a field or sets a slider: the value, then its input and change events.
  fill(selector, value) {
    return this.page.$eval(selector, (element, given) => {
      element.value = given;
      element.dispatchEvent(new Event('input', { bubbles: true }));
      element.dispatchEvent(new Event('change', { bubbles: true }));
    }, value);
  }
  async check(selector) {
    if (!await this.isChecked(selector)) await this.click(selector);
  }
  isChecked(selector) { return this.page.$eval(selector, (element) => element.checked); }
  $$eval(selector, work) { return this.page.$$eval(selector, work); }
  waitForSelector(selector, options) { return this.page.waitForSelector(selector, options); }
  get mouse() { return this.page.mouse; }
  async setViewportSize({ width, height }) {
    this.viewport = { ...this.viewport, width, height };
    await setViewport(this.page, this.viewport);
  }
  viewportSize() { return { width: this.viewport.width, height: this.viewport.height }; }
  screenshot(options) { return this.page.screenshot(options); }
  close() { return this.page.close(); }

  reload() { return this.page.reload(); }
  addScriptTag(options) { return this.page.addScriptTag(options); }
  getAttribute(selector, name) {
    return this.page.$eval(selector, (element, named) => element.getAttribute(named), name);
  }
  locator(selector) { return new FirefoxLocator(this.page, selector); }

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
  constructor(browser, xvfb, downloads, viewport) {
    this.browser = browser;
    this.xvfb = xvfb;
    this.downloads = downloads;
    this.viewport = viewport;
    this.pages = [];
    this.offline = false;
  }

  async newPage() {
    const page = await this.browser.newPage();
    await setViewport(page, this.viewport);
    if (this.offline) await this.setPageOffline(page, true);
    this.pages.push(page);
    return new FirefoxPage(page, this.downloads, this.viewport);
  }

  // Without the command of an offline browser, the tests' network is gone when the site is no
  // longer served, as they do beside this.
  setPageOffline(page, offline) {
    return unlessUnknown('emulation.setNetworkConditions', () => page.setOfflineMode(offline),
      () => {});
  }

  async setOffline(offline) {
    this.offline = offline;
    for (const page of this.pages.filter((open) => !open.isClosed())) {
      await this.setPageOffline(page, offline);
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
// `device` has the viewport and may have a deviceScaleFactor, as playwright's descriptors do.
export async function launchFirefox(executablePath, profile, device) {
  if (device.hasTouch) throw new Error("Firefox's WebDriver BiDi cannot make the page a touch screen");
  const downloads = path.join(profile, 'downloads');
  mkdirSync(downloads);
  const { display, server } = await startXvfb();
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath,
    headless: false,
    env: { ...process.env, DISPLAY: display },
    userDataDir: profile,
    // Set by each new page itself (setViewport).
    defaultViewport: null,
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
  return new FirefoxContext(browser, server, downloads,
    { ...device.viewport, deviceScaleFactor: device.deviceScaleFactor });
}
