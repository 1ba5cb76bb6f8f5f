// The export's pre-rendering in the page: for a 150 KB document with 40
// formulas, 5 mermaid diagrams and 60 code blocks (prose between them),
// the three maps built one after another as an export builds them, with
// the libraries already loaded, median of 3; and MathJax's first load (the
// first formula map of one formula, before anything else was loaded).
// Run by hand on a display (DISPLAY set, or Xvfb is started):
//   node bench/export_prerender.mjs    exits 1 when a figure is missed
// The PDF half (dialog's Export to "PDF saved") needs the native export_pdf.
import { loadavg } from "node:os";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { startWorkbench } from "../tests/e2e/lib/page.js";

const MAPS_LIMIT_MS = 1500;
const MATHJAX_LIMIT_MS = 500;
const LANGS = ["python", "cpp", "sql", "javascript", "rust", "haskell", "go", "bash"];

function document_text() {
  const parts = ["# Export benchmark\n"];
  for (let i = 0; i < 60; i++) {
    parts.push(`## Section ${i}\n\nSome *prose* with **emphasis** and a [link](https://example.org/${i}).\n`);
    if (i < 20) parts.push(`Inline $a_{${i}} + b^2$ and display:\n\n$$\n\\sum_{k=0}^{${i}} \\frac{k^2}{${i} + 1}\n$$\n`);
    parts.push(`\`\`\`${LANGS[i % 8]}\nfn section_${i}(x) {\n    return x * ${i}; // comment\n}\n\`\`\`\n`);
    if (i % 12 === 0) parts.push(`\`\`\`mermaid\ngraph TD\n  A${i} --> B${i}\n  B${i} --> C${i}\n\`\`\`\n`);
  }
  const prose = "Plain prose that fills the document to its size, as a long report has it. ";
  let text = parts.join("\n");
  const filler = [];
  while (text.length + filler.join("").length < 150 * 1024) filler.push(`${prose.repeat(10)}\n\n`);
  // Spread the prose between the sections.
  const sections = text.split("\n## ");
  const per = Math.ceil(filler.length / sections.length);
  text = sections.map((s, i) => s + "\n\n" + filler.slice(i * per, (i + 1) * per).join("")).join("\n## ");
  return text;
}

const xvfb = process.env.DISPLAY ? null : await startXvfb();
const app = await startWorkbench(process.env.DISPLAY || xvfb.display);
const text = document_text();
const result = await app.session.executeAsync(
  `const [text, done] = arguments;
   const x = window.velmo_export_for_testing;
   (async () => {
     let t = performance.now();
     await x.render_formulas("$x$");
     const mathjax = performance.now() - t;
     const counts = {};
     const runs = [];
     for (let run = 0; run < 4; run++) {
       const part = {};
       t = performance.now();
       const diagrams = await x.render_diagrams(text);
       part.diagrams = performance.now() - t;
       t = performance.now();
       const formulas = await x.render_formulas(text);
       part.formulas = performance.now() - t;
       t = performance.now();
       const highlights = await x.highlight_code(text);
       part.highlights = performance.now() - t;
       part.total = part.diagrams + part.formulas + part.highlights;
       Object.assign(counts, { diagrams: Object.keys(diagrams).length, formulas: Object.keys(formulas).length,
                               highlights: Object.keys(highlights).length });
       // The first run loads mermaid and the languages.
       if (run > 0) runs.push(part);
     }
     runs.sort((a, b) => a.total - b.total);
     done({ mathjax, counts, median: runs[1] });
   })().catch((e) => done({ error: String(e) }));`,
  [text],
);
await app.close();
app.cleanup();
xvfb?.stop();
if (result.error) {
  console.error(`export_prerender: ${result.error}`);
  process.exit(1);
}
const { mathjax, counts, median } = result;
const ms = (v) => `${v.toFixed(0)} ms`;
console.log(`document: ${text.length} bytes; ${counts.formulas} formulas, ${counts.diagrams} diagrams, ${counts.highlights} code blocks`);
console.log(`MathJax first load: ${ms(mathjax)} (figure ${MATHJAX_LIMIT_MS} ms)`);
console.log(
  `maps, median of 3: ${ms(median.total)} (figure ${MAPS_LIMIT_MS} ms): diagrams ${ms(median.diagrams)}, ` +
    `formulas ${ms(median.formulas)}, code ${ms(median.highlights)}`,
);
console.log(`load average: ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
console.log("PDF export from the dialog's Export to the toast: waits for the native export_pdf");
process.exit(median.total <= MAPS_LIMIT_MS && mathjax <= MATHJAX_LIMIT_MS ? 0 : 1);
