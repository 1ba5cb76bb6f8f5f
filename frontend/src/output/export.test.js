import { beforeEach, describe, expect, it, vi } from "vitest";
import { fake_disk, start_on, toast } from "../test/disk.js";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, settle } from "../test/page.js";

// Starting a whole page takes a while on a busy machine.
vi.setConfig({ testTimeout: 30000 });

// One log of the flow: native calls by name and the toasts, in order.
const log = vi.hoisted(() => []);
vi.mock("../shell/services.js", async (original) => {
  const real = await original();
  return {
    ...real,
    show_toast: (text, kind = "info", duration = 3500) => {
      log.push(["toast", text, kind, duration]);
      real.show_toast(text, kind, duration);
    },
  };
});

const BUILT_IN = { paper: "a4", marginMm: 22, header: ["", "", "{title}"], footer: ["", "{page} / {pages}", ""] };
const STORED = { paper: "letter", marginMm: 15, header: ["L", "", ""], footer: ["", "", "{date}"] };

let native;
let stored;
let saves;
let exp;

const el = (id) => document.getElementById(id);
const dialog_open = () => el("pdf-dialog").open;
const margin = () => el("pdf-margin");
const paper = () => document.querySelector('#pdf-form input[name="paper"]:checked').value;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  log.length = 0;
  stored = BUILT_IN;
  saves = [];
  const record = (name, answer) => (args) => {
    log.push([name, args]);
    return typeof answer === "function" ? answer(args) : answer;
  };
  native = install_fake_native({
    load_pdf_settings: record("load_pdf_settings", () => stored),
    save_pdf_settings: record("save_pdf_settings", ({ settings }) => {
      stored = settings;
      return settings;
    }),
    "plugin:dialog|save": record("save dialog", () => saves.shift() ?? null),
    list_math: record("list_math", []),
    list_code: record("list_code", []),
    render_html: record("render_html", "<html>page</html>"),
    write_text_file: record("write_text_file", null),
    export_pdf: record("export_pdf", null),
    print_pdf: record("print_pdf", null),
    export_pandoc: record("export_pandoc", null),
  });
  exp = await import("./export.js");
});

// Starts a flow and waits for its settings dialog; `done` is the flow.
async function until_dialog(flow) {
  const done = flow();
  done.catch(() => {});
  await vi.waitFor(() => expect(dialog_open()).toBe(true));
  return { done };
}

const submit = () => el("pdf-form").requestSubmit();
const names = () => log.map((entry) => (entry[0] === "toast" ? `toast ${entry[1]}` : entry[0]));

describe("derived values", () => {
  it.each([
    ["/a/b.md", "b", "/a", "/a/b.pdf"],
    ["/x.md", "x", null, "/x.pdf"],
    ["C:\\d\\e.md", "e", "C:\\d", "C:\\d\\e.pdf"],
    ["/a/r.tar.gz", "r.tar", "/a", "/a/r.tar.pdf"],
    ["/a.b/notes", "notes", "/a.b", "/a.b/notes.pdf"],
    [null, "Untitled", null, "untitled.pdf"],
  ])("%s", (path, title, folder, proposed) => {
    expect([exp.document_title(path), exp.document_folder(path), exp.proposed_file_name(path, "pdf")]).toEqual([
      title, folder, proposed,
    ]);
  });

  it("writes the date the British way", () => {
    expect(exp.export_date(new Date(2024, 0, 5))).toBe("05/01/2024");
  });

  it.each([
    [{ paper: "Letter", marginMm: "x", header: ["a", 3], footer: null }, { paper: "a4", marginMm: 22, header: ["a", "", ""], footer: ["", "", ""] }],
    [{ paper: "letter", marginMm: 12.5, header: ["a", "b", "c", "d"], footer: ["x"] }, { paper: "letter", marginMm: 12.5, header: ["a", "b", "c"], footer: ["x", "", ""] }],
    [null, { paper: "a4", marginMm: 22, header: ["", "", ""], footer: ["", "", ""] }],
  ])("reads stored settings %j", (answer, record) => {
    expect(exp.settings_record(answer)).toEqual(record);
  });
});

