// Study mode on the page in Chromium or Firefox (PAGE_BROWSER): the frames it holds against the
// native programs' captures, its inspector, overlays, split view and link, the keyboard alone and
// touch, and the frame hashes. Needs build-web/site (scripts/web.sh --build-only) and the native
// build.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { devices } from 'playwright-core';
import { browserName, onlyIn, openSite } from './browser.mjs';
import {
  assertSamePixels, canvasRgb, nativeCaptureRgb, seriousViolations,
} from './page_checks.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const siteFolder = path.join(root, 'build-web/site');
const TimeoutMs = 60000;

let site;

before(async () => {
  site = await openSite(siteFolder);
});

after(async () => {
  await site?.stop();
});

async function open(query, where = site) {
  const page = await where.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(where.address + query);
  return { page, errors };
}

// Until the page holds `frame` in study mode, its picture drawn.
async function untilHeld(page, frame) {
  await page.waitForFunction((wanted) => {
    const status = document.getElementById('status').textContent;
    return status === `study, frame ${wanted}, held` &&
      document.getElementById('screen').dataset.frame === String(wanted);
  }, frame, { timeout: TimeoutMs });
}

// The native program's picture of `frame`, held there by study mode as a headless run ends.
const nativeFrame = (program, frame) => nativeCaptureRgb(program, `${frame}:Esc`, frame);

// The inspector's lines.
const inspectorLines = (page) => page.$$eval('#inspector li', (items) => items.map((item) => item.textContent));

// The picture shown (in its look, under any overlay).
const shownBox = (page) => page.locator('#view canvas:not(.hidden):not(#overlay-picture)').boundingBox();

// The point of the shown picture at Screen pixel (x, y), for a pointer.
async function screenPoint(page, x, y) {
  const box = await shownBox(page);
  return { x: box.x + ((x + 0.5) * box.width) / 320, y: box.y + ((y + 0.5) * box.height) / 200 };
}

test('study=N and the buttons hold exactly the frames named, equal to the native captures',
  async () => {
    const { page, errors } = await open('?study=150');
    await untilHeld(page, 150);
    assertSamePixels(await canvasRgb(page), nativeFrame('flow32', 150));
    await page.click('button[aria-label="1 frame back"]');
    await untilHeld(page, 149);
    assertSamePixels(await canvasRgb(page), nativeFrame('flow32', 149));
    await page.fill('#study-frame', '633');
    await page.click('#study-go');
    await untilHeld(page, 633);
    assertSamePixels(await canvasRgb(page), nativeFrame('flow32', 633));
    await page.click('button[aria-label="Frame 1"]');
    await untilHeld(page, 1);
    assertSamePixels(await canvasRgb(page), nativeFrame('flow32', 1));
    // The timeline seeks too, and the address follows the frame held.
    await page.fill('#study-timeline', '700');
    await untilHeld(page, 700);
    assert.match(await page.evaluate(() => window.location.search), /study=700/);
    // Play moves on; Hold holds again; leaving runs the program on from there, without study=.
    await page.click('#study-play');
    await page.waitForFunction(() => /playing at 1x/.test(document.getElementById('status').textContent));
    await page.click('#study-play');
    await page.waitForFunction(() => /held$/.test(document.getElementById('status').textContent));
    await page.click('#study-leave');
    await page.waitForFunction(() => /^running/.test(document.getElementById('status').textContent));
    assert.doesNotMatch(await page.evaluate(() => window.location.search), /study=/);
    // A second Leave, sent after study mode has gone, is dropped: flow32 runs on.
    await page.click('#study-toggle');
    await page.waitForFunction(() => /^study/.test(document.getElementById('status').textContent));
    await page.evaluate(() => {
      document.getElementById('study-leave').click();
      document.getElementById('study-leave').click();
    });
    await page.waitForFunction(() => /^running/.test(document.getElementById('status').textContent));
    await page.waitForTimeout(300);
    assert.match(await page.textContent('#status'), /^running/);
    assert.deepEqual(errors, []);
    await page.close();
  });

