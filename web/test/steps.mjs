// Shared by the browser tests: steps played in the page through its own keyboard and
// mouse events, the native headless program's shots of the same steps, the canvas
// compared with them pixel for pixel, and the tally of checks.
import { execFileSync } from "node:child_process";
import { cpSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { readPng } from "./png.mjs";

const PuppeteerKeys = { Enter: "Enter", Esc: "Escape", Space: "Space", PgDn: "PageDown",
                        PgUp: "PageUp", Down: "ArrowDown", Up: "ArrowUp" };
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const tally = { passed: 0, failed: 0 };

export function check(name, ok, detail = "") {
  if (ok) tally.passed++;
  else tally.failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${!ok && detail ? ": " + detail : ""}`);
}

export function skip(what, why) {
  console.log(`${what} skipped: ${why}`);
  console.log("0 passed, 0 failed, 1 skipped");
  process.exit(0);
}

// The input-file lines of an action: "together K1 K2" is the keys one after the other.
function inputLines(action) {
  const [verb, ...keys] = action.split(" ");
  return verb === "together" ? keys.map((k) => "key " + k) : [action];
}

// Each step: [shot name, input-file lines of its actions]. The native shots of every step
// come from one headless run of kestra over a copy of the presentation; the ending lines
// quit it.
export function nativeShots(kestra, presentation, list, steps, work, ending = ["key y"]) {
  const show = join(work, "native-show"), shots = join(work, "native-shots");
  cpSync(presentation, show, { recursive: true });
  execFileSync("mkdir", ["-p", shots]);
  const lines = steps.flatMap(([name, actions]) => [...actions.flatMap(inputLines), `shot ${name}`]);
  writeFileSync(join(work, "steps.input"), [...lines, ...ending, ""].join("\n"));
  try {
    execFileSync(kestra, ["--headless", "--input", join(work, "steps.input"), "--shots", shots,
                          list], { cwd: show, stdio: ["ignore", "ignore", "pipe"] });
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
export async function awaitPicture(page, expected, ms = 20000) {
  const end = Date.now() + ms;
  let differ;
  do {
    differ = await canvasDiff(page, expected);
    if (differ === 0) return 0;
    await sleep(50);
  } while (Date.now() < end);
  return differ;
}

// "wait" lines are kept by the native run; the page waits as long, in real time.
export async function act(page, line) {
  const [verb, ...rest] = line.split(" ");
  const value = rest.join(" ");
  if (verb === "wait") return sleep(Number(value) + 200);
  if (verb === "text") return page.keyboard.type(value, { delay: 40 });
  if (verb === "key") return page.keyboard.press(PuppeteerKeys[value] || value);
  if (verb === "together") {
    // Made 60 ms apart while the page is busy, then handed to it at once, as keys typed
    // while the program has no turn arrive.
    return page.evaluate((keys) => {
      const events = keys.map((key) => {
        const start = performance.now();
        while (performance.now() - start < 60);
        return new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
      });
      for (const e of events) document.dispatchEvent(e);
    }, rest.map((k) => PuppeteerKeys[k] || k));
  }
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

// Plays the steps in the page, each compared with its native shot (label names the run).
export async function playSteps(page, steps, shots, work, label = "step") {
  for (const [name, actions] of steps) {
    for (const line of actions) await act(page, line);
    const expected = readPng(join(shots, name + ".png"));
    const differ = await awaitPicture(page, expected);
    if (differ !== 0) await page.screenshot({ path: join(work, "page-" + name + ".png") });
    check(`${label} ${name}: canvas equals the native shot`, differ === 0,
          differ < 0 ? "another size" : `${differ} pixels differ (page-${name}.png in ${work})`);
  }
}
