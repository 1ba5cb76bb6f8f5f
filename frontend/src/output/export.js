// Export and print of the active document: HTML, PDF, DOCX and ODT.
// FIXME: not_available_yet: no export is built yet.
import { not_available_yet } from "../shell/not_yet.js";

export const export_html_file = (_markdown, _path, _default_name) => not_available_yet("export_html");
export const export_pdf_file = (_markdown, _path, _default_name) => not_available_yet("export_pdf");
export const export_pandoc_file = (_markdown, _path, format, _default_name) => not_available_yet(`export_${format}`);
export const edit_default_pdf_settings = () => not_available_yet("pdf_settings");
export const print_document = (_markdown, _path, _default_name) => not_available_yet("print");

// The complete HTML page of a Markdown text, as HTML export writes it; the
// version history previews versions with it.
// FIXME: not_available_yet: the page is not rendered yet.
export const render_html_page = (_markdown, _path, _default_title) =>
  Promise.reject("render_html_page is not available yet");
