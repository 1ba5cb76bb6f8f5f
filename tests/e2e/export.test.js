// The native side of the HTML, DOCX and ODT exports, called from the page
// through the window's bridge as the export flows call it, with the maps
// their pre-rendering fills; then the menu's flows themselves, with
// scripted native dialogs: the HTML page with the pre-rendered maps, the
// version-history preview, Word, and the PDF settings dialog; last the PDF
// of a whole document read back with the PDF tools, and printing.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { PNG as PngImage } from "pngjs";
import { afterEach, describe, expect, inject, it } from "vitest";
import { BUILD, appsClosedAfterEach, startApp, waitFor, world } from "./lib/app.js";
import { js, press, startWorkbench, watchViolations, xdotool } from "./lib/page.js";

const display = inject("display");
const run = promisify(execFile);
const apps = appsClosedAfterEach();
const folders = [];
afterEach(() => {
  for (const f of folders.splice(0)) rmSync(f, { recursive: true, force: true });
});

// A red pixel.
const PNG = Buffer.from(
  "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc000000301" +
    "0100c9fe92ef0000000049454e44ae426082",
  "hex",
);

const DOC = [
  "# Export",
  "",
  "![pixel](pixel.png) and $x^2$.",
  "",
  "```mermaid",
  "graph TD",
  "  A --> B",
  "```",
  "",
  "```python",
  "def f(): pass",
  "```",
  "",
].join("\n");

async function invoke(app, name, args) {
  return app.session.executeAsync(
    `const [name, args, done] = arguments;
     window.velmo_bridge_for_testing.invoke(name, args).then((v) => done({ ok: v }), (e) => done({ error: String(e) }));`,
    [name, args],
  );
}

describe("the exports' native commands from the window", () => {
  it("render a self-contained page and write DOCX through pandoc", async () => {
    const folder = mkdtempSync(join(tmpdir(), "velmo-export-"));
    folders.push(folder);
    writeFileSync(join(folder, "pixel.png"), PNG);
    writeFileSync(join(folder, "doc.md"), DOC);
    const app = apps.track(await startApp(display));

    const page = await invoke(app, "render_html", {
      markdown: DOC,
      baseDir: folder,
      title: "doc",
      css: ":root { --bg: #ffffff; }\n.markdown-body{max-width:860px}",
      diagrams: { "graph TD\n  A --> B": '<svg viewBox="0 0 40 20" width="100%"><g class="node"/></svg>' },
      formulas: { "i:x^2": '<svg width="2ex" height="1ex" viewBox="0 0 10 5"><path d="M0 0"/></svg>' },
      highlights: { "python\u0000def f(): pass\n": '<span class="hl-keyword">def</span> f(): pass\n' },
    });
    expect(page.error).toBeUndefined();
    const written = await invoke(app, "write_text_file", { path: join(folder, "doc.html"), content: page.ok });
    expect(written).toEqual({ ok: null });
    const html = readFileSync(join(folder, "doc.html"), "utf8");
    for (const part of ["data:image/png;base64,", "<svg", '<figure class="diagram">', 'class="hl-keyword"'])
      expect(html).toContain(part);
    expect(html.split("\n")[7]).toContain("--bg");

    const docx = await invoke(app, "export_pandoc", {
      path: join(folder, "doc.docx"),
      markdown: DOC,
      format: "docx",
      baseDir: folder,
    });
    expect(docx).toEqual({ ok: null });
    const { stdout } = await run("pandoc", ["-t", "plain", join(folder, "doc.docx")]);
    expect(stdout).toContain("Export");
    expect(await invoke(app, "export_pandoc", { path: join(folder, "doc.docx"), markdown: "", format: "pdf" })).toEqual(
      { error: "unsupported format: pdf" },
    );
  });
});

