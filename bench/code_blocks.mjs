// Code blocks' figures, through the end-to-end harness. Run by hand on a
// display (DISPLAY set, or Xvfb is started), after scripts/setup:
//   node bench/code_blocks.mjs
// A generated document of 200 code blocks of 20 lines in 10 languages, with
// 5 mermaid blocks and a paragraph between blocks:
// - `load_pane_text` of it to the end of the next frame, median of 5 ≤ 1 s
//   (each load after the empty text);
// - 200 keystrokes in a paragraph in its middle, one at a time, keydown to
//   the end of the next frame: median ≤ 16 ms (95th percentile printed).
// Exits 1 when a figure is missed; each line ends with the load average.
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, startWorkbench, windowOfApp, xdotool } from "../tests/e2e/lib/page.js";
import { CURSOR_SCRIPT, TIMING_SCRIPT, load, median, percentile, reporter, typeTimed } from "./figures.mjs";

const LOADS = 5;
const LOAD_LIMIT_MS = 1000;
const TYPED = 200;
const TYPING_LIMIT_MS = 16;

const SAMPLES = {
  python: (i) => `def f${i}(x):\n    return x + ${i}  # note`,
  javascript: (i) => `function f${i}(x) {\n  return x * ${i}; // note\n}`,
  rust: (i) => `fn f${i}(x: u32) -> u32 {\n    x + ${i}\n}`,
  go: (i) => `func F${i}(x int) int {\n\treturn x + ${i}\n}`,
  java: (i) => `class C${i} {\n  int f(int x) { return x + ${i}; }\n}`,
  cpp: (i) => `int f${i}(int x) {\n  return x + ${i};\n}`,
  css: (i) => `.c${i} {\n  color: #${(i * 4099).toString(16).padStart(6, "0").slice(0, 6)};\n}`,
  sql: (i) => `SELECT a, b FROM t${i}\nWHERE a > ${i};`,
  yaml: (i) => `key${i}: value\nlist:\n  - ${i}`,
  json: (i) => `{\n  "k${i}": [${i}, true, null]\n}`,
};
const LANGUAGES = Object.keys(SAMPLES);

function lines_of(language, i) {
  const out = [];
  for (let n = 0; out.length < 20; n++) out.push(...SAMPLES[language](i * 100 + n).split("\n"));
  return out.slice(0, 20).join("\n");
}

function generated() {
  const parts = [];
  for (let i = 0; i < 200; i++) {
    const language = LANGUAGES[i % LANGUAGES.length];
    parts.push(`Paragraph ${i} before a ${language} block, with a few words to type into.`);
    parts.push("```" + language + "\n" + lines_of(language, i) + "\n```");
    if (i % 40 === 20) parts.push("```mermaid\ngraph TD; A" + i + "-->B" + i + "; B" + i + "-->C" + i + "\n```");
  }
  return parts.join("\n\n") + "\n";
}

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const { report, failed } = reporter();

const app = await startWorkbench(display);
try {
  await app.session.timeouts({ script: 280000 });
  await js(app, "window.bench_text = arguments[0]", [generated()]);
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

  await xdotool(app.display, "windowfocus", "--sync", await windowOfApp(app));
  await js(app, CURSOR_SCRIPT);
  await focusEditor(app);
  await js(app, TIMING_SCRIPT);
  const typed = await typeTimed(app, TYPED);
  report(
    median(typed) <= TYPING_LIMIT_MS,
    `typing between code blocks: median ${median(typed).toFixed(1)} ms, 95th percentile ${percentile(typed, 95).toFixed(1)} ms (figure ${TYPING_LIMIT_MS} ms)`,
  );
} finally {
  await app.close();
  app.cleanup();
  xvfb?.stop();
}
process.exit(failed() ? 1 : 0);
