// The README's picture of the page: flow32 held by Pause at frame 150, in headless Chromium, so
// that it is the same picture every time.
// Usage: node page_picture.mjs SITE_FOLDER OUTPUT.png
import { openSite, untilStatus } from './browser.mjs';

const frame = 150;
const [site, output] = process.argv.slice(2);
const { address, context, stop } = await openSite(site);
try {
  const page = await context.newPage();
  await page.goto(`${address}?keys=${frame}:Pause`);
  await untilStatus(page, `paused, frame ${frame}`, 30000);
  await page.screenshot({ path: output });
} finally {
  await stop();
}
