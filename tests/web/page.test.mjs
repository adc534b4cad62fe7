// The page in Chromium or Firefox (PAGE_BROWSER): both programs built for the browser,
// against the native programs' captures. Needs build-web/site (scripts/web.sh --build-only) and
// the native build.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { devices } from 'playwright-core';
import {
  browserName, nextFrameShown, onlyIn, openSite, untilRunning, untilStatus,
} from './browser.mjs';
import { setViewport } from './firefox.mjs';
import {
  assertSamePixels, canvasRgb, nativeCaptureRgb, pngRgb, seriousViolations, withNativeCapture,
} from './page_checks.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const siteFolder = path.join(root, 'build-web/site');
const nativeBuild = path.join(root, 'build');
const EndTimeoutMs = 60000;
// Why the phones are Chromium's alone.
const NoTouchScreen = "Firefox's WebDriver BiDi cannot make the page a touch screen";

let site;

before(async () => {
  site = await openSite(siteFolder);
});

after(async () => {
  await site?.stop();
});

// The page at `query`, with every console error and uncaught exception it has.
async function open(query) {
  const page = await site.context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.address + query);
  return { page, errors };
}

const statusOf = (page) => page.textContent('#status');
// The query of the page's address as the page has it (the panel writes it).
const searchOf = (page) => page.evaluate(() => window.location.search);
// The canvas that is shown: the Screen's own in the pixels look, the look's in the others.
const shownBox = (page) => page.locator('#view canvas:not(.hidden)').boundingBox();

// What the status says of a setting the page cannot honour, whose line is the message.
const NotStarted = 'not started: the address asks for a setting the page cannot honour (said ' +
  'below); choose another in Settings';

async function ended(page) {
  await page.waitForFunction(
    () => document.getElementById('status').textContent.startsWith('ended'), null,
    { timeout: EndTimeoutMs });
  return statusOf(page);
}

// The native capture of `frame` as the window draws it in `look` at `size` ("WIDTHxHEIGHT"), by
// the window's own code, as RGB bytes.
function windowLookRgb(program, keys, frame, look, size) {
  return withNativeCapture(program, keys, frame, {}, (capture, folder) => {
    const drawn = path.join(folder, 'look.png');
    execFileSync(path.join(nativeBuild, 'tests/picture/look_picture'), [capture, look, size, drawn]);
    return pngRgb(drawn);
  });
}

// The mean difference in levels between two RGB pictures `width` pixels wide, of each channel's
// mean in 8x8 blocks.
function meanBlockDifference(a, b, width) {
  const height = a.length / 3 / width;
  let sum = 0;
  let blocks = 0;
  for (let top = 0; top + 8 <= height; top += 8) {
    for (let left = 0; left + 8 <= width; left += 8) {
      for (let channel = 0; channel < 3; channel += 1) {
        let difference = 0;
        for (let y = top; y < top + 8; y += 1) {
          for (let x = left; x < left + 8; x += 1) {
            const i = (y * width + x) * 3 + channel;
            difference += a[i] - b[i];
          }
        }
        sum += Math.abs(difference / 64);
        blocks += 1;
      }
    }
  }
  return sum / blocks;
}


test("Firefox's driver sets the viewport alone where the browser lacks the screen's orientation",
  async () => {
    // As Firefox ESR 140 answers; puppeteer sends both commands.
    const unknown = (command) => new Error(`Protocol error (${command}): unknown command ${command}`);
    const sent = [];
    const page = {
      setViewport: async () => { throw unknown('emulation.setScreenOrientationOverride'); },
      mainFrame: () => ({ browsingContext: { setViewport: async (options) => sent.push(options) } }),
    };
    await setViewport(page, { width: 800, height: 600, deviceScaleFactor: 2 });
    assert.deepEqual(sent, [{ viewport: { width: 800, height: 600 }, devicePixelRatio: 2 }]);
    // Any other failure is a failure.
    page.setViewport = async () => { throw unknown('browsingContext.setViewport'); };
    await assert.rejects(setViewport(page, { width: 800, height: 600 }), /setViewport/);
  });

test('the page loads with no console error and counts no more than 70 frames a second',
  async () => {
    const { page, errors } = await open('');
    await untilRunning(page, 10, EndTimeoutMs);
    const first = await nextFrameShown(page);
    await untilRunning(page, first.frame + 210, EndTimeoutMs);
    const last = await nextFrameShown(page);
    // A busy machine runs it slower, never faster.
    const perSecond = ((last.frame - first.frame) * 1000) / (last.time - first.time);
    assert.ok(perSecond <= 73, `${perSecond} frames a second`);
    // Whole multiples of the 200 rows, 4:3.
    const box = await shownBox(page);
    assert.equal(box.height % 200, 0);
    assert.equal(box.width, (box.height * 4) / 3);
    assert.deepEqual(errors, []);
    await page.close();
  });

