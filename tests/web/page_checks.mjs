// What the page's tests read and compare: the canvas's pixels, the native program's captures
// (its build in build/), and axe-core's findings.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const nativeBuild = path.join(root, 'build');

// The canvas as RGB bytes.
export async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < rgba.length; i += 4) {
      binary += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return btoa(binary);
  });
  return Buffer.from(base64, 'base64');
}

// A PNG file's pixels as RGB bytes, by ImageMagick.
export function pngRgb(file) {
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
}

// `use` given the native program's capture of `frame` (a PNG file), run headless with the same key
// script and `variables`.
export function withNativeCapture(program, keys, frame, variables, use) {
  const folder = mkdtempSync(path.join(tmpdir(), 'flow-capture-'));
  try {
    execFileSync(path.join(nativeBuild, program, program), [], {
      env: { ...process.env, FLOW_VIDEO: 'headless', FLOW_KEYS: keys, FLOW_CAPTURE: folder,
        FLOW_CAPTURE_FRAMES: String(frame), ...variables },
      stdio: 'ignore',
    });
    return use(path.join(folder, `${program}-${frame}.png`), folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The native program's capture of `frame`, as RGB bytes.
export function nativeCaptureRgb(program, keys, frame, variables = {}) {
  return withNativeCapture(program, keys, frame, variables, pngRgb);
}

export function assertSamePixels(actual, expected) {
  assert.equal(actual.length, 320 * 200 * 3);
  const differing = actual.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(differing, -1, `first differing byte at pixel ${Math.floor(differing / 3)}`);
}

const axeSource = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)),
  'node_modules/axe-core/axe.min.js'), 'utf8');

// axe-core's serious and critical findings on the page as it stands.
export async function seriousViolations(page) {
  await page.addScriptTag({ content: axeSource });
  const { violations } = await page.evaluate(() => window.axe.run());
  return violations.filter((violation) => ['serious', 'critical'].includes(violation.impact))
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(' ')}`);
}
