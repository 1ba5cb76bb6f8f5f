// The editor's three figures, through the end-to-end harness. Run by hand on
// a display (DISPLAY set, or Xvfb is started), after scripts/setup:
//   node bench/editor.mjs [typing] [opening] [memory]   (all three without names)
// It exits 1 when a figure is missed. Each figure is printed with the load
// average beside it: on a shared machine the timings follow the load.
//
// - typing: 200 characters typed through the X server into a paragraph in the
//   middle of generated documents of 20 KB, 100 KB and 1 MB, one key at a
//   time: each key is sent once the previous one's frame has been drawn, and
//   timed in the page from its keydown to the end of the next frame. Median
//   ≤ 16 ms at every size, 95th percentile ≤ 33 ms at 1 MB, the 1 MB median
//   within 1.5 times the 20 KB median. Beside each size, the web view's own
//   floors in the same page: one text node of a static copy of the document's
//   elements changed, to the end of the next frame (no editor involved), and
//   the same with the copy editable and the caret behind the change.
// - opening: a generated 5 MB document loaded as a file is, from the call to
//   the end of the next frame; median of 5 ≤ 1 s. Then, without a figure, the
//   time until the whole text is in the editor (it comes in by steps).
// - memory: the application, its web process and its network process (PSS
//   from /proc/PID/smaps_rollup, summed) 30 s after start with one empty
//   pane ≤ 150 MB; beside it, the same measure of WebKitGTK's MiniBrowser on
//   about:blank, started at the same time, and the ratio of the two
import { spawn } from "node:child_process";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { VELMO, childrenOf, waitFor, world } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, openText, startWorkbench, windowOfApp, xdotool } from "../tests/e2e/lib/page.js";
import { generated_document } from "./editor_document.mjs";
import { CURSOR_SCRIPT, FLOOR_SCRIPT, TIMING_SCRIPT, load, median, percentile, reporter, typeTimed } from "./figures.mjs";

const TYPED = 200;
const TYPING_SIZES = [20 * 1024, 100 * 1024, 1024 * 1024];
const TYPING_LIMIT_MS = 16;
const TYPING_P95_LIMIT_MS = 33;
const TYPING_GROWTH_LIMIT = 1.5;
const FLOOR_CHANGES = 21;
const OPENING_LIMIT_MS = 1000;
const OPENINGS = 5;
const MEMORY_LIMIT_MB = 150;
const IDLE_MS = 30000;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const { report, failed } = reporter();

async function typing_at(app, bytes) {
  await openText(app, generated_document(bytes));
  await js(app, CURSOR_SCRIPT);
  const floor = await jsAsync(app, FLOOR_SCRIPT, [FLOOR_CHANGES, false]);
  const editable_floor = await jsAsync(app, FLOOR_SCRIPT, [FLOOR_CHANGES, true]);
  await js(app, CURSOR_SCRIPT);
  await focusEditor(app);
  await js(app, TIMING_SCRIPT);
  const app_window = await windowOfApp(app);
  await xdotool(app.display, "windowfocus", "--sync", app_window);
  const times = await typeTimed(app, TYPED, Date.now() + 180000);
  return { times, floor, editable_floor };
}

// Large documents take long to open on a slow machine; the figures say how long.
async function start() {
  const app = await startWorkbench(display);
  await app.session.timeouts({ script: 280000 });
  return app;
}

const size_name = (bytes) => (bytes >= 1024 * 1024 ? `${bytes / 1024 / 1024} MB` : `${bytes / 1024} KB`);

async function typing() {
  const app = await start();
  const medians = [];
  try {
    for (const bytes of TYPING_SIZES) {
      const { times, floor, editable_floor } = await typing_at(app, bytes);
      const mid = median(times);
      const p95 = percentile(times, 95);
      medians.push(mid);
      const largest = bytes === TYPING_SIZES[TYPING_SIZES.length - 1];
      const handled = times.filter(Number.isFinite).length;
      report(
        mid <= TYPING_LIMIT_MS && (!largest || p95 <= TYPING_P95_LIMIT_MS),
        `typing ${size_name(bytes)}: median ${mid.toFixed(1)} ms per keystroke, 95th percentile ${p95.toFixed(1)} ms (${handled} of ${TYPED} keys drawn; figure ${TYPING_LIMIT_MS} ms${largest ? `, 95th ${TYPING_P95_LIMIT_MS} ms` : ""}); the web view's floor, a text change in a static copy of the page to its next frame: median ${median(floor).toFixed(1)} ms, in the copy made one editing host with the caret behind the change ${median(editable_floor).toFixed(1)} ms`,
      );
    }
    const growth = medians[medians.length - 1] / medians[0];
    report(
      growth <= TYPING_GROWTH_LIMIT,
      `typing: the ${size_name(TYPING_SIZES[TYPING_SIZES.length - 1])} median is ${growth.toFixed(2)} times the ${size_name(TYPING_SIZES[0])} median (figure ${TYPING_GROWTH_LIMIT})`,
    );
  } finally {
    await app.close();
    app.cleanup();
  }
}

// A 5 MB load can keep the page busy for longer than fetch waits for an
// answer (five minutes) and than the other parts' script timeout: each
// opening is one request without a time limit of its own, under a script
// timeout of half an hour. The text crosses the wire once and waits in the
// page.
const OPENING_SCRIPT_TIMEOUT_MS = 30 * 60 * 1000;

