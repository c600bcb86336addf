// The web player and kestra --publish as installed (scripts/package runs this on the
// unpacked package): PREFIX/bin/kestra, PREFIX/share/kestra/web and PREFIX/share/kestra/demo.
//   node web/test/publish.mjs PREFIX
// The installed player plays the installed demo from a server of its folder on 127.0.0.1;
// the demo published from its installed place plays from a server of the site, index.html
// at once, screens chosen with keys and a click, each canvas compared with the native
// headless shot of the same step; the site's pages link back to it; the site opened over
// file:// plays too. Skipped (exit 0) without chromium.
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { findChromium, launch, serve } from "./browser.mjs";
import { readPng } from "./png.mjs";
import { awaitPicture, check, nativeShots, playSteps, skip, tally } from "./steps.mjs";

const prefix = resolve(process.argv[2] || "");
const kestra = join(prefix, "bin/kestra");
const player = join(prefix, "share/kestra/web");
const demo = join(prefix, "share/kestra/demo");

// Three screens reached with keys (Next; Goto 8), one with a click on a hot-spot.
const Steps = [
  ["intro", ["wait 1500"]],
  ["next-picture", ["key n", "wait 1000"]],
  ["goto-choose", ["key g", "wait 500", "text 8", "wait 100", "key Enter", "wait 1000"]],
  ["clicked-hot-spot", ["click 140 190", "wait 500"]],
];

// The screen the click leads to has no hot-spots: the menu bar follows, Esc asks to quit.
const Ending = ["key Esc", "wait 300", "key y"];

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1300, height: 1060 });
  await page.goto(url);
  return page;
}

async function installedPlayer(browser, shots, work) {
  const server = await serve(player);
  try {
    const page = await openPage(browser, server.url + "player.html#show=demo/SHOW.CFG");
    const differ = await awaitPicture(page, readPng(join(shots, "intro.png")));
    check("installed player: the installed demo's first screen is the native shot", differ === 0,
          `${differ} pixels differ`);
    await page.close();
  } finally {
    server.close();
  }
}

async function publishedSite(browser, shots, work) {
  const site = join(work, "site");
  execFileSync(kestra, ["--publish", site, join(demo, "SHOW.CFG")], { stdio: ["ignore", "ignore", "inherit"] });
  const files = readdirSync(join(site, "show")).filter((n) => !n.startsWith("kestra")).sort();
  const demoFiles = readdirSync(demo).filter((n) => n !== "kestra.files").sort();
  check("publish: the site holds the demo's files", JSON.stringify(files) === JSON.stringify(demoFiles),
        files.join(" "));
  const server = await serve(site);
  try {
    const page = await openPage(browser, server.url);
    await playSteps(page, Steps, shots, work, "published");
    const link = await page.evaluate(() => document.querySelector("header a")?.getAttribute("href"));
    check("published: the page links to the pages", link === "pages/index.html", String(link));
    await page.goto(server.url + "pages/index.html");
    const back = await page.evaluate(() => [...document.links].some((a) => a.href.endsWith("/index.html") &&
                                                                        !a.href.includes("/pages/")));
    check("published: the pages link back to the player", back);
    await page.close();
  } finally {
    server.close();
  }
  // Over file:// (the site in a folder on a stick), where the page may not fetch.
  const page = await openPage(browser, pathToFileURL(join(site, "index.html")).href);
  await playSteps(page, Steps.slice(0, 2), shots, work, "published over file://");
  await page.close();
}

if (!findChromium()) skip("publish tests", "chromium is not on PATH");
for (const need of [kestra, join(player, "kestra.wasm"), join(demo, "SHOW.CFG")])
  if (!existsSync(need)) skip("publish tests", `${need} is missing`);

const work = mkdtempSync(join(tmpdir(), "kestra-publish-test-"));
const shots = nativeShots(kestra, demo, "SHOW.CFG", Steps, work, Ending);
const browser = await launch();
try {
  check("the click leads to another screen",
        !readFileSync(join(shots, "goto-choose.png")).equals(readFileSync(join(shots, "clicked-hot-spot.png"))));
  await installedPlayer(browser, shots, work);
  await publishedSite(browser, shots, work);
} finally {
  await browser.close();
}
console.log(`${tally.passed} passed, ${tally.failed} failed`);
if (tally.failed === 0) rmSync(work, { recursive: true, force: true });
process.exit(tally.failed ? 1 : 0);