test('aspect, scaling and the size of the page lay the picture out', async () => {
  // The view is 1000 pixels wide and some 700 high; at 800x500 some 450 high.
  const cases = [['?aspect=square', [960, 600]], ['?scaling=fit', null], ['', [533, 400], 800, 500]];
  for (const [query, shape, width, height] of cases) {
    const { page } = await open(query);
    if (width) await page.setViewportSize({ width, height });
    await untilRunning(page, 2, EndTimeoutMs);
    const box = await shownBox(page);
    const view = await page.locator('#view').boundingBox();
    if (shape) {
      assert.deepEqual([Math.floor(box.width), box.height], shape, query);
    } else {
      assert.ok(Math.abs(box.height - Math.min(view.height, (view.width * 3) / 4)) < 1, query);
      assert.notEqual(box.height % 200, 0, query);
    }
    await page.close();
  }
});

test('each program ends where its key script says with the native picture of that frame',
  async () => {
    const cases = [
      ['flow32', '64:Esc', 64],
      ['flow16', '100:A', 100],
      // Long after flow32's picture has stood still, and so started again.
      ['flow32', '1500:Esc', 1500, 'loop', 'yes'],
    ];
    for (const [program, keys, frame, setting, value] of cases) {
      const extra = setting ? `&${setting}=${value}` : '';
      const { page, errors } = await open(`?program=${program}&keys=${keys}&speed=max${extra}`);
      assert.equal(await ended(page), 'ended, exit code 0');
      const variables = setting ? { [`FLOW_${setting.toUpperCase()}`]: value } : {};
      assertSamePixels(await canvasRgb(page), nativeCaptureRgb(program, keys, frame, variables));
      assert.deepEqual(errors, []);
      await page.close();
    }
  });

// The shown picture's rows as mean grey levels, from a screenshot of it.
async function rowMeans(page) {
  const png = await page.locator('#view canvas:not(.hidden)').screenshot();
  const grey = execFileSync('convert', ['png:-', '-colorspace', 'gray', '-depth', '8', 'gray:-'],
    { input: png, maxBuffer: 1 << 24 });
  const { width } = await shownBox(page);
  const rows = [];
  for (let start = 0; start + width <= grey.length; start += width) {
    rows.push(grey.subarray(start, start + width).reduce((sum, level) => sum + level, 0) / width);
  }
  return rows;
}

const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;

test('each look keeps the exact Screen and shows it in its own way', async () => {
  // 800 rows: crt's 400 scanlines are two pixels each.
  const frame = 150;
  const native = nativeCaptureRgb('flow32', `${frame}:Esc`, frame);
  const shown = {};
  for (const look of ['pixels', 'sharp', 'crt']) {
    const { page, errors } = await open(`?keys=${frame}:Pause&look=${look}`);
    await page.setViewportSize({ width: 1200, height: 1000 });
    await untilStatus(page, `paused, frame ${frame}`, EndTimeoutMs);
    assertSamePixels(await canvasRgb(page), native);
    assert.equal(await page.isVisible('#screen'), look === 'pixels', look);
    assert.equal((await shownBox(page)).height, 800, look);
    shown[look] = await rowMeans(page);
    assert.deepEqual(errors, [], look);
    await page.close();
  }
  // crt: a bright scanline, then a dark gap, down the picture, and about as bright as sharp.
  const [even, odd] = [0, 1].map((parity) => mean(shown.crt.filter((_, row) => row % 2 === parity)));
  assert.ok(Math.max(even, odd) > 1.05 * Math.min(even, odd), `scanlines ${even} and ${odd}`);
  const [crt, sharp] = [mean(shown.crt), mean(shown.sharp)];
  assert.ok(Math.abs(crt - sharp) <= 0.15 * sharp, `crt ${crt}, sharp ${sharp}`);
  // sharp at a whole number of rows is pixels in each column's middle.
  assert.ok(Math.abs(mean(shown.pixels) - sharp) <= 0.02 * sharp, `pixels ${mean(shown.pixels)}`);
});

