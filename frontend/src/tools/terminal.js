// The terminal panel below the panes, and the browser cell it can hold.
// FIXME: not_available_yet: there are no terminals yet: the panel is never
// shown, never has the focus and holds nothing.
import { not_available_yet } from "../workbench/not_yet.js";

let folder_provider = () => null;

export function set_terminal_folder_provider(provider) {
  folder_provider = provider;
}

export const terminal_has_focus = () => false;
export const terminal_panel_visible = () => false;
export const terminal_count = () => 0;
export const can_add_terminal = () => false;
export const point_in_terminal_panel = (_x, _y) => false;

// Writing to a terminal ignores failures by design.
export async function send_to_current_terminal(_text) {}

export const show_terminal_panel = (_folder) => not_available_yet("toggle_terminal");
export const hide_terminal_panel = () => not_available_yet("toggle_terminal");
export const new_terminal = (_folder) => not_available_yet("split_terminal");
export const restart_terminal_in = (_folder) => not_available_yet("restart_terminal");
export const toggle_browser_cell = (_address) => not_available_yet("toggle_browser");
export const paste_dropped_paths = (_paths, _x, _y) => not_available_yet("paste_dropped_paths");
export const step_terminal_font_size = (_step) => not_available_yet("step_terminal_font_size");
