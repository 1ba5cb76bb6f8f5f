// The terminal end to end: 50 MB of text from `cat` in a terminal of the
// real window until the page has shown its end, and 200 keystrokes into
// `cat`, from the page's keydown to the echoed byte arriving in the page.
// Run by hand on a display (DISPLAY set, or Xvfb is started):
//   node bench/terminal.mjs      exits 1 below 10 MB/s or above a 5 ms median
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor, world } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { js, press, startWorkbench, typeText } from "../tests/e2e/lib/page.js";

const SIZE = 50 * 1000 * 1000;
const FIGURE_MB_S = 10;
const FIGURE_KEY_MS = 5;
const KEYS = 200;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const w = world(display, { SHELL: "/bin/sh", PS1: "$ " });
const file = join(w.root, "big.txt");
writeFileSync(file, "the quick brown fox jumps over the lazy dog 0123456789\n".repeat(SIZE / 55 + 1).slice(0, SIZE));
const app = await startWorkbench(display, { root: w });
const screen = () =>
  js(app, `return [...document.querySelectorAll("#terminal-grid .xterm-rows > div")].map((r) => r.textContent).join("\\n")`);

await press(app, "ctrl+shift+t");
await waitFor(() => js(app, `return document.activeElement?.closest(".terminal-cell") != null`), { what: "a terminal" });
// The page counts what arrives, beside the terminal's own handler.
await js(
  app,
  `window.bench = { bytes: 0, first: 0, last: 0, keys: [], echoes: [] };
   const b = window.bench;
   document.addEventListener("keydown", () => b.keys.push(performance.now()), true);
   window.velmo_bridge_for_testing.listen("term-data", (p) => {
     const now = performance.now();
     if (!b.first) b.first = now;
     b.last = now;
     b.bytes += atob(p.data).length;
     b.echoes.push(now);
   });`,
);
await typeText(app, `cat ${file}; echo D$((1))ONE`);
await js(app, `Object.assign(window.bench, { bytes: 0, first: 0 })`);
const began = Date.now();
await press(app, "Return");
await waitFor(async () => (await screen()).includes("D1ONE"), { what: "the end of the output", timeout: 120000, interval: 20 });
const seconds = (Date.now() - began) / 1000;
const page = await js(app, `return window.bench`);
const mb_s = SIZE / 1e6 / seconds;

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

await app.close();
app.cleanup();
xvfb?.stop();
console.log(
  `terminal: ${mb_s.toFixed(1)} MB/s (${SIZE / 1e6} MB in ${seconds.toFixed(2)} s; ` +
    `${(page.bytes / 1e6).toFixed(1)} MB arrived in the page over ${((page.last - page.first) / 1000).toFixed(2)} s; ` +
    `figure ${FIGURE_MB_S} MB/s); keystroke echo median ${median} ms of ${delays.length} (figure ${FIGURE_KEY_MS} ms)`,
);
process.exit(mb_s >= FIGURE_MB_S && median <= FIGURE_KEY_MS ? 0 : 1);
