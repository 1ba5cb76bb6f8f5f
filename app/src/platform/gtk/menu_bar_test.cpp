/*
 * Starts a real shell in a test window, reads its menu bar back as widgets and checks what each
 * item shows, which key it is bound to and what choosing it sends. SetUp flattens the menus into
 * paths such as "View/Theme/Night", which the tests use to look items up. The shell's menu handler
 * forwards into a recording platform, so a choice made through GTK ends as an entry in its event
 * list.
 */
#include "menu_bar.h"

#include <gtest/gtest.h>

#include "gtk_test_support.h"
#include "lib/app_menu.h"
#include "shell_internal.h"

namespace velmo {
namespace {

// Searches depth first and stops at the first match; a widget that is no container ends its branch
// with null. The list from GTK is a fresh copy whose widgets are borrowed, so the list is freed
// and the widgets are not.
GtkWidget* find_menu_bar(GtkWidget* widget) {
  if (GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* c = children; c && !found; c = c->next) found = find_menu_bar(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

// Works for the bar as well as for a menu, since both are containers. The widgets stay owned by
// their parent and are valid while the shell lives.
std::vector<GtkWidget*> children_of(GtkWidget* shell) {
  std::vector<GtkWidget*> out;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* c = children; c; c = c->next) out.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  return out;
}

// The label comes back as it was set, with its mnemonic underscore: Cut is found as "Edit/Cu_t",
// not "Edit/Cut".
std::string label_of(GtkWidget* item) { return gtk_menu_item_get_label(GTK_MENU_ITEM(item)); }

// The defaulted comparison lets a test compare an optional Accel, so a missing binding and a wrong
// one both fail the same check.
struct Accel {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
  bool operator==(const Accel&) const = default;
};

// The accelerator bound to `item` in `group`, if any.
std::optional<Accel> bound_accel(GtkAccelGroup* group, GtkWidget* item) {
  // A widget's accelerators are known by their closures, so the group is searched for an entry
  // whose closure is in this list. The search ends at the first match, so an item bound to two
  // keys reports one of them. The entry belongs to the group.
  GList* closures = gtk_widget_list_accel_closures(item);
  GtkAccelKey* key = gtk_accel_group_find(
      group, [](GtkAccelKey*, GClosure* closure, gpointer data) -> gboolean {
        return g_list_find(static_cast<GList*>(data), closure) != nullptr;
      },
      closures);
  g_list_free(closures);
  if (!key) return std::nullopt;
  // The mask drops bits that play no part in an accelerator, so the result can be compared with
  // plain Control and Shift values.
  return Accel{key->accel_key, GdkModifierType(key->accel_mods & gtk_accelerator_get_default_mod_mask())};
}

// Whether the item's label shows an accelerator beside its text.
bool shows_accel(GtkWidget* item) {
  GtkAccelLabel* label = GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item)));
  // The accelerator text is rebuilt first, so the width read below does not come from an older
  // text.
  gtk_accel_label_refetch(label);
  // The label measures its accelerator text when it is sized.
  gint minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(GTK_WIDGET(label), &minimum, &natural);
  return gtk_accel_label_get_accel_width(label) > 0;
}

// The path joins the labels from the bar downwards with slashes and is the key that item() looks
// up. The widget is borrowed from the menu.
struct Item {
  std::string path;  // "View/Theme/Night"
  GtkWidget* widget;
};

// One letter an entry: i item, - separator, > submenu.
void walk(GtkWidget* menu, const std::string& prefix, std::vector<Item>& items, std::string& shape) {
  for (GtkWidget* child : children_of(menu)) {
    // This test comes first because a separator is a menu item too and would otherwise be recorded
    // as an entry with a path.
    if (GTK_IS_SEPARATOR_MENU_ITEM(child)) {
      shape += '-';
      continue;
    }
    std::string path = prefix + label_of(child);
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(child))) {
      shape += '>';
      // The submenu's own shape is dropped, so the parent shows one '>' whatever is inside. Its
      // items still land in the shared list, under the longer prefix.
      std::string inner;
      walk(submenu, path + "/", items, inner);
      continue;
    }
    shape += 'i';
    items.push_back({path, child});
  }
}