test('crt on the page is the window\'s crt, glow and all, within 2 levels in 8x8 blocks', async () => {
  const frame = 150;
  const window = windowLookRgb('flow32', `${frame}:Esc`, frame, 'crt', '1067x800');
  const { page, errors } = await open(`?keys=${frame}:Pause&look=crt`);
  await page.setViewportSize({ width: 1200, height: 1000 });
  await untilStatus(page, `paused, frame ${frame}`, EndTimeoutMs);
  await page.waitForFunction(() => document.getElementById('picture').height === 800);
  const box = await page.locator('#picture').boundingBox();
  const png = await page.screenshot(
    { clip: { x: Math.round(box.x), y: Math.round(box.y), width: 1067, height: 800 } });
  const shown = execFileSync('convert', ['png:-', '-depth', '8', 'rgb:-'],
    { input: png, maxBuffer: 1 << 26 });
  assert.equal(shown.length, window.length);
  const difference = meanBlockDifference(shown, window, 1067);
  assert.ok(difference <= 2, `a mean of ${difference} levels apart`);
  assert.deepEqual(errors, []);
  await page.close();
});

// An 800x600 desktop whose screen has `scale` device pixels to a CSS pixel, with a page open on
// it. Chromium's emulated scale draws the page at 1 and enlarges it, blending every pixel, so
// there its screen is given that scale instead and the page only its size.
async function openScaled(scale) {
  const viewport = { width: 800, height: 600 };
  if (browserName === 'firefox') {
    const scaled = await openSite(siteFolder, { viewport, deviceScaleFactor: scale });
    return { scaled, page: await scaled.context.newPage() };
  }
  const scaled = await openSite(siteFolder,
    { viewport: null, args: [`--force-device-scale-factor=${scale}`] });
  const page = await scaled.context.newPage();
  const cdp = await scaled.context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride',
    { ...viewport, deviceScaleFactor: 0, mobile: false });
  return { scaled, page };
}

// Of the picture `shown` (RGB, `width` x `height`) of the `screen` (RGB, 320x200) in the sharp
// look, the most pixels at one boundary between two Screen columns of different colours that are
// neither column's colour (within 2 levels), in its rows by the row of the Screen each shows.
function mostBlendedAtABoundary(shown, width, height, screen) {
  const near = (a, i, b, j) => [0, 1, 2].every((c) => Math.abs(a[i + c] - b[j + c]) <= 2);
  const across = width / 320;
  let most = 0;
  for (let y = 0; y < height; y += 1) {
    const row = Math.floor(((2 * y + 1) * 200) / (2 * height));
    for (let column = 0; column < 319; column += 1) {
      const left = (row * 320 + column) * 3;
      if (near(screen, left, screen, left + 3)) continue;
      // The pixels within the two columns, the boundary at `edge`.
      const edge = (column + 1) * across;
      let blended = 0;
      for (let x = Math.ceil(edge - across); x < Math.floor(edge + across); x += 1) {
        const at = (y * width + x) * 3;
        if (!near(shown, at, screen, left) && !near(shown, at, screen, left + 3)) blended += 1;
      }
      most = Math.max(most, blended);
    }
  }
  return most;
}

test("sharp is the window's, one blended pixel at most at each column boundary at any scale",
  async () => {
    const frame = 150;
    for (const scale of [1, 2]) {
      const { scaled, page } = await openScaled(scale);
      try {
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(`${scaled.address}?keys=${frame}:Pause`);
        await untilStatus(page, `paused, frame ${frame}`, EndTimeoutMs);
        // Drawn once the program has sent the tables for the picture's size in device pixels.
        await page.waitForFunction(() => {
          const shown = document.getElementById('picture');
          return shown.width === Math.round(shown.getBoundingClientRect().width * devicePixelRatio);
        }, null, { timeout: EndTimeoutMs });
        const { width, height } = await page.evaluate(() => {
          const shown = document.getElementById('picture');
          return { width: shown.width, height: shown.height };
        });
        // The page's screenshot is in device pixels, where the picture starts at a whole one.
        const box = await page.locator('#picture').boundingBox();
        const [left, top] = [box.x, box.y].map((place) => Math.round(place * scale));
        const shown = execFileSync('convert', ['png:-', '-crop', `${width}x${height}+${left}+${top}`,
          '-depth', '8', 'rgb:-'], { input: await page.screenshot(), maxBuffer: 1 << 28 });
        assert.equal(shown.length, width * height * 3, `${scale}: ${width}x${height}`);
        const most = mostBlendedAtABoundary(shown, width, height, await canvasRgb(page));
        assert.ok(most <= 1, `at ${scale}, ${width}x${height}: ${most} blended pixels at a boundary`);
        const window = windowLookRgb('flow32', `${frame}:Esc`, frame, 'sharp', `${width}x${height}`);
        const differing = shown.findIndex((level, i) => Math.abs(level - window[i]) > 1);
        assert.equal(differing, -1, `at ${scale}: pixel ${Math.floor(differing / 3)} differs`);
        assert.deepEqual(errors, []);
      } finally {
        await scaled.stop();
      }
    }
  });

