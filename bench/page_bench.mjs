// The page in headless Chromium beside the native programs, on this machine in the same run:
// for each program the size of its .wasm and .js as served and gzipped, the page's load time to
// its first frame, and the frames per second at speed=max of the page (between two changes of its
// status, which gives the frame shown) and of a native headless run of as many frames, as medians. The page is
// measured in the pixels look, which is the program's own speed, and in the default sharp look,
// whose WebGL drawing headless Chromium does in software here (it has no GPU).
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
const site = await openSite(siteFolder);
try {
  for (const program of ['flow32', 'flow16']) {
    const loads = [];
    const pageRates = Object.fromEntries(Looks.map((look) => [look, []]));
    const nativeRates = [];
    // Each repetition runs the page in each look and the native program one after the other,
    // so that a busy machine slows all alike.
    for (let repetition = 0; repetition < repetitions; repetition++) {
      for (const look of Looks) {
        const { loadMs, perSecond } = await pageRun(site, program, look);
        if (look === 'pixels') {
          loads.push(loadMs);
          nativeRates.push(nativeRate(program, Math.round((perSecond * SampleMs) / 1000)));
        }
        pageRates[look].push(perSecond);
      }
    }
    const native = median(nativeRates);
    const looks = Looks.map((look) => {
      const rate = median(pageRates[look]);
      return `look=${look} ${rate.toFixed(0)} frames/s, ratio ${(rate / native).toFixed(2)}`;
    });
    console.log(`${program} page: first frame ${median(loads).toFixed(0)} ms after navigation; ` +
      `speed=max in headless Chromium ${looks.join(', ')}; native headless ` +
      `${native.toFixed(0)} frames/s`);
  }
} finally {
  await site.stop();
}
