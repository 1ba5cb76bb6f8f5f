// The find bar's two figures, through the end-to-end harness. Run by hand on
// a display (DISPLAY set, or Xvfb is started), after scripts/setup:
//   node bench/find.mjs
// In the generated 1 MB document of the editor's benchmarks, with the bar open
// on "item" (about 6,300 matches, more than the 5,000 the figure asks for):
// - one query keystroke (the last letter of the query: a full search, its
//   highlights drawn), keydown to the end of the next frame, median of 5 ≤ 50 ms;
// - 200 keystrokes typed in a paragraph in the document's middle, one at a
//   time, keydown to the end of the next frame: median ≤ 16 ms (95th
//   percentile printed).
// Exits 1 when a figure is missed; each line ends with the load average.
import { loadavg } from "node:os";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, openText, press, startWorkbench, windowOfApp, xdotool } from "../tests/e2e/lib/page.js";
import { generated_document } from "./editor_document.mjs";

const QUERY = "item";
const QUERY_RUNS = 5;
const QUERY_LIMIT_MS = 50;
const TYPED = 200;
const TYPING_LIMIT_MS = 16;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
let failed = false;
const load = () => `load ${loadavg().map((x) => x.toFixed(1)).join(" ")}`;
const report = (ok, line) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${line} [${load()}]`);
  if (!ok) failed = true;
};

// Each keydown's time to the end of the frame after it.
const TIMING_SCRIPT = `
  const installed = window.keystroke_ms !== undefined;
  window.keystroke_ms = [];
  if (installed) return;
  const channel = new MessageChannel();
  let pending = [];
  channel.port1.onmessage = () => {
    const now = performance.now();
    for (const start of pending.splice(0)) window.keystroke_ms.push(now - start);
  };
  document.addEventListener("keydown", (event) => {
    pending.push(event.timeStamp);
    requestAnimationFrame(() => channel.port2.postMessage(0));
  }, true);`;

const CURSOR_SCRIPT = `
  const t = window.velmo_editor_for_testing;
  const view = t.editor_view(t.active_pane());
  const { doc } = view.state;
  let at = null;
  doc.forEach((node, pos, index) => {
    if (at === null && index >= doc.childCount / 2 && node.type.name === "paragraph") at = pos + node.nodeSize - 1;
  });
  view.dispatch(view.state.tr.setSelection(view.state.selection.constructor.near(doc.resolve(at))).scrollIntoView());`;

const wait_keys = (app, n) =>
  jsAsync(
    app,
    `const [n, done] = arguments;
     const until = performance.now() + 10000;
     const check = () => (window.keystroke_ms.length >= n || performance.now() > until ? done() : setTimeout(check, 1));
     check();`,
    [n],
  );

async function type_in_middle(app, count) {
  await js(app, CURSOR_SCRIPT);
  await focusEditor(app);
  await js(app, TIMING_SCRIPT);
  const text = "thequickbrownfoxjumpsoverthelazydog".repeat(6).slice(0, count);
  for (let i = 0; i < count; i++) {
    await xdotool(app.display, "key", text[i]);
    await wait_keys(app, i + 1);
  }
  const times = await js(app, "return window.keystroke_ms");
  if (times.length < count) times.push(...Array(count - times.length).fill(Infinity));
  return times;
}

const app = await startWorkbench(display);
try {
  await app.session.timeouts({ script: 280000 });
  await openText(app, generated_document(1024 * 1024));
  await xdotool(app.display, "windowfocus", "--sync", await windowOfApp(app));
  const baseline = await type_in_middle(app, 40);
  console.log(`     typing with the bar closed (beside): median ${median(baseline).toFixed(1)} ms [${load()}]`);
  await focusEditor(app);
  await press(app, "ctrl+f");
  const query_times = [];
  for (let run = 0; run < QUERY_RUNS; run++) {
    await js(app, `const i = document.getElementById("search-input"); i.value = arguments[0]; i.focus();`, [QUERY.slice(0, -1)]);
    await js(app, TIMING_SCRIPT);
    await xdotool(app.display, "key", QUERY.at(-1));
    await wait_keys(app, 1);
    query_times.push((await js(app, "return window.keystroke_ms"))[0] ?? Infinity);
  }
  const found = await js(app, `return document.getElementById("search-count").textContent`);
  report(median(query_times) <= QUERY_LIMIT_MS, `query keystroke, ${found} matches: median ${median(query_times).toFixed(1)} ms (figure ${QUERY_LIMIT_MS} ms)`);

  const times = await type_in_middle(app, TYPED);
  const open = await js(app, `return !document.getElementById("search-bar").hidden`);
  report(
    open && median(times) <= TYPING_LIMIT_MS,
    `typing with the bar open: median ${median(times).toFixed(1)} ms, 95th percentile ${percentile(times, 95).toFixed(1)} ms (figure ${TYPING_LIMIT_MS} ms)`,
  );
} finally {
  await app.close();
  app.cleanup();
  xvfb?.stop();
}
process.exit(failed ? 1 : 0);