// D/doc.md: front matter, a formula, a flowchart, a python block and an image.
const FLOW_DOC = [
  "---",
  "title: Front matter",
  "---",
  "# Flows",
  "",
  "Inline $x^2$ and display:",
  "",
  "$$\\frac{1}{2}$$",
  "",
  "```mermaid",
  "graph TD",
  "  Start --> Finish",
  "```",
  "",
  "```python",
  "def f(): return 1",
  "```",
  "",
  "![pixel](pixel.png)",
  "",
].join("\n");

// The folder of a document's snapshots: FNV-1a 64 of the path's bytes.
function history_folder(w, path) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(path, "utf8")) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
  return join(w.env.XDG_DATA_HOME, "org.velmo.Velmo", "history", hash.toString(16).padStart(16, "0"));
}

// The world with D/doc.md and the native dialogs' scripted answers.
function flow_world(answers) {
  const w = world(display);
  const folder = join(w.root, "D");
  mkdirSync(folder);
  writeFileSync(join(folder, "pixel.png"), PNG);
  writeFileSync(join(folder, "doc.md"), FLOW_DOC);
  const history = history_folder(w, join(folder, "doc.md"));
  mkdirSync(history, { recursive: true });
  writeFileSync(join(history, `${Date.now() - 86_400_000}.md`), "# Old version\n\n$y^3$\n");
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, answers.map((a) => JSON.stringify(a(folder))).join("\n") + "\n");
  return { w, folder, file: join(folder, "doc.md"), env: { VELMO_TEST_DIALOGS: dialogs } };
}

async function start_on(setup) {
  const app = apps.track(await startWorkbench(display, { root: setup.w, env: setup.env, args: [setup.file] }));
  await waitFor(async () => (await app.session.title()) === "doc.md | Velmo", { what: "the document" });
  await watchViolations(app);
  return app;
}

const menu = (app, id) => js(app, `window.__velmo_event("menu", ${JSON.stringify(id)})`);
const toast = (app) => js(app, "const t = document.getElementById('toast'); return t.hidden ? null : t.textContent");
const dialog_open = (app) => js(app, "return document.getElementById('pdf-dialog').open");

