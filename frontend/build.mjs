// Bundles the page into dist/: index.html plus hashed assets under dist/assets/.
//
// Two passes: the first (in memory) finds which packages the bundle takes
// from node_modules; the second writes the bundle with that list of
// components and their licences as a module of its own, which the About
// dialog loads on demand.
import * as esbuild from "esbuild";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, "dist");

// The short commit the page is built from; "dev" outside a git checkout.
function build_id() {
  try {
    return execFileSync("git", ["rev-parse", "--short", "HEAD"], { cwd: here, stdio: ["ignore", "pipe", "ignore"] })
      .toString()
      .trim() || "dev";
  } catch {
    return "dev";
  }
}

function components_plugin(components) {
  return {
    name: "velmo-components",
    setup(build) {
      build.onResolve({ filter: /^virtual:velmo-components$/ }, () => ({ path: "components", namespace: "velmo" }));
      build.onLoad({ filter: /.*/, namespace: "velmo" }, () => ({
        contents: `export default ${JSON.stringify(components)};`,
        loader: "js",
      }));
    },
  };
}

// The tokenizer's edit map, replaced by one whose cost follows the edits
// (src/editor/edit_map.js); vitest.config.js resolves it the same way.
const edit_map_plugin = {
  name: "velmo-edit-map",
  setup(build) {
    build.onResolve({ filter: /^micromark-util-edit-map$/ }, () => ({ path: join(here, "src/editor/edit_map.js") }));
  },
};

const options = (components) => ({
  // The diagram frame's script loads mermaid in a frame of its own (src/output/diagram_frame.js).
  entryPoints: { index: join(here, "src/main.js"), "diagram-frame": join(here, "src/output/diagram_frame_entry.js") },
  bundle: true,
  format: "esm",
  splitting: true,
  minify: process.env.VELMO_DEV !== "1",
  sourcemap: false,
  outdir: join(dist, "assets"),
  entryNames: "[name]-[hash]",
  chunkNames: "[name]-[hash]",
  assetNames: "[name]-[hash]",
  // Files the code refers to (the About icon) are found from the page, not from the script.
  publicPath: "/assets",
  metafile: true,
  loader: { ".woff2": "file", ".woff": "file", ".ttf": "file", ".png": "file", ".svg": "file" },
  define: {
    VELMO_UPDATE_SITE: JSON.stringify(process.env.VELMO_UPDATE_SITE || "https://velmo.example"),
    VELMO_BUILD_ID: JSON.stringify(build_id()),
  },
  plugins: [components_plugin(components), edit_map_plugin],
  logLevel: "warning",
});

// name, version and licence of every package the bundle takes files from.
function bundled_components(metafile) {
  const folders = new Set();
  for (const input of Object.keys(metafile.inputs)) {
    const m = /(^|\/)node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    if (m) folders.add(input.slice(0, m.index + m[0].length));
  }
  const seen = new Map();
  for (const folder of folders) {
    const file = join(here, folder, "package.json");
    if (!existsSync(file)) continue;
    const pkg = JSON.parse(readFileSync(file, "utf8"));
    const license = typeof pkg.license === "string" ? pkg.license : pkg.license?.type ?? "see package";
    seen.set(`${pkg.name}@${pkg.version}`, { name: pkg.name, version: pkg.version, license });
  }
  return [...seen.values()].sort((a, b) => a.name.localeCompare(b.name));
}

const probe = await esbuild.build({ ...options([]), write: false });
rmSync(dist, { recursive: true, force: true });
mkdirSync(join(dist, "assets"), { recursive: true });
const result = await esbuild.build(options(bundled_components(probe.metafile)));

// The page references the entry script and its stylesheet by their hashed names.
const outputs = Object.entries(result.metafile.outputs);
const entry = outputs.find(([, o]) => o.entryPoint && o.entryPoint.endsWith("src/main.js"));
const inDist = (file) => relative(dist, resolve(file)).split("\\").join("/");
const script = inDist(entry[0]);
const frame_script = inDist(outputs.find(([, o]) => o.entryPoint?.endsWith("src/output/diagram_frame_entry.js"))[0]);
const css = entry[1].cssBundle ? inDist(entry[1].cssBundle) : null;
let html = readFileSync(join(here, "index.html"), "utf8");
html = html.replace("%SCRIPT%", `/${script}`);
html = html.replace("%DIAGRAM_FRAME%", `/${frame_script}`);
html = html.replace("%STYLES%", css ? `<link rel="stylesheet" href="/${css}">` : "");
writeFileSync(join(dist, "index.html"), html);
