// Documents on disk: opening, saving, autosave, and changes that other
// programs make to an open file.
//
// A pane with a path moves between these file states:
//
//   watched ── file time moved ──▶ announced (bar shown, autosave held back)
//      ▲                              │ Ignore of a change: its time is known
//      │ open, save, reload           │ Ignore of a deletion ──▶ unwatched
//      └──────────────────────────────┘   (knownMtime null until the next
//                                          open, save or reload)
//
// A pane without a path is never watched and never autosaved.
//
// Timers (autosave per pane, the periodic check) may start an operation while
// another waits for a command, so every operation looks again at what it
// relies on (dirty, path, bar hidden, times) after each wait.
import { editor_view, pane_text } from "../editor/setup.js";
import { text_selection_near } from "../editor/math.js";
import { set_active_file } from "../sidebar/tree.js";
import {
  active_pane,
  add_pane,
  close_document,
  document_name,
  focus_pane,
  load_document,
  pane_count,
  panes,
  refresh_titles,
} from "./panes.js";
import {
  confirm_discard,
  dialog_open,
  dialog_save,
  invoke,
  on_focus_changed,
  read_pref,
  show_toast,
  write_pref,
} from "../shell/services.js";
import { schedule_session_save } from "./session.js";

export const MARKDOWN_FILTERS = Object.freeze([{ name: "Markdown", extensions: ["md", "markdown", "txt"] }]);
export const DEFAULT_SAVE_NAME = "untitled.md";
const AUTOSAVE_DELAY_MS = 2000;
const CHECK_PERIOD_MS = 2000;

let autosave_enabled = true;

export function restore_autosave() {
  autosave_enabled = read_pref("autosave") !== "false";
}

export const autosave_is_on = () => autosave_enabled;

const message_of = (error) => (error instanceof Error ? error.message : String(error));
const is_listed = (pane) => panes().includes(pane);

export async function may_discard(pane) {
  await autosave_now(pane);
  if (!pane.dirty) return true;
  return confirm_discard(`${document_name(pane)} has unsaved changes. Discard them?`);
}

export async function open_document(path, in_other_pane) {
  const showing = () => panes().find((pane) => pane.path === path);
  if (showing()) {
    focus_pane(showing());
    return;
  }
  const text = await invoke("read_text_file", { path });
  // Opened meanwhile by another request: the document is not loaded twice.
  if (showing()) {
    focus_pane(showing());
    return;
  }
  let target;
  if (in_other_pane && pane_count() === 1) {
    target = await add_pane();
  } else {
    target = in_other_pane ? panes().find((pane) => pane !== active_pane()) : active_pane();
    if (!(await may_discard(target))) return;
    if (!is_listed(target)) return;
  }
  await load_document(target, path, text);
  await record_file_time(target);
  focus_pane(target);
  schedule_session_save();
}

// True when saved, false when the save dialog was cancelled.
export async function save_document(pane, save_as) {
  let path = pane.path;
  if (path === null || save_as) {
    const chosen = await dialog_save({ filters: MARKDOWN_FILTERS, defaultPath: pane.path ?? DEFAULT_SAVE_NAME });
    if (typeof chosen !== "string" || chosen === "") return false;
    path = chosen;
  }
  // The file is on its way to the Trash: writing would bring it back.
  if (pane.deleting === path) return false;
  const content = pane_text(pane);
  await invoke("write_text_file", { path, content });
  pane.path = path;
  invoke("history_add", { path, content }).catch(() => {});
  pane.savedMarkdown = content;
  // What was typed while the write was under way is not on disk yet.
  pane.dirty = pane_text(pane) !== content;
  schedule_session_save();
  refresh_titles();
  if (pane === active_pane()) set_active_file(path);
  await record_file_time(pane);
  return true;
}

// Autosave.

function cancel_autosave(pane) {
  if (pane.autosaveTimer !== undefined) clearTimeout(pane.autosaveTimer);
  delete pane.autosaveTimer;
}

export function schedule_autosave(pane) {
  cancel_autosave(pane);
  if (!autosave_enabled || !pane.dirty || pane.path === null) return;
  pane.autosaveTimer = setTimeout(() => {
    delete pane.autosaveTimer;
    autosave_now(pane);
  }, AUTOSAVE_DELAY_MS);
}

const autosave_applies = (pane, path) =>
  autosave_enabled &&
  pane.dirty &&
  pane.path !== null &&
  pane.path === path &&
  pane.changeBar.hidden &&
  pane.deleting !== path &&
  is_listed(pane);

// Never rejects: a failure is told as its own error toast.
export async function autosave_now(pane) {
  cancel_autosave(pane);
  const path = pane.path;
  if (!autosave_applies(pane, path)) return;
  try {
    const time = await invoke("file_mtime", { path });
    if (!autosave_applies(pane, path)) return;
    if (time !== pane.knownMtime) {
      await check_external_change(pane);
      return;
    }
    await save_document(pane, false);
  } catch (error) {
    show_toast(`Autosave failed: ${message_of(error)}`, "error");
  }
}