describe("the export flows from the menu", () => {
  it("writes the HTML page with diagrams, formulas and code rendered in the page, and previews a version", async () => {
    const setup = flow_world([(f) => join(f, "doc.html")]);
    const app = await start_on(setup);
    await menu(app, "export_html");
    const html_path = join(setup.folder, "doc.html");
    await waitFor(() => existsSync(html_path), { what: "the written page", timeout: 30000 });
    const html = readFileSync(html_path, "utf8");
    expect(html).toContain(":root { --bg: ");
    expect(html).toContain("--font-mono: ");
    expect(html).toContain(".markdown-body figure.diagram svg{max-width:100%;height:auto}");
    expect(html).toMatch(/<figure class="diagram"><svg[^>]*>/);
    expect(html).toContain("Start");
    expect(html).toContain('data-mml-node="mfrac"');
    expect(html).toContain('<span class="hl-keyword">def</span>');
    expect(html).toContain("data:image/png;base64,");
    expect(html).not.toContain("Front matter");
    expect(await js(app, "return window.__violations")).toEqual([]);

    // The history previews an old version as the same page.
    await menu(app, "history");
    await waitFor(() => js(app, "return document.querySelectorAll('#history-list button').length === 1"), { what: "the version" });
    await app.session.click(await app.session.find("#history-list li:nth-child(1) button"));
    const preview = await waitFor(
      () => js(app, "const s = document.getElementById('history-preview').srcdoc; return s.includes('<svg') && s"),
      { what: "the preview", timeout: 30000 },
    );
    expect(preview).toContain("Old version");
    expect(preview).toContain('data-mml-node="msup"');
    expect(preview).toContain(":root { --bg: ");
  });

  it("exports Word through pandoc with the document's folder", async () => {
    const setup = flow_world([(f) => join(f, "doc.docx")]);
    const app = await start_on(setup);
    await menu(app, "export_docx");
    const docx = join(setup.folder, "doc.docx");
    await waitFor(() => existsSync(docx), { what: "the Word file", timeout: 30000 });
    await waitFor(async () => (await run("pandoc", ["-t", "plain", docx])).stdout.includes("Flows"), { what: "pandoc" });
    const asked = readFileSync(`${setup.env.VELMO_TEST_DIALOGS}.log`, "utf8");
    expect(asked).toContain("Word");
    expect(asked).toContain("doc.docx");
    expect(await toast(app)).toBeNull();
  });

  it("stores the default PDF settings and opens the export dialog with them", async () => {
    const setup = flow_world([(f) => join(f, "out.pdf")]);
    const app = await start_on(setup);
    await menu(app, "pdf_settings");
    await waitFor(() => dialog_open(app), { what: "the settings dialog" });
    expect(await js(app, "return [document.getElementById('pdf-title').textContent, document.getElementById('pdf-reset').hidden]")).toEqual([
      "Default PDF settings", true,
    ]);
    await js(
      app,
      `document.querySelector('#pdf-form input[value="letter"]').checked = true;
       document.querySelectorAll('[data-pdf-footer]')[1].value = "{date}";`,
    );
    await app.session.click(await app.session.find("#pdf-submit"));
    await waitFor(async () => (await toast(app)) === "Default PDF settings saved", { what: "the saved toast" });
    const stored = readdirSync(setup.w.env.XDG_CONFIG_HOME, { recursive: true }).find((p) => String(p).endsWith("pdf-settings.json"));
    expect(stored).toBeTruthy();
    const settings = JSON.parse(readFileSync(join(setup.w.env.XDG_CONFIG_HOME, stored), "utf8"));
    expect(settings.paper).toBe("letter");
    expect(settings.footer[1]).toBe("{date}");

    // Ctrl+Shift+E opens the export dialog with the stored defaults.
    await press(app, "ctrl+shift+e");
    await waitFor(() => dialog_open(app), { what: "the export dialog" });
    const shown = await js(
      app,
      `return [document.getElementById('pdf-title').textContent, document.querySelector('#pdf-form input[name="paper"]:checked').value,
               document.getElementById('pdf-margin').value, document.getElementById('pdf-reset').hidden]`,
    );
    expect(shown).toEqual(["Export as PDF", "letter", String(settings.marginMm), false]);
    await js(app, "document.getElementById('pdf-cancel').click()");
    await waitFor(async () => !(await dialog_open(app)), { what: "the cancelled dialog" });

    // Ctrl+P opens it for printing.
    await press(app, "ctrl+p");
    await waitFor(() => dialog_open(app), { what: "the print dialog" });
    expect(await js(app, "return [document.getElementById('pdf-title').textContent, document.getElementById('pdf-submit').textContent]")).toEqual([
      "Print", "Print",
    ]);
    await js(app, "document.getElementById('pdf-cancel').click()");
    await waitFor(async () => !(await dialog_open(app)), { what: "the cancelled print dialog" });

    // The palette's entry opens it too; Escape gives nothing.
    await press(app, "ctrl+shift+p");
    await waitFor(() => js(app, "return document.getElementById('palette')?.open === true"), { what: "the palette" });
    await xdotool(display, "type", "--delay", "20", "Export: PDF");
    await press(app, "Return");
    await waitFor(() => dialog_open(app), { what: "the export dialog from the palette" });
    await press(app, "Escape");
    await waitFor(async () => !(await dialog_open(app)), { what: "the dialog closed by Escape" });
    // Neither cancel went on to the save dialog.
    expect(existsSync(`${setup.env.VELMO_TEST_DIALOGS}.log`)).toBe(false);

    // Export goes on to the save dialog and the native command, whose
    // answer replaces "Generating PDF..." and leaves the PDF where the
    // dialog said.
    await menu(app, "export_pdf");
    await waitFor(() => dialog_open(app), { what: "the export dialog" });
    await js(app, "document.getElementById('pdf-margin').value = '30'");
    await app.session.click(await app.session.find("#pdf-submit"));
    await waitFor(async () => (await toast(app)) === "PDF saved: out.pdf", { what: "the saved PDF", timeout: 30000 });
    expect(await js(app, "return document.getElementById('toast').dataset.kind")).not.toBe("error");
    expect(readFileSync(join(setup.folder, "out.pdf")).subarray(0, 5).toString()).toBe("%PDF-");
    const asked = readFileSync(`${setup.env.VELMO_TEST_DIALOGS}.log`, "utf8");
    expect(asked).toContain("PDF");
    expect(asked).toContain(join(setup.folder, "doc.pdf"));

    // The document's margin of 30 is remembered; the stored defaults are not touched.
    await menu(app, "export_pdf");
    await waitFor(() => dialog_open(app), { what: "the export dialog again" });
    expect(await js(app, "return document.getElementById('pdf-margin').value")).toBe("30");
    await js(app, "document.getElementById('pdf-cancel').click()");
    expect(JSON.parse(readFileSync(join(setup.w.env.XDG_CONFIG_HOME, stored), "utf8")).marginMm).toBe(settings.marginMm);
  });
});

