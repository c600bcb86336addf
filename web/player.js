// The page that plays a presentation with kestra compiled to WebAssembly: it puts the
// presentation's files on the program's in-memory file system (from a folder the user
// picks, a .zip, a self-extracting .EXE, or fetched from beside the page with
// player.html#show=PATH), starts the program, draws its screen into the canvas, hands it
// the page's keyboard and mouse events and plays its tones.
//
// The address's #-parts: show=PATH (a screen list, a screen or an archive, relative to the
// page), input=PATH (an input file, as for --input), adapter=NAME, the flags headless and
// no-mouse, and trace (the trace of --trace, logged when the run ends); any other part is
// the program's second argument.
//
// A site made by kestra --publish names its presentation on the page's body instead:
// data-show=PATH plays at once when the address has no #-parts, and data-pages=PATH is the
// same presentation as plain web pages, linked from the header and taken instead where the
// browser has no WebAssembly. Opened from the file system (file://), where a page may not
// fetch files, such a site gives the program and the presentation's files as scripts that
// its page includes instead: window.kestraWasm and window.kestraShowFiles (name to bytes),
// in base64.
"use strict";

(function () {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const statusText = document.getElementById("status");
  const choices = document.getElementById("choices");
  const logText = document.getElementById("log");
  const ShowFolder = "/show";
  const TracePath = "/kestra.trace"; // the trace of #trace

  // What tests and the benchmark read: the run's state, the shots of an input file.
  const page = (window.kestra = {
    state: "choosing", exitStatus: null, shots: {}, draws: 0, firstDrawMs: null,
    messages: [],
  });
  let module = null;
  page.files = (folder = ShowFolder) => module.FS.readdir(folder).filter((n) => n[0] !== ".");
  page.readFile = (path) => module.FS.readFile(path);

  function say(text) {
    statusText.textContent = text;
  }

  function log(text) {
    page.messages.push(text);
    logText.textContent += text + "\n";
    console.log(text);
  }

  // ---- The screen ----------------------------------------------------------------------

  // The 4:3 area of the picture: at least 640 wide as in the native window, enlarged by
  // whole numbers while it fits, so that pixels stay sharp.
  function fitCanvas() {
    const base = Math.max(640, Math.ceil(canvas.width / 4) * 4);
    const baseHeight = (base * 3) / 4;
    const area = canvas.parentElement.getBoundingClientRect();
    let scale = Math.floor(Math.min(area.width / base, area.height / baseHeight));
    let width = base * scale, height = baseHeight * scale;
    if (scale < 1) {
      width = Math.floor(Math.min(area.width, (area.height * 4) / 3));
      height = Math.floor((width * 3) / 4);
    }
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
  }
  window.addEventListener("resize", fitCanvas);

  let picture = null;
  function draw(rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height || !picture) {
      canvas.width = width;
      canvas.height = height;
      picture = context.createImageData(width, height);
      fitCanvas();
    }
    picture.data.set(rgba);
    context.putImageData(picture, 0, 0);
    page.draws++;
    if (page.firstDrawMs === null && page.state === "playing")
      page.firstDrawMs = performance.now();
  }

  // ---- Keyboard and mouse --------------------------------------------------------------

  const Events = { key: 1, text: 2, move: 3, button: 4, blur: 5, stop: 7 };
  // The fifth number is when the event happened on the page's clock: keys reach the
  // program with the gaps at which they were typed.
  function send(kind, a = 0, b = 0, c = 0, time = performance.now()) {
    if (module && page.state === "playing") module.kestraEvents.push([kind, a, b, c, time]);
  }

  // The keystroke of a key that gives no text, [character, extended], or null: the program
  // maps the key by the browser's names for it, with the table of the native window.
  // (Called directly, not by ccall: while the program sleeps, ccall would take the call
  // for one that went asynchronous.)
  function keystrokeOf(e) {
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const encoder = new TextEncoder();
    const key = encoder.encode(e.key + "\0"), code = encoder.encode(e.code + "\0");
    const at = module._malloc(key.length + code.length);
    module.HEAPU8.set(key, at);
    module.HEAPU8.set(code, at + key.length);
    const stroke = module._WebKeystroke(at, at + key.length, modifiers);
    module._free(at);
    return stroke < 0 ? null : [stroke & 255, stroke >> 8];
  }

  document.addEventListener("keydown", (e) => {
    if (page.state !== "playing") return;
    startAudio();
    const stroke = keystrokeOf(e);
    if (stroke) {
      send(Events.key, stroke[0], stroke[1], 0, e.timeStamp);
      e.preventDefault();
      return;
    }
    // Text: one character, without Ctrl or Alt alone (AltGr gives both).
    const chars = [...e.key];
    if (chars.length === 1 && e.ctrlKey === e.altKey) {
      send(Events.text, chars[0].codePointAt(0), 0, 0, e.timeStamp);
      e.preventDefault();
    }
  });

  // The pointer as millionths of the picture's width and height.
  function pointerAt(e) {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    const fx = Math.min(Math.max((e.clientX - r.left) / r.width, 0), 0.999999);
    const fy = Math.min(Math.max((e.clientY - r.top) / r.height, 0), 0.999999);
    send(Events.move, Math.floor(fx * 1e6), Math.floor(fy * 1e6));
  }
  const ButtonBits = { 0: 1, 1: 4, 2: 2 };
  canvas.addEventListener("pointermove", pointerAt);
  canvas.addEventListener("pointerdown", (e) => {
    startAudio();
    canvas.focus();
    pointerAt(e);
    send(Events.button, ButtonBits[e.button] || 0, 1);
    e.preventDefault();
  });
  window.addEventListener("pointerup", (e) => {
    if (e.target === canvas) pointerAt(e);
    send(Events.button, ButtonBits[e.button] || 0, 0);
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("blur", () => send(Events.blur));

  // ---- The speaker: a square wave ------------------------------------------------------

  let audio = null, oscillator = null, volume = null, toneHz = 0;
  function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    oscillator = audio.createOscillator();
    oscillator.type = "square";
    volume = audio.createGain();
    volume.gain.value = 0;
    oscillator.connect(volume).connect(audio.destination);
    oscillator.start();
    tone(toneHz);
  }
  function tone(hz) {
    toneHz = hz;
    if (!audio) return;
    const now = audio.currentTime;
    // Tones above half the sample rate cannot be played: the speaker is silent for them.
    if (hz > 0 && hz * 2 < audio.sampleRate) {
      oscillator.frequency.setValueAtTime(hz, now);
      volume.gain.setValueAtTime(0.06, now);
    } else {
      volume.gain.setValueAtTime(0, now);
    }
  }

  // ---- GIF pictures through gifuct-js --------------------------------------------------

  function decodeGif(bytes) {
    try {
      const gif = gifuct.parseGIF(bytes.buffer);
      const frame = gif.frames.find((f) => f.image);
      if (!frame) return null;
      const image = gifuct.decompressFrame(frame, gif.gct, false);
      return {
        width: image.dims.width, height: image.dims.height,
        left: image.dims.left, top: image.dims.top,
        pixels: Uint8Array.from(image.pixels), colorTable: image.colorTable || [],
      };
    } catch (error) {
      return null; // not a GIF, or one cut short before its image
    }
  }

  // ---- The presentation's files --------------------------------------------------------

  // A name inside the presentation: no absolute path, no "..", no empty parts.
  function safeName(name) {
    const parts = name.split("/");
    return parts.every((p) => p !== "" && p !== "." && p !== "..") ? parts.join("/") : null;
  }

  function writeFile(relative, bytes) {
    const name = safeName(relative);
    if (!name) {
      log("left out (unsafe name): " + relative);
      return;
    }
    const parts = name.split("/");
    let folder = ShowFolder;
    for (const p of parts.slice(0, -1)) {
      folder += "/" + p;
      if (!module.FS.analyzePath(folder).exists) module.FS.mkdir(folder);
    }
    module.FS.writeFile(ShowFolder + "/" + name, bytes);
  }

  function u16(b, at) { return b[at] | (b[at + 1] << 8); }
  function u32(b, at) { return (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0; }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // A .zip: its central directory, stored and deflated entries.
  async function unzip(bytes) {
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65557); i--)
      if (u32(bytes, i) === 0x06054b50) { end = i; break; }
    if (end < 0) throw new Error("not a .zip file");
    let at = u32(bytes, end + 16);
    const count = u16(bytes, end + 10);
    let written = 0;
    for (let n = 0; n < count; n++) {
      if (at + 46 > bytes.length || u32(bytes, at) !== 0x02014b50)
        throw new Error("the .zip file is damaged");
      const method = u16(bytes, at + 10), packed = u32(bytes, at + 20);
      const nameLength = u16(bytes, at + 28);
      const local = u32(bytes, at + 42);
      const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
      if (name.endsWith("/")) continue;
      if (local + 30 > bytes.length || u32(bytes, local) !== 0x04034b50)
        throw new Error("the .zip file is damaged");
      const start = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
      const data = bytes.subarray(start, start + packed);
      if (method === 0) writeFile(name, data);
      else if (method === 8) writeFile(name, await inflate(data));
      else { log("left out (packed in a way this page cannot read): " + name); continue; }
      written++;
    }
    return written;
  }

  // A self-extracting archive, unpacked by the program's own decoder.
  function unpackArchive(bytes) {
    module.FS.writeFile("/archive.exe", bytes);
    const count = module.ccall("WebUnpackArchive", "number", ["string", "string"],
                               ["/archive.exe", ShowFolder]);
    module.FS.unlink("/archive.exe");
    if (count === -1) throw new Error("this .EXE is not a self-extracting presentation");
    if (count < 0) throw new Error("the archive is damaged");
    return count;
  }

  function showFiles() {
    return module.FS.readdir(ShowFolder).filter((n) => n !== "." && n !== "..");
  }

  // The names of the files beside a screen list on the server: the folder's kestra.files
  // (one name a line), else the server's listing of the folder, else only the file itself.
  async function folderNames(folderUrl, own) {
    let answer = await fetch(folderUrl + "kestra.files");
    if (answer.ok)
      return (await answer.text()).split(/\r?\n/).map((l) => l.trim()).filter((l) => l);
    answer = await fetch(folderUrl);
    if (answer.ok && (answer.headers.get("content-type") || "").includes("html")) {
      const names = new Set([own]);
      const listing = new DOMParser().parseFromString(await answer.text(), "text/html");
      for (const a of listing.querySelectorAll("a[href]")) {
        const href = a.getAttribute("href");
        if (/^[^/?#:]+$/.test(href)) names.add(decodeURIComponent(href));
      }
      return [...names];
    }
    return [own];
  }

  async function fetchBytes(url) {
    const answer = await fetch(url);
    if (!answer.ok) throw new Error("cannot fetch " + url + " (" + answer.status + ")");
    return new Uint8Array(await answer.arrayBuffer());
  }

  // The screen list to play among the files: one .CFG, the one named like the archive,
  // or the user's choice.
  function screenListOf(names, preferred) {
    const lists = names.filter((n) => /\.cfg$/i.test(n));
    if (lists.length === 1) return lists[0];
    const same = lists.find((n) => n.toUpperCase() === (preferred || "").toUpperCase());
    return same || null;
  }

  function offerChoice(names, second, options) {
    const lists = names.filter((n) => /\.cfg$/i.test(n));
    say(lists.length ? "Choose the screen list to play:" : "Choose the screen to play:");
    choices.textContent = "";
    for (const name of (lists.length ? lists : names).sort()) {
      const button = document.createElement("button");
      button.textContent = name;
      button.onclick = () => play(name, second, options);
      choices.appendChild(button);
    }
  }

  const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

  // ---- The run -------------------------------------------------------------------------

  // A fresh program for each presentation; one still playing is ended first.
  async function newModule() {
    if (module && page.state === "playing") module.kestraEvents.push([Events.stop, 0, 0, 0]);
    tone(0);
    page.state = "loading";
    let self = null;
    const mine = (f) => (...a) => (self === module ? f(...a) : undefined);
    module = self = await KestraModule({
      ...(window.kestraWasm ? { wasmBinary: bytesOf(window.kestraWasm) } : {}),
      kestraEvents: [],
      kestraDraw: mine(draw),
      kestraTone: mine(tone),
      kestraDecodeGif: decodeGif,
      kestraShot: mine((name, rgb, width, height) => { page.shots[name] = { rgb, width, height }; }),
      onKestraExit: mine((status) => {
        page.state = "ended";
        page.exitStatus = status;
        tone(0);
        say("The presentation has ended." + (status ? " (status " + status + ")" : ""));
        if (module.FS.analyzePath(TracePath).exists)
          log(new TextDecoder().decode(module.FS.readFile(TracePath)));
        canvas.classList.add("no-mouse");
      }),
      print: (text) => log(text),
      printErr: (text) => log(text),
    });
    module.FS.mkdir(ShowFolder);
  }

  function play(first, second, options) {
    choices.textContent = "";
    const args = [...options];
    if (first) args.push(first);
    if (first && second) args.push(second);
    module.FS.chdir(ShowFolder);
    page.state = "playing";
    page.startMs = performance.now();
    say("Playing " + (first || "the presentation") +
        ". Enter or a click opens the menu bar; Esc and Y quit.");
    canvas.classList.toggle("no-mouse", options.includes("--no-mouse"));
    canvas.focus();
    try {
      module.callMain(args);
    } catch (error) {
      if (!(error && error.name === "ExitStatus")) throw error;
    }
  }

  // Files the user picked: a folder's files, or one .zip or .EXE.
  async function openPicked(files, options) {
    await newModule();
    const list = [...files];
    if (list.length === 1 && /\.(zip|exe)$/i.test(list[0].name)) {
      const bytes = new Uint8Array(await list[0].arrayBuffer());
      const count = /\.zip$/i.test(list[0].name) ? await unzip(bytes) : unpackArchive(bytes);
      log("unpacked " + count + " files from " + list[0].name);
      return chooseAndPlay(list[0].name, options);
    }
    for (const file of list) {
      // The folder itself is the presentation: its name is left off the paths.
      const path = (file.webkitRelativePath || file.name).split("/").slice(1).join("/") ||
                   file.name;
      writeFile(path, new Uint8Array(await file.arrayBuffer()));
    }
    return chooseAndPlay(list.length ? list[0].webkitRelativePath.split("/")[0] : "", options);
  }

  function chooseAndPlay(source, options, second) {
    const names = showFiles();
    const list = screenListOf(names, source.replace(/\.[^.]*$/, "") + ".CFG");
    if (list) play(list, second, options);
    else offerChoice(names, second, options);
  }

  // player.html#show=PATH: the presentation beside the page.
  async function openFromAddress(parts) {
    const options = [];
    let show = null, input = null, second = null;
    for (const part of parts) {
      const [key, ...rest] = part.split("=");
      const value = decodeURIComponent(rest.join("="));
      if (key === "show" && rest.length) show = value;
      else if (key === "input" && rest.length) input = value;
      else if (key === "adapter" && rest.length) options.push("--adapter", value);
      else if (part === "headless" || part === "no-mouse") options.push("--" + part);
      else if (part === "trace") options.push("--trace", TracePath);
      else second = decodeURIComponent(part);
    }
    if (!show) return;
    say("Loading " + show + " ...");
    await newModule();
    if (input) {
      module.FS.writeFile("/kestra.input", await fetchBytes(input));
      options.push("--input", "/kestra.input");
    }
    const url = new URL(show, location.href);
    const own = decodeURIComponent(url.pathname.split("/").pop());
    if (window.kestraShowFiles && show === published.show) {
      for (const [name, base64] of Object.entries(window.kestraShowFiles))
        writeFile(name, bytesOf(base64));
      return play(own, second, options);
    }
    if (/\.exe$/i.test(own)) {
      const count = unpackArchive(await fetchBytes(url.href));
      log("unpacked " + count + " files from " + own);
      return chooseAndPlay(own, options, second);
    }
    const folderUrl = new URL(".", url).href;
    const names = await folderNames(folderUrl, own);
    await Promise.all(names.map(async (name) => {
      const answer = await fetch(new URL(encodeURIComponent(name), folderUrl));
      if (answer.ok) writeFile(name, new Uint8Array(await answer.arrayBuffer()));
      else if (name === own) throw new Error("cannot fetch " + show + " (" + answer.status + ")");
    }));
    play(own, second, options);
  }

  function failed(error) {
    page.state = "failed";
    say("Cannot play it: " + error.message);
    log(String(error.stack || error));
  }

  for (const id of ["pick-folder", "pick-archive"])
    document.getElementById(id).addEventListener("change", (e) => {
      // The files are taken before the input is emptied (so that the same choice can be
      // made again): emptying it empties its file list too.
      const files = [...e.target.files];
      if (files.length) openPicked(files, []).catch(failed);
      e.target.value = "";
    });
  page.openPicked = (files, options) => openPicked(files, options || []).catch(failed);

  const published = document.body.dataset;
  if (published.pages) {
    if (!window.WebAssembly) location.replace(published.pages);
    const link = document.createElement("a");
    link.href = published.pages;
    link.textContent = "As web pages";
    link.title = "the presentation as plain pages, without WebAssembly";
    statusText.before(link);
  }

  fitCanvas();
  let parts = location.hash.replace(/^#/, "").split("#").filter((p) => p);
  if (!parts.length && published.show) parts = ["show=" + published.show];
  if (parts.length) openFromAddress(parts).catch(failed);
  window.addEventListener("hashchange", () => location.reload());
})();
