/*
 * Builds the menu bar from constant row tables. Each row is checked and turned into an entry as it
 * is appended to its submenu, and the first bad row ends the whole build with an error text
 * instead of a menu. Edit has no table: its entries carry only a system item. Theme and Spellcheck
 * are filled like the others but end up as children of View. A chosen id later goes to the page as
 * one event.
 */
#include "app_menu.h"

#include <array>
#include <span>

#include "json_out.h"
#include "platform.h"

namespace velmo {
namespace {

// One line of a submenu table. A null id marks a separator.
struct Row {
  const char* id;
  const char* label;
  // An empty string means no shortcut. The pointer is null only in a separator, which is
  // recognised by its id before this field is read.
  const char* accelerator;
};

constexpr Row SEPARATOR{nullptr, nullptr, nullptr};

// The array length is deduced from the rows, so a new row needs no count changed. Table order is
// display order.
constexpr std::array FILE_ROWS{
    Row{"new", "New", "CmdOrCtrl+N"},
    Row{"open", "Open...", "CmdOrCtrl+O"},
    Row{"open_folder", "Open folder...", "CmdOrCtrl+Shift+O"},
    Row{"search_folder", "Search in folder", "CmdOrCtrl+Shift+H"},
    SEPARATOR,
    Row{"save", "Save", "CmdOrCtrl+S"},
    Row{"save_as", "Save as...", "CmdOrCtrl+Shift+S"},
    Row{"history", "Version history...", ""},
    Row{"autosave", "Autosave", ""},
    Row{"remote_images", "Remote images", ""},
    SEPARATOR,
    Row{"close_pane", "Close pane", "CmdOrCtrl+W"},
    SEPARATOR,
    Row{"print", "Print...", "CmdOrCtrl+P"},
    SEPARATOR,
    Row{"quit", "Quit", "CmdOrCtrl+Q"},
};

constexpr std::array INSERT_ROWS{
    Row{"insert_image", "Image...", "CmdOrCtrl+Shift+I"},
    Row{"insert_table", "Table...", ""},
    Row{"insert_front_matter", "Front matter (YAML)", "CmdOrCtrl+Shift+Y"},
};

constexpr std::array EXPORT_ROWS{
    Row{"export_html", "HTML...", ""},
    Row{"export_pdf", "PDF...", "CmdOrCtrl+Shift+E"},
    Row{"export_docx", "Word (DOCX)...", ""},
    Row{"export_odt", "OpenDocument (ODT)...", ""},
    SEPARATOR,
    Row{"pdf_settings", "Default PDF settings...", ""},
};

// Ends with a separator because the Theme and Spellcheck submenus are appended right after these
// rows.
constexpr std::array VIEW_ROWS{
    Row{"toggle_sidebar", "Sidebar", "CmdOrCtrl+Shift+L"},
    Row{"source", "Source mode", "CmdOrCtrl+/"},
    Row{"toggle_terminal", "Terminal", "CmdOrCtrl+Shift+T"},
    Row{"split_terminal", "Split terminal", ""},
    Row{"toggle_split", "Split view", "CmdOrCtrl+Backslash"},
    Row{"switch_pane", "Switch pane", "F6"},
    Row{"swap_panes", "Swap panes", "CmdOrCtrl+Shift+Backslash"},
    SEPARATOR,
};

constexpr std::array THEME_ROWS{
    Row{"theme_auto", "Automatic", ""},     Row{"theme_github", "GitHub", ""},
    Row{"theme_newsprint", "Newsprint", ""}, Row{"theme_night", "Night", ""},
    Row{"theme_slate", "Slate", ""},
};

constexpr std::array SPELL_ROWS{
    Row{"spell_off", "Off", ""},
    Row{"spell_en", "English", ""},
    Row{"spell_it", "Italian", ""},
    Row{"spell_both", "English and Italian", ""},
};

constexpr std::array HELP_ROWS{
    Row{"help", "Shortcuts and tips", "F1"},
    Row{"about", "About Velmo", ""},
};

using Built = std::variant<MenuEntry, std::string>;

// Gives the entry for one row, or a text saying why the row is refused.
Built make_entry(const Row& row) {
  MenuEntry entry;
  if (row.id == nullptr) {
    entry.kind = MenuEntry::Kind::Separator;
    return entry;
  }
  // Must stay below the separator return: building a string_view from a null pointer is undefined,
  // and so is the dereference of the id in the next check.
  std::string_view accelerator = row.accelerator;
  if (*row.id == '\0' || *row.label == '\0') return std::string("menu item without an id or a label");
  // The empty case is tested first because the parser refuses an empty text, which here is a valid
  // way to say "no shortcut".
  if (!accelerator.empty() && !parse_accelerator(accelerator)) {
    return std::string("menu item ") + row.id + ": bad accelerator \"" + row.accelerator + "\"";
  }
  entry.id = row.id;
  entry.label = row.label;
  entry.accelerator = row.accelerator;
  return entry;
}

// The id, label and accelerator stay empty; `system` alone tells which action is meant.
MenuEntry system_entry(SystemItem item) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::System;
  entry.system = item;
  return entry;
}

MenuEntry submenu(std::string title) {
  MenuEntry entry;
  entry.kind = MenuEntry::Kind::Submenu;
  entry.label = std::move(title);
  return entry;
}

// Appends the rows to `menu`; the first failure is the answer.
std::optional<std::string> add_rows(MenuEntry& menu, std::span<const Row> rows) {
  for (const Row& row : rows) {
    Built built = make_entry(row);
    // Rows before the failing one are already in `menu`, so a caller must drop the submenu on an
    // error, as the builder does.
    if (auto* error = std::get_if<std::string>(&built)) return std::move(*error);
    menu.children.push_back(std::move(std::get<MenuEntry>(built)));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator result;
  while (true) {
    // "CmdOrCtrl+Shift+O" is read in three rounds: "CmdOrCtrl" sets control, "Shift" sets shift,
    // and "O", with no "+" after it, becomes the key.
    size_t plus = text.find('+');
    // A key may itself be "+" only when it stands last ("CmdOrCtrl++"); the
    // menu has no such key, so a "+" always separates.
    std::string_view part = text.substr(0, plus);
    // Catches an empty text, a leading or doubled "+", and a trailing one: "CmdOrCtrl+" leaves
    // nothing for the second round.
    if (part.empty()) return std::nullopt;
    if (plus == std::string_view::npos) {
      result.key = part;
      return result;
    }
    // Modifiers match by exact case, may come in any order, and a repeated one just sets its flag
    // again.
    if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control") {
      result.control = true;
    } else if (part == "Shift") {
      result.shift = true;
    } else if (part == "Alt") {
      result.alt = true;
    } else {
      return std::nullopt;
    }
    text.remove_prefix(plus + 1);
  }
}

std::variant<AppMenu, std::string> build_app_menu() {
  // Theme and Spellcheck come first: View takes them after its separator.
  MenuEntry theme = submenu("Theme");
  if (auto error = add_rows(theme, THEME_ROWS)) return std::move(*error);
  MenuEntry spell = submenu("Spellcheck");
  if (auto error = add_rows(spell, SPELL_ROWS)) return std::move(*error);

  AppMenu menu;
  MenuEntry file = submenu("File");
  if (auto error = add_rows(file, FILE_ROWS)) return std::move(*error);
  // The order of these calls is the order of the bar. Each submenu is moved in only once complete,
  // since the local is spent afterwards.
  menu.submenus.push_back(std::move(file));

  MenuEntry edit = submenu("Edit");
  for (SystemItem item : {SystemItem::Cut, SystemItem::Copy, SystemItem::Paste, SystemItem::SelectAll}) {
    edit.children.push_back(system_entry(item));
  }
  menu.submenus.push_back(std::move(edit));

  MenuEntry insert = submenu("Insert");
  if (auto error = add_rows(insert, INSERT_ROWS)) return std::move(*error);
  menu.submenus.push_back(std::move(insert));

  MenuEntry exports = submenu("Export");
  if (auto error = add_rows(exports, EXPORT_ROWS)) return std::move(*error);
  menu.submenus.push_back(std::move(exports));

  MenuEntry view = submenu("View");
  if (auto error = add_rows(view, VIEW_ROWS)) return std::move(*error);
  // With eight rows already in View, Theme becomes child 8 and Spellcheck child 9.
  view.children.push_back(std::move(theme));
  view.children.push_back(std::move(spell));
  menu.submenus.push_back(std::move(view));

  MenuEntry help = submenu("Help");
  if (auto error = add_rows(help, HELP_ROWS)) return std::move(*error);
  menu.submenus.push_back(std::move(help));
  return menu;
}

// The id is encoded as JSON first, so the payload for source is the word inside double quotes.
void forward_menu_event(Platform& platform, std::string_view id) {
  // The platform drops an event nobody listens to; there is nothing to report.
  platform.emit("menu", json_string(id));
}

}  // namespace velmo
