// Where the editor's time goes in a large document, measured in the page:
// opening (remark parsing, the state and its drawing, the first layout, the
// Markdown written for the dirty check) and typing, one key at a time as
// editor.mjs types (the transaction, the view's update, a layout forced
// after it, the frame after it, and each plugin's part). Run by hand like
// editor.mjs:
//   node bench/editor_phases.mjs [KB|code] [keys]   (default 1024 KB, 40 keys;
//   "code" opens the document of code_blocks.mjs instead)
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, openText, startWorkbench, windowOfApp, xdotool } from "../tests/e2e/lib/page.js";
import { waitFor } from "../tests/e2e/lib/app.js";
import { code_blocks_document, generated_document } from "./editor_document.mjs";
import { CURSOR_SCRIPT, load } from "./figures.mjs";

// Per key: the wait before its handler, ProseMirror's transaction with all
// plugins, the view's update, a layout forced right after it (the web view's
// style and layout of the change), the rest of the handler, and the frame
// after it; per step (each plugin's apply, appendTransaction, decorations
// and view update, the change observer's flush) its time within the key.
const PROBE_SCRIPT = `
  const t = window.velmo_editor_for_testing;
  const view = t.editor_view(t.active_pane());
  window.phase_log = [];
  window.long_tasks = {};
  let current = null;
  const where = () => (new Error().stack ?? "").split(String.fromCharCode(10)).slice(2, 5).map((l) => l.slice(0, l.indexOf("@") + 1) + l.slice(l.lastIndexOf("/") + 1)).join(" < ");
  const note = (kind, origin, ms) => { if (ms < 2) return; const k = kind + " " + origin; const e = (window.long_tasks[k] ??= { n: 0, ms: 0 }); e.n++; e.ms += ms; };
  const wrap = (kind, set) => (f, ...rest) => { if (typeof f !== "function") return set(f, ...rest); const origin = where();
    return set((...a) => { const s = performance.now(); try { return f(...a); } finally { note(kind, origin, performance.now() - s); } }, ...rest); };
  window.setTimeout = wrap("timeout", window.setTimeout.bind(window));
  window.requestAnimationFrame = wrap("frame", window.requestAnimationFrame.bind(window));
  const charge = (name, f) => function (...a) { const s = performance.now(); try { return f.apply(this, a); } finally { if (current) current.steps[name] = (current.steps[name] ?? 0) + performance.now() - s; } };
  for (const plugin of view.state.plugins) {
    const name = plugin.key;
    if (plugin.spec.state?.apply) plugin.spec.state.apply = charge(name + " apply", plugin.spec.state.apply);
    if (plugin.spec.appendTransaction) plugin.spec.appendTransaction = charge(name + " appendTransaction", plugin.spec.appendTransaction);
    if (plugin.props.decorations) plugin.props.decorations = charge(name + " decorations", plugin.props.decorations);
  }
  const with_views = view.state.plugins.filter((p) => p.spec.view);
  view.pluginViews.forEach((pv, i) => { if (pv.update) pv.update = charge("view of " + (with_views[i]?.key ?? "?"), pv.update.bind(pv)); });
  view.domObserver.flush = charge("domObserver.flush", view.domObserver.flush.bind(view.domObserver));
  const apply = view.state.constructor.prototype.applyTransaction;
  view.state.constructor.prototype.applyTransaction = function (tr) {
    const s = performance.now(); const r = apply.call(this, tr); if (current) current.apply += performance.now() - s; return r; };
  const update = view.updateState.bind(view);
  view.updateState = (state) => {
    let s = performance.now(); update(state);
    if (!current) return;
    current.view += performance.now() - s;
    s = performance.now(); document.body.offsetHeight; current.layout += performance.now() - s;
  };
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    if (!current) return;
    current.frame = performance.now() - current.raf;
    current.total = performance.now() - current.start;
    window.phase_log.push(current);
    current = null;
  };
  document.addEventListener("keydown", (event) => {
    current = { start: event.timeStamp, to_handler: performance.now() - event.timeStamp, apply: 0, view: 0, layout: 0, steps: {} };
    const handler_start = performance.now();
    setTimeout(() => { if (current) current.other = performance.now() - handler_start - current.apply - current.view - current.layout; }, 0);
    requestAnimationFrame(() => { if (current) current.raf = performance.now(); channel.port2.postMessage(0); });
  }, true);`;

