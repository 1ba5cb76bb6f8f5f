// The browser pane in a cell of the terminal panel.
// FIXME: not_available_yet: there is no browser pane yet: its cell never
// exists, and opening one is refused.

export const is_browser_open = () => false;
// The browser's cell element, or null.
export const browser_cell = () => null;
export const open_browser_cell = async (_grid, _callbacks, _address) => {
  throw "browser is not available yet";
};
export const close_browser_cell = () => {};
export const set_browser_visible = (_visible) => {};
export const update_browser_bounds = () => {};
export const browser_go_to = (_address) => {};
