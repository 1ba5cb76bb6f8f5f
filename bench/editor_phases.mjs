// Where the editor's time goes in a large document, measured in the page:
// opening (remark parsing, the state and its drawing, the first layout, the
// Markdown written for the dirty check) and typing (the transaction, the
// view's update, the frame after it). Run by hand like editor.mjs:
//   node bench/editor_phases.mjs [KB] [keys]   (default 1024 KB, 40 keys)
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, openText, startWorkbench, typeText } from "../tests/e2e/lib/page.js";
import { waitFor } from "../tests/e2e/lib/app.js";
import { generated_document } from "./editor_document.mjs";

const kb = Number(process.argv[2] ?? 1024);
const keys = Number(process.argv[3] ?? 40);
const xvfb = process.env.DISPLAY ? null : await startXvfb();
const app = await startWorkbench(process.env.DISPLAY || xvfb.display);
const round = (x) => Math.round(x * 10) / 10;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  await app.session.timeouts({ script: 900000 });
  const text = generated_document(kb * 1024);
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
  console.log(`opening ${kb} KB (ms):`, JSON.stringify(opening));
  await js(
    app,
    `const t = window.velmo_editor_for_testing;
     const view = t.editor_view(t.active_pane());
     const { doc } = view.state;
     let at = null;
     doc.forEach((node, pos, index) => {
       if (at === null && index >= doc.childCount / 2 && node.type.name === "paragraph") at = pos + node.nodeSize - 1;
     });
     view.dispatch(view.state.tr.setSelection(view.state.selection.constructor.near(doc.resolve(at))).scrollIntoView());
     window.phase_log = [];
     window.long_tasks = {};
     const where = () => (new Error().stack ?? "").split(String.fromCharCode(10)).slice(2, 5).map((l) => l.slice(0, l.indexOf("@") + 1) + l.slice(l.lastIndexOf("/") + 1)).join(" < ");
     const note = (kind, origin, ms) => { if (ms < 5) return; const k = kind + " " + origin; const e = (window.long_tasks[k] ??= { n: 0, ms: 0 }); e.n++; e.ms += ms; };
     const wrap = (kind, set) => (f, ...rest) => { if (typeof f !== "function") return set(f, ...rest); const origin = where();
       return set((...a) => { const s = performance.now(); try { return f(...a); } finally { note(kind, origin, performance.now() - s); } }, ...rest); };
     window.setTimeout = wrap("timeout", window.setTimeout.bind(window));
     window.requestAnimationFrame = wrap("frame", window.requestAnimationFrame.bind(window));
     for (const type of ["selectionchange", "scroll", "keyup", "input", "beforeinput"]) {
       document.addEventListener(type, () => { const s = performance.now(); queueMicrotask(() => note("event-ish " + type, "", performance.now() - s)); }, true);
     }
     window.plugin_ms = {};
     const charge = (name, f) => function (...a) { const s = performance.now(); try { return f.apply(this, a); } finally { window.plugin_ms[name] = (window.plugin_ms[name] ?? 0) + performance.now() - s; } };
     for (const plugin of view.state.plugins) {
       const name = plugin.key;
       if (plugin.spec.state?.apply) plugin.spec.state.apply = charge(name + " apply", plugin.spec.state.apply);
       if (plugin.spec.appendTransaction) plugin.spec.appendTransaction = charge(name + " appendTransaction", plugin.spec.appendTransaction);
       if (plugin.spec.filterTransaction) plugin.spec.filterTransaction = charge(name + " filterTransaction", plugin.spec.filterTransaction);
       if (plugin.props.decorations) plugin.props.decorations = charge(name + " decorations", plugin.props.decorations);
     }
     view.pluginViews.forEach((pv, i) => { if (pv.update) pv.update = charge("plugin view " + i + " " + (view.state.plugins.filter((p) => p.spec.view)[i]?.key ?? "?"), pv.update.bind(pv)); });
     view.domObserver.flush = charge("domObserver.flush", view.domObserver.flush.bind(view.domObserver));
     let current = null;
     const apply = view.state.constructor.prototype.applyTransaction;
     view.state.constructor.prototype.applyTransaction = function (tr) {
       const s = performance.now(); const r = apply.call(this, tr); if (current) current.apply += performance.now() - s; return r; };
     const update = view.updateState.bind(view);
     view.updateState = (state) => { const s = performance.now(); update(state); if (current) current.view += performance.now() - s; };
     const channel = new MessageChannel();
     channel.port1.onmessage = () => { if (!current) return; current.paint = performance.now() - current.start - current.raf; current.frame = performance.now() - current.start; window.phase_log.push(current); current = null; };
     document.addEventListener("keydown", (event) => {
       if (current) window.phase_log.push(current);
       current = { start: event.timeStamp, apply: 0, view: 0, handler_start: performance.now() - event.timeStamp };
       requestAnimationFrame(() => { if (current) current.raf = performance.now() - current.start; channel.port2.postMessage(0); });
     }, true);`,
  );
  await focusEditor(app);
  await typeText(app, "the quick brown fox jumps over the lazy dog ".repeat(5).slice(0, keys));
  await waitFor(async () => (await js(app, "return window.phase_log.length")) >= keys - 2, { timeout: 600000, what: "keys" }).catch(() => {});
  const log = await js(app, "return window.phase_log");
  const summary = {};
  for (const name of ["handler_start", "apply", "view", "raf", "paint", "frame"]) summary[name] = round(median(log.map((e) => e[name])));
  console.log(`typing, medians of ${log.length} keys (ms):`, JSON.stringify(summary));
  const plugins = await js(app, "return window.plugin_ms");
  for (const [k, v] of Object.entries(plugins).sort((a, b) => b[1] - a[1]).slice(0, 12)) console.log(`  ${Math.round(v)} ms: ${k}`);
  const tasks = await js(app, "return window.long_tasks");
  for (const [k, v] of Object.entries(tasks).sort((a, b) => b[1].ms - a[1].ms).slice(0, 12)) console.log(`  ${Math.round(v.ms)} ms in ${v.n}: ${k}`);
} finally {
  await app.close();
  app.cleanup();
  xvfb?.stop();
}
