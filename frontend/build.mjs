// Bundles the page into dist/: index.html plus hashed assets under dist/assets/.
import * as esbuild from "esbuild";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const dist = join(here, "dist");
rmSync(dist, { recursive: true, force: true });
mkdirSync(join(dist, "assets"), { recursive: true });

const result = await esbuild.build({
  entryPoints: { index: join(here, "src/main.js") },
  bundle: true,
  format: "esm",
  splitting: true,
  minify: process.env.VELMO_DEV !== "1",
  sourcemap: false,
  outdir: join(dist, "assets"),
  entryNames: "[name]-[hash]",
  chunkNames: "[name]-[hash]",
  assetNames: "[name]-[hash]",
  metafile: true,
  loader: { ".woff2": "file", ".woff": "file", ".ttf": "file", ".png": "file", ".svg": "file" },
  define: {
    VELMO_UPDATE_SITE: JSON.stringify(process.env.VELMO_UPDATE_SITE || "https://velmo.example"),
  },
  logLevel: "warning",
});

// The page references the entry script and its stylesheet by their hashed names.
const outputs = Object.entries(result.metafile.outputs);
const entry = outputs.find(([, o]) => o.entryPoint && o.entryPoint.endsWith("src/main.js"));
const inDist = (file) => relative(dist, resolve(file)).split("\\").join("/");
const script = inDist(entry[0]);
const css = entry[1].cssBundle ? inDist(entry[1].cssBundle) : null;
let html = readFileSync(join(here, "index.html"), "utf8");
html = html.replace("%SCRIPT%", `/${script}`);
html = html.replace("%STYLES%", css ? `<link rel="stylesheet" href="/${css}">` : "");
writeFileSync(join(dist, "index.html"), html);
