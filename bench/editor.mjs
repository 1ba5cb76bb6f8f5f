// The editor's three figures, through the end-to-end harness. Run by hand on
// a display (DISPLAY set, or Xvfb is started), after scripts/setup:
//   node bench/editor.mjs [typing] [opening] [memory]   (all three without names)
// It exits 1 when a figure is missed.
//
// - typing: 200 characters typed through the X server into a paragraph in the middle of a
//   generated 1 MB document; each keystroke timed in the page from its
//   keydown to the end of the next frame; median ≤ 16 ms (95th percentile
//   printed too)
// - opening: a generated 5 MB document loaded as a file is, from the call to
//   the end of the next frame; median of 5 ≤ 1 s
// - memory: the application, its web process and its network process (PSS
//   from /proc/PID/smaps_rollup, summed) 30 s after start with one empty
//   pane ≤ 150 MB
import { spawn } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { VELMO, childrenOf, waitFor, world } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { focusEditor, js, jsAsync, openText, startWorkbench, typeText } from "../tests/e2e/lib/page.js";
import { generated_document } from "./editor_document.mjs";

const TYPED = 200;
const TYPING_LIMIT_MS = 16;
const OPENING_LIMIT_MS = 1000;
const OPENINGS = 5;
const MEMORY_LIMIT_MB = 150;
const IDLE_MS = 30000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
let failed = false;
const report = (ok, line) => {
  console.log(`${ok ? "ok  " : "FAIL"} ${line}`);
  if (!ok) failed = true;
};

// Each keydown's time to the end of the frame after it: a message posted from
// the next animation frame runs once that frame has been rendered.
const TIMING_SCRIPT = `
  window.keystroke_ms = [];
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

// Large documents take long to open on a slow machine; the figures say how long.
async function start() {
  const app = await startWorkbench(display);
  await app.session.timeouts({ script: 280000 });
  return app;
}

async function typing() {
  const app = await start();
  try {
    await openText(app, generated_document(1024 * 1024));
    await js(
      app,
      `const t = window.velmo_editor_for_testing;
       const view = t.editor_view(t.active_pane());
       const { doc } = view.state;
       let at = null;
       doc.forEach((node, pos, index) => {
         if (at === null && index >= doc.childCount / 2 && node.type.name === "paragraph") at = pos + node.nodeSize - 1;
       });
       view.dispatch(view.state.tr.setSelection(view.state.selection.constructor.near(doc.resolve(at))).scrollIntoView());`,
    );
    await focusEditor(app);
    await js(app, TIMING_SCRIPT);
    const text = "the quick brown fox jumps over the lazy dog ".repeat(5).slice(0, TYPED);
    await typeText(app, text);
    // Keys the page has not handled after three minutes count as missed.
    await waitFor(async () => (await js(app, "return window.keystroke_ms.length")) >= TYPED, {
      timeout: 180000,
      what: "the keystrokes",
    }).catch(() => {});
    const times = await js(app, "return window.keystroke_ms");
    if (times.length < TYPED) times.push(...Array(TYPED - times.length).fill(Infinity));
    const mid = median(times);
    const handled = times.filter(Number.isFinite).length;
    report(
      mid <= TYPING_LIMIT_MS,
      `typing (${handled} of ${TYPED} keys handled within three minutes): median ${mid.toFixed(1)} ms per keystroke, 95th percentile ${percentile(times, 95).toFixed(1)} ms, ${times.length} keys in a 1 MB document (figure ${TYPING_LIMIT_MS} ms)`,
    );
  } finally {
    await app.close();
    app.cleanup();
  }
}

async function opening() {
  const app = await start();
  try {
    const text = generated_document(5 * 1024 * 1024);
    const times = [];
    for (let i = 0; i < OPENINGS; i++) {
      await openText(app, "");
      times.push(
        await jsAsync(
          app,
          `const [text, done] = arguments;
           const t = window.velmo_editor_for_testing;
           const channel = new MessageChannel();
           const start = performance.now();
           channel.port1.onmessage = () => done(performance.now() - start);
           t.load_document(t.active_pane(), null, text).then(() =>
             requestAnimationFrame(() => channel.port2.postMessage(0)));`,
          [text],
        ),
      );
    }
    const mid = median(times);
    report(mid <= OPENING_LIMIT_MS, `opening: median ${mid.toFixed(0)} ms for a 5 MB document, ${OPENINGS} loads (figure ${OPENING_LIMIT_MS} ms)`);
  } finally {
    await app.close();
    app.cleanup();
  }
}

const pss_kb = (pid) => {
  const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
  return m ? Number(m[1]) : 0;
};

// Started as a user starts it, without automation: the web view's drawing
// mode can depend on it.
async function memory() {
  const w = world(display);
  const velmo = spawn(VELMO, [], { env: w.env, cwd: w.root, stdio: "ignore" });
  try {
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    // The helpers may run inside a sandbox launcher: every descendant counts
    // whose program is one of them.
    const descendants = (pid) => childrenOf(pid).flatMap((child) => [child, ...descendants(child)]);
    const helpers = descendants(velmo.pid).filter((pid) => {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")[0];
      return /WebKit(Web|Network)Process$/.test(command);
    });
    const each = [velmo.pid, ...helpers].map((pid) => pss_kb(pid) / 1024);
    const total_mb = each.reduce((sum, mb) => sum + mb, 0);
    report(
      total_mb <= MEMORY_LIMIT_MB,
      `memory: ${total_mb.toFixed(1)} MB PSS (application, web and network process: ${each.map((mb) => mb.toFixed(1)).join(", ")}) ${IDLE_MS / 1000} s after start (figure ${MEMORY_LIMIT_MB} MB)`,
    );
  } finally {
    const gone = new Promise((resolve) => velmo.on("exit", resolve));
    velmo.kill();
    await gone;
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
process.exit(failed ? 1 : 0);
