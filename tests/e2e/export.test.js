// The native side of the HTML, DOCX and ODT exports, called from the page
// through the window's bridge as the export flows call it, with the maps
// their pre-rendering fills.
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterEach, describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, startApp } from "./lib/app.js";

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
