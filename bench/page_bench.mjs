// The page in headless Chromium and in Firefox ESR beside the native programs, on this machine in
// the same run: for each program the size of its .wasm and .js as served and gzipped, and in each
// browser the page's load time to its first frame and its frames per second at speed=max (between
// two changes of its status, which gives the frame shown), each page run paired with a native
// headless run of as many frames, the two in turns and the one that goes first alternating, so
// that a busy machine slows both alike; the ratio is the median of the pairs' (with their range).
// The page is measured in the pixels look, which is the program's own speed, and in the default
// sharp look, which the browsers draw in software here (there is no GPU).
// Study mode on the page: the time from a study button to the picture of the frame it asks for
// drawn on the canvas, for one step back and for seeks to frames drawn at random up to 700
// (flow32) and 5,000 (flow16), each paired in turns with a native headless run to the same frame.
// Needs build-web/site (scripts/web.sh --build-only) and a native build.
// Usage: node bench/page_bench.mjs NATIVE_BUILD_FOLDER [REPETITIONS]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { nextFrameShown, openSite, untilRunning } from '../tests/web/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const [nativeBuild, repetitionsGiven] = process.argv.slice(2);
const repetitions = Number(repetitionsGiven ?? 5);
const SampleMs = 3000;
const Looks = ['pixels', 'sharp'];
const Browsers = { chromium: 'Chromium', firefox: 'Firefox ESR' };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function pageRun(site, program, look) {
  const page = await site.context.newPage();
  await page.goto(`${site.address}?program=${program}&speed=max&look=${look}`);
  await untilRunning(page, 1, 30000);
  const loadMs = await page.evaluate(() => performance.getEntriesByName('first frame')[0].startTime);
  const first = await nextFrameShown(page);
  await page.waitForTimeout(SampleMs);
  const last = await nextFrameShown(page);
  await page.close();
  return { loadMs, perSecond: ((last.frame - first.frame) * 1000) / (last.time - first.time) };
}

function nativeRate(program, frames) {
  const start = process.hrtime.bigint();
  execFileSync(path.join(nativeBuild, program, program), [], {
    env: { ...process.env, FLOW_VIDEO: 'headless', FLOW_KEYS: `${frames}:Esc` },
    stdio: 'ignore',
  });
  return (frames * 1e9) / Number(process.hrtime.bigint() - start);
}

// Milliseconds for a native headless run to `frame`.
function nativeRunMs(program, frame) {
  const start = process.hrtime.bigint();
  execFileSync(path.join(nativeBuild, program, program), [], {
    env: { ...process.env, FLOW_VIDEO: 'headless', FLOW_KEYS: `${frame}:Esc` },
    stdio: 'ignore',
  });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const siteFolder = path.join(root, 'build-web/site');

// "412 KB (134 KB gzipped)": the file as served, and gzipped at the highest level.
function fileSize(name) {
  const bytes = readFileSync(path.join(siteFolder, name));
  const kb = (count) => `${(count / 1000).toFixed(0)} KB`;
  return `${kb(bytes.length)} (${kb(gzipSync(bytes, { level: 9 }).length)} gzipped)`;
}

for (const program of ['flow32', 'flow16']) {
  console.log(`${program} page files: .wasm ${fileSize(`${program}.wasm`)}, ` +
    `.js ${fileSize(`${program}.js`)}`);
}
// One page run and one native run of as many frames as the page ran before (the first pair starts
// with the page, so there is a count to run), `pageFirst` saying which goes first.
async function pair(site, program, look, pageFirst, frames) {
  let page, native;
  if (pageFirst) {
    page = await pageRun(site, program, look);
    native = nativeRate(program, Math.round((page.perSecond * SampleMs) / 1000));
  } else {
    native = nativeRate(program, frames);
    page = await pageRun(site, program, look);
  }
  return { ...page, native, ratio: page.perSecond / native };
}

const ratioText = (ratios) => {
  const sorted = [...ratios].sort((a, b) => a - b);
  return `${median(ratios).toFixed(2)} of native (pairs ${sorted[0].toFixed(2)}-` +
    `${sorted.at(-1).toFixed(2)})`;
};

const StudySeekRange = { flow32: 700, flow16: 5000 };
const StudySeeks = 3 * repetitions;

// Milliseconds from a click on `selector` to the canvas drawn with `frame`.
const clickToFrameMs = (page, selector, frame) => page.evaluate(({ selector, frame }) =>
  new Promise((resolve) => {
    const screen = document.getElementById('screen');
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (screen.dataset.frame !== String(frame)) return;
      observer.disconnect();
      resolve(performance.now() - start);
    });
    observer.observe(screen, { attributes: true, attributeFilter: ['data-frame'] });
    document.querySelector(selector).click();
  }), { selector, frame });

