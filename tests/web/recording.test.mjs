// Recordings at 1600x1200 as a page plays them, in Chromium or Firefox (PAGE_BROWSER): each video
// format recorded by the native flow16 (needs the native build), served on this machine and
// played to its end in a <video> element.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openSite } from './browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const flow16 = path.join(root, 'build/flow16/flow16');
// Each video format's file ending and its name in a test's title.
const Videos = { mp4: 'an MP4', webm: 'a WebM' };
const Frames = 70;

let folder;
let site;

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'flow-recordings-'));
  for (const ending of Object.keys(Videos)) {
    execFileSync(flow16, [], {
      env: { ...process.env, FLOW_VIDEO: 'headless', FLOW_KEYS: `${Frames}:Esc`,
        FLOW_RECORD: path.join(folder, `run.${ending}`), FLOW_RECORD_SIZE: '1600x1200' },
      stdio: 'ignore',
    });
  }
  writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>recordings</title>');
  site = await openSite(folder);
});

after(async () => {
  await site?.stop();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

for (const [ending, video] of Object.entries(Videos)) {
  test(`${video} recorded at 1600x1200 plays to its end at 1600x1200`, async () => {
    const page = await site.context.newPage();
    await page.goto(site.address);
    const played = await page.evaluate((source) => new Promise((resolve, reject) => {
      const video = document.createElement('video');
      video.muted = true;
      video.addEventListener('ended', () => resolve({
        width: video.videoWidth, height: video.videoHeight, seconds: video.duration,
      }));
      video.addEventListener('error', () => reject(new Error(
        `${source} cannot be played: ${video.error?.code} ${video.error?.message}`)));
      video.src = source;
      document.body.append(video);
      video.play().catch(reject);
    }), `run.${ending}`);
    assert.equal(played.width, 1600);
    assert.equal(played.height, 1200);
    assert.ok(Math.abs(played.seconds - Frames / 70) < 0.05, `lasts ${played.seconds} s`);
    await page.close();
  });
}