test('a key pressed on the page ends the program', async () => {
  for (const [program, key] of [['flow32', 'Escape'], ['flow16', 'Space']]) {
    const { page, errors } = await open(`?program=${program}`);
    await untilRunning(page, 5, EndTimeoutMs);
    await page.keyboard.press(key);
    assert.equal(await ended(page), 'ended, exit code 0', program);
    assert.deepEqual(errors, []);
    await page.close();
  }
});

test('a key held when the page loses the focus is released', async () => {
  // flow32 ends when Esc is released.
  const { page } = await open('');
  await untilRunning(page, 5, EndTimeoutMs);
  await page.keyboard.down('Escape');
  await page.waitForTimeout(300);
  assert.match(await statusOf(page), /^running/);
  await page.focus('#restart');
  assert.equal(await ended(page), 'ended, exit code 0');
  await page.close();
});

test('a bad address shows its one line, named as the address writes it, and starts nothing',
  async () => {
    const long = 'A'.repeat(50000);  // as long as the server takes an address
    const cases = [
      ['?speed=fast', 'flow32: speed must be a number of frames per second'],
      ['?program=flow16&aspect=wide', 'flow16: aspect must be 4:3 or square'],
      ['?look=blurry', 'look must be sharp, pixels or crt, not "blurry"'],
      ['?keys=5:Nokey', 'unknown key "Nokey"'],
      ['?program=flow64', 'program must be flow32 or flow16, not "flow64"'],
      ['?sped=max', 'sped is not a setting of the page; the settings are program, speed, keys'],
      // Names every script object has are no settings.
      ['?constructor=1', 'constructor is not a setting of the page'],
      ['?__proto__=1', '__proto__ is not a setting of the page'],
      ['?toString=x', 'toString is not a setting of the page'],
      ['?speed=1&speed=2', 'speed is given twice in the address'],
      ['?speed=%ZZ', 'the address must be percent-encoded, not "speed=%ZZ"'],
      // No files: neither a prompt for the terminal nor a read without end.
      ['?keys=@/dev/tty', 'keys=@FILE reads a file and the page has none'],
      ['?keys=@/dev/urandom', 'keys=@FILE reads a file and the page has none'],
      // UTF-8, echoed as it is; control bytes and a newline escaped; a long value cut.
      ['?keys=5:%E2%98%83', 'unknown key "\u2603"'],
      ['?keys=5:%1B%5B2J%00%0Ax', 'unknown key "\\x1b[2J\\x00\\nx"'],
      [`?speed=${long}`, `speed must be a number of frames per second from 0.001 to 1000000, ` +
        `or max, not "${'A'.repeat(80)}..."`],
    ];
    for (const [query, line] of cases) {
      const { page, errors } = await open(query);
      await untilStatus(page, NotStarted, EndTimeoutMs);
      const message = await page.textContent('#message');
      assert.ok(message.includes(line), `${query.slice(0, 100)}: ${message.slice(0, 300)}`);
      assert.equal(message.trim().split('\n').length, 1, message.slice(0, 300));
      assert.ok(message.length < 400 && !message.includes('\0'), message.slice(0, 300));
      assert.doesNotMatch(message, /FLOW_|--help/);
      assert.ok((await canvasRgb(page)).every((byte) => byte === 0), `${query} drew`);
      assert.deepEqual(errors, [], query);
      await page.close();
    }
  });

test('flow16 out of memory ends with the run-time error line', async () => {
  const { page } = await open('?program=flow16&memory=1000');
  assert.match(await ended(page), /^ended, exit code 203: Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\.$/);
  await page.close();
});

