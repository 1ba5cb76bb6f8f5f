// Adds up the reports of every runner and prints the closing line.
// Usage: node tally.mjs REPORT-DIR [NAME-OF-RUNNER-THAT-COULD-NOT-RUN...]
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const [dir, ...notRun] = process.argv.slice(2);
let passed = 0;
let failed = 0;

for (const file of readdirSync(dir).sort()) {
  const text = readFileSync(join(dir, file), "utf8");
  let p = 0;
  let f = 0;
  if (file.endsWith(".xml")) {
    // ctest's JUnit output: one <testsuite> with totals.
    const m = text.match(/<testsuite\b[^>]*>/);
    if (!m) { failed += 1; console.log(`${file}: unreadable report`); continue; }
    const attr = (name) => Number((m[0].match(new RegExp(`\\b${name}="(\\d+)"`)) || [0, 0])[1]);
    const skipped = attr("skipped") + attr("disabled");
    f = attr("failures") + attr("errors");
    p = attr("tests") - f - skipped;
  } else if (file.endsWith(".json")) {
    const r = JSON.parse(text);
    p = r.numPassedTests ?? 0;
    f = (r.numFailedTests ?? 0) + (r.numRuntimeErrorTestSuites ?? 0);
    if (r.success === false && f === 0) f = 1;
  } else {
    continue;
  }
  console.log(`${file}: ${p} passed, ${f} failed`);
  passed += p;
  failed += f;
}
for (const name of notRun) {
  console.log(`${name}: could not run`);
  failed += 1;
}
console.log(`total: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
