// Export and print of the active document: HTML, PDF, DOCX and ODT, and the
// PDF settings dialog.
//
// Each flow takes the pane's Markdown body (front matter already split off)
// and its path, asks where to write, pre-renders what the native side
// cannot render itself, calls the native command and says how it went. A
// cancelled dialog ends a flow without a word; a refused command rejects
// with the native text, which `run_action` shows as an error toast (it
// replaces a "Generating PDF..." that stays up until then).
//
// The PDF settings the user picks for one document are remembered here for
// the page's life, by path (all unsaved documents share one record); a pick
// equal to the stored defaults forgets the record, so the document follows
// later changes of the defaults again.
import { dialog_save, invoke, show_toast } from "../shell/services.js";
import { highlight_code, page_stylesheet, render_diagrams, render_formulas } from "./prerender.js";

// --- Values derived from the document ------------------------------------

const last_separator = (path) => Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));

export function document_title(path) {
  if (!path) return "Untitled";
  const name = path.slice(last_separator(path) + 1);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? name : name.slice(0, dot);
}

// The folder the document's relative images are read from, or null.
export function document_folder(path) {
  if (!path) return null;
  const at = last_separator(path);
  return at > 0 ? path.slice(0, at) : null;
}

export function proposed_file_name(path, extension) {
  if (!path) return `untitled.${extension}`;
  return /\.[^./\\]*$/.test(path) ? path.replace(/\.[^./\\]*$/, `.${extension}`) : `${path}.${extension}`;
}

const DATE_FORMAT = new Intl.DateTimeFormat("en-GB", { day: "2-digit", month: "2-digit", year: "numeric" });
export const export_date = (date = new Date()) => DATE_FORMAT.format(date);

const file_name = (path) => path.slice(last_separator(path) + 1);

// --- Settings ------------------------------------------------------------

const cells = (value) => [0, 1, 2].map((i) => (Array.isArray(value) && typeof value[i] === "string" ? value[i] : ""));

// A record in the field order of the native settings, whatever was read.
export function settings_record(value) {
  const v = value && typeof value === "object" ? value : {};
  const margin = Number(v.marginMm);
  return {
    paper: v.paper === "letter" ? "letter" : "a4",
    marginMm: v.marginMm !== null && v.marginMm !== "" && Number.isFinite(margin) ? margin : 22,
    header: cells(v.header),
    footer: cells(v.footer),
  };
}

export const load_settings = async () => settings_record(await invoke("load_pdf_settings"));
export const save_settings = (settings) => invoke("save_pdf_settings", { settings });

const remembered = new Map();
const document_key = (path) => path ?? "\u0000untitled";

// --- The dialog ----------------------------------------------------------

const SHARED_HINT = "Placeholders: {title} title, {date} date, {page} page number, {pages} page count.";
const DOCUMENT_HINT = `${SHARED_HINT} Changes apply to this document only: the default settings stay unchanged (File > Default PDF settings).`;
const MODES = {
  defaults: { title: "Default PDF settings", submit: "Save", hint: `${SHARED_HINT} They apply to all documents.` },
  export: { title: "Export as PDF", submit: "Export", hint: DOCUMENT_HINT },
  print: { title: "Print", submit: "Print", hint: DOCUMENT_HINT },
};

const field = (id) => document.getElementById(id);
const header_fields = (form) => [...form.querySelectorAll("[data-pdf-header]")];
const footer_fields = (form) => [...form.querySelectorAll("[data-pdf-footer]")];

function fill_form(form, record) {
  for (const radio of form.querySelectorAll('input[name="paper"]')) radio.checked = radio.value === record.paper;
  field("pdf-margin").value = String(record.marginMm);
  header_fields(form).forEach((input, i) => (input.value = record.header[i] ?? ""));
  footer_fields(form).forEach((input, i) => (input.value = record.footer[i] ?? ""));
}

function read_form(form) {
  const paper = form.querySelector('input[name="paper"]:checked')?.value === "letter" ? "letter" : "a4";
  // An empty field reads as 0, so it becomes the smallest margin.
  const margin = Number(field("pdf-margin").value);
  return {
    paper,
    marginMm: Number.isFinite(margin) ? Math.min(60, Math.max(5, margin)) : 22,
    header: header_fields(form).map((input) => input.value),
    footer: footer_fields(form).map((input) => input.value),
  };
}

