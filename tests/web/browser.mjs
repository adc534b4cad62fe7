// The site served on this machine and Debian's Chromium or Firefox ESR, headless, for the page's
// tests, its benchmark and its picture. PAGE_BROWSER names the browser: chromium (the default)
// or firefox (not a FLOW_ variable, which the native programs under test would take for theirs).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { launchFirefox } from './firefox.mjs';

const Browsers = { chromium: 'chromium', firefox: 'firefox-esr' };
export const browserName = process.env.PAGE_BROWSER || 'chromium';
if (!Object.hasOwn(Browsers, browserName)) {
  throw new Error(`PAGE_BROWSER must be chromium or firefox, not "${browserName}"`);
}

// A test's options that skip it, saying why, in any browser but `browser`.
export function onlyIn(browser, why) {
  return browserName === browser ? {} : { skip: why };
}

const executable = (command) => execFileSync('sh', ['-c', 'command -v "$0"', command]).toString().trim();

// Chromium with a profile of its own; nothing may reach out of this machine: no updates, no
// sync, no QUIC.
function launchChromium(profile, device) {
  return chromium.launchPersistentContext(profile, {
    executablePath: executable(Browsers.chromium),
    headless: true,
    // WebGL (the page's looks) in software, as a machine without a GPU has it.
    args: ['--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ...(device.args ?? [])],
    ...device,
    acceptDownloads: true,
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function untilServed(url) {
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${url} was not served`);
}

// Serves `site` as scripts/web.sh does, and opens `browser` (chromium or firefox) with a profile
// of its own, a 1000x800 desktop unless `device` (one of playwright's descriptors, in Chromium)
// says otherwise; its `args` go to Chromium's command line. Returns the site's address, the browser context, how to stop serving and how to
// stop both.
export async function openSite(site, device = { viewport: { width: 1000, height: 800 } },
  browser = browserName) {
  const port = await freePort();
  const address = `http://127.0.0.1:${port}/`;
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
    '--directory', site], { stdio: 'ignore' });
  const profile = mkdtempSync(path.join(tmpdir(), `flow-${browser}-`));
  const stop = async (context) => {
    await context?.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  };
  try {
    await untilServed(address);
    const context = browser === 'chromium' ? await launchChromium(profile, device)
      : await launchFirefox(executable(Browsers.firefox), profile, device);
    const stopServing = () => new Promise((resolve) => {
      if (server.exitCode !== null || server.signalCode !== null) resolve();
      server.once('exit', resolve);
      server.kill();
    });
    return { address, context, stopServing, stop: () => stop(context) };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Until the page's status is `status`.
export async function untilStatus(page, status, timeout) {
  await page.waitForFunction((wanted) => document.getElementById('status').textContent === wanted,
    status, { timeout });
}

// Until the page's status says `running, frame N` with N at least `frames`.
export async function untilRunning(page, frames, timeout) {
  await page.waitForFunction((least) => {
    const match = /^running, frame (\d+)$/.exec(document.getElementById('status').textContent);
    return match && Number(match[1]) >= least;
  }, frames, { timeout });
}

// The frame that the status shows and the page's time when it came to show it, at the status's next
// change (it changes a few times a second while the program runs).
export async function nextFrameShown(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const status = document.getElementById('status');
    new MutationObserver((changes, observer) => {
      observer.disconnect();
      resolve({ frame: Number(/frame (\d+)/.exec(status.textContent)?.[1]), time: performance.now() });
    }).observe(status, { childList: true, characterData: true, subtree: true });
  }));
}
