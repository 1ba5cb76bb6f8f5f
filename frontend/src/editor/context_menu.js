// The editor's right-click menu with spelling suggestions.
// FIXME: not_available_yet: the menu is not built yet; the web view's own shows.

export function attach_editor_context_menu(_element, _dictionaries) {}
