// The browser pane in a cell of the terminal panel.
// FIXME: not_available_yet: there is no browser pane yet: its cell never
// exists, and opening one is refused.

import { not_available_yet } from "../workbench/not_yet.js";

export const is_browser_open = () => false;
// The browser's cell element, or null.
export const browser_cell = () => null;
export const open_browser_cell = (_grid, _callbacks, _address) => not_available_yet("toggle_browser");
export const close_browser_cell = () => {};
export const set_browser_visible = (_visible) => {};
export const update_browser_bounds = () => {};
export const browser_go_to = (_address) => {};