const code = process.argv[2] === "code";
const kb = code ? 0 : Number(process.argv[2] ?? 1024);
const keys = Number(process.argv[3] ?? 40);
const xvfb = process.env.DISPLAY ? null : await startXvfb();
const app = await startWorkbench(process.env.DISPLAY || xvfb.display);
const round = (x) => Math.round(x * 10) / 10;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  await app.session.timeouts({ script: 900000 });
  const text = code ? code_blocks_document() : generated_document(kb * 1024);
  await openText(app, "");
  const opening = await jsAsync(
    app,
    `const [text, done] = arguments;
     const t = window.velmo_editor_for_testing;
     const pane = t.active_pane();
     const parser = pane.editor.ctx.get("parser");
     const serializer = pane.editor.ctx.get("serializer");
     const out = {};
     let at = performance.now();
     const lap = (name) => { const now = performance.now(); out[name] = Math.round(now - at); at = now; };
     const doc = parser(text); lap("parse");
     serializer(doc); lap("serialise");
     at = performance.now();
     t.load_document(pane, null, text).then(() => { lap("load_document");
       document.body.offsetHeight; lap("layout");
       requestAnimationFrame(() => { lap("to next frame");
         const loaded = () => {
           if (!t.pane_loaded(pane)) return setTimeout(loaded, 50);
           lap("until the whole text is in");
           out.dom_elements = pane.editorEl.getElementsByTagName("*").length;
           out.top_level_blocks = t.editor_view(pane).state.doc.childCount;
           done(out);
         };
         loaded(); }); });`,
    [text],
  );
  console.log(`opening ${code ? "the code blocks' document" : `${kb} KB`} (ms):`, JSON.stringify(opening));
  await js(app, CURSOR_SCRIPT);
  await js(app, PROBE_SCRIPT);
  await focusEditor(app);
  await xdotool(app.display, "windowfocus", "--sync", await windowOfApp(app));
  const typed = "thequickbrownfoxjumpsoverthelazydog";
  for (let i = 0; i < keys; i++) {
    await xdotool(app.display, "key", typed[i % typed.length]);
    await waitFor(async () => (await js(app, "return window.phase_log.length")) > i, { timeout: 60000, what: "the key's frame" });
  }
  const log = await js(app, "return window.phase_log");
  const summary = {};
  for (const name of ["to_handler", "apply", "view", "layout", "other", "frame", "total"]) summary[name] = round(median(log.map((e) => e[name] ?? 0)));
  console.log(`typing, one key at a time, medians of ${log.length} keys (ms) [${load()}]:`, JSON.stringify(summary));
  const steps = {};
  for (const entry of log) for (const [k, v] of Object.entries(entry.steps)) (steps[k] ??= []).push(v);
  console.log("  steps, median per key over the keys that ran them (ms; keys):");
  for (const [k, v] of Object.entries(steps).sort((a, b) => median(b[1]) - median(a[1])).slice(0, 16)) {
    console.log(`  ${round(median(v))} (${v.length}): ${k}`);
  }
  // The report after a pause in typing, its steps timed apart on a
  // document one character longer (medians of 5): the length from the
  // document before, the sum, the dirty check, the whole text, the
  // framework's document comparison.
  const report = await js(
    app,
    `const t = window.velmo_editor_for_testing;
     const pane = t.active_pane();
     const view = t.editor_view(pane);
     const write = pane.editor.ctx.get("serializer");
     const times = { length: [], measure: [], differs: [], whole_text: [], eq: [] };
     for (let i = 0; i < 5; i++) {
       write.measure_length(view.state.doc);
       const doc = view.state.apply(view.state.tr.insertText("x")).doc;
       let s = performance.now(); write.measure_length(doc); times.length.push(performance.now() - s);
       s = performance.now(); write.measure(doc); times.measure.push(performance.now() - s);
       const other = view.state.apply(view.state.tr.insertText("y")).doc;
       s = performance.now(); t.pane_text_differs(pane, pane.savedMarkdown); times.differs.push(performance.now() - s);
       s = performance.now(); write(other); times.whole_text.push(performance.now() - s);
       s = performance.now(); view.state.doc.eq(other); times.eq.push(performance.now() - s);
     }
     const mid = (xs) => xs.sort((a, b) => a - b)[2];
     return Object.fromEntries(Object.entries(times).map(([k, v]) => [k, Math.round(mid(v) * 10) / 10]));`,
  );
  console.log("  the report's steps on a changed document (ms):", JSON.stringify(report));
  const tasks = await js(app, "return window.long_tasks");
  console.log("  timers and frame callbacks of 2 ms or more (total ms in calls):");
  for (const [k, v] of Object.entries(tasks).sort((a, b) => b[1].ms - a[1].ms).slice(0, 10)) console.log(`  ${Math.round(v.ms)} ms in ${v.n}: ${k}`);
} finally {
  await app.close();
  app.cleanup();
  xvfb?.stop();
}