export function toggle_autosave() {
  autosave_enabled = !autosave_enabled;
  show_toast(`Autosave ${autosave_enabled ? "on" : "off"}`);
  write_pref("autosave", String(autosave_enabled));
  for (const pane of panes()) schedule_autosave(pane);
}

// External changes.

// A file whose time cannot be read is not watched.
export async function record_file_time(pane) {
  hide_change_bar(pane);
  const path = pane.path;
  let time = null;
  if (path !== null) {
    try {
      time = await invoke("file_mtime", { path });
    } catch {
      time = null;
    }
  }
  if (pane.path === path) pane.knownMtime = typeof time === "number" ? time : null;
}

export function hide_change_bar(pane) {
  pane.changeBar.hidden = true;
  delete pane.externalChange;
}

export async function check_external_change(pane) {
  const path = pane.path;
  if (path === null || pane.knownMtime === null) return;
  let time;
  try {
    time = await invoke("file_mtime", { path });
  } catch {
    return;
  }
  if (pane.path !== path || pane.knownMtime === null) return;
  if (time === pane.knownMtime || time === pane.externalChange) return;
  pane.externalChange = time;
  const name = document_name(pane);
  const text =
    time === null
      ? `${name} was deleted or moved outside Velmo.`
      : `${name} was changed outside Velmo.${pane.dirty ? " Reloading discards your unsaved changes." : ""}`;
  pane.changeBar.querySelector(".external-change-text").textContent = text;
  pane.changeBar.querySelector(".external-change-reload").hidden = time === null;
  pane.changeBar.hidden = false;
}

export async function check_all_panes() {
  await Promise.all(panes().map((pane) => check_external_change(pane)));
}

// The periodic check runs only while the window has the focus, and one more
// at each focus gain; installed once, at start.
let check_timer = null;

function check_periodically(on) {
  if (on && check_timer === null) check_timer = setInterval(check_all_panes, CHECK_PERIOD_MS);
  if (!on && check_timer !== null) {
    clearInterval(check_timer);
    check_timer = null;
  }
}

export function watch_external_changes() {
  check_periodically(document.hasFocus());
  return on_focus_changed((focused) => {
    check_periodically(focused);
    if (focused) check_all_panes();
  });
}

// Replaces unsaved changes without asking; the cursor and the scroll offset stay.
export async function reload_document(pane) {
  const path = pane.path;
  if (path === null) return;
  const text = await invoke("read_text_file", { path });
  if (pane.path !== path || !is_listed(pane)) return;
  const scroller = pane.el.querySelector(".pane-scroller");
  const top = scroller.scrollTop;
  const cursor = editor_view(pane).state.selection.head;
  await load_document(pane, path, text);
  const view = editor_view(pane);
  view.dispatch(view.state.tr.setSelection(text_selection_near(view.state.doc, cursor)).setMeta("addToHistory", false));
  scroller.scrollTop = top;
  await record_file_time(pane);
}

export function ignore_external_change(pane) {
  if (typeof pane.externalChange === "number") pane.knownMtime = pane.externalChange;
  else if (pane.externalChange === null) pane.knownMtime = null;
  hide_change_bar(pane);
}

// The sidebar's deletion.

// Before the move to the Trash: no save may write the file back while it
// goes, neither a pending autosave nor one already past its time check (the
// mark is looked at again just before the write). The pane keeps its text
// and its dirty mark.
export function before_delete(path) {
  for (const pane of panes()) {
    if (pane.path !== path) continue;
    cancel_autosave(pane);
    // The mark names the file, so it means nothing once the pane shows another.
    pane.deleting = path;
  }
}

// After the moves to the Trash: the panes showing files that went close
// without a question and without being saved again (the only pane is
// emptied instead); those whose move failed keep their edits and may be
// saved again.
export async function close_deleted_documents(paths, failed = []) {
  for (const pane of panes()) if (failed.includes(pane.deleting)) delete pane.deleting;
  let closed = false;
  for (const path of paths) {
    const pane = panes().find((candidate) => candidate.path === path);
    if (!pane) continue;
    cancel_autosave(pane);
    pane.dirty = false;
    delete pane.deleting;
    await close_document(pane);
    closed = true;
  }
  // The session must not offer a deleted document back.
  if (closed) schedule_session_save();
}

// Action handlers of the table.

export async function new_document() {
  const pane = active_pane();
  if ((await may_discard(pane)) && is_listed(pane)) await load_document(pane, null, "");
}

export async function open_with_dialog() {
  const path = await dialog_open({ multiple: false, directory: false, filters: MARKDOWN_FILTERS });
  if (typeof path === "string" && path !== "") await open_document(path, false);
}
