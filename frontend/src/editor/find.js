// Find and replace in the active pane.
// FIXME: not_available_yet: the find bar is not built yet; its controller does nothing.

export function create_find_bar(_active_pane) {
  return {
    openWith(_query) {},
    onSourceInput() {},
    refresh() {},
    retarget(_previous_editor) {},
  };
}
