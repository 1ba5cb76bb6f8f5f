// The application's menu bar as plain data.
//
// The menu carries no behaviour: choosing an application item sends the
// event "menu" with the item's id, and the page runs the action of that id,
// exactly as a toolbar button or a palette entry would. The four system
// items of Edit (cut, copy, paste, select all) are the exception: the shell
// runs them on the focused web content and sends nothing.
//
// `build_app_menu` describes the bar; the window shell turns the
// description into its own widgets and binds the accelerators. Accelerators
// are written in the shell's syntax, modifiers and a key joined by "+":
// "CmdOrCtrl" is Control on this platform, keys are named "N", "/",
// "Backslash", "F6" and the like. `parse_accelerator` is the one reader of
// that syntax, so the description is checked before any widget exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmo {

class Platform;

enum class SystemItem { Cut, Copy, Paste, SelectAll };

struct MenuEntry {
  enum class Kind { Item, Separator, System, Submenu };

  Kind kind = Kind::Item;
  std::string id;           // Item: the action id
  std::string label;        // Item: the label; Submenu: the title
  std::string accelerator;  // Item: empty when it has none
  SystemItem system = SystemItem::Cut;
  std::vector<MenuEntry> children;  // Submenu
};

struct AppMenu {
  std::vector<MenuEntry> submenus;  // each of kind Submenu
};

struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  std::string key;  // "N", "/", "Backslash", "F6"…: as written, modifiers removed
};

// Reads "CmdOrCtrl+Shift+O"; nothing when a modifier is unknown, the key is
// missing or a part is empty.
std::optional<Accelerator> parse_accelerator(std::string_view text);

// The whole bar: File, Edit, Insert, Export, View (with Theme and
// Spellcheck), Help. The first entry that fails its check ends the build
// with that error.
std::variant<AppMenu, std::string> build_app_menu();

// Sends "menu" to the page with the item's id as a JSON string. Main thread.
void forward_menu_event(Platform& platform, std::string_view id);

}  // namespace velmo
