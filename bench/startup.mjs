// Cold start to the first frame painted after the page's load, over 10
// starts. Run by hand on a display (DISPLAY set, or Xvfb is started):
//   node bench/startup.mjs        exits 1 when the median is above 400 ms
import { spawn } from "node:child_process";
import { VELMO, world } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { median } from "./figures.mjs";

const RUNS = 10;
const LIMIT_MS = 400;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const display = process.env.DISPLAY || xvfb.display;
const w = world(display, { VELMO_TRACE_STARTUP: "1" });

function once() {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const child = spawn(VELMO, [], { env: w.env, cwd: w.root, stdio: ["ignore", "pipe", "ignore"] });
    let out = "";
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error("no first frame within 20 s"));
    }, 20000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/startup: first frame ([\d.]+) ms/);
      if (!m) return;
      clearTimeout(timer);
      const outside = performance.now() - started;
      const stages = Object.fromEntries([...out.matchAll(/startup: ([a-z ]+) ([\d.]+) ms/g)].map((s) => [s[1], Number(s[2])]));
      child.on("exit", () => resolve({ inside: Number(m[1]), outside, stages }));
      child.kill();
    });
  });
}


const runs = [];
for (let i = 0; i < RUNS; i++) runs.push(await once());
xvfb?.stop();
const inside = median(runs.map((r) => r.inside));
const outside = median(runs.map((r) => r.outside));
for (const stage of Object.keys(runs[0].stages)) {
  console.log(`  ${stage}: median ${median(runs.map((r) => r.stages[stage] ?? NaN)).toFixed(1)} ms`);
}
console.log(`startup: median ${inside.toFixed(1)} ms from process start (${outside.toFixed(1)} ms seen from outside), ${RUNS} starts`);
process.exit(inside <= LIMIT_MS ? 0 : 1);
