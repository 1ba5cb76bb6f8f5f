#include "app_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform.h"

namespace velmo {
namespace {

// Collects items depth first, so those of a nested submenu appear at its place in the parent. The
// pointers refer into `menu`, which must outlive them and stay unchanged.
std::vector<const MenuEntry*> items_of(const MenuEntry& menu) {
  std::vector<const MenuEntry*> items;
  for (const MenuEntry& entry : menu.children) {
    if (entry.kind == MenuEntry::Kind::Item) items.push_back(&entry);
    if (entry.kind == MenuEntry::Kind::Submenu) {
      for (const MenuEntry* inner : items_of(entry)) items.push_back(inner);
    }
  }
  return items;
}

// One letter a submenu entry: i item, - separator, s system, > submenu.
std::string shape(const MenuEntry& menu) {
  std::string out;
  for (const MenuEntry& entry : menu.children) {
    // The enum value is the index into the letters, so this string must follow the declaration
    // order of `Kind`.
    out += "i-s>"[static_cast<int>(entry.kind)];
  }
  return out;
}

AppMenu built() {
  auto result = build_app_menu();
  // ADD_FAILURE records the message without stopping; the std::get below then throws on an error
  // result, which ends the test.
  if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
  return std::get<AppMenu>(result);
}

TEST(AppMenu, SubmenusInOrderWithSeparatorsWhereTheTableHasThem) {
  AppMenu menu = built();
  struct Expected {
    const char* title;
    const char* shape;
  };
  const Expected expected[] = {
      {"File", "iiii-iiiii-i-i-i"}, {"Edit", "ssss"},         {"Insert", "iii"},
      {"Export", "iiii-i"},          {"View", "iiiiiii->>"}, {"Help", "ii"},
  };
  // Fatal on purpose: the loop below uses one index for both lists.
  ASSERT_EQ(menu.submenus.size(), std::size(expected));
  for (size_t i = 0; i < menu.submenus.size(); ++i) {
    EXPECT_EQ(menu.submenus[i].label, expected[i].title);
    EXPECT_EQ(shape(menu.submenus[i]), expected[i].shape) << expected[i].title;
  }
  // View is the fifth submenu. Its seven items and the separator take children 0 to 7, so the
  // nested submenus start at 8.
  const MenuEntry& view = menu.submenus[4];
  EXPECT_EQ(view.children[8].label, "Theme");
  EXPECT_EQ(shape(view.children[8]), "iiiii");
  EXPECT_EQ(view.children[9].label, "Spellcheck");
  EXPECT_EQ(shape(view.children[9]), "iiii");

  const MenuEntry& edit = menu.submenus[1];
  EXPECT_EQ(edit.children[0].system, SystemItem::Cut);
  EXPECT_EQ(edit.children[1].system, SystemItem::Copy);
  EXPECT_EQ(edit.children[2].system, SystemItem::Paste);
  EXPECT_EQ(edit.children[3].system, SystemItem::SelectAll);
}

TEST(AppMenu, ThirtyEightItemsWithDistinctIdsAndReadableAccelerators) {
  AppMenu menu = built();
  std::vector<const MenuEntry*> items;
  for (const MenuEntry& submenu : menu.submenus) {
    for (const MenuEntry* item : items_of(submenu)) items.push_back(item);
  }
  EXPECT_EQ(items.size(), 38u);
  std::set<std::string> ids;
  for (const MenuEntry* item : items) {
    // `second` is false when the id is already in the set, so a duplicate fails here and is named.
    EXPECT_TRUE(ids.insert(item->id).second) << item->id;
    if (!item->accelerator.empty()) {
      EXPECT_TRUE(parse_accelerator(item->accelerator)) << item->accelerator;
    }
  }
  // A few rows in full, as the page's action table names them.
  struct Row {
    // Position in the flat list, where separators and system items do not count. File fills 0 to
    // 11, Edit adds nothing, Insert takes 12 to 14, and Export therefore starts at 15.
    size_t index;
    const char* id;
    const char* label;
    const char* accelerator;
  };
  const Row rows[] = {
      {0, "new", "New", "CmdOrCtrl+N"},
      {2, "open_folder", "Open folder...", "CmdOrCtrl+Shift+O"},
      {6, "history", "Version history...", ""},
      {11, "quit", "Quit", "CmdOrCtrl+Q"},
      {15, "export_html", "HTML...", ""},
      {20, "toggle_sidebar", "Sidebar", "CmdOrCtrl+Shift+L"},
      {21, "source", "Source mode", "CmdOrCtrl+/"},
      {24, "toggle_split", "Split view", "CmdOrCtrl+Backslash"},
      {26, "swap_panes", "Swap panes", "CmdOrCtrl+Shift+Backslash"},
      {27, "theme_auto", "Automatic", ""},
      {35, "spell_both", "English and Italian", ""},
      {36, "help", "Shortcuts and tips", "F1"},
      {37, "about", "About Velmo", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(items[row.index]->id, row.id);
    EXPECT_EQ(items[row.index]->label, row.label);
    EXPECT_EQ(items[row.index]->accelerator, row.accelerator);
  }
}

TEST(AppMenu, ParsesAccelerators) {
  struct Case {
    const char* text;
    // When false, the remaining fields are placeholders that are not compared.
    bool ok;
    bool control, shift, alt;
    const char* key;
  };
  // "CmdOrCtrl++N" fails because, once the first modifier and its "+" are removed, "+N" starts
  // with an empty part.
  const Case cases[] = {
      {"CmdOrCtrl+N", true, true, false, false, "N"},
      {"CmdOrCtrl+Shift+Backslash", true, true, true, false, "Backslash"},
      {"CmdOrCtrl+/", true, true, false, false, "/"},
      {"F6", true, false, false, false, "F6"},
      {"Alt+Shift+X", true, false, true, true, "X"},
      {"", false, false, false, false, ""},
      {"CmdOrCtrl+", false, false, false, false, ""},
      {"Hyper+N", false, false, false, false, ""},
      {"CmdOrCtrl++N", false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    // A refused text has no value to look into.
    if (!parsed) continue;
    EXPECT_EQ(parsed->control, c.control) << c.text;
    EXPECT_EQ(parsed->shift, c.shift) << c.text;
    EXPECT_EQ(parsed->alt, c.alt) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

// Records each emitted event with its payload and gives the other members the smallest body that
// satisfies the interface.
class RecordingPlatform : public Platform {
 public:
  std::vector<std::pair<std::string, std::string>> events;

  std::variant<AppFolders, std::string> app_folders() const override { return std::string("none"); }
  const std::vector<std::string>& startup_args() const override { return args_; }
  void emit(std::string_view event, std::string json_payload) override {
    events.emplace_back(event, std::move(json_payload));
  }
  std::optional<std::string> move_to_trash(const std::string&) override { return "none"; }
  // A reference must refer to a real object and there is none here, so a call ends the process.
  Clipboard& clipboard() override { std::abort(); }
  // Runs the function at once on the calling thread; nothing is queued.
  void post_to_main(std::function<void()> fn) override { fn(); }
  TaskRuntime& runtime() override { std::abort(); }
  Terminal& terminal() override { std::abort(); }

 private:
  std::vector<std::string> args_;
};

TEST(AppMenu, ForwardsTheIdAsAJsonString) {
  RecordingPlatform platform;
  forward_menu_event(platform, "source");
  forward_menu_event(platform, "search_folder");
  ASSERT_EQ(platform.events.size(), 2u);
  EXPECT_EQ(platform.events[0].first, "menu");
  // The expected payload includes the quotes, which a bare id would lack.
  EXPECT_EQ(platform.events[0].second, "\"source\"");
  EXPECT_EQ(platform.events[1].second, "\"search_folder\"");
}

}  // namespace
}  // namespace velmo
