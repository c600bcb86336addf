// The browser tests of the web build (scripts/web --test): the demo presentation played in
// headless Chromium from a server on 127.0.0.1, driven through the page's own keyboard and
// mouse events, each step's canvas compared pixel for pixel with the native headless
// program's shot of the same step; and a balex archive opened in the page, whose files
// must be the bytes that the archive's own extractor writes; and every picker of the page
// (folder, .zip, .EXE) answered through the file chooser; and the trace of a headless run
// in the page, which must be the native program's. Skipped (exit 0, saying so)
// without chromium or the builds.
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync }
  from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { findChromium, launch, serve } from "./browser.mjs";
import { readPng } from "./png.mjs";
import { act, awaitPicture, check, nativeShots, playSteps, skip, tally } from "./steps.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const native = process.env.KESTRA_NATIVE_BUILD || join(root, "build");
const web = join(root, "build-web/site");
const demo = join(native, "demo/show");

// Each step: the input-file lines of its actions, then the shot both runs are compared at.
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
  // AutoScroll, ended by the first of two keys that reach the page together though typed
  // 60 ms apart: the second is a page down, as natively.
  ["live-text-autoscroll-ended", ["key 1", "wait 300", "together PgDn PgDn", "wait 500"]],
  ["live-text-closed", ["key Esc", "wait 500"]],
  ["find-hit", ["key f", "wait 100", "text dissolve", "wait 100", "key Enter", "wait 500"]],
  ["find-stopped", ["key Esc", "wait 500"]],
  ["auto", ["key a", "wait 100", "text 3", "wait 100", "key Enter", "wait 1500"]],
  ["auto-stopped", ["key Space", "wait 500"]],
  ["quit-asked", ["key Esc", "wait 300"]],
];

async function walkThrough(browser, server, shots, work) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1300, height: 1060 });
  await page.goto(server.url + "player.html#show=demo/SHOW.CFG");
  await playSteps(page, Steps, shots, work);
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

// A headless run in the page with #trace writes the native program's trace, line for line.
async function trace(browser, server, work) {
  const input = "wait 1500\nkey n\nwait 1000\nkey b\nwait 500\nkey Esc\nkey y\n";
  writeFileSync(join(server.root, "trace.input"), input);
  const folder = join(work, "traced");
  cpSync(demo, folder, { recursive: true });
  writeFileSync(join(folder, "trace.input"), input);
  execFileSync(join(native, "bin/kestra"),
               ["--headless", "--input", "trace.input", "--trace", "native.trace", "SHOW.CFG"],
               { cwd: folder, stdio: "ignore" });
  const page = await browser.newPage();
  await page.goto(server.url + "player.html#show=demo/SHOW.CFG#headless#input=trace.input#trace");
  const ended = await page.waitForFunction(() => kestra.state === "ended", { timeout: 30000 })
    .then(() => true, () => false);
  const inPage = ended ? await page.evaluate(
    () => new TextDecoder().decode(kestra.readFile("/kestra.trace"))) : "";
  const expected = readFileSync(join(folder, "native.trace"), "utf8");
  check("trace: the page's trace is the native program's",
        ended && expected.startsWith("screen ") && inPage === expected,
        ended ? `${inPage.split("\n").length} lines, native ${expected.split("\n").length}`
              : "the run did not end");
  await page.close();
}

const chromium = findChromium();
if (!chromium) skip("web tests", "chromium is not on PATH");
for (const need of [join(web, "kestra.wasm"), join(native, "bin/kestra"), join(native, "bin/balex"), demo])
  if (!existsSync(need)) skip("web tests", `${need} is missing (run scripts/web)`);

const work = mkdtempSync(join(tmpdir(), "kestra-web-test-"));
const site = join(work, "site");
cpSync(web, site, { recursive: true });
const shots = nativeShots(join(native, "bin/kestra"), demo, "SHOW.CFG", Steps, work);
const server = await serve(site);
server.root = site;
const browser = await launch();
try {
  await walkThrough(browser, server, shots, work);
  await archive(browser, server, work, shots);
  await pickers(browser, server, work, shots);
  await trace(browser, server, work);
} finally {
  await browser.close();
  server.close();
}
console.log(`${tally.passed} passed, ${tally.failed} failed`);
if (tally.failed === 0) rmSync(work, { recursive: true, force: true });
process.exit(tally.failed ? 1 : 0);