// Records what forward_menu_event sends.
class Recorder final : public Platform {
 public:
  // The payload is kept as JSON text, so the id source is recorded with its quotes, as
  // "\"source\"".
  std::vector<std::pair<std::string, std::string>> events;
  // The string alternative is the failure case: this platform has no folders to offer.
  std::variant<AppFolders, std::string> app_folders() const override { return std::string(); }
  const std::vector<std::string>& startup_args() const override { return args_; }
  void emit(std::string_view event, std::string payload) override { events.emplace_back(event, payload); }
  std::optional<std::string> move_to_trash(const std::string&) override { return std::nullopt; }
  // Forwarding a menu choice must not need the clipboard, the runtime or the terminal; a call to
  // one of them ends the test program.
  Clipboard& clipboard() override { std::abort(); }
  void post_to_main(std::function<void()> fn) override { fn(); }
  TaskRuntime& runtime() override { std::abort(); }
  Terminal& terminal() override { std::abort(); }

 private:
  std::vector<std::string> args_;
};

class MenuBarTest : public ::testing::Test {
 protected:
  // A fatal check that fails here keeps the test body from running, so the tests can rely on the
  // bar and the accelerator group being there.
  void SetUp() override {
    shell_ = std::make_unique<testing::TestShell>(
        [this](Platform&, std::string_view id) { forward_menu_event(recorder_, id); });
    GtkWidget* bar = find_menu_bar(GTK_WIDGET(shell_->shell().window()));
    ASSERT_NE(bar, nullptr);
    for (GtkWidget* top : children_of(bar)) {
      titles_.push_back(label_of(top));
      std::string shape;
      walk(gtk_menu_item_get_submenu(GTK_MENU_ITEM(top)), label_of(top) + "/", items_, shape);
      shapes_.push_back(shape);
    }
    // The list belongs to GTK and is not freed. Its first group is taken as the one the menu's
    // accelerators are in.
    GSList* groups = gtk_accel_groups_from_object(G_OBJECT(shell_->shell().window()));
    ASSERT_NE(groups, nullptr);
    group_ = GTK_ACCEL_GROUP(groups->data);
  }

  // The whole path must match. A miss records a failure naming the path and returns null.
  GtkWidget* item(const std::string& path) {
    for (const Item& i : items_) {
      if (i.path == path) return i.widget;
    }
    ADD_FAILURE() << "no item " << path;
    return nullptr;
  }

  std::unique_ptr<testing::TestShell> shell_;
  Recorder recorder_;
  std::vector<std::string> titles_;
  std::vector<std::string> shapes_;
  std::vector<Item> items_;
  GtkAccelGroup* group_ = nullptr;
};