describe("the settings dialog", () => {
  it.each([
    ["defaults", "Default PDF settings", "Save", "Placeholders: {title} title, {date} date, {page} page number, {pages} page count. They apply to all documents.", true],
    ["export", "Export as PDF", "Export", "Placeholders: {title} title, {date} date, {page} page number, {pages} page count. Changes apply to this document only: the default settings stay unchanged (File > Default PDF settings).", false],
    ["print", "Print", "Print", "Placeholders: {title} title, {date} date, {page} page number, {pages} page count. Changes apply to this document only: the default settings stay unchanged (File > Default PDF settings).", false],
  ])("in the %s mode", async (mode, title, label, hint, reset_hidden) => {
    const done = exp.settings_dialog(mode, STORED, BUILT_IN);
    expect([el("pdf-title").textContent, el("pdf-submit").textContent, el("pdf-hint").textContent, el("pdf-reset").hidden]).toEqual([
      title, label, hint, reset_hidden,
    ]);
    expect([paper(), margin().value, ...[...document.querySelectorAll("[data-pdf-footer]")].map((i) => i.value)]).toEqual([
      "letter", "15", "", "", "{date}",
    ]);
    submit();
    expect(await done).toEqual(STORED);
    expect(dialog_open()).toBe(false);
  });

  it.each([
    ["70", 60],
    ["", 5],
    ["22.5", 22.5],
    ["1", 5],
  ])("reads a margin of %j as %d", async (typed, read) => {
    const done = exp.settings_dialog("export", BUILT_IN, BUILT_IN);
    margin().value = typed;
    submit();
    expect((await done).marginMm).toBe(read);
  });

  it("fills the form from the default record on Restore defaults, and stays open", async () => {
    const done = exp.settings_dialog("export", BUILT_IN, STORED);
    margin().value = "40";
    el("pdf-reset").click();
    expect([dialog_open(), paper(), margin().value, document.querySelector("[data-pdf-header]").value]).toEqual([
      true, "letter", "15", "L",
    ]);
    submit();
    expect(await done).toEqual(STORED);
  });

  it.each([
    ["Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    ["Cancel", () => el("pdf-cancel").click()],
  ])("gives nothing on %s and leaves no listener behind", async (_, cancel) => {
    const form = el("pdf-form");
    const submitted = vi.fn();
    const done = exp.settings_dialog("export", BUILT_IN, BUILT_IN);
    cancel();
    expect(await done).toBeNull();
    expect(dialog_open()).toBe(false);
    // A later submit of the closed form reaches no earlier flow.
    form.addEventListener("submit", submitted);
    form.addEventListener("submit", (e) => e.preventDefault());
    submit();
    el("pdf-reset").click();
    expect(submitted).toHaveBeenCalledTimes(1);
    expect(margin().value).toBe("22");
  });
  it("ends a second flow that arrives while it is up, leaving the first one's form", async () => {
    const first = exp.settings_dialog("export", STORED, BUILT_IN);
    expect(await exp.settings_dialog("defaults", BUILT_IN, BUILT_IN)).toBeNull();
    expect([el("pdf-title").textContent, margin().value]).toEqual(["Export as PDF", "15"]);
    submit();
    expect(await first).toEqual(STORED);
  });
});

describe("remembered settings", () => {
  async function export_with(path, change) {
    saves.push("/out/x.pdf");
    const { done } = await until_dialog(() => exp.export_pdf_file("text", path));
    const shown = { paper: paper(), margin: margin().value };
    change?.();
    submit();
    await done;
    return shown;
  }

  it("keeps a document's own margin and forgets it when the defaults are chosen", async () => {
    await export_with("/a/one.md", () => (margin().value = "30"));
    expect((await export_with("/a/one.md")).margin).toBe("30");
    expect((await export_with("/a/two.md")).margin).toBe("22");
    await export_with("/a/one.md", () => (margin().value = "22"));
    stored = { ...BUILT_IN, marginMm: 18 };
    expect((await export_with("/a/one.md")).margin).toBe("18");
  });

  it("shares one record among unsaved documents, and new defaults leave it alone", async () => {
    await export_with(null, () => (margin().value = "40"));
    stored = STORED;
    expect(await export_with(null)).toEqual({ paper: "a4", margin: "40" });
    expect((await export_with("/a/saved.md")).margin).toBe("15");
  });
});

describe("the flows", () => {
  it("exports a PDF: settings, dialogs, the pre-rendering, the command and its toast", async () => {
    saves.push("/d/out.pdf");
    const { done } = await until_dialog(() => exp.export_pdf_file("# T\n", "/d/doc.md"));
    expect(el("pdf-title").textContent).toBe("Export as PDF");
    margin().value = "30";
    submit();
    await done;
    expect(names()).toEqual([
      "load_pdf_settings", "save dialog", "toast Generating PDF...", "list_math", "export_pdf", "toast PDF saved: out.pdf",
    ]);
    expect(log[1][1]).toEqual({ filters: [{ name: "PDF", extensions: ["pdf"] }], defaultPath: "/d/doc.pdf" });
    expect(log[2]).toEqual(["toast", "Generating PDF...", "info", 0]);
    const { path, markdown, options } = log[4][1];
    expect([path, markdown]).toEqual(["/d/out.pdf", "# T\n"]);
    expect(Object.keys(options)).toEqual(["paper", "marginMm", "header", "footer", "title", "date", "baseDir", "diagrams", "formulas"]);
    expect(options).toMatchObject({ paper: "a4", marginMm: 30, header: BUILT_IN.header, footer: BUILT_IN.footer, title: "doc", baseDir: "/d", diagrams: {}, formulas: {} });
    expect(options.date).toMatch(/^\d\d\/\d\d\/\d{4}$/);
  });

  it("prints through the viewer", async () => {
    const { done } = await until_dialog(() => exp.print_document("x", null));
    expect([el("pdf-title").textContent, el("pdf-submit").textContent]).toEqual(["Print", "Print"]);
    submit();
    await done;
    expect(names()).toEqual([
      "load_pdf_settings", "toast Preparing print...", "list_math", "print_pdf", "toast Opened in the PDF viewer: print from there",
    ]);
    expect(log[3][1].options).toMatchObject({ title: "Untitled", baseDir: null });
    expect(Object.keys(log[3][1])).toEqual(["markdown", "options"]);
  });

  it("saves the default settings", async () => {
    stored = STORED;
    const { done } = await until_dialog(() => exp.edit_default_pdf_settings());
    document.querySelector('#pdf-form input[value="a4"]').checked = true;
    submit();
    await done;
    expect(names()).toEqual(["load_pdf_settings", "save_pdf_settings", "toast Default PDF settings saved"]);
    expect(log[1][1]).toEqual({ settings: { ...STORED, paper: "a4" } });
    expect(log[2]).toEqual(["toast", "Default PDF settings saved", "info", 3500]);
  });

  it("writes the HTML page with its seven arguments in order", async () => {
    saves.push("/d/page.html");
    document.documentElement.style.setProperty("--bg", "#123456");
    await exp.export_html_file("body\n", "/d/doc.md");
    expect(names()).toEqual(["save dialog", "list_math", "list_code", "render_html", "write_text_file"]);
    expect(log[0][1]).toEqual({ filters: [{ name: "HTML", extensions: ["html"] }], defaultPath: "/d/doc.html" });
    const args = log[3][1];
    expect(Object.keys(args)).toEqual(["markdown", "baseDir", "title", "css", "diagrams", "formulas", "highlights"]);
    expect(args).toMatchObject({ markdown: "body\n", baseDir: "/d", title: "doc", diagrams: {}, formulas: {}, highlights: {} });
    expect(args.css.startsWith(":root { --bg: #123456;")).toBe(true);
    expect(log[4][1]).toEqual({ path: "/d/page.html", content: "<html>page</html>" });
  });

  it.each([
    ["docx", "Word", "/d/doc.md", "/d"],
    ["odt", "OpenDocument", null, null],
  ])("exports %s through pandoc", async (format, filter, path, baseDir) => {
    saves.push(`/d/out.${format}`);
    await exp.export_pandoc_file("body\n", path, format);
    expect(names()).toEqual(["save dialog", "export_pandoc"]);
    expect(log[0][1]).toEqual({
      filters: [{ name: filter, extensions: [format] }],
      defaultPath: path ? `/d/doc.${format}` : `untitled.${format}`,
    });
    expect(log[1][1]).toEqual({ path: `/d/out.${format}`, markdown: "body\n", format, baseDir });
  });

  it.each([
    ["PDF at its settings", () => exp.export_pdf_file("x", "/d/a.md"), true, ["load_pdf_settings"]],
    ["PDF at its save dialog", () => exp.export_pdf_file("x", "/d/a.md"), false, ["load_pdf_settings", "save dialog"]],
    ["print at its settings", () => exp.print_document("x", "/d/a.md"), true, ["load_pdf_settings"]],
    ["defaults at their settings", () => exp.edit_default_pdf_settings(), true, ["load_pdf_settings"]],
    ["HTML at its save dialog", () => exp.export_html_file("x", "/d/a.md"), null, ["save dialog"]],
    ["Word at its save dialog", () => exp.export_pandoc_file("x", "/d/a.md", "docx"), null, ["save dialog"]],
  ])("stops %s when cancelled", async (_, flow, at_settings, calls) => {
    const done = flow();
    if (at_settings !== null) {
      await vi.waitFor(() => expect(dialog_open()).toBe(true));
      if (at_settings) el("pdf-cancel").click();
      else submit();
    }
    await done;
    await settle();
    expect(names()).toEqual(calls);
  });

  it("lets a refused export reach the error toast, over Generating PDF...", async () => {
    const disk = fake_disk({ "/d/a.md": "---\ntitle: t\n---\n# A\n" });
    Object.assign(disk.handlers, {
      load_pdf_settings: () => BUILT_IN,
      list_math: () => [],
      export_pdf: (args) => {
        log.push(["export_pdf", args]);
        throw "/d/out.pdf: Permission denied";
      },
    });
    disk.answers.save.push("/d/out.pdf");
    const page = await start_on(disk);
    await page.documents.open_document("/d/a.md", false);
    const { run_action } = await import("../workbench/actions.js");
    log.length = 0;
    const action = run_action("export_pdf");
    await vi.waitFor(() => expect(dialog_open()).toBe(true));
    submit();
    await action;
    // The error toast is run_action's own, shown past this log.
    expect(names()).toEqual(["toast Generating PDF...", "export_pdf"]);
    expect(log[1][1].markdown).toBe("# A\n");
    expect([toast().textContent, toast().dataset.kind, toast().hidden]).toEqual(["/d/out.pdf: Permission denied", "error", false]);
  });
});
