// The export's pre-rendering in the page: for a 150 KB document with 40
// formulas, 5 mermaid diagrams and 60 code blocks (prose between them),
// the three maps built one after another as an export builds them, with
// the libraries already loaded, median of 3; and MathJax's first load (the
// first formula map of one formula, before anything else was loaded).
// Then the whole PDF export of that document, open in the editor, from the
// dialog's Export to the "PDF saved" toast, median of 3 after a first run,
// with its parts: the two maps a PDF takes (diagrams and formulas), the
// native export_pdf with those maps through the bridge, and what is left
// (settings, dialogs, toasts).
// Run by hand on a display (DISPLAY set, or Xvfb is started):
//   node bench/export_prerender.mjs    exits 1 when a figure is missed
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "../tests/e2e/lib/app.js";
import { startXvfb } from "../tests/e2e/lib/display.js";
import { openText, startWorkbench } from "../tests/e2e/lib/page.js";

const MAPS_LIMIT_MS = 1500;
const MATHJAX_LIMIT_MS = 500;
const PDF_LIMIT_MS = 2500;
const PDF_RUNS = 4;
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
const text = document_text();
const folder = mkdtempSync(join(tmpdir(), "velmo-export-bench-"));
const out = join(folder, "bench.pdf");
const answers = join(folder, "answers");
writeFileSync(answers, `${JSON.stringify(out)}\n`.repeat(PDF_RUNS));
const app = await startWorkbench(process.env.DISPLAY || xvfb.display, { env: { VELMO_TEST_DIALOGS: answers } });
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

// One export as the user starts it: the menu's entry, then Export in the
// dialog, timed in the page from the click to the toast.
async function pdf_export_from_dialog() {
  await app.session.execute('window.__velmo_event("menu", "export_pdf")');
  await waitFor(() => app.session.execute("return document.getElementById('pdf-dialog').open"), { what: "the dialog" });
  return app.session.executeAsync(
    `const done = arguments[0];
     const toast = document.getElementById("toast");
     const start = performance.now();
     const seen = new MutationObserver(() => {
       if (toast.hidden) return;
       if (toast.textContent.startsWith("PDF saved")) { seen.disconnect(); done({ ms: performance.now() - start }); }
       else if (toast.dataset.kind === "error") { seen.disconnect(); done({ error: toast.textContent }); }
     });
     seen.observe(toast, { childList: true, characterData: true, subtree: true, attributes: true });
     document.getElementById("pdf-submit").click();`,
  );
}

// The native command alone, with the maps the page builds for it.
const native_export = () =>
  app.session.executeAsync(
    `const [text, path, done] = arguments;
     const x = window.velmo_export_for_testing;
     (async () => {
       let t = performance.now();
       const diagrams = await x.render_diagrams(text);
       const diagram_ms = performance.now() - t;
       t = performance.now();
       const formulas = await x.render_formulas(text);
       const formula_ms = performance.now() - t;
       const options = { paper: "a4", marginMm: 22, header: ["", "", "{title}"], footer: ["", "{page} / {pages}", ""],
                         title: "bench", date: "01/01/2027", baseDir: null, diagrams, formulas };
       t = performance.now();
       await window.velmo_bridge_for_testing.invoke("export_pdf", { path, markdown: text, options });
       done({ diagrams: diagram_ms, formulas: formula_ms, maps: diagram_ms + formula_ms, native: performance.now() - t });
     })().catch((e) => done({ error: String(e) }));`,
    [text, join(folder, "native.pdf")],
  );

const pdf_runs = [];
if (!result.error) {
  // The document open in the editor, as an export finds it, and the
  // editor's own work on it (previews, spelling) done.
  const opened = await openText(app, text);
  if (opened !== true) result.error = `opening the document: ${opened}`;
  await new Promise((resolve) => setTimeout(resolve, 3000));
}
if (!result.error) {
  for (let i = 0; i < PDF_RUNS; i++) {
    const whole = await pdf_export_from_dialog();
    const parts = await native_export();
    if (whole.error || parts.error) {
      result.error = whole.error ?? parts.error;
      break;
    }
    // The first run reads the fonts and fills the engine's caches.
    if (i > 0) pdf_runs.push({ whole: whole.ms, ...parts });
  }
}
await app.close();
app.cleanup();
rmSync(folder, { recursive: true, force: true });
xvfb?.stop();
if (result.error) {
  console.error(`export_prerender: ${result.error}`);
  process.exit(1);
}
const { mathjax, counts, median } = result;
const pdf = pdf_runs.sort((a, b) => a.whole - b.whole)[1];
const ms = (v) => `${v.toFixed(0)} ms`;
console.log(`document: ${text.length} bytes; ${counts.formulas} formulas, ${counts.diagrams} diagrams, ${counts.highlights} code blocks`);
console.log(`MathJax first load: ${ms(mathjax)} (figure ${MATHJAX_LIMIT_MS} ms)`);
console.log(
  `maps, median of 3: ${ms(median.total)} (figure ${MAPS_LIMIT_MS} ms): diagrams ${ms(median.diagrams)}, ` +
    `formulas ${ms(median.formulas)}, code ${ms(median.highlights)}`,
);
console.log(
  `PDF export, dialog's Export to "PDF saved", median of 3: ${ms(pdf.whole)} (figure ${PDF_LIMIT_MS} ms): ` +
    `diagram and formula maps ${ms(pdf.maps)} (diagrams ${ms(pdf.diagrams)}, formulas ${ms(pdf.formulas)}), ` +
    `native export_pdf ${ms(pdf.native)}, the rest (the whole less the parts, timed apart) ` +
    `${ms(Math.max(0, pdf.whole - pdf.maps - pdf.native))}`,
);
console.log(`load average: ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
process.exit(median.total <= MAPS_LIMIT_MS && mathjax <= MATHJAX_LIMIT_MS && pdf.whole <= PDF_LIMIT_MS ? 0 : 1);