// Resolves to the record the user chose, or null for Cancel and Escape.
// Actions do not wait for each other, so a second flow can arrive (from the
// native menu) while the dialog is up: it ends there, leaving the first
// one's form and listeners alone.
export function settings_dialog(mode, initial, defaults) {
  const dialog = field("pdf-dialog");
  const form = field("pdf-form");
  if (dialog.open) return Promise.resolve(null);
  const texts = MODES[mode];
  field("pdf-title").textContent = texts.title;
  field("pdf-submit").textContent = texts.submit;
  field("pdf-hint").textContent = texts.hint;
  field("pdf-reset").hidden = mode === "defaults";
  fill_form(form, initial);
  return new Promise((resolve) => {
    const listeners = [
      [form, "submit", (event) => {
        event.preventDefault();
        finish(read_form(form));
      }],
      [field("pdf-cancel"), "click", () => finish(null)],
      [dialog, "cancel", (event) => {
        event.preventDefault();
        finish(null);
      }],
      [field("pdf-reset"), "click", () => fill_form(form, defaults)],
    ];
    function finish(result) {
      for (const [target, type, listener] of listeners) target.removeEventListener(type, listener);
      if (dialog.open) dialog.close();
      resolve(result);
    }
    for (const [target, type, listener] of listeners) target.addEventListener(type, listener);
    dialog.showModal();
  });
}

// --- Flows ---------------------------------------------------------------

// The record for one export or print, remembered for the document unless
// it is the defaults; null when the dialog was cancelled.
async function choose_document_settings(mode, path) {
  const defaults = await load_settings();
  const key = document_key(path);
  const chosen = await settings_dialog(mode, remembered.get(key) ?? defaults, defaults);
  if (!chosen) return null;
  if (JSON.stringify(chosen) === JSON.stringify(defaults)) remembered.delete(key);
  else remembered.set(key, chosen);
  return chosen;
}

async function pdf_options(markdown, path, settings) {
  const diagrams = await render_diagrams(markdown);
  const formulas = await render_formulas(markdown);
  return {
    paper: settings.paper,
    marginMm: settings.marginMm,
    header: settings.header,
    footer: settings.footer,
    title: document_title(path),
    date: export_date(),
    baseDir: document_folder(path),
    diagrams,
    formulas,
  };
}

const save_as = (name, extension, path) =>
  dialog_save({ filters: [{ name, extensions: [extension] }], defaultPath: proposed_file_name(path, extension) });

export async function render_html_page(markdown, path) {
  const baseDir = document_folder(path);
  const title = document_title(path);
  const css = page_stylesheet();
  const diagrams = await render_diagrams(markdown);
  const formulas = await render_formulas(markdown);
  const highlights = await highlight_code(markdown);
  return invoke("render_html", { markdown, baseDir, title, css, diagrams, formulas, highlights });
}

export async function export_html_file(markdown, path) {
  const chosen = await save_as("HTML", "html", path);
  if (!chosen) return;
  const content = await render_html_page(markdown, path);
  await invoke("write_text_file", { path: chosen, content });
}

export async function export_pdf_file(markdown, path) {
  const settings = await choose_document_settings("export", path);
  if (!settings) return;
  const chosen = await save_as("PDF", "pdf", path);
  if (!chosen) return;
  show_toast("Generating PDF...", "info", 0);
  const options = await pdf_options(markdown, path, settings);
  await invoke("export_pdf", { path: chosen, markdown, options });
  show_toast(`PDF saved: ${file_name(chosen)}`);
}

export async function print_document(markdown, path) {
  const settings = await choose_document_settings("print", path);
  if (!settings) return;
  show_toast("Preparing print...", "info", 0);
  const options = await pdf_options(markdown, path, settings);
  await invoke("print_pdf", { markdown, options });
  show_toast("Opened in the PDF viewer: print from there");
}

const PANDOC_FILTERS = { docx: "Word", odt: "OpenDocument" };

export async function export_pandoc_file(markdown, path, format) {
  const chosen = await save_as(PANDOC_FILTERS[format], format, path);
  if (!chosen) return;
  await invoke("export_pandoc", { path: chosen, markdown, format, baseDir: document_folder(path) });
}

export async function edit_default_pdf_settings() {
  const defaults = await load_settings();
  const chosen = await settings_dialog("defaults", defaults, defaults);
  if (!chosen) return;
  await save_settings(chosen);
  show_toast("Default PDF settings saved");
}
