// Folds a CTest run of whole GoogleTest executables into one JUnit report
// that counts cases, not executables, for tally.mjs.
// Usage: node gtest-report.mjs CTEST-JUNIT GTEST-XML-DIR OUT NAME
//
// An executable counts by its own XML report when it wrote one. One that
// failed without a failing case in its report (a crash before the report
// was written, a leak found at exit, a sanitizer report) counts as one
// failed case of its own name; a CTest test that is no GoogleTest
// executable counts as the one case it is.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [ctestJunit, gtestDir, out, name] = process.argv.slice(2);

const escape = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");

// Counts of one GoogleTest XML report; the names of its failed cases.
export function countGtestReport(text) {
  const counts = { passed: 0, failed: 0, skipped: 0, failures: [] };
  let suite = "";
  for (const m of text.matchAll(/<testsuite\s[^>]*name="([^"]*)"|<testcase\s([^>]*)>?([\s\S]*?)(?=<testcase\s|<\/testsuite>)/g)) {
    if (m[1] !== undefined) { suite = m[1]; continue; }
    const attrs = m[2];
    const body = m[3] ?? "";
    const caseName = (attrs.match(/\bname="([^"]*)"/) || [0, "?"])[1];
    if (/\bstatus="notrun"/.test(attrs) || /\bresult="suppressed"/.test(attrs)) counts.skipped += 1;
    else if (/<failure\b/.test(body)) { counts.failed += 1; counts.failures.push(`${suite}.${caseName}`); }
    else if (/\bresult="skipped"/.test(attrs) || /<skipped\b/.test(body)) counts.skipped += 1;
    else counts.passed += 1;
  }
  return counts;
}

function main() {
  const junit = existsSync(ctestJunit) ? readFileSync(ctestJunit, "utf8") : "";
  let passed = 0;
  let skipped = 0;
  const failures = [];
  for (const m of junit.matchAll(/<testcase\s[^>]*\bname="([^"]*)"[^>]*\bstatus="([a-z]*)"/g)) {
    const [, test, status] = m;
    const report = join(gtestDir, `${test}.xml`);
    if (existsSync(report)) {
      const c = countGtestReport(readFileSync(report, "utf8"));
      passed += c.passed;
      skipped += c.skipped;
      failures.push(...c.failures);
      if (status === "fail" && c.failed === 0) failures.push(`${test} (the executable failed after its cases: see the log)`);
    } else if (status === "run") {
      passed += 1;
    } else if (status === "fail") {
      failures.push(`${test} (failed without a case report: see the log)`);
    } else {
      skipped += 1;
    }
  }
  if (!junit) failures.push(`${name} (CTest wrote no report)`);
  const cases = failures.map((f) => `  <testcase name="${escape(f)}"><failure message="failed"/></testcase>`);
  writeFileSync(out, `<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="${escape(name)}" tests="${passed + failures.length + skipped}" failures="${failures.length}" skipped="${skipped}">
${cases.join("\n")}
</testsuite>
`);
  for (const f of failures) console.log(`failed: ${f}`);
}

if (process.argv[1] && process.argv[1].endsWith("gtest-report.mjs")) main();
