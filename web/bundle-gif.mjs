// Builds gifuct.js for the page: gifuct-js and the parser it requires, from node_modules,
// wrapped as one script that defines globalThis.gifuct (the page loads no module loader).
// Usage: node bundle-gif.mjs OUT
import { createRequire } from "node:module";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

const require = createRequire(import.meta.url);
const modules = new Map(); // path -> { id, source, links }

function add(path) {
  if (modules.has(path)) return modules.get(path).id;
  const entry = { id: modules.size, source: readFileSync(path, "utf8"), links: {} };
  modules.set(path, entry);
  for (const [, name] of entry.source.matchAll(/require\("([^"]+)"\)/g)) {
    const target = require.resolve(name, { paths: [dirname(path)] });
    entry.links[name] = add(target);
  }
  return entry.id;
}

const main = add(require.resolve("gifuct-js"));
const parts = [...modules.values()].map(
  (m) => `[function (module, exports, require) {\n${m.source}\n}, ${JSON.stringify(m.links)}]`);
const version = JSON.parse(readFileSync(require.resolve("gifuct-js/package.json"), "utf8")).version;
writeFileSync(process.argv[2], `// gifuct-js ${version} (MIT licence) with js-binary-schema-parser, bundled by web/bundle-gif.mjs
(function () {
  var defs = [${parts.join(",\n")}];
  var done = {};
  function load(id) {
    if (done[id]) return done[id].exports;
    var module = (done[id] = { exports: {} });
    defs[id][0](module, module.exports, function (name) { return load(defs[id][1][name]); });
    return module.exports;
  }
  globalThis.gifuct = load(${main});
})();
`);
