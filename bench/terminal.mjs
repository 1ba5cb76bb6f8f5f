// The terminal end to end: 50 MB of text from `cat` in a terminal of the
// real window until the page has shown its end, and 200 keystrokes into
// `cat`, from the page's keydown to the echoed byte arriving in the page.
// The split printed with it: natively the reader's time on the processor and
// the main thread's hand-offs to WebKit (VELMO_TRACE_TERMINAL=FILE, written
// at the shell's end and whenever no event is in flight), on the bridge the mean round trip of an
// event (hand-off to the page's settled answer), in the page its handler
// (decode, write) and the emulator's parsing and rendering.
// Run by hand on a display (DISPLAY set, or Xvfb is started):
//   node bench/terminal.mjs      exits 1 below 10 MB/s or above a 5 ms median
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor, world } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { js, jsAsync, press, startWorkbench, typeText } from "../tests/e2e/lib/page.js";

const SIZE = 50 * 1000 * 1000;
const FIGURE_MB_S = 10;
const FIGURE_KEY_MS = 5;
const KEYS = 200;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const w = world(display, { SHELL: "/bin/sh", PS1: "$ " });
const trace = join(w.root, "terminal-trace.txt");
w.env.VELMO_TRACE_TERMINAL = trace;
const file = join(w.root, "big.txt");
writeFileSync(file, "the quick brown fox jumps over the lazy dog 0123456789\n".repeat(SIZE / 55 + 1).slice(0, SIZE));
const app = await startWorkbench(display, { root: w });
const screen = () =>
  js(app, `return [...document.querySelectorAll("#terminal-grid .xterm-rows > div")].map((r) => r.textContent).join("\\n")`);

await press(app, "ctrl+shift+t");
await waitFor(() => js(app, `return document.activeElement?.closest(".terminal-cell") != null`), { what: "a terminal" });
// The page counts what arrives, beside the terminal's own handler, and
// times the handler and the emulator's parser and renderer (its internals:
// absent ones are reported as 0).
await js(
  app,
  `window.bench = { bytes: 0, first: 0, last: 0, keys: [], echoes: [], handler: 0, parse: 0, render: 0 };
   const b = window.bench;
   document.addEventListener("keydown", () => b.keys.push(performance.now()), true);
   window.velmo_bridge_for_testing.listen("term-data", (p) => {
     const now = performance.now();
     if (!b.first) b.first = now;
     b.last = now;
     // The decoded size without decoding: the page's own work is timed.
     b.bytes += (p.data.length * 3) / 4 - (p.data.endsWith("==") ? 2 : p.data.endsWith("=") ? 1 : 0);
     b.echoes.push(now);
   });
   const timed = (object, name, key) => {
     const inner = object?.[name];
     if (typeof inner !== "function") return;
     object[name] = function (...args) {
       const t = performance.now();
       try {
         return inner.apply(this, args);
       } finally {
         b[key] += performance.now() - t;
       }
     };
   };
   timed(window, "__velmo_event_paced", "handler");
   const core = window.velmo_terminal_for_testing.emulators()[0]?._core;
   timed(core?._inputHandler, "parse", "parse");
   timed(core?._renderService, "_renderRows", "render");`,
);
await typeText(app, `cat ${file}; echo D$((1))ONE`);
await js(app, `Object.assign(window.bench, { bytes: 0, first: 0, handler: 0, parse: 0, render: 0 })`);
const began = Date.now();
await press(app, "Return");
await waitFor(async () => (await screen()).includes("D1ONE"), { what: "the end of the output", timeout: 120000, interval: 20 });
const seconds = (Date.now() - began) / 1000;
const page = await js(app, `return window.bench`);
const mb_s = SIZE / 1e6 / seconds;

