// The browser pane in a cell of the terminal panel.
// FIXME: not_available_yet: there is no browser pane yet.

export const is_browser_open = () => false;