// --- The PDF of a whole document, read back ------------------------------

// D/doc.md with every kind of content the PDF export draws.
const PDF_DOC = [
  "---",
  "title: Hidden front matter",
  "author: Nobody Seen",
  "---",
  "# Quarterly report",
  "",
  "Opening paragraph with *tilted words* and **heavy words** together.",
  "",
  "## Details below",
  "",
  "- bullet apple",
  "- bullet pear",
  "",
  "1. numbered first",
  "2. numbered second",
  "",
  "```python",
  "def area(radius):",
  "    return 3 * radius",
  "```",
  "",
  "Call `area(2)` inline and read [the example site](https://example.org/velmo) later.",
  "",
  "Before the formula.",
  "",
  "$$",
  "\\frac{a+b}{c} = \\sum_{k=1}^{n} k^2",
  "$$",
  "",
  "After the formula.",
  "",
  "```mermaid",
  "graph TD",
  "  Alpha --> Omega",
  "```",
  "",
  "| Fruit | Count |",
  "| --- | --- |",
  "| plum | 7 |",
  "",
  "![picture](picture.png)",
  "",
].join("\n");

// A 60 × 40 picture of one colour.
function picture_png() {
  const png = new PngImage({ width: 60, height: 40 });
  for (let i = 0; i < png.data.length; i += 4) png.data.set([46, 125, 50, 255], i);
  return PngImage.sync.write(png, { colorType: 2 });
}

// The world with D/doc.md, the scripted dialogs and an opener that records
// the file it is given (a copy: the viewer's file may go).
function pdf_world(answers) {
  const w = world(display);
  const folder = join(w.root, "D");
  mkdirSync(folder);
  writeFileSync(join(folder, "picture.png"), picture_png());
  writeFileSync(join(folder, "doc.md"), PDF_DOC);
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, answers.map((a) => JSON.stringify(a(folder))).join("\n") + "\n");
  const opener = join(w.root, "opener.sh");
  const opened = join(w.root, "opened");
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}.log'\ncp "$1" '${opened}.part' && mv '${opened}.part' '${opened}.pdf'\n`, { mode: 0o755 });
  return {
    w,
    folder,
    opened,
    file: join(folder, "doc.md"),
    env: { VELMO_TEST_DIALOGS: dialogs, VELMO_TEST_OPENER: opener },
  };
}

const tool = async (name, ...args) => (await run(name, args, { maxBuffer: 64 << 20, encoding: name === "pdftoppm" ? "buffer" : "utf8" })).stdout;

// The words of page 1 with their boxes, in points from the top left.
async function page_words(pdf) {
  const xml = await tool("pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-");
  const pattern = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g;
  return [...xml.matchAll(pattern)].map((m) => ({
    x0: Number(m[1]), y0: Number(m[2]), x1: Number(m[3]), y1: Number(m[4]), text: m[5],
  }));
}

