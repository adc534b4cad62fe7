// The page in headless Chromium and in Firefox ESR beside the native programs, on this machine in
// the same run: for each program the size of its .wasm and .js as served and gzipped, and in each
// browser the page's load time to its first frame and its frames per second at speed=max (between
// two changes of its status, which gives the frame shown), each page run paired with a native
// headless run of as many frames, the two in turns and the one that goes first alternating, so
// that a busy machine slows both alike; the ratio is the median of the pairs' (with their range).
// The page is measured in the pixels look, which is the program's own speed, and in the default
// sharp look, which the browsers draw in software here (there is no GPU).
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
  } finally {
    await site.stop();
  }
}