TEST_F(MenuBarTest, HasTheSixMenusWithTheirItemsAndAccelerators) {
  EXPECT_EQ(titles_, (std::vector<std::string>{"File", "Edit", "Insert", "Export", "View", "Help"}));
  // Reading File's shape: four items, a separator, five items, then three single items each after
  // a separator, which makes twelve. View ends in its two submenus.
  EXPECT_EQ(shapes_, (std::vector<std::string>{"iiii-iiiii-i-i-i", "iiii", "iii", "iiii-i", "iiiiiii->>", "ii"}));
  // File has 12, Edit 4, Insert 3, Export 5, View 7 and Help 2, which is 33; the five themes and
  // four spellcheck choices make 42.
  EXPECT_EQ(items_.size(), 38u + 4u);  // the application's items and Edit's four

  const auto C = GDK_CONTROL_MASK;
  const auto CS = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  const auto NONE = GdkModifierType(0);
  // This table has 19 items, the unbound one below 19 and Edit's 4, together the 42 counted above:
  // a new menu item needs a row in one of them.
  const std::pair<const char*, Accel> bound[] = {
      {"File/New", {GDK_KEY_n, C}},
      {"File/Open...", {GDK_KEY_o, C}},
      {"File/Open folder...", {GDK_KEY_o, CS}},
      {"File/Search in folder", {GDK_KEY_h, CS}},
      {"File/Save", {GDK_KEY_s, C}},
      {"File/Save as...", {GDK_KEY_s, CS}},
      {"File/Close pane", {GDK_KEY_w, C}},
      {"File/Print...", {GDK_KEY_p, C}},
      {"File/Quit", {GDK_KEY_q, C}},
      {"Insert/Image...", {GDK_KEY_i, CS}},
      {"Insert/Front matter (YAML)", {GDK_KEY_y, CS}},
      {"Export/PDF...", {GDK_KEY_e, CS}},
      {"View/Sidebar", {GDK_KEY_l, CS}},
      {"View/Source mode", {GDK_KEY_slash, C}},
      {"View/Terminal", {GDK_KEY_t, CS}},
      {"View/Split view", {GDK_KEY_backslash, C}},
      {"View/Switch pane", {GDK_KEY_F6, NONE}},
      {"View/Swap panes", {GDK_KEY_backslash, CS}},
      {"Help/Shortcuts and tips", {GDK_KEY_F1, NONE}},
  };
  for (const auto& [path, accel] : bound) {
    GtkWidget* widget = item(path);
    ASSERT_NE(widget, nullptr) << path;
    EXPECT_EQ(bound_accel(group_, widget), accel) << path;
    EXPECT_TRUE(shows_accel(widget)) << path;
  }
  for (const char* path : {"File/Version history...", "File/Autosave", "File/Remote images", "Insert/Table...",
                           "Export/HTML...", "Export/Word (DOCX)...", "Export/OpenDocument (ODT)...",
                           "Export/Default PDF settings...", "View/Split terminal", "View/Theme/Automatic",
                           "View/Theme/GitHub", "View/Theme/Newsprint", "View/Theme/Night", "View/Theme/Slate",
                           "View/Spellcheck/Off", "View/Spellcheck/English", "View/Spellcheck/Italian",
                           "View/Spellcheck/English and Italian", "Help/About Velmo"}) {
    GtkWidget* widget = item(path);
    ASSERT_NE(widget, nullptr) << path;
    EXPECT_EQ(bound_accel(group_, widget), std::nullopt) << path;
    EXPECT_FALSE(shows_accel(widget)) << path;
  }

  // Edit's system items show their shortcut but leave the keys to the page.
  const std::pair<const char*, guint> system[] = {
      {"Edit/Cu_t", GDK_KEY_x}, {"Edit/_Copy", GDK_KEY_c}, {"Edit/_Paste", GDK_KEY_v}, {"Edit/Select _All", GDK_KEY_a}};
  for (auto [path, key] : system) {
    GtkWidget* widget = item(path);
    ASSERT_NE(widget, nullptr) << path;
    guint shown = 0;
    GdkModifierType mods{};
    // This reads the key set on the label itself, which is separate from a binding in the group,
    // so a shortcut can be shown without being bound.
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(widget))), &shown, &mods);
    EXPECT_EQ(shown, key) << path;
    EXPECT_EQ(mods, GDK_CONTROL_MASK) << path;
    EXPECT_EQ(bound_accel(group_, widget), std::nullopt) << path;
    // The group is also asked by key, so a binding of the same shortcut to some other item would
    // fail here too.
    guint found = 0;
    g_free(gtk_accel_group_query(group_, key, GDK_CONTROL_MASK, &found));
    EXPECT_EQ(found, 0u) << path;
  }
}

TEST_F(MenuBarTest, ChoosingAnItemSendsItsIdAndASystemItemSendsNothing) {
  gtk_menu_item_activate(GTK_MENU_ITEM(item("View/Source mode")));
  gtk_menu_item_activate(GTK_MENU_ITEM(item("View/Theme/Night")));
  gtk_menu_item_activate(GTK_MENU_ITEM(item("Edit/_Copy")));
  gtk_menu_item_activate(GTK_MENU_ITEM(item("Edit/Select _All")));
  testing::run_main_loop_until([] { return false; }, std::chrono::milliseconds(100));
  // The whole list is compared, so an extra event from either Edit item, a repeated one or a
  // changed order fails.
  EXPECT_EQ(recorder_.events, (std::vector<std::pair<std::string, std::string>>{
                                  {"menu", "\"source\""}, {"menu", "\"theme_night\""}}));
}

TEST_F(MenuBarTest, ShiftedBackslashReachesSwapPanes) {
  // With Shift the backslash key reports "bar": the item is bound to both.
  gtk_accel_groups_activate(G_OBJECT(shell_->shell().window()), GDK_KEY_bar,
                            GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  // The same key without Shift must choose Split view, which shows that the two bindings on
  // backslash are told apart by their modifiers.
  gtk_accel_groups_activate(G_OBJECT(shell_->shell().window()), GDK_KEY_backslash, GDK_CONTROL_MASK);
  testing::run_main_loop_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(recorder_.events, (std::vector<std::pair<std::string, std::string>>{
                                  {"menu", "\"swap_panes\""}, {"menu", "\"toggle_split\""}}));
}

}  // namespace
}  // namespace velmo
