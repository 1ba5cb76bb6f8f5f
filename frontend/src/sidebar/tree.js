// The sidebar's folder tree, recent folders and file actions.
// FIXME: not_available_yet: the sidebar is not built yet; these keep the names
// the workbench calls and answer as an empty sidebar would.
import { not_available_yet } from "../workbench/not_yet.js";

let sidebar_hooks = null;

export function init_sidebar(hooks) {
  sidebar_hooks = hooks;
}

export const choose_folder = () => not_available_yet("open_folder");

// No folder has been opened yet, so there is none to reopen.
export async function reopen_last_folder() {}

export function set_active_file(_path) {}

export const current_folder = () => null;
export const selected_folder = () => null;

export const toggle_sidebar_visibility = () => not_available_yet("toggle_sidebar");