test('save picture downloads the Screen as a 320x200 PNG named by its frame, shaped 4:3',
  async () => {
    const { page } = await open('?keys=64:Esc&speed=max');
    await ended(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(download.suggestedFilename(), 'flow32-64.png');
    const file = path.join(mkdtempSync(path.join(tmpdir(), 'flow-save-')), 'picture.png');
    await download.saveAs(file);
    const png = readFileSync(file);
    assert.equal(png.readUInt32BE(16), 320);
    assert.equal(png.readUInt32BE(20), 200);
    // RGB or indexed as Chromium writes it; RGBA, all opaque, as Firefox does.
    assert.ok([2, 3, 6].includes(png[25]), `colour type ${png[25]}: not RGB, indexed or RGBA`);
    const opaque = execFileSync('identify', ['-format', '%[opaque]', file]).toString();
    assert.equal(opaque.toLowerCase(), 'true');
    // The pixels' shape as the captures carry it, which ImageMagick reads back.
    const shape = execFileSync('identify', ['-format', '%x %y', file]).toString();
    assert.match(shape, /^6(\.0+)? 5(\.0+)?$/, shape);
    assertSamePixels(pngRgb(file), await canvasRgb(page));
    rmSync(path.dirname(file), { recursive: true, force: true });
    await page.close();
  });

test('pause is shown in the status and a key resumes the run', async () => {
  const { page, errors } = await open('?keys=20:Pause');
  await untilStatus(page, 'paused, frame 20', EndTimeoutMs);
  await page.keyboard.press('Space');
  await untilRunning(page, 21, EndTimeoutMs);
  await page.keyboard.press('Escape');
  assert.equal(await ended(page), 'ended, exit code 0');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the choice of program starts it with the same settings, and restart loads the page again',
  async () => {
    const { page, errors } = await open('?speed=max&keys=64:Esc');
    await ended(page);
    await page.click('#panel-toggle');
    await page.selectOption('#program', 'flow16');
    assert.equal(await searchOf(page), '?program=flow16&speed=max&keys=64:Esc');
    assert.equal(await ended(page), 'ended, exit code 0');
    assertSamePixels(await canvasRgb(page), nativeCaptureRgb('flow16', '64:Esc', 64));
    await page.evaluate(() => { window.beforeRestart = true; });
    await Promise.all([page.waitForNavigation(), page.click('#restart')]);
    assert.equal(await page.evaluate(() => window.beforeRestart), undefined);
    assert.equal(await ended(page), 'ended, exit code 0');
    assert.equal(await page.inputValue('#program'), 'flow16');
    assert.deepEqual(errors, []);
    await page.close();
  });

test('the site is an app that starts offline after one visit', async () => {
  const own = await openSite(siteFolder);
  try {
    const page = await own.context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(own.address);
    await untilRunning(page, 2, EndTimeoutMs);
    // Only Chromium tells whether it would install the site as an app.
    if (browserName === 'chromium') {
      const cdp = await own.context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    }
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The network gone: the browser offline and the site no longer served.
    await own.context.setOffline(true);
    await own.stopServing();
    await page.goto(`${own.address}?program=flow16&keys=300:Esc`);
    await untilRunning(page, 2, EndTimeoutMs);
    assert.equal(await ended(page), 'ended, exit code 0');
    assert.deepEqual(errors, []);
  } finally {
    await own.stop();
  }
});

// Makes `site` a new build: `change` done to its files, build.json made again as the build makes
// it, and every file as old as `time`, as a host that keeps the files' times would have them.
function newBuild(site, time, change) {
  change();
  execFileSync('cmake', [`-DSITE=${site}`, '-P',
    path.join(root, 'platform/web/page/site_manifest.cmake')]);
  for (const file of readdirSync(site)) utimesSync(path.join(site, file), time, time);
}

test('a new build of the site with old file times is what the page shows, online and offline',
  async () => {
    // Ten days old: the browser's cache would take such files for fresh for a day.
    const tenDaysAgo = new Date(Date.now() - 10 * 24 * 3600 * 1000);
    const copy = mkdtempSync(path.join(tmpdir(), 'flow-site-'));
    cpSync(siteFolder, copy, { recursive: true });
    newBuild(copy, tenDaysAgo, () => {});
    const own = await openSite(copy);
    try {
      const page = await own.context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      // The first build's files in the browser's cache, and kept.
      await page.goto(`${own.address}?program=flow16&keys=300:Esc`);
      assert.match(await ended(page), /^ended, exit code 0/);
      await page.evaluate(() => navigator.serviceWorker.ready);

      // The page's script, the program's thread and the program each say they are new.
      const says = {
        'flow.js': "window.siteMark = 'the second build';",
        'program_worker.js': "postMessage({ line: 'program_worker.js of the second build' });",
        'flow16.js': "postMessage({ line: 'flow16.js of the second build' });",
      };
      newBuild(copy, tenDaysAgo, () => {
        for (const [file, line] of Object.entries(says)) {
          appendFileSync(path.join(copy, file), `\n${line}\n`);
        }
      });
      const newEverywhere = async () => {
        assert.equal(await page.evaluate(() => window.siteMark), 'the second build');
        const message = await page.textContent('#message');
        for (const file of ['program_worker.js', 'flow16.js']) {
          assert.ok(message.includes(`${file} of the second build`), message);
        }
      };
      await page.goto(`${own.address}?program=flow16&keys=300:Esc`);
      assert.match(await ended(page), /^ended, exit code 0/);
      await newEverywhere();

      await own.context.setOffline(true);
      await own.stopServing();
      await page.goto(`${own.address}?program=flow16&keys=300:Esc`);
      assert.match(await ended(page), /^ended, exit code 0/);
      await newEverywhere();
      assert.deepEqual(errors, []);
    } finally {
      await own.stop();
      rmSync(copy, { recursive: true, force: true });
    }
  });

test('on a phone the picture is as wide as the screen, and taps take it full screen and end it',
  onlyIn('chromium', NoTouchScreen), async () => {
    const phone = await openSite(siteFolder, devices['Pixel 7']);
    try {
      for (const program of ['flow32', 'flow16']) {
        const page = await phone.context.newPage();
        await page.goto(`${phone.address}?program=${program}`);
        await untilRunning(page, 5, EndTimeoutMs);
        assert.match(await page.locator('#help').innerText(), /^Tap the picture/);
        const box = await shownBox(page);
        const { width, height } = page.viewportSize();
        assert.ok(width < height && box.width >= 0.95 * width, `${box.width} of ${width}`);
        await page.tap('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement?.id === 'view');
        await page.tap('#picture');
        assert.equal(await ended(page), 'ended, exit code 0', program);
        await page.close();
      }
    } finally {
      await phone.stop();
    }
  });

// The shown picture's scanlines: the mean grey of its even rows against its odd rows', the larger
// over the smaller, about 1 unless the look draws a dark gap between lines.
async function scanlineContrast(page) {
  const rows = await rowMeans(page);
  const [even, odd] = [0, 1].map((parity) => mean(rows.filter((_, row) => row % 2 === parity)));
  return Math.max(even, odd) / Math.min(even, odd);
}

const frameOf = async (page) => Number(/frame (\d+)/.exec(await statusOf(page))?.[1]);

test('a look chosen on the page is drawn at once, kept in the address and after a reload',
  async () => {
    const { page, errors } = await open('?speed=50');
    await page.setViewportSize({ width: 1200, height: 1000 });
    await untilRunning(page, 150, EndTimeoutMs);
    // A speed the list lacks is among its choices as the address gives it.
    assert.equal(await page.inputValue('#speed'), '50');
    await page.click('#panel-toggle');
    await page.selectOption('#look', 'crt');
    assert.equal(await searchOf(page), '?speed=50&look=crt');
    await page.click('#panel-toggle');
    // The same run, drawn with a dark gap between scanlines from its next picture on, once the
    // program has sent the look's tables for the picture's size (the bright parts' glow fills
    // the gaps a little, so the rows' means differ by a few per cent).
    const before = await frameOf(page);
    assert.ok(await page.isVisible('#picture'));
    const crtDrawn = () => page.waitForFunction(
      () => document.getElementById('picture').height === 800, null, { timeout: EndTimeoutMs });
    await crtDrawn();
    assert.ok(await scanlineContrast(page) > 1.03);
    await untilRunning(page, before + 10, EndTimeoutMs);
    await page.reload();
    await untilRunning(page, 150, EndTimeoutMs);
    assert.equal(await page.inputValue('#look'), 'crt');
    await crtDrawn();
    assert.ok(await scanlineContrast(page) > 1.03);
    assert.deepEqual(errors, []);
    await page.close();
  });

test('speed and loop chosen on the page start the program again with them', async () => {
  const { page, errors } = await open('?keys=1500:Esc');
  await untilRunning(page, 5, EndTimeoutMs);
  await page.click('#panel-toggle');
  await page.selectOption('#loop', 'yes');
  await page.selectOption('#speed', 'max');
  assert.equal(await searchOf(page), '?keys=1500:Esc&loop=yes&speed=max');
  // flow32's frame 1500, started again by the loop, as the native program has it.
  assert.equal(await ended(page), 'ended, exit code 0');
  assertSamePixels(await canvasRgb(page),
    nativeCaptureRgb('flow32', '1500:Esc', 1500, { FLOW_LOOP: 'yes' }));
  // Back to the default: the setting leaves the address.
  await page.selectOption('#loop', '');
  assert.equal(await searchOf(page), '?keys=1500:Esc&speed=max');
  assert.equal(await ended(page), 'ended, exit code 0');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a setting the page cannot honour is said in words, and a choice in the panel mends it',
  async () => {
    const { page, errors } = await open('?look=blurry');
    await untilStatus(page, NotStarted, EndTimeoutMs);
    assert.match(await page.textContent('#message'),
      /^flow32: look must be sharp, pixels or crt, not "blurry"\n$/);
    // The settings are open for another choice.
    assert.equal(await page.getAttribute('#panel-toggle', 'aria-expanded'), 'true');
    await page.selectOption('#look', 'pixels');
    assert.equal(await searchOf(page), '?look=pixels');
    await untilRunning(page, 5, EndTimeoutMs);
    assert.equal(await page.textContent('#message'), '');
    assert.ok(await page.isVisible('#screen'));
    assert.deepEqual(errors, []);
    await page.close();
  });

test('a setting given twice in the address is mended by choosing it in the panel', async () => {
  // Each setting of the panel, another value than the first copy's (which the panel shows), the
  // copy's name percent-encoded in one (the program decodes names); the default leaves it out.
  const cases = [
    ['?look=crt&look=pixels', 'look', 'sharp', '?look=sharp'],
    ['?speed=70&keys=9000:Esc&speed=max', 'speed', '35', '?speed=35&keys=9000:Esc'],
    ['?speed=70&speed=max', 'speed', '', ''],
    ['?loop=no&%6Coop=yes', 'loop', 'yes', '?loop=yes'],
    ['?speed=140&program=flow32&program=flow16', 'program', 'flow16', '?speed=140&program=flow16'],
  ];
  for (const [query, name, value, mended] of cases) {
    const { page, errors } = await open(query);
    await untilStatus(page, NotStarted, EndTimeoutMs);
    assert.match(await page.textContent('#message'), /is given twice in the address/, query);
    await page.selectOption(`#${name}`, value);
    assert.equal(await searchOf(page), mended, query);
    await untilRunning(page, 5, EndTimeoutMs);
    assert.equal(await page.textContent('#message'), '', query);
    assert.deepEqual(errors, [], query);
    await page.close();
  }
});

// Every control shown on the page at least 48 CSS pixels each way, so that a finger can take it.
async function assertTouchTargets(page, where) {
  for (const control of await page.locator('button:visible, select:visible').all()) {
    const box = await control.boundingBox();
    const id = await control.getAttribute('id');
    assert.ok(box.width >= 48 && box.height >= 48, `${where}: #${id} is ${box.width}x${box.height}`);
  }
}

test('on a phone held sideways the picture fills the height and the controls wait for a touch',
  onlyIn('chromium', NoTouchScreen), async () => {
    const phone = await openSite(siteFolder,
      { ...devices['Pixel 7'], viewport: { width: 915, height: 412 } });
    try {
      const page = await phone.context.newPage();
      await page.goto(phone.address);
      await untilRunning(page, 5, EndTimeoutMs);
      const box = await shownBox(page);
      assert.ok(box.height >= 0.95 * 412, `${box.width}x${box.height}`);
      // Only the settings button is shown, beside the picture.
      assert.deepEqual(await page.locator('button:visible, select:visible').evaluateAll(
        (shown) => shown.map((control) => control.id)), ['panel-toggle']);
      const toggle = await page.locator('#panel-toggle').boundingBox();
      assert.ok(toggle.x + toggle.width <= box.x, 'the settings button covers the picture');
      await page.tap('#panel-toggle');
      assert.ok(await page.isVisible('#program') && await page.isVisible('#restart'));
      await assertTouchTargets(page, 'sideways');
      await page.tap('#panel-toggle');
      assert.equal(await page.isVisible('#program'), false);
      await page.close();
    } finally {
      await phone.stop();
    }
  });

test('on a phone held sideways the open settings scroll to their end within the screen',
  onlyIn('chromium', NoTouchScreen), async () => {
    // Phones held sideways, as low as they come.
    for (const [width, height] of [[640, 360], [732, 342], [658, 320]]) {
      const phone = await openSite(siteFolder,
        { ...devices['Pixel 7'], viewport: { width, height } });
      try {
        const page = await phone.context.newPage();
        await page.goto(phone.address);
        await untilRunning(page, 5, EndTimeoutMs);
        await page.tap('#panel-toggle');
        // What scrolls the panel (itself or a box it is in) to its end.
        await page.evaluate(() => {
          let scroller = document.getElementById('panel');
          while (scroller && scroller.scrollHeight <= scroller.clientHeight) {
            scroller = scroller.parentElement;
          }
          (scroller ?? document.scrollingElement).scrollTop = scroller?.scrollHeight ?? 1e9;
        });
        const inside = (box) => box.x >= 0 && box.x + box.width <= width && box.y >= 0 &&
          box.y + box.height <= height;
        const control = await page.locator('#loop').boundingBox();
        assert.ok(inside(control), `${width}x${height}: the last control at ${JSON.stringify(control)}`);
        // The help's last line: the bottom of its text.
        const line = await page.evaluate(() => {
          const range = document.createRange();
          range.selectNodeContents(document.getElementById('help'));
          const rects = [...range.getClientRects()].filter((rect) => rect.width > 0);
          const { x, y, width: across, height: high } = rects[rects.length - 1];
          return { x, y, width: across, height: high };
        });
        assert.ok(inside(line), `${width}x${height}: the last line at ${JSON.stringify(line)}`);
        await page.close();
      } finally {
        await phone.stop();
      }
    }
  });

test('on a phone held upright the controls and the help are below the picture',
  onlyIn('chromium', NoTouchScreen), async () => {
    const phone = await openSite(siteFolder,
      { ...devices['Pixel 7'], viewport: { width: 412, height: 915 } });
    try {
      const page = await phone.context.newPage();
      await page.goto(phone.address);
      await untilRunning(page, 5, EndTimeoutMs);
      const box = await shownBox(page);
      assert.ok(box.width >= 0.95 * 412, `${box.width}x${box.height}`);
      for (const below of ['#fullscreen', '#program', '#speed', '#loop', '#help']) {
        const { y } = await page.locator(below).boundingBox();
        assert.ok(y >= box.y + box.height, `${below} at ${y}`);
      }
      assert.equal(await page.isVisible('#panel-toggle'), false);
      await assertTouchTargets(page, 'upright');
      await page.close();
    } finally {
      await phone.stop();
    }
  });

test('axe-core finds nothing serious on a desktop or a phone, the settings open or not',
  async () => {
    const desktop = await open('');
    await untilRunning(desktop.page, 5, EndTimeoutMs);
    await assertTouchTargets(desktop.page, 'desktop');
    assert.deepEqual(await seriousViolations(desktop.page), [], 'desktop');
    await desktop.page.click('#panel-toggle');
    await assertTouchTargets(desktop.page, 'desktop, settings open');
    assert.deepEqual(await seriousViolations(desktop.page), [], 'desktop, settings open');
    await desktop.page.close();
    // The phones where the browser can be one (NoTouchScreen).
    const phones = browserName === 'chromium' ? [[412, 915], [915, 412]] : [];
    for (const [width, height] of phones) {
      const phone = await openSite(siteFolder, { ...devices['Pixel 7'], viewport: { width, height } });
      try {
        const page = await phone.context.newPage();
        await page.goto(phone.address);
        await untilRunning(page, 5, EndTimeoutMs);
        assert.deepEqual(await seriousViolations(page), [], `${width}x${height}`);
        if (width > height) {
          await page.tap('#panel-toggle');
          assert.deepEqual(await seriousViolations(page), [], `${width}x${height}, settings open`);
        }
        await page.close();
      } finally {
        await phone.stop();
      }
    }
  });

test('the keyboard alone leaves the picture, chooses a look and ends the program', async () => {
  const { page, errors } = await open('');
  await untilRunning(page, 5, EndTimeoutMs);
  const focused = () => page.evaluate(() => document.activeElement.id);
  assert.equal(await focused(), 'view');
  // Tab is the browser's: it leaves the picture, and flow32 is not told.
  for (let presses = 0; presses < 6 && await focused() !== 'panel-toggle'; presses++) {
    await page.keyboard.press('Shift+Tab');
  }
  assert.equal(await focused(), 'panel-toggle');
  await page.keyboard.press('Enter');
  assert.equal(await page.getAttribute('#panel-toggle', 'aria-expanded'), 'true');
  for (let presses = 0; presses < 6 && await focused() !== 'look'; presses++) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await focused(), 'look');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await searchOf(page), '?look=crt');
  // Esc closes the settings and gives the focus back to their button.
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#panel'), false);
  assert.equal(await focused(), 'panel-toggle');
  assert.match(await statusOf(page), /^running/);
  for (let presses = 0; presses < 6 && await focused() !== 'view'; presses++) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await focused(), 'view');
  await page.keyboard.press('Escape');
  assert.equal(await ended(page), 'ended, exit code 0');
  assert.deepEqual(errors, []);
  await page.close();
});