// Where the program starts again (flow32's picture settles after frames 352 and 704; flow16's
// cycle is bounded to 350 frames here), each frame reached is the headless run's frame of that
// number with the same loop settings: after a start again, back before it, and two starts on.
test('across a loop start again, study=N and the buttons hold the headless frames', async () => {
  const cases = [
    { program: 'flow32', query: 'loop=yes&loop_bound=none', variables: { FLOW_LOOP_BOUND: 'none' } },
    { program: 'flow16', query: 'loop=yes&loop_bound=5', variables: { FLOW_LOOP_BOUND: '5' } },
  ];
  for (const { program, query, variables } of cases) {
    const native = (frame) => nativeCaptureRgb(program, `${frame}:Esc`, frame,
      { FLOW_LOOP: 'yes', ...variables });
    const { page, errors } = await open(`?program=${program}&${query}&study=400`);
    await untilHeld(page, 400);
    assertSamePixels(await canvasRgb(page), native(400));
    await page.click('button[aria-label="70 frames back"]');
    await untilHeld(page, 330);
    assertSamePixels(await canvasRgb(page), native(330));
    await page.fill('#study-frame', '710');
    await page.click('#study-go');
    await untilHeld(page, 710);
    assertSamePixels(await canvasRgb(page), native(710));
    assert.deepEqual(errors, [], program);
    await page.close();
  }
});

