// Version history of the active document: the dialog that lists its
// snapshots, previews one as a rendered page or as source, and restores it.
//
// The native side keeps the snapshots (`history_list`, `history_read`,
// `history_add`); every save adds one (documents.js). The dialog holds the
// selected text only while it is open. Answers to a click on a version may
// come after a later click: each selection has a number, and only the
// latest one's answers reach the dialog.
//
// The rendered page goes into a frame sandboxed without any permission,
// through `srcdoc`: a version's Markdown may hold any HTML, and none of it
// runs with the page's rights.
import { split_front_matter } from "../editor/frontmatter.js";
import { load_pane_text, pane_text } from "../editor/setup.js";
import { set_source_mode } from "../editor/source.js";
import { render_html_page } from "../output/export.js";
import { schedule_autosave } from "./documents.js";
import { active_pane, focus_pane, panes, set_dirty } from "./panes.js";
import { invoke, show_toast } from "../shell/services.js";
import { schedule_session_save } from "./session.js";

export const NEEDS_PATH = "Save the document first to have a history";
export const STATUS_SELECT = "Select a version to preview it.";
export const STATUS_EMPTY = "No saved versions yet: a copy is kept when the file is saved.";

export function format_snapshot_size(bytes) {
  return bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KB`;
}

export const snapshot_label = (entry) =>
  `${new Date(Number(entry.id)).toLocaleString()} (${format_snapshot_size(Number(entry.size))})`;

const message_of = (error) => (error instanceof Error ? error.message : String(error));

// Action handler.
export async function show_history() {
  const pane = active_pane();
  if (!pane) return;
  if (pane.path === null) {
    show_toast(NEEDS_PATH, "error");
    return;
  }
  const path = pane.path;
  await open_history_dialog(path, (text) => restore_version(pane, path, text));
}

// Puts a version's text into the pane as one undo step; the path and the
// saved text stay, so the pane is dirty unless the version equals the file.
export async function restore_version(pane, path, text) {
  // The dialog is modal, but a pane can still lose its document meanwhile.
  if (!panes().includes(pane) || pane.path !== path) return;
  invoke("history_add", { path, content: pane_text(pane), force: true }).catch(() => {});
  await set_source_mode(pane, false);
  load_pane_text(pane, text, false);
  set_dirty(pane, pane_text(pane) !== pane.savedMarkdown);
  schedule_autosave(pane);
  schedule_session_save();
  focus_pane(pane);
}

// The dialog's elements and what it shows, wired once.
let dialog = null;

function history_dialog() {
  if (dialog) return dialog;
  const el = (id) => document.getElementById(id);
  dialog = {
    root: el("history-dialog"),
    list: el("history-list"),
    preview: el("history-preview"),
    source: el("history-source"),
    status: el("history-status"),
    toggle: el("history-source-toggle"),
    restore: el("history-restore"),
    path: null,
    on_restore: null,
    selected: null,
    selection: 0,
  };
  dialog.toggle.addEventListener("click", () => show_source(dialog.preview.hidden === false));
  dialog.restore.addEventListener("click", () => {
    if (dialog.selected === null) return;
    const text = dialog.selected;
    dialog.root.close();
    Promise.resolve()
      .then(() => dialog.on_restore(text))
      .catch((error) => show_toast(message_of(error), "error"));
  });
  el("history-close").addEventListener("click", () => dialog.root.close());
  // A closed dialog forgets its selection; late answers find a newer number.
  dialog.root.addEventListener("close", () => {
    dialog.selected = null;
    dialog.selection++;
  });
  return dialog;
}

function show_source(on) {
  dialog.preview.hidden = on;
  dialog.source.hidden = !on;
  dialog.toggle.textContent = on ? "Show preview" : "Show source";
}

export async function open_history_dialog(path, on_restore) {
  const entries = await invoke("history_list", { path });
  const d = history_dialog();
  d.path = path;
  d.on_restore = on_restore;
  d.selected = null;
  d.selection++;
  d.list.replaceChildren();
  d.preview.srcdoc = "";
  d.source.value = "";
  show_source(false);
  d.toggle.disabled = true;
  d.restore.disabled = true;
  d.status.textContent = entries.length > 0 ? STATUS_SELECT : STATUS_EMPTY;

  for (const entry of entries) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = snapshot_label(entry);
    button.addEventListener("click", () => select_version(button, entry.id));
    item.append(button);
    d.list.append(item);
  }
  if (!d.root.open) d.root.showModal();
}

async function select_version(button, id) {
  const d = dialog;
  const selection = ++d.selection;
  for (const other of d.list.querySelectorAll("button")) other.removeAttribute("aria-current");
  button.setAttribute("aria-current", "true");
  let text;
  try {
    text = await invoke("history_read", { path: d.path, id });
  } catch (error) {
    if (selection === d.selection) d.status.textContent = message_of(error);
    return;
  }
  if (selection !== d.selection) return;
  d.selected = text;
  d.source.value = text;
  d.preview.srcdoc = "";
  d.status.textContent = "";
  d.toggle.disabled = false;
  d.restore.disabled = false;
  try {
    const page = await render_html_page(split_front_matter(text).body, d.path);
    if (selection === d.selection) d.preview.srcdoc = page;
  } catch (error) {
    if (selection !== d.selection) return;
    // Without a page the version is still there to read and restore.
    show_source(true);
    d.status.textContent = message_of(error);
  }
}