// Page 1 at 72 dpi (a pixel a point), without smoothing, so fills and
// glyphs keep their exact colours.
async function page_pixels(pdf) {
  const ppm = await tool("pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-aa", "no", "-aaVector", "no", pdf);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 32).toString("latin1"));
  const [width, height, start] = [Number(header[1]), Number(header[2]), header[0].length];
  const at = (x, y) => {
    const i = start + (Math.round(y) * width + Math.round(x)) * 3;
    return "#" + [0, 1, 2].map((c) => ppm[i + c].toString(16).padStart(2, "0")).join("");
  };
  const colours = (x0, y0, x1, y1) => {
    const seen = new Map();
    for (let y = Math.ceil(y0); y < y1; y++)
      for (let x = Math.ceil(x0); x < x1; x++) seen.set(at(x, y), (seen.get(at(x, y)) ?? 0) + 1);
    return seen;
  };
  // The non-white pixels of a region: how many, and their horizontal extent.
  const ink = (x0, y0, x1, y1) => {
    const found = { count: 0, x0: Infinity, x1: -Infinity };
    for (let y = Math.ceil(y0); y < y1; y++)
      for (let x = Math.ceil(x0); x < x1; x++)
        if (at(x, y) !== "#ffffff") Object.assign(found, { count: found.count + 1, x0: Math.min(found.x0, x), x1: Math.max(found.x1, x) });
    return found;
  };
  return { width, height, at, colours, ink };
}

function word(words, text) {
  const found = words.find((w) => w.text === text);
  expect(found, `"${text}" on page 1`).toBeTruthy();
  return found;
}

