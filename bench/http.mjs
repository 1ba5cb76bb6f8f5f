// The HTTP runner end to end: the action http_send (as the menu sends it)
// with the cursor in an ```http block, its host already approved, to the
// response panel redrawn with a small response of a peer on 127.0.0.1
// (the time to the next frame printed beside); median of 50, timed in the
// page. Run by hand on a
// display (DISPLAY set, or Xvfb is started):
//   node bench/http.mjs      exits 1 when the median is above 30 ms
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { start_route_peer } from "../tests/support/http_peer.mjs";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { openText, startWorkbench } from "../tests/e2e/lib/page.js";

const RUNS = 50;
const LIMIT_MS = 30;

const peer = await start_route_peer({ "/small": { headers: { "Content-Type": "text/plain" }, body: "ok" } });
const xvfb = process.env.DISPLAY ? null : await startXvfb();
const answers = join(mkdtempSync(join(tmpdir(), "velmo-http-bench-")), "answers");
writeFileSync(answers, "true\n");
const app = await startWorkbench(process.env.DISPLAY || xvfb.display, {
  env: { VELMO_TEST_DIALOGS: answers, no_proxy: "127.0.0.1", NO_PROXY: "127.0.0.1" },
});
await openText(app, "```http\nGET " + peer.url("/small") + "\n```\n");
// The cursor into the block, as a click puts it there.
let line = null;
for (let i = 0; i < 200 && !line; i++) {
  line = await app.session.execute(`return !!document.querySelector(".pane.active .milkdown-code-block .cm-line")`);
  if (!line) await new Promise((r) => setTimeout(r, 50));
}
await app.session.click(await app.session.find(".pane.active .milkdown-code-block .cm-line"));
const result = await app.session.executeAsync(
  `const [runs, done] = arguments;
   const history = document.getElementById("http-history");
   const frame = () => new Promise((r) => requestAnimationFrame(r));
   const sent = (count) => new Promise((resolve) => {
     const check = () => (history.options.length >= count && !document.getElementById("http-summary").textContent.endsWith("...")
       ? resolve() : setTimeout(check, 0));
     check();
   });
   (async () => {
     window.__velmo_event("menu", "http_send");   // asks once: approved
     await sent(1);
     const times = [];
     const framed = [];
     for (let i = 0; i < runs; i++) {
       const t = performance.now();
       window.__velmo_event("menu", "http_send");
       await new Promise((resolve) => {
         const observer = new MutationObserver(() => { observer.disconnect(); resolve(); });
         observer.observe(history, { childList: true, subtree: true, characterData: true });
       });
       times.push(performance.now() - t);
       await frame();
       framed.push(performance.now() - t);
     }
     const at = (list, q) => list.sort((a, b) => a - b)[Math.floor(list.length * q)];
     done({ median: at(times, 0.5), p90: at(times, 0.9), framed: at(framed, 0.5) });
   })().catch((e) => done({ error: String(e) }));`,
  [RUNS],
);
await app.close();
app.cleanup();
xvfb?.stop();
await peer.close();
if (result.error) {
  console.error(`http: ${result.error}`);
  process.exit(1);
}
console.log(
  `http: action to panel redrawn, median ${result.median.toFixed(1)} ms, p90 ${result.p90.toFixed(1)} ms; ` +
    `to the next frame ${result.framed.toFixed(1)} ms (${RUNS} sends, load ${(await import("node:os")).loadavg()[0].toFixed(1)})`,
);
process.exit(result.median <= LIMIT_MS ? 0 : 1);
