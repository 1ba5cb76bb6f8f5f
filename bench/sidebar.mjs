// The sidebar's two figures, through the end-to-end harness. Run by hand on
// a display (DISPLAY set, or Xvfb is started), after scripts/setup:
//   node bench/sidebar.mjs
// It exits 1 when a figure is missed.
//
// - tree: a folder of 100 subfolders of 50 Markdown files each, every
//   subfolder expanded; one `refresh_tree` with nothing changed on disk,
//   timed in the page; median of 20 ≤ 50 ms, and no change to the page
// - outline: `refresh_outline` of a 1 MB document with 2,000 headings in the
//   active pane, timed in the page; median of 20 ≤ 10 ms (the first build
//   from an empty list is printed too)
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor, world } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { js, jsAsync, openText, startWorkbench } from "../tests/e2e/lib/page.js";
import { median } from "./figures.mjs";

const FOLDERS = 100;
const FILES = 50;
const RUNS = 20;
const TREE_LIMIT_MS = 50;
const OUTLINE_LIMIT_MS = 10;
const HEADINGS = 2000;
const DOCUMENT_BYTES = 1024 * 1024;


const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
let failed = false;
const report = (ok, line) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${line}`);
  if (!ok) failed = true;
};

function make_folder(root) {
  const folder = join(root, "tree");
  for (let d = 0; d < FOLDERS; d++) {
    const sub = join(folder, `folder-${String(d).padStart(3, "0")}`);
    mkdirSync(sub, { recursive: true });
    for (let f = 0; f < FILES; f++) writeFileSync(join(sub, `note-${String(f).padStart(2, "0")}.md`), "x\n");
  }
  return folder;
}

// Sections of a heading (levels 1 to 6 in turn) and prose, to about 1 MB.
function outline_document() {
  const per_section = Math.floor(DOCUMENT_BYTES / HEADINGS);
  const words = "the sidebar lists every heading of the document in order ";
  const sections = [];
  for (let i = 0; i < HEADINGS; i++) {
    const heading = `${"#".repeat((i % 6) + 1)} Heading ${i}`;
    let prose = "";
    while (prose.length + heading.length + 4 < per_section) prose += words;
    sections.push(`${heading}\n\n${prose.trim()}\n`);
  }
  return sections.join("\n");
}

async function tree_figure(app, folder) {
  await jsAsync(
    app,
    `const [folder, done] = arguments;
     window.velmo_sidebar_for_testing.open_folder_in_sidebar(folder).then(() => done(true), (e) => done(String(e)));`,
    [folder],
  );
  await js(app, `for (const b of document.querySelectorAll("#tree .tree-item.dir")) b.click()`);
  const expected = FOLDERS * (FILES + 1);
  await waitFor(async () => (await js(app, `return document.querySelectorAll("#tree .tree-item").length`)) === expected, {
    what: "the expanded tree",
    timeout: 60000,
  });
  const result = await jsAsync(
    app,
    `const [runs, done] = arguments;
     (async () => {
       const sidebar = window.velmo_sidebar_for_testing;
       // The periodic refresh stops as when the window loses the focus, so
       // that no tick's refresh runs while one is measured.
       window.__velmo_event("window-focus", { focused: false });
       await new Promise((resolve) => setTimeout(resolve, 1000));
       let changes = 0;
       const observer = new MutationObserver((records) => (changes += records.length));
       observer.observe(document.getElementById("tree"), { childList: true, subtree: true, attributes: true, characterData: true });
       await sidebar.refresh_tree();
       // The same listings without the tree, in turns with the refreshes so
       // that both meet the same load: what the native calls alone take.
       const bridge = window.velmo_bridge_for_testing;
       const folders = [...document.querySelectorAll("#tree .tree-item.dir")].map((b) => b.dataset.path);
       const root = sidebar.current_folder();
       const times = [];
       const calls = [];
       for (let i = 0; i < runs; i++) {
         let start = performance.now();
         await sidebar.refresh_tree();
         times.push(performance.now() - start);
         start = performance.now();
         await bridge.invoke("list_dir", { path: root });
         await Promise.all(folders.map((path) => bridge.invoke("list_dir", { path })));
         calls.push(performance.now() - start);
       }
       changes += observer.takeRecords().length;
       observer.disconnect();
       return { times, changes, calls };
     })().then(done, (e) => done({ error: String(e) }));`,
    [RUNS],
  );
  if (result.error) throw new Error(result.error);
  const ms = median(result.times);
  report(
    ms <= TREE_LIMIT_MS && result.changes === 0,
    `tree: refresh of ${expected} expanded rows, nothing changed: median ${ms.toFixed(1)} ms of ${RUNS} (≤ ${TREE_LIMIT_MS} ms), ${result.changes} page changes (0)`,
  );
  console.log(`     its ${FOLDERS + 1} list_dir calls alone: median ${median(result.calls).toFixed(1)} ms`);
}

async function outline_figure(app) {
  const text = outline_document();
  const loaded = await openText(app, text);
  if (loaded !== true) throw new Error(`loading the document: ${loaded}`);
  const result = await js(
    app,
    `const [runs] = arguments;
     const sidebar = window.velmo_sidebar_for_testing;
     // Built from nothing once, as when the outline first meets the document.
     document.getElementById("outline").replaceChildren();
     let start = performance.now();
     sidebar.refresh_outline();
     const first = performance.now() - start;
     const times = [];
     for (let i = 0; i < runs; i++) {
       start = performance.now();
       sidebar.refresh_outline();
       times.push(performance.now() - start);
     }
     return { times, first, entries: document.querySelectorAll("#outline .outline-item").length };`,
    [RUNS],
  );
  const ms = median(result.times);
  report(
    ms <= OUTLINE_LIMIT_MS && result.entries === HEADINGS,
    `outline: ${(text.length / 1048576).toFixed(2)} MB, ${result.entries} entries (${HEADINGS}): median ${ms.toFixed(2)} ms of ${RUNS} (≤ ${OUTLINE_LIMIT_MS} ms)`,
  );
  console.log(`     built from an empty list: ${result.first.toFixed(2)} ms`);
}

const w = world(display);
const folder = make_folder(w.root);
const app = await startWorkbench(display, { root: w });
try {
  await tree_figure(app, folder);
  await outline_figure(app);
} catch (error) {
  report(false, String(error.stack ?? error));
} finally {
  await app.close();
  app.cleanup();
  xvfb?.stop();
}
process.exit(failed ? 1 : 0);