// A page timing and a native headless run to the same frame, in turns, `pageFirst` saying which
// goes first.
async function studyPair(program, frame, pageFirst, timePage) {
  let page, native;
  if (pageFirst) {
    page = await timePage();
    native = nativeRunMs(program, frame);
  } else {
    native = nativeRunMs(program, frame);
    page = await timePage();
  }
  return { page, native, ratio: page / native };
}

// "3.1 ms median (at most 9.0 ms), 0.02 of a native headless run to that frame (pairs
// 0.01-0.09), which took 150 ms".
const timesText = (runs) => {
  const pages = runs.map((run) => run.page);
  const ratios = runs.map((run) => run.ratio).sort((a, b) => a - b);
  return `${median(pages).toFixed(1)} ms median (at most ${Math.max(...pages).toFixed(1)} ms), ` +
    `${median(ratios).toFixed(2)} of a native headless run to that frame (pairs ` +
    `${ratios[0].toFixed(2)}-${ratios.at(-1).toFixed(2)}), which took ` +
    `${median(runs.map((run) => run.native)).toFixed(0)} ms`;
};

// Seeks with the frame field and Go to frames drawn at random (the same ones each run) up to
// `farthest`, each followed by one step back, on a page opened in study mode at frame 1.
async function studyTimes(site, program, farthest) {
  const page = await site.context.newPage();
  await page.goto(`${site.address}?program=${program}&study=1`);
  await page.waitForFunction(() => document.getElementById('screen').dataset.frame === '1' &&
    /held$/.test(document.getElementById('status').textContent), null, { timeout: 30000 });
  let random = 1;
  let held = 1;
  const seeks = [];
  const backs = [];
  for (let i = 0; i < StudySeeks; i++) {
    random = (random * 48271) % 2147483647;
    let frame = 2 + (random % (farthest - 1));
    if (frame === held) frame = frame === 2 ? 3 : frame - 1;
    await page.fill('#study-frame', String(frame));
    seeks.push(await studyPair(program, frame, i % 2 === 0,
      () => clickToFrameMs(page, '#study-go', frame)));
    backs.push(await studyPair(program, frame - 1, i % 2 === 1,
      () => clickToFrameMs(page, 'button[aria-label="1 frame back"]', frame - 1)));
    held = frame - 1;
  }
  await page.close();
  return `one step back ${timesText(backs)}; a seek to a frame up to ${farthest} ` +
    `${timesText(seeks)}`;
}

for (const [browser, name] of Object.entries(Browsers)) {
  const site = await openSite(siteFolder, undefined, browser);
  try {
    for (const program of ['flow32', 'flow16']) {
      const loads = [];
      const pairs = Object.fromEntries(Looks.map((look) => [look, []]));
      let frames = 0;
      for (let repetition = 0; repetition < repetitions; repetition++) {
        for (const look of Looks) {
          const run = await pair(site, program, look, frames === 0 || repetition % 2 === 0, frames);
          frames = Math.round((run.perSecond * SampleMs) / 1000);
          if (look === 'pixels') loads.push(run.loadMs);
          pairs[look].push(run);
        }
      }
      const looks = Looks.map((look) => {
        const runs = pairs[look];
        return `look=${look} ${median(runs.map((run) => run.perSecond)).toFixed(0)} frames/s, ` +
          ratioText(runs.map((run) => run.ratio));
      });
      const native = median(Looks.flatMap((look) => pairs[look].map((run) => run.native)));
      console.log(`${program} page in ${name}: first frame ${median(loads).toFixed(0)} ms after ` +
        `navigation; speed=max ${looks.join(', ')}; native headless ${native.toFixed(0)} frames/s`);
    }
    for (const [program, farthest] of Object.entries(StudySeekRange)) {
      console.log(`${program} page study in ${name}: ${await studyTimes(site, program, farthest)}`);
    }
  } finally {
    await site.stop();
  }
}
