// The browser tests of the web build (scripts/web --test): the demo presentation played in
// headless Chromium from a server on 127.0.0.1, driven through the page's own keyboard and
// mouse events, each step's canvas compared pixel for pixel with the native headless
// program's shot of the same step; and a balex archive opened in the page, whose files
// must be the bytes that the archive's own extractor writes; and every picker of the page
// (folder, .zip, .EXE) answered through the file chooser. Skipped (exit 0, saying so)
// without chromium or the builds.
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { findChromium, launch, serve } from "./browser.mjs";
import { readPng } from "./png.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const native = process.env.KESTRA_NATIVE_BUILD || join(root, "build");
const web = join(root, "build-web/site");
const demo = join(native, "demo/show");

// Each step: the input-file lines of its actions, then the shot both runs are compared at.
// "wait" lines inside a step are kept by the native run; the page waits as long, in real time.
const Steps = [
  ["intro", ["wait 1500"]],
  ["help", ["key h", "wait 100"]],
  ["help-closed", ["key Enter", "wait 100"]],
  ["next-picture", ["key n", "wait 1000"]],
  ["next-landscape-gif", ["key n", "wait 2000"]],
  ["back-picture", ["key b", "wait 1000"]],
  ["goto-table", ["key g", "wait 500"]],
  ["goto-choose", ["text 8", "wait 100", "key Enter", "wait 1000"]],
  ["key-hot-spot", ["key G", "wait 500"]],
  ["pointer-hot-spot", ["key b", "wait 1000", "key n", "wait 500", "click 140 190", "wait 500"]],
  ["typed-answer", ["key n", "wait 500", "text blue", "wait 100"]],
  ["answer-right", ["key Enter", "wait 500"]],
  // The reader screen opens Live Text scrolling by itself: Esc stops that, Home goes up.
  ["live-text", ["key g", "wait 500", "text 10", "wait 100", "key Enter", "wait 3000", "key Esc",
                 "wait 300", "key Home", "wait 300"]],
  ["live-text-scrolled", ["key PgDn", "wait 300", "key PgDn", "wait 300", "key Down", "wait 300"]],
  ["live-text-closed", ["key Esc", "wait 500"]],
  ["find-hit", ["key f", "wait 100", "text dissolve", "wait 100", "key Enter", "wait 500"]],
  ["find-stopped", ["key Esc", "wait 500"]],
  ["auto", ["key a", "wait 100", "text 3", "wait 100", "key Enter", "wait 1500"]],
  ["auto-stopped", ["key Space", "wait 500"]],
  ["quit-asked", ["key Esc", "wait 300"]],
];

const PuppeteerKeys = { Enter: "Enter", Esc: "Escape", Space: "Space", PgDn: "PageDown",
                        PgUp: "PageUp", Down: "ArrowDown", Up: "ArrowUp" };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let passed = 0, failed = 0;

