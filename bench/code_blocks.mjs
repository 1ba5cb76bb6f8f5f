// Code blocks' figures, through the end-to-end harness. Run by hand on a
// display (DISPLAY set, or Xvfb is started), after scripts/setup:
//   node bench/code_blocks.mjs
// A generated document of 200 code blocks of 20 lines in 10 languages, with
// 5 mermaid blocks and a paragraph between blocks:
// - `load_pane_text` of it to the end of the next frame, median of 5 ≤ 1 s
//   (each load after the empty text);
// - 200 keystrokes in a paragraph in its middle, one at a time, keydown to
//   the end of the next frame: median ≤ 16 ms (95th percentile printed),
//   beside the web view's floors in the same page, as editor.mjs measures
//   them (figures.mjs).
// Exits 1 when a figure is missed; each line ends with the load average.
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, startWorkbench, windowOfApp, xdotool } from "../tests/e2e/lib/page.js";
import { code_blocks_document } from "./editor_document.mjs";
import { CURSOR_SCRIPT, FLOOR_SCRIPT, TIMING_SCRIPT, load, median, percentile, reporter, typeTimed } from "./figures.mjs";

const LOADS = 5;
const LOAD_LIMIT_MS = 1000;
const TYPED = 200;
const TYPING_LIMIT_MS = 16;
const FLOOR_CHANGES = 21;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const { report, failed } = reporter();

const app = await startWorkbench(display);
try {
  await app.session.timeouts({ script: 280000 });
  await js(app, "window.bench_text = arguments[0]", [code_blocks_document()]);
  const times = [];
  const wholes = [];
  for (let i = 0; i < LOADS; i++) {
    await app.session.executeAsync(
      `const done = arguments[0];
       const t = window.velmo_editor_for_testing;
       t.load_pane_text(t.active_pane(), "", true);
       requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`,
      [],
    );
    times.push(
      await app.session.executeAsync(
        `const done = arguments[0];
         const t = window.velmo_editor_for_testing;
         const channel = new MessageChannel();
         const start = performance.now();
         channel.port1.onmessage = () => {
           window.bench_first_frame = performance.now() - start;
           const whole = () =>
             t.pane_loaded(t.active_pane()) ? done([window.bench_first_frame, performance.now() - start]) : setTimeout(whole, 10);
           whole();
         };
         t.load_pane_text(t.active_pane(), window.bench_text, true);
         requestAnimationFrame(() => channel.port2.postMessage(0));`,
        [],
      ).then(([first, whole]) => {
        wholes.push(whole);
        return first;
      }),
    );
    console.log(`     load ${i + 1}: ${times[i].toFixed(0)} ms, the whole text in after ${wholes[i].toFixed(0)} ms [${load()}]`);
  }
  const blocks = await js(app, `return document.querySelectorAll("#panes .pane.active .milkdown-code-block").length`);
  report(
    median(times) <= LOAD_LIMIT_MS,
    `load_pane_text to its first frame: median ${median(times).toFixed(0)} ms (figure ${LOAD_LIMIT_MS} ms); ` +
      `all ${blocks} code blocks in after a median of ${median(wholes).toFixed(0)} ms`,
  );

  await js(app, CURSOR_SCRIPT);
  const floor = await jsAsync(app, FLOOR_SCRIPT, [FLOOR_CHANGES, false]);
  const editable_floor = await jsAsync(app, FLOOR_SCRIPT, [FLOOR_CHANGES, true]);
  await xdotool(app.display, "windowfocus", "--sync", await windowOfApp(app));
  await js(app, CURSOR_SCRIPT);
  await focusEditor(app);
  await js(app, TIMING_SCRIPT);
  const typed = await typeTimed(app, TYPED);
  report(
    median(typed) <= TYPING_LIMIT_MS,
    `typing between code blocks: median ${median(typed).toFixed(1)} ms, 95th percentile ${percentile(typed, 95).toFixed(1)} ms (figure ${TYPING_LIMIT_MS} ms); ` +
      `the web view's floor, a text change in a static copy of the page to its next frame: median ${median(floor).toFixed(1)} ms, ` +
      `in the copy made one editing host with the caret behind the change ${median(editable_floor).toFixed(1)} ms`,
  );
} finally {
  await app.close();
  app.cleanup();
  xvfb?.stop();
}
process.exit(failed() ? 1 : 0);
