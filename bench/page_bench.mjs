// The page in headless Chromium beside the native programs, on this machine in the same run:
// for each program the page's load time to its first frame, and the frames per second at
// speed=max of the page and of a native headless run of as many frames, as medians.
// Needs build-web/site (scripts/web.sh --build-only) and a native build.
// Usage: node bench/page_bench.mjs NATIVE_BUILD_FOLDER [REPETITIONS]
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openSite, untilRunning } from '../tests/web/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const [nativeBuild, repetitionsGiven] = process.argv.slice(2);
const repetitions = Number(repetitionsGiven ?? 5);
const SampleMs = 3000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The frame count and the time of the page, read together.
const sample = (page) => page.evaluate(() => ({
  frame: Number(/frame (\d+)/.exec(document.getElementById('status').textContent)[1]),
  time: performance.now(),
}));

async function pageRun(site, program) {
  const page = await site.context.newPage();
  await page.goto(`${site.address}?program=${program}&speed=max`);
  await untilRunning(page, 1, 30000);
  const loadMs = await page.evaluate(() => performance.getEntriesByName('first frame')[0].startTime);
  const first = await sample(page);
  await page.waitForTimeout(SampleMs);
  const last = await sample(page);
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

const site = await openSite(path.join(root, 'build-web/site'));
try {
  for (const program of ['flow32', 'flow16']) {
    const loads = [];
    const pageRates = [];
    const nativeRates = [];
    for (let repetition = 0; repetition < repetitions; repetition++) {
      const { loadMs, perSecond } = await pageRun(site, program);
      loads.push(loadMs);
      pageRates.push(perSecond);
      nativeRates.push(nativeRate(program, Math.round((perSecond * SampleMs) / 1000)));
    }
    const [load, pageRate, native] = [median(loads), median(pageRates), median(nativeRates)];
    console.log(`${program} page: first frame ${load.toFixed(0)} ms after navigation; ` +
      `speed=max ${pageRate.toFixed(0)} frames/s in headless Chromium, ` +
      `${native.toFixed(0)} native headless, ratio ${(pageRate / native).toFixed(2)}`);
  }
} finally {
  await site.stop();
}
