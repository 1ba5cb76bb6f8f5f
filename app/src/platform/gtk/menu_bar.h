// The application menu as a GtkMenuBar above the web view.
//
// The bar is made from `build_app_menu`'s description. An application item
// binds its accelerator in the window's accelerator group, so the window
// runs it before the focused widget sees the key: a shortcut reaches the
// page as a "menu" event even while a terminal or a text field has the
// focus. A shifted symbol key is bound a second time by the key the layout
// gives it with Shift (Ctrl+Shift+\ arrives as "bar", not "backslash").
//
// The Edit menu's four system items show Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A
// as labels only: the keys stay with the page, whose editor and code blocks
// handle them. Choosing one runs the editing command on the main view and
// sends no event.
#pragma once

#include <optional>
#include <string>

namespace velmo {

class MenuSlot;
class Platform;

// The shell's menu builder: describes, builds and places the bar. The first
// failure ends the build with its text.
std::optional<std::string> install_app_menu(Platform& platform, MenuSlot& slot);

}  // namespace velmo
