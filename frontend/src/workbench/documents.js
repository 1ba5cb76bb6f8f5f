// Opening, saving, autosave and changes made outside the application.
// FIXME: not_available_yet: documents are not read or written yet. Nothing is
// autosaved, so the question before discarding stays the only guard of
// unsaved work.
import { document_name } from "./panes.js";
import { confirm_discard, read_pref } from "./services.js";
import { not_available_yet } from "./not_yet.js";

let autosave_enabled = true;

export function restore_autosave() {
  autosave_enabled = read_pref("autosave") !== "false";
}

export async function may_discard(pane) {
  await autosave_now(pane);
  if (!pane.dirty) return true;
  return confirm_discard(`${document_name(pane)} has unsaved changes. Discard them?`);
}

export const open_document = (_path, _in_other_pane) => not_available_yet("open");
export const save_document = (_pane, save_as) => not_available_yet(save_as ? "save_as" : "save");

export async function autosave_now(_pane) {}
export function schedule_autosave(_pane) {}
export async function record_file_time(_pane) {}

export function hide_change_bar(pane) {
  pane.changeBar.hidden = true;
  delete pane.externalChange;
}

export const reload_document = (_pane) => not_available_yet("reload");
export const ignore_external_change = (_pane) => not_available_yet("ignore");

// Action handlers of the table.
export const new_document = () => not_available_yet("new");
export const open_with_dialog = () => not_available_yet("open");
export const toggle_autosave = () => not_available_yet("autosave");
export const close_deleted_document = (_path) => not_available_yet("close_deleted_document");