async function opening() {
  const app = await start();
  try {
    await app.session.timeouts({ script: OPENING_SCRIPT_TIMEOUT_MS });
    await js(app, "window.opening_text = arguments[0]", [generated_document(5 * 1024 * 1024)]);
    const times = [];
    for (let i = 0; i < OPENINGS; i++) {
      // The empty text first, so that each load replaces a small document;
      // dropping the large one can take long too.
      await app.session.executeAsync(
        `const done = arguments[0];
         const t = window.velmo_editor_for_testing;
         t.load_document(t.active_pane(), null, "").then(() => done(true));`,
        [],
        { patient: true },
      );
      times.push(
        await app.session.executeAsync(
          `const done = arguments[0];
           const t = window.velmo_editor_for_testing;
           const channel = new MessageChannel();
           const start = performance.now();
           channel.port1.onmessage = () => done(performance.now() - start);
           t.load_document(t.active_pane(), null, window.opening_text).then(() =>
             requestAnimationFrame(() => channel.port2.postMessage(0)));`,
          [],
          { patient: true },
        ),
      );
      console.log(`     opening ${i + 1}: ${times[i].toFixed(0)} ms [${load()}]`);
    }
    const mid = median(times);
    report(mid <= OPENING_LIMIT_MS, `opening: median ${mid.toFixed(0)} ms for a 5 MB document, ${OPENINGS} loads (figure ${OPENING_LIMIT_MS} ms)`);
    // The rest of the text comes in by steps after the first frame; no figure.
    const whole = await app.session.executeAsync(
      `const done = arguments[0];
       const t = window.velmo_editor_for_testing;
       const start = performance.now();
       const loaded = () => (t.pane_loaded(t.active_pane()) ? done(performance.now() - start) : setTimeout(loaded, 50));
       t.load_document(t.active_pane(), null, window.opening_text).then(loaded);`,
      [],
      { patient: true },
    );
    console.log(`     the whole 5 MB text in the editor after ${(whole / 1000).toFixed(1)} s, the page taking keys between its steps [${load()}]`);
  } finally {
    await app.close();
    app.cleanup();
  }
}

const pss_kb = (pid) => {
  const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
  return m ? Number(m[1]) : 0;
};

// Every descendant of a process whose program is one of WebKit's helpers
// (they may run inside a sandbox launcher).
const descendants = (pid) => childrenOf(pid).flatMap((child) => [child, ...descendants(child)]);
const webkit_helpers = (pid) =>
  descendants(pid).filter((child) => {
    try {
      return /WebKit(Web|Network)Process$/.test(readFileSync(`/proc/${child}/cmdline`, "utf8").split("\0")[0]);
    } catch {
      return false;
    }
  });
const pss_of = (pid) => [pid, ...webkit_helpers(pid)].map((each) => pss_kb(each) / 1024);

// Debian's WebKitGTK ships its test browser beside the web process.
function minibrowser() {
  for (const dir of readdirSync("/usr/lib")) {
    const path = `/usr/lib/${dir}/webkit2gtk-4.1/MiniBrowser`;
    if (existsSync(path)) return path;
  }
  return null;
}

// Started as a user starts it, without automation: the web view's drawing
// mode can depend on it. MiniBrowser on about:blank runs at the same time,
// under the same display.
async function memory() {
  const w = world(display);
  const velmo = spawn(VELMO, [], { env: w.env, cwd: w.root, stdio: "ignore" });
  const browser_path = minibrowser();
  const browser = browser_path ? spawn(browser_path, ["about:blank"], { env: w.env, cwd: w.root, stdio: "ignore" }) : null;
  try {
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    const each = pss_of(velmo.pid);
    const total_mb = each.reduce((sum, mb) => sum + mb, 0);
    report(
      total_mb <= MEMORY_LIMIT_MB,
      `memory: ${total_mb.toFixed(1)} MB PSS (application, web and network process: ${each.map((mb) => mb.toFixed(1)).join(", ")}) ${IDLE_MS / 1000} s after start (figure ${MEMORY_LIMIT_MB} MB)`,
    );
    if (browser) {
      const theirs = pss_of(browser.pid);
      const browser_mb = theirs.reduce((sum, mb) => sum + mb, 0);
      console.log(
        `     MiniBrowser on about:blank: ${browser_mb.toFixed(1)} MB PSS (${theirs.map((mb) => mb.toFixed(1)).join(", ")}); Velmo is ${(total_mb / browser_mb).toFixed(2)} times that`,
      );
    } else {
      console.log("     MiniBrowser is not installed (Debian ships it in libwebkit2gtk-4.1-0): no comparison");
    }
  } finally {
    const stop = (child) => {
      const gone = new Promise((resolve) => child.on("exit", resolve));
      child.kill();
      return gone;
    };
    await Promise.all([stop(velmo), ...(browser ? [stop(browser)] : [])]);
    rmSync(w.root, { recursive: true, force: true });
  }
}

const chosen = process.argv.slice(2);
const parts = { typing, opening, memory };
try {
  for (const [name, part] of Object.entries(parts)) if (chosen.length === 0 || chosen.includes(name)) await part();
} finally {
  xvfb?.stop();
}
process.exit(failed() ? 1 : 0);