// The page's floor: the same emulator fed the same lines from the page
// itself in 64 KB chunks, each written once the one before is parsed, no
// shell and no events.
const FLOOR_SIZE = 20 * 1000 * 1000;
const floor_ms = await jsAsync(
  app,
  `const term = window.velmo_terminal_for_testing.emulators()[0];
   const chunk = new TextEncoder().encode("the quick brown fox jumps over the lazy dog 0123456789\\r\\n".repeat(1170));
   let left = ${FLOOR_SIZE};
   const began = performance.now();
   const done = arguments[arguments.length - 1];
   const feed = () => {
     if (left <= 0) return done(performance.now() - began);
     left -= chunk.length;
     term.write(chunk, feed);
   };
   feed();`,
);
const floor_mb_s = FLOOR_SIZE / 1e6 / (floor_ms / 1000);

// Keystrokes into cat: each echo is the first data after its keydown.
await typeText(app, "cat");
await press(app, "Return");
await new Promise((r) => setTimeout(r, 500));
await js(app, `Object.assign(window.bench, { keys: [], echoes: [] })`);
await typeText(app, "x".repeat(KEYS));
await new Promise((r) => setTimeout(r, 500));
const { keys, echoes } = await js(app, `return window.bench`);
const delays = keys.map((k) => (echoes.find((e) => e >= k) ?? Infinity) - k).sort((a, b) => a - b);
const median = delays[Math.floor(delays.length / 2)];

// The shell's end writes the reader's trace.
await press(app, "Return");
await press(app, "ctrl+d");
await typeText(app, "exit");
await press(app, "Return");
const traced = () => (existsSync(trace) ? readFileSync(trace, "utf8") : "");
await waitFor(() => /terminal trace: reader/.test(traced()), { what: "the reader's trace", timeout: 10000 }).catch(() => {});
await app.close();
const log = traced();
app.cleanup();
xvfb?.stop();
const reader = /terminal trace: reader \d+: (\d+) reads, (\d+) events, (\d+) bytes, (\d+) ms on the processor, (\d+) ms waiting/.exec(log);
const shell = [...log.matchAll(/terminal trace: shell: (\d+) paced events, main thread hand-off (\d+) ms, round trips (\d+) ms/g)].at(-1);
const split =
  reader && shell
    ? `natively ${((Number(reader[4]) + Number(shell[2])) / 1000).toFixed(2)} s (reader ${reader[4]} ms on the processor, ` +
      `main thread hand-offs ${shell[2]} ms; the reader waited ${reader[5]} ms for a free slot); ` +
      `bridge: ${(Number(shell[3]) / Number(shell[1])).toFixed(1)} ms mean round trip of ${shell[1]} events ` +
      `(${reader[1]} reads joined into ${reader[2]} events, ${(Number(reader[3]) / Number(reader[2])).toFixed(0)} bytes each, 16 in flight)`
    : "natively and bridge: no trace in the log";
const uptime = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(
  `terminal: ${mb_s.toFixed(1)} MB/s (${SIZE / 1e6} MB in ${seconds.toFixed(2)} s; ` +
    `${(page.bytes / 1e6).toFixed(1)} MB arrived in the page over ${((page.last - page.first) / 1000).toFixed(2)} s; ` +
    `figure ${FIGURE_MB_S} MB/s); keystroke echo median ${median.toFixed(1)} ms of ${delays.length} (figure ${FIGURE_KEY_MS} ms)\n` +
    `  split: ${split}; in the page ${((page.handler + page.parse + page.render) / 1000).toFixed(2)} s ` +
    `(handler ${(page.handler / 1000).toFixed(2)} s, emulator parsing ${(page.parse / 1000).toFixed(2)} s, ` +
    `rendering ${(page.render / 1000).toFixed(2)} s); the page's floor, its emulator fed from the page alone: ` +
    `${floor_mb_s.toFixed(1)} MB/s (${FLOOR_SIZE / 1e6} MB in ${(floor_ms / 1000).toFixed(2)} s); load ${uptime}`,
);
process.exit(mb_s >= FIGURE_MB_S && median <= FIGURE_KEY_MS ? 0 : 1);
