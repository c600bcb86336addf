// See bench/web/run.
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "../../web/test/browser.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const native = process.env.KESTRA_NATIVE_BUILD || join(root, "build");
const web = join(root, "build-web/site");
const Lines = 20000; // drawing lines of the benchmark screen
const Rounds = 3;

// A screen of many drawing lines (colour, filled box, frame, text), then a wait for a key.
function benchScreen() {
  const lines = ["m16"];
  for (let i = 0; lines.length < Lines; i++) {
    const x = (i * 37) % 600, y = (i * 23) % 320;
    lines.push(`O${1 + (i % 15)}`, `RF${x} ${y} ${x + 39} ${y + 29}`, `R ${x} ${y} ${x + 39} ${y + 29}`,
               `tl${x} ${y} BODY`, `line ${i}`);
  }
  return lines.slice(0, Lines).join("\r\n") + "\r\n";
}

const work = mkdtempSync(join(tmpdir(), "kestra-web-bench-"));
const site = join(work, "site");
cpSync(web, site, { recursive: true });
writeFileSync(join(site, "demo", "BENCH"), benchScreen());
writeFileSync(join(site, "demo", "kestra.files"),
              execFileSync("ls", [join(site, "demo")], { encoding: "utf8" }));
writeFileSync(join(site, "bench.input"), "key Enter\n");

// Native: the whole headless run of the screen, best of the rounds.
let nativeMs = Infinity;
for (let r = 0; r < Rounds; r++) {
  const start = process.hrtime.bigint();
  execFileSync(join(native, "bin/kestra"), ["--headless", "--input", join(site, "bench.input"), "BENCH"],
               { cwd: join(site, "demo"), stdio: "ignore" });
  nativeMs = Math.min(nativeMs, Number(process.hrtime.bigint() - start) / 1e6);
}

const server = await serve(site);
const browser = await launch();
const page = await browser.newPage();
await page.setViewport({ width: 1300, height: 1060 });

// First screen: from the start of navigation to the first picture of the program, and to
// the title screen fully drawn (its drawing ends with a run of tones).
let firstDraw = Infinity;
for (let r = 0; r < Rounds; r++) {
  await page.goto(server.url + "player.html#show=demo/SHOW.CFG");
  await page.waitForFunction(() => kestra.firstDrawMs !== null, { timeout: 20000 });
  firstDraw = Math.min(firstDraw, await page.evaluate(() => kestra.firstDrawMs));
  await page.goto("about:blank");
}

let webMs = Infinity;
for (let r = 0; r < Rounds; r++) {
  await page.goto(server.url + "player.html#show=demo/BENCH#headless#input=bench.input");
  await page.waitForFunction(() => kestra.state === "ended", { timeout: 120000, polling: 20 });
  webMs = Math.min(webMs, await page.evaluate(() => performance.now() - kestra.startMs));
  await page.goto("about:blank");
}
await browser.close();
server.close();
rmSync(work, { recursive: true, force: true });

const size = (name) => statSync(join(web, name)).size;
const files = ["kestra.wasm", "kestra.js", "gifuct.js", "player.js", "player.html"];
console.log("page files (bytes):");
for (const f of files) console.log(`  ${f.padEnd(12)} ${size(f)}`);
console.log(`  total        ${files.reduce((t, f) => t + size(f), 0)}`);
console.log(`first picture of the program after navigation start: ${firstDraw.toFixed(0)} ms`);
console.log(`screen of ${Lines} lines, headless (best of ${Rounds}):`);
console.log(`  native  ${nativeMs.toFixed(0)} ms  ${(Lines / nativeMs * 1000).toFixed(0)} lines/s`);
console.log(`  page    ${webMs.toFixed(0)} ms  ${(Lines / webMs * 1000).toFixed(0)} lines/s` +
            `  (${(webMs / nativeMs).toFixed(2)} x the native time)`);
