// Command round trip page → native → page: 1,000 sequential
// invoke("file_mtime") calls timed in the page. The page's clock is coarse
// (WebKit rounds performance.now() to whole milliseconds), so calls are
// timed in batches of ten and the median is taken over the 100 batches. Run by hand on a display
// (DISPLAY set, or Xvfb is started):
//   node bench/roundtrip.mjs      exits 1 when the median is above 1 ms
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";

const CALLS = 1000;
const LIMIT_MS = 1;

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const app = await startApp(process.env.DISPLAY || xvfb.display);
const file = join(app.root, "bench.md");
writeFileSync(file, "# bench\n");
const result = await app.session.executeAsync(
  `const [path, calls, done] = arguments;
   const { invoke } = window.velmo_bridge_for_testing;
   (async () => {
     await invoke("file_mtime", { path });
     const times = [];
     for (let i = 0; i < calls / 10; i++) {
       const t = performance.now();
       for (let j = 0; j < 10; j++) await invoke("file_mtime", { path });
       times.push((performance.now() - t) / 10);
     }
     times.sort((a, b) => a - b);
     done({ median: times[Math.floor(times.length / 2)], p90: times[Math.floor(times.length * 0.9)],
            total: times.reduce((a, b) => a + b, 0) * 10 });
   })().catch((e) => done({ error: String(e) }));`,
  [file, CALLS],
);
await app.close();
app.cleanup();
xvfb?.stop();
if (result.error) {
  console.error(`roundtrip: ${result.error}`);
  process.exit(1);
}
console.log(
  `roundtrip: median ${result.median.toFixed(2)} ms a call, p90 ${result.p90.toFixed(2)} ms (batches of 10), ` +
    `${CALLS} calls in ${result.total.toFixed(0)} ms`,
);
process.exit(result.median <= LIMIT_MS ? 0 : 1);