describe("the PDF of a document", () => {
  it("exports D/doc.md with its text, fonts, link, code, formula, diagram and image", async () => {
    const setup = pdf_world([(f) => join(f, "out.pdf")]);
    const app = await start_on(setup);
    await menu(app, "export_pdf");
    await waitFor(() => dialog_open(app), { what: "the export dialog" });
    const shown = await js(
      app,
      `return [document.getElementById('pdf-title').textContent, document.querySelector('#pdf-form input[name="paper"]:checked').value,
               document.getElementById('pdf-margin').value, [...document.querySelectorAll('[data-pdf-header]')].map((i) => i.value),
               [...document.querySelectorAll('[data-pdf-footer]')].map((i) => i.value)]`,
    );
    expect(shown).toEqual(["Export as PDF", "a4", "22", ["", "", "{title}"], ["", "{page} / {pages}", ""]]);
    await js(app, "document.getElementById('pdf-margin').value = '30'");
    await app.session.click(await app.session.find("#pdf-submit"));
    await waitFor(async () => (await toast(app)) === "PDF saved: out.pdf", { what: "the saved PDF", timeout: 30000 });
    expect(await js(app, "return window.__violations")).toEqual([]);
    // The editor's preview and the export drew in one diagram frame.
    expect(await js(app, "return document.querySelectorAll('iframe.diagram-frame').length")).toBe(1);
    const pdf = join(setup.folder, "out.pdf");

    await run("qpdf", ["--check", pdf]);

    // The text in reading order, list markers included; no front matter.
    const text = (await tool("pdftotext", pdf, "-")).replace(/\s+/g, " ");
    const order = [
      "Quarterly report", "Opening paragraph with tilted words and heavy words together.", "Details below",
      "• bullet apple", "• bullet pear", "1. numbered first", "2. numbered second",
      "def area(radius):", "return 3 * radius", "Call area(2) inline and read the example site later.",
      "Before the formula.", "After the formula.", "Alpha", "Omega", "Fruit", "Count", "plum", "7",
    ];
    let from = 0;
    for (const part of order) {
      const at = text.indexOf(part, from);
      expect(at, `"${part}" after position ${from} in: ${text}`).toBeGreaterThanOrEqual(0);
      from = at + part.length;
    }
    for (const hidden of ["Hidden front matter", "Nobody Seen", "title:", "---"]) expect(text).not.toContain(hidden);

    // Open Sans in its three faces and DejaVu Sans Mono, embedded subsets
    // with Unicode maps (the regular face's own PostScript name is "OpenSans").
    const fonts = (await tool("pdffonts", pdf)).split("\n").slice(2).filter(Boolean);
    for (const face of ["OpenSans(-Regular)?", "OpenSans-Bold", "OpenSans-Italic", "DejaVuSansMono"]) {
      const row = fonts.find((line) => new RegExp(`^[A-Z]{6}\\+${face}\\s`).test(line));
      expect(row, `${face} in:\n${fonts.join("\n")}`).toBeTruthy();
      expect(row.split(/\s+/).slice(-5, -2), face).toEqual(["yes", "yes", "yes"]);
    }

    expect(await tool("pdfinfo", "-url", pdf)).toContain("https://example.org/velmo");

    // The picture is the only raster image: formula and diagram are drawn as vectors.
    const images = (await tool("pdfimages", "-list", pdf)).split("\n").slice(2).filter(Boolean);
    expect(images.map((row) => row.trim().split(/\s+/).slice(2, 5))).toEqual([["image", "60", "40"]]);

    // The page read back: the left margin, the link's colour, the code's
    // background and ink where the formula stands.
    const words = await page_words(pdf);
    const margin = (30 / 25.4) * 72;
    for (const first of ["Quarterly", "Opening", "Details", "Call", "Before"])
      expect(word(words, first).x0, first).toBeCloseTo(margin, 0);
    const page = await page_pixels(pdf);
    const link = word(words, "example");
    expect(page.colours(link.x0, link.y0, link.x1, link.y1).get("#1a5fb4") ?? 0, "link ink").toBeGreaterThan(5);
    const plain = word(words, "inline");
    expect(page.colours(plain.x0, plain.y0, plain.x1, plain.y1).has("#1a5fb4")).toBe(false);
    const code = word(words, "def");
    expect(page.at(code.x0 - 4, (code.y0 + code.y1) / 2), "code background").toBe("#f6f6f6");
    expect(page.at(margin - 6, (code.y0 + code.y1) / 2), "outside the code block").toBe("#ffffff");
    const before = word(words, "Before");
    const after = word(words, "After");
    expect(after.y0 - before.y1).toBeGreaterThan(15);
    const ink = page.ink(margin, before.y1 + 2, page.width - margin, after.y0 - 2);
    expect(ink.count, "the formula's ink").toBeGreaterThan(50);
    // A display formula stands centred in the text column.
    expect((ink.x0 + ink.x1) / 2).toBeCloseTo(page.width / 2, -1);

    // A picture of the first page beside the reports, for a look by eye.
    const reports = process.env.VELMO_REPORTS || join(BUILD, "test-reports");
    mkdirSync(reports, { recursive: true });
    await run("pdftoppm", ["-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, join(reports, "export-pdf-page1")]);
  });

  it("prints through the PDF viewer with the document as a PDF", async () => {
    const setup = pdf_world([]);
    const app = await start_on(setup);
    await press(app, "ctrl+p");
    await waitFor(() => dialog_open(app), { what: "the print dialog" });
    expect(await js(app, "return document.getElementById('pdf-title').textContent")).toBe("Print");
    await app.session.click(await app.session.find("#pdf-submit"));
    await waitFor(async () => (await toast(app)) === "Opened in the PDF viewer: print from there", {
      what: "the print toast",
      timeout: 30000,
    });
    await waitFor(() => existsSync(`${setup.opened}.pdf`), { what: "the opened file" });
    const given = readFileSync(`${setup.opened}.log`, "utf8").trim();
    expect(given).toMatch(/^\/.*\/velmo-print-\d+-\d+\.pdf$/);
    await run("qpdf", ["--check", `${setup.opened}.pdf`]);
    const text = (await tool("pdftotext", `${setup.opened}.pdf`, "-")).replace(/\s+/g, " ");
    expect(text).toContain("Quarterly report");
    expect(text).toContain("Alpha");
    expect(text).not.toContain("Hidden front matter");
    // The print dialog never asked where to save.
    expect(existsSync(`${setup.env.VELMO_TEST_DIALOGS}.log`)).toBe(false);
  });
});