function check(name, ok, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${!ok && detail ? ": " + detail : ""}`);
}

function skip(why) {
  console.log(`web tests skipped: ${why}`);
  console.log("0 passed, 0 failed, 1 skipped");
  process.exit(0);
}

// The native shots of every step, from one headless run over a copy of the demo.
function nativeShots(work) {
  const show = join(work, "native-show"), shots = join(work, "native-shots");
  cpSync(demo, show, { recursive: true });
  execFileSync("mkdir", ["-p", shots]);
  const lines = Steps.flatMap(([name, actions]) => [...actions, `shot ${name}`]);
  writeFileSync(join(work, "steps.input"), [...lines, "key y", ""].join("\n"));
  try {
    execFileSync(join(native, "bin/kestra"), ["--headless", "--input", join(work, "steps.input"),
      "--shots", shots, "SHOW.CFG"], { cwd: show, stdio: ["ignore", "ignore", "pipe"] });
  } catch (error) {
    if (error.status !== 0) throw new Error("native run failed: " + error.stderr);
  }
  return shots;
}

async function canvasDiff(page, expected) {
  return page.evaluate((b64, width, height) => {
    const canvas = document.getElementById("screen");
    if (canvas.width !== width || canvas.height !== height) return -1;
    const have = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const want = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    let differ = 0;
    for (let i = 0, j = 0; j < want.length; i += 4, j += 3)
      if (have[i] !== want[j] || have[i + 1] !== want[j + 1] || have[i + 2] !== want[j + 2]) differ++;
    return differ;
  }, Buffer.from(expected.rgb).toString("base64"), expected.width, expected.height);
}

// Waits until the canvas shows the expected picture; the last difference otherwise.
async function awaitPicture(page, expected, ms = 20000) {
  const end = Date.now() + ms;
  let differ;
  do {
    differ = await canvasDiff(page, expected);
    if (differ === 0) return 0;
    await sleep(50);
  } while (Date.now() < end);
  return differ;
}

async function act(page, line) {
  const [verb, ...rest] = line.split(" ");
  const value = rest.join(" ");
  if (verb === "wait") return sleep(Number(value) + 200);
  if (verb === "text") return page.keyboard.type(value, { delay: 40 });
  if (verb === "key") return page.keyboard.press(PuppeteerKeys[value] || value);
  if (verb === "click") {
    const [x, y] = rest.map(Number);
    const at = await page.evaluate((x, y) => {
      const c = document.getElementById("screen"), r = c.getBoundingClientRect();
      return [r.left + ((x + 0.5) * r.width) / c.width, r.top + ((y + 0.5) * r.height) / c.height];
    }, x, y);
    return page.mouse.click(at[0], at[1]);
  }
  throw new Error("unknown action " + line);
}

async function walkThrough(browser, server, shots, work) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1300, height: 1060 });
  await page.goto(server.url + "player.html#show=demo/SHOW.CFG");
  for (const [name, actions] of Steps) {
    for (const line of actions) await act(page, line);
    const expected = readPng(join(shots, name + ".png"));
    const differ = await awaitPicture(page, expected);
    if (differ !== 0) await page.screenshot({ path: join(work, "page-" + name + ".png") });
    check(`step ${name}: canvas equals the native shot`, differ === 0,
          differ < 0 ? "another size" : `${differ} pixels differ (page-${name}.png in ${work})`);
  }
  await act(page, "key y");
  await page.waitForFunction(() => kestra.state === "ended", { timeout: 10000 }).then(
    () => check("Quit with Y ends the program", true),
    () => check("Quit with Y ends the program", false));
  await page.close();
}

// balex packs the demo; verto (the archive's own program) unpacks it natively; the page
// opens the archive from beside itself.
async function archive(browser, server, work, shots) {
  const packed = join(work, "pack");
  cpSync(demo, packed, { recursive: true });
  execFileSync(join(native, "bin/balex"), ["*.*", join(server.root, "SHOW")], { cwd: packed, stdio: "ignore" });
  const unpacked = join(work, "verto");
  execFileSync("mkdir", ["-p", unpacked]);
  execFileSync(join(server.root, "SHOW.EXE"), [], { cwd: unpacked, input: "y\ny\n", stdio: ["pipe", "ignore", "ignore"] });
  const page = await browser.newPage();
  await page.setViewport({ width: 1300, height: 1060 });
  await page.goto(server.url + "player.html#show=SHOW.EXE");
  await page.waitForFunction(() => kestra.state === "playing", { timeout: 20000 });
  const inPage = await page.evaluate(() => Object.fromEntries(kestra.files().map(
    (n) => [n, btoa(String.fromCharCode(...kestra.readFile("/show/" + n)))])));
  const names = readdirSync(unpacked).sort();
  check("archive: the page unpacks the files verto writes", JSON.stringify(Object.keys(inPage).sort()) ===
        JSON.stringify(names), Object.keys(inPage).sort().join(" "));
  const differing = names.filter((n) => !inPage[n] ||
    !Buffer.from(inPage[n], "base64").equals(readFileSync(join(unpacked, n))));
  check("archive: every file has verto's bytes", differing.length === 0, differing.join(" "));
  const differ = await awaitPicture(page, readPng(join(shots, "intro.png")));
  check("archive: the unpacked presentation plays its first screen", differ === 0, `${differ} pixels differ`);
  await page.close();
}

// The page's pickers as a visitor uses them: the label clicked, the file chooser answered
// with a folder, a .zip or a self-extracting .EXE of the demo; each must play its first
// screen.
async function pickers(browser, server, work, shots) {
  const folder = join(work, "picked", "show");
  cpSync(demo, folder, { recursive: true });
  rmSync(join(folder, "kestra.files"), { force: true });
  const zip = join(work, "picked", "SHOW.zip");
  execFileSync("python3", ["-m", "zipfile", "-c", zip, ...readdirSync(folder)], { cwd: folder });
  const exe = join(work, "picked", "SHOW");
  execFileSync(join(native, "bin/balex"), ["*.*", exe], { cwd: folder, stdio: "ignore" });
  const picks = [["folder", "#pick-folder", folder], ["zip", "#pick-archive", zip],
                 ["EXE", "#pick-archive", exe + ".EXE"]];
  for (const [name, input, file] of picks) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1300, height: 1060 });
    await page.goto(server.url + "player.html");
    const [chooser] = await Promise.all([
      page.waitForFileChooser({ timeout: 10000 }),
      page.click(`label:has(> ${input})`),
    ]);
    await chooser.accept([file]);
    const playing = await page.waitForFunction(() => kestra.state === "playing",
                                               { timeout: 20000 }).then(() => true, () => false);
    const status = await page.evaluate(() => document.getElementById("status").textContent);
    check(`picker ${name}: the chosen presentation plays`, playing, status);
    if (playing) {
      const differ = await awaitPicture(page, readPng(join(shots, "intro.png")));
      check(`picker ${name}: its first screen is the native shot`, differ === 0,
            `${differ} pixels differ`);
    }
    await page.close();
  }
}

const chromium = findChromium();
if (!chromium) skip("chromium is not on PATH");
for (const need of [join(web, "kestra.wasm"), join(native, "bin/kestra"), join(native, "bin/balex"), demo])
  if (!existsSync(need)) skip(`${need} is missing (run scripts/web)`);

const work = mkdtempSync(join(tmpdir(), "kestra-web-test-"));
const site = join(work, "site");
cpSync(web, site, { recursive: true });
const shots = nativeShots(work);
const server = await serve(site);
server.root = site;
const browser = await launch();
try {
  await walkThrough(browser, server, shots, work);
  await archive(browser, server, work, shots);
  await pickers(browser, server, work, shots);
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
if (failed === 0) rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