test('the inspector tells why a pixel has its value, and overlays, split and link go with it',
  async () => {
    const { page, errors } = await open('?study=64');
    await untilHeld(page, 64);
    // A valley cell near the middle, and a border cell.
    const middle = await screenPoint(page, 160, 100);
    await page.mouse.click(middle.x, middle.y);
    await page.waitForFunction(() => document.querySelectorAll('#inspector li').length > 4);
    const lines = await inspectorLines(page);
    assert.equal(lines[0], 'frame 64, pixel (160, 100)');
    assert.equal(lines[1], 'cell (160, 100), index 32160');
    const value = Number(/^value (\d+)/.exec(lines[2])[1]);
    const division = lines.find((line) => line.startsWith('('));
    const [, own, sum, bias, n, result] =
      /^\((\d+) \+ (\d+) ([+-] \d+)\) \/ \((\d) \+ 1\) = (\d+)/.exec(division);
    assert.equal(Math.trunc((Number(own) + Number(sum) + Number(bias.replace(' ', ''))) /
      (Number(n) + 1)), Number(result));
    assert.equal(Number(result), value);
    assert.equal(await page.$$eval('#inspector .mark .counts', (marks) => marks.length), Number(n));
    const corner = await screenPoint(page, 0, 0);
    await page.mouse.click(corner.x, corner.y);
    await page.waitForFunction(() => /border cell/.test(document.getElementById('inspector').textContent));
    // Overlays: a choice, its legend, the address; the split view's divider dragged.
    await page.selectOption('#overlay', 'neighbours');
    await page.waitForFunction(() => !document.getElementById('overlay-picture').classList.contains('hidden'));
    assert.equal(await page.$$eval('#legend .swatch', (swatches) => swatches.length), 10);
    await page.check('#split');
    const divider = await page.locator('#divider').boundingBox();
    await page.mouse.move(divider.x + divider.width / 2, divider.y + divider.height / 2);
    await page.mouse.down();
    const box = await shownBox(page);
    await page.mouse.move(box.x + box.width * 0.25, divider.y + divider.height / 2, { steps: 4 });
    await page.mouse.up();
    const search = await page.evaluate(() => window.location.search);
    assert.match(search, /overlay=neighbours/);
    assert.match(search, /split=2[45]/);
    // The link to the moment opens it in a browser of its own: the same frame, the same pixels.
    if (browserName === 'chromium') {
      await site.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    }
    await page.click('#copy-link');
    await page.waitForFunction(() => document.getElementById('copy-state').textContent !== '');
    const link = await page.inputValue('#study-link');
    if (browserName === 'chromium') {
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
    }
    // The overlay's pixels, as a digest.
    const overlayOf = (shown) => shown.evaluate(async () => {
      const pixels = document.getElementById('overlay-picture').getContext('2d')
        .getImageData(0, 0, 320, 200).data;
      const digest = await crypto.subtle.digest('SHA-256', pixels);
      return Array.from(new Uint8Array(digest)).join(',');
    });
    const fresh = await openSite(siteFolder);
    try {
      const opened = await fresh.context.newPage();
      await opened.goto(link);
      await untilHeld(opened, 64);
      await opened.waitForFunction(() => document.getElementById('overlay-picture').dataset.frame === '64');
      assertSamePixels(await canvasRgb(opened), await canvasRgb(page));
      assert.equal(await overlayOf(opened), await overlayOf(page));
      assert.equal(await opened.isChecked('#split'), true);
    } finally {
      await fresh.stop();
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

test('the keyboard alone studies: F2, steps, G and a frame, Home, O and V, Esc', async () => {
  const { page, errors } = await open('?program=flow16');
  await page.waitForFunction(() => /^running, frame \d+/.test(document.getElementById('status').textContent));
  await page.keyboard.press('F2');
  await page.waitForFunction(() => /^study, frame \d+, held$/.test(document.getElementById('status').textContent));
  for (const key of ['G', '2', '0', '0', '0', 'Enter']) await page.keyboard.press(key);
  await untilHeld(page, 2000);
  assertSamePixels(await canvasRgb(page), nativeFrame('flow16', 2000));
  await page.keyboard.press('ArrowLeft');
  await untilHeld(page, 1999);
  assertSamePixels(await canvasRgb(page), nativeFrame('flow16', 1999));
  await page.keyboard.press('Shift+ArrowRight');
  await untilHeld(page, 2009);
  await page.keyboard.press('PageUp');
  await untilHeld(page, 1939);
  await page.keyboard.press('Home');
  await untilHeld(page, 1);
  await page.keyboard.press('KeyO');
  assert.match(await page.evaluate(() => window.location.search), /overlay=heights/);
  await page.keyboard.press('KeyV');
  assert.equal(await page.isVisible('#divider'), true);
  // None of those keys ended flow16, which any key ends; Esc leaves study mode and it runs on.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => /^running/.test(document.getElementById('status').textContent));
  assert.equal(await page.isVisible('#study'), false);
  assert.deepEqual(errors, []);
  await page.close();
});

test('on a phone a tap studies, steps and inspects, and never ends the program',
  onlyIn('chromium', "Firefox's WebDriver BiDi cannot make the page a touch screen"), async () => {
    for (const viewport of [{ width: 412, height: 915 }, { width: 915, height: 412 }]) {
      const phone = await openSite(siteFolder, { ...devices['Pixel 7'], viewport });
      try {
        const { page, errors } = await open('?study=100', phone);
        await untilHeld(page, 100);
        await page.tap('button[aria-label="1 frame on"]');
        await untilHeld(page, 101);
        const point = await screenPoint(page, 160, 100);
        await page.touchscreen.tap(point.x, point.y);
        await page.waitForFunction(() => /frame 101, pixel \(16\d, 10\d\)/.test(document.getElementById('inspector').textContent));
        assert.match(await page.textContent('#status'), /^study, frame 101/);
        assert.deepEqual(await seriousViolations(page), [], `${viewport.width}x${viewport.height}`);
        assert.deepEqual(errors, []);
        await page.close();
      } finally {
        await phone.stop();
      }
    }
  });

test('axe-core finds nothing serious in study mode, inspector, legend and split shown', async () => {
  const { page } = await open('?study=64&overlay=neighbours&split=50');
  await untilHeld(page, 64);
  const point = await screenPoint(page, 100, 80);
  await page.mouse.click(point.x, point.y);
  await page.waitForSelector('#inspector:not([hidden])');
  assert.deepEqual(await seriousViolations(page), []);
  await page.close();
});

// The palette indices of an 8-bit indexed PNG as the captures are written: unfiltered rows.
function pngIndices(file) {
  const png = readFileSync(file);
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const rows = inflateSync(Buffer.concat(chunks));
  const indices = Buffer.alloc(320 * 200);
  for (let y = 0; y < 200; y++) {
    assert.equal(rows[y * 321], 0, 'an unfiltered row');
    rows.copy(indices, y * 320, y * 321 + 1, (y + 1) * 321);
  }
  return indices;
}

test('the page saves the list of frame hashes, one line a frame, equal to the golden frames',
  async () => {
    const { page } = await open('?keys=700:Esc&speed=max&hashes=yes');
    await page.waitForFunction(() => /^ended/.test(document.getElementById('status').textContent),
      null, { timeout: TimeoutMs });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-hashes')]);
    assert.equal(download.suggestedFilename(), 'flow32-hashes.txt');
    const folder = mkdtempSync(path.join(tmpdir(), 'flow-hashes-'));
    await download.saveAs(path.join(folder, 'hashes.txt'));
    const lines = readFileSync(path.join(folder, 'hashes.txt'), 'utf8').trimEnd().split('\n');
    rmSync(folder, { recursive: true, force: true });
    assert.equal(lines.length, 700);
    lines.forEach((line, i) => assert.match(line, new RegExp(`^frame ${i + 1} sha256 [0-9a-f]{64}$`)));
    for (const frame of [63, 64, 200, 633, 634]) {
      const golden = path.join(root, `tests/flow32/golden/flow32-${frame}.png`);
      const hash = createHash('sha256').update(pngIndices(golden)).digest('hex');
      assert.equal(lines[frame - 1], `frame ${frame} sha256 ${hash}`);
    }
    await page.close();
  });
