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
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, openText, press, startWorkbench, windowOfApp, xdotool } from "../tests/e2e/lib/page.js";
import { generated_document } from "./editor_document.mjs";
import { CURSOR_SCRIPT, TIMING_SCRIPT, load, median, percentile, reporter, typeTimed, waitKeys } from "./figures.mjs";

const QUERY = "item";
const QUERY_RUNS = 5;
const QUERY_LIMIT_MS = 50;
const TYPED = 200;
const TYPING_LIMIT_MS = 16;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const { report, failed } = reporter();

async function type_in_middle(app, count) {
  await js(app, CURSOR_SCRIPT);
  await focusEditor(app);
  await js(app, TIMING_SCRIPT);
  return typeTimed(app, count);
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
    await waitKeys(app, 1);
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
process.exit(failed() ? 1 : 0);
