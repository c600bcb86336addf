// Opens a screen page of an export in headless Chromium over the DevTools protocol (a pipe,
// Node's standard library only), checks the picture is shown at its 4:3 size with its
// links, clicks at the centre of a hot-spot and waits for the target screen's page.
//
//   node BrowserClick.mjs CHROMIUM PROFILE_DIR PAGE_URL SHOT.png
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const [chromium, profile, pageUrl, shotPath] = process.argv.slice(2);
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
  '--remote-debugging-pipe', '--window-size=1100,1000', 'about:blank'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];

let nextId = 1, buffered = '';
const waiting = new Map(), listeners = [];
fromBrowser.on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (message.id && waiting.has(message.id)) {
      const { resolve, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
    } else {
      for (const l of listeners) l(message);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
// Ends the browser and waits until it has gone, so that none of its processes still
// writes into the profile folder when the caller removes it.
const exited = new Promise((resolve) => browser.on('exit', resolve));
async function finish(status) {
  toBrowser.write(JSON.stringify({ id: nextId++, method: 'Browser.close' }) + '\0');
  const killer = setTimeout(() => browser.kill('SIGKILL'), 10000);
  await exited;
  clearTimeout(killer);
  process.exit(status);
}
// Never returns: the program ends once the browser has gone.
async function fail(why) {
  console.error(`browser check: ${why}`);
  await finish(1);
}
const timer = setTimeout(() => fail('no answer within 60 s'), 60000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
const evaluate = async (expression) =>
  (await send('Runtime.evaluate', { expression, returnByValue: true }, sessionId)).result.value;
// While the page navigates, an evaluation may be cut off by the navigation: that counts as
// "not yet" for the loops that wait for a page.
const evaluateWhileLoading = (expression) => evaluate(expression).catch(() => undefined);
async function load(url) {
  await send('Page.navigate', { url }, sessionId);
  for (let i = 0; i < 200; i++) {
    if (await evaluateWhileLoading(`document.readyState === 'complete' && location.href === ${JSON.stringify(url)}`)) return;
    await sleep(50);
  }
  await fail(`${url} did not load`);
}
await send('Page.enable', {}, sessionId);
await load(pageUrl);

const facts = await evaluate(`(() => {
  const img = document.querySelector('img[usemap]');
  const area = document.querySelector('map area');
  if (!img || !area) return null;
  const r = img.getBoundingClientRect();
  const [x1, y1, x2, y2] = area.coords.split(',').map(Number);
  return { natural: [img.naturalWidth, img.naturalHeight], shown: [r.width, r.height],
           click: [r.left + (x1 + x2) / 2, r.top + (y1 + y2) / 2], href: area.href,
           bar: [...document.querySelectorAll('nav.bar a')].map(a => a.textContent),
           keys: document.querySelectorAll('ul.keys a').length };
})()`);
if (!facts) await fail('no picture with an image map on the page');
const [w, h] = facts.natural;
if (!(w > 0 && w * 3 === h * 4)) await fail(`the picture is ${w} x ${h}, not 4:3`);
if (facts.shown[0] !== w || facts.shown[1] !== h) await fail(`the picture is shown at ${facts.shown}`);
if (!facts.bar.includes('Goto')) await fail(`the menu bar has ${facts.bar}`);
const shot = await send('Page.captureScreenshot', { format: 'png' }, sessionId);
writeFileSync(shotPath, Buffer.from(shot.data, 'base64'));

const [x, y] = facts.click;
// The release starts the navigation, which may cut off the answer to it; the loop below
// tells whether the click arrived.
for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
  await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 }, sessionId)
    .catch(() => undefined);
for (let i = 0; i < 200; i++) {
  const href = await evaluateWhileLoading('location.href');
  if (href === facts.href && (await evaluateWhileLoading("document.readyState === 'complete'"))) {
    const title = await evaluate('document.title');
    console.log(`clicked (${x}, ${y}) on ${pageUrl}: now on ${href} (${title}); ${facts.keys} key links`);
    clearTimeout(timer);
    await finish(0);
  }
  await sleep(50);
}
await fail(`the click at (${x}, ${y}) did not open ${facts.href}`);
