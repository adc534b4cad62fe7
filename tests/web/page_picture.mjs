// The README's picture of the page: flow32 some 150 frames in, in headless Chromium.
// Usage: node page_picture.mjs SITE_FOLDER OUTPUT.png
import { openSite, untilRunning } from './browser.mjs';

const [site, output] = process.argv.slice(2);
const { address, context, stop } = await openSite(site);
try {
  const page = await context.newPage();
  await page.goto(address);
  await untilRunning(page, 150, 30000);
  await page.screenshot({ path: output });
} finally {
  await stop();
}
