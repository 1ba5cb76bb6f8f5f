// The status bar: word and character counts of the active pane, refreshed
// 200 ms after the last request, and the application's version.
//
// Words are maximal runs of non-white-space characters, characters are
// UTF-16 code units. The WYSIWYG text has its blocks separated by a line
// break and each non-text leaf (an image, a hard break) as one blank. The
// counts walk the text once without building lists of words, so that a
// 1 MB document stays cheap.
import { editor_view } from "../editor/setup.js";
import { active_pane } from "./panes.js";
import { version_label } from "./update.js";

const STATUS_DELAY_MS = 200;
const SEPARATOR = "  ·  ";

let timer = null;

export function schedule_status() {
  if (timer !== null) clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    refresh_status();
  }, STATUS_DELAY_MS);
}

// The code units that JavaScript's \s matches.
function is_space(code) {
  if (code <= 32) return code === 32 || (code >= 9 && code <= 13);
  if (code < 160) return false;
  return (
    code === 160 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

export function count_words(text) {
  let words = 0;
  let in_word = false;
  for (let i = 0; i < text.length; i++) {
    const space = is_space(text.charCodeAt(i));
    if (!space && !in_word) words++;
    in_word = !space;
  }
  return words;
}

export function status_text(text, selected) {
  const parts = [];
  const selected_words = count_words(selected);
  if (selected_words > 0) parts.push(`${selected_words} selected (${selected.length} characters)`);
  const words = count_words(text);
  parts.push(words === 1 ? "1 word" : `${words} words`, `${text.length} characters`);
  return parts.join(SEPARATOR);
}

function pane_counts(pane) {
  if (pane.sourceMode) {
    const { value, selectionStart, selectionEnd } = pane.sourceEl;
    return [value, value.slice(selectionStart, selectionEnd)];
  }
  const { doc, selection } = editor_view(pane).state;
  const text = doc.textBetween(0, doc.content.size, "\n", " ");
  const selected = selection.empty ? "" : doc.textBetween(selection.from, selection.to, "\n", " ");
  return [text, selected];
}

export function refresh_status() {
  const pane = active_pane();
  const element = document.getElementById("status-text");
  if (!pane || !element) return;
  element.textContent = status_text(...pane_counts(pane));
}

// Filled once, when the version arrives; empty when it cannot be read.
export async function fill_status_version() {
  const label = await version_label();
  const element = document.getElementById("status-version");
  if (element) element.textContent = label ? `v${label}` : "";
}
