/*
 * Turns the description from build_app_menu into a GTK menu bar and hands it to the window's slot.
 * install_app_menu creates the bar and BarBuilder::fill populates it, calling itself for submenus.
 * Choosing an application item sends its id to the shared forwarder, while a system item runs an
 * editing command on the web view. Errors travel back up as strings, and each level releases the
 * widgets it still owns.
 */
#include "menu_bar.h"

#include <cctype>
#include <functional>
#include <memory>
#include <variant>

#include "lib/app_menu.h"
#include "shell_internal.h"

namespace velmo {
namespace {

using Forward = std::function<void(std::string_view id)>;

struct GtkAccel {
  guint keyval = 0;
  GdkModifierType mods = GdkModifierType(0);
};

std::optional<GtkAccel> gtk_accel_for(const Accelerator& accel) {
  guint keyval = 0;
  const std::string& key = accel.key;
  // Letters are stored in lower case with Shift only in the mask: key "S" with control and shift
  // becomes the keyval of "s" with GDK_CONTROL_MASK and GDK_SHIFT_MASK. "Backslash" has its own
  // branch because GDK key names are case-sensitive and GDK spells it "backslash".
  if (key.size() == 1) {
    auto c = static_cast<unsigned char>(key[0]);
    keyval = gdk_unicode_to_keyval(std::isalpha(c) ? std::tolower(c) : c);
  } else if (key == "Backslash") {
    keyval = GDK_KEY_backslash;
  } else {
    keyval = gdk_keyval_from_name(key.c_str());
  }
  // gdk_keyval_from_name answers GDK_KEY_VoidSymbol, not 0, for a name it does not know.
  if (keyval == 0 || keyval == GDK_KEY_VoidSymbol) return std::nullopt;
  int mods = 0;
  if (accel.control) mods |= GDK_CONTROL_MASK;
  if (accel.shift) mods |= GDK_SHIFT_MASK;
  if (accel.alt) mods |= GDK_MOD1_MASK;
  return GtkAccel{keyval, GdkModifierType(mods)};
}

// The keyval the layout gives `keyval`'s key with Shift held, or 0 when it
// is the same (letters, keys without a shifted symbol).
guint shifted_keyval(guint keyval) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  guint shifted = 0;
  if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) && count > 0) {
    gdk_keymap_translate_keyboard_state(keymap, keys[0].keycode, GDK_SHIFT_MASK, keys[0].group, &shifted,
                                        nullptr, nullptr, nullptr);
  }
  g_free(keys);
  // On a US layout "=" gives "+", which is returned; "s" gives "S", whose lower case is the input,
  // so the answer is 0. If the lookup found no key, shifted is still 0 and is returned as such.
  if (shifted == keyval || gdk_keyval_to_lower(shifted) == keyval) return 0;
  return shifted;
}

// Emits the item's "activate" signal, so the shortcut takes the same path through on_item as a
// click. TRUE tells GTK that the key press was handled.
gboolean activate_item(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer item) {
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  return TRUE;
}

// Owned by the signal connection, which deletes it when the handler goes. Sharing the forwarder
// keeps it alive after the BarBuilder, a local of install_app_menu, has ended.
struct ItemData {
  std::shared_ptr<Forward> forward;
  std::string id;
};

void on_item(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  (*item->forward)(item->id);
}

// The view is borrowed without a reference, so it must outlive the menu item; command points to a
// string constant and needs no freeing.
struct SystemData {
  WebKitWebView* view;
  const char* command;
};

void on_system_item(GtkMenuItem*, gpointer data) {
  auto* system = static_cast<SystemData*>(data);
  webkit_web_view_execute_editing_command(system->view, system->command);
}

struct SystemLook {
  const char* label;
  guint key;
  const char* command;
};

SystemLook system_look(SystemItem item) {
  switch (item) {
    case SystemItem::Cut: return {"Cu_t", GDK_KEY_x, WEBKIT_EDITING_COMMAND_CUT};
    case SystemItem::Copy: return {"_Copy", GDK_KEY_c, WEBKIT_EDITING_COMMAND_COPY};
    case SystemItem::Paste: return {"_Paste", GDK_KEY_v, WEBKIT_EDITING_COMMAND_PASTE};
    case SystemItem::SelectAll: return {"Select _All", GDK_KEY_a, WEBKIT_EDITING_COMMAND_SELECT_ALL};
  }
  return {"", 0, ""};
}

class BarBuilder {
 public:
  BarBuilder(GtkAccelGroup* accel, WebKitWebView* view, std::shared_ptr<Forward> forward)
      : accel_(accel), view_(view), forward_(std::move(forward)) {}

  // The menu's items in order; the first failure is the answer. On failure
  // the caller drops the half-built widgets.
  std::optional<std::string> fill(GtkMenuShell* shell, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
      GtkWidget* widget = nullptr;
      switch (entry.kind) {
        case MenuEntry::Kind::Separator:
          widget = gtk_separator_menu_item_new();
          break;
        case MenuEntry::Kind::Item: {
          auto item = application_item(entry);
          if (auto* error = std::get_if<std::string>(&item)) return std::move(*error);
          widget = std::get<GtkWidget*>(item);
          break;
        }
        case MenuEntry::Kind::System:
          widget = system_item(entry.system);
          break;
        case MenuEntry::Kind::Submenu: {
          widget = gtk_menu_item_new_with_label(entry.label.c_str());
          GtkWidget* menu = gtk_menu_new();
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
          if (auto error = fill(GTK_MENU_SHELL(menu), entry.children)) {
            // The item is not yet in a shell, so its reference is still floating. Sinking and
            // dropping it destroys the item with its partly filled submenu; siblings already
            // appended belong to the shell and go with it.
            g_object_ref_sink(widget);
            g_object_unref(widget);
            return error;
          }
          break;
        }
      }
      gtk_menu_shell_append(shell, widget);
    }
    return std::nullopt;
  }

 private:
  std::variant<GtkWidget*, std::string> application_item(const MenuEntry& entry) {
    std::optional<GtkAccel> accel;
    if (!entry.accelerator.empty()) {
      auto parsed = parse_accelerator(entry.accelerator);
      if (parsed) accel = gtk_accel_for(*parsed);
      // Checked before the widget is created, so this return has nothing to release.
      if (!accel) return "menu item " + entry.id + ": no key for the accelerator \"" + entry.accelerator + "\"";
    }
    GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item), new ItemData{forward_, entry.id},
                          [](gpointer data, GClosure*) { delete static_cast<ItemData*>(data); }, GConnectFlags(0));
    if (accel) {
      gtk_widget_add_accelerator(item, "activate", accel_, accel->keyval, accel->mods, GTK_ACCEL_VISIBLE);
      if (accel->mods & GDK_SHIFT_MASK) {
        // With Shift held, the layout may report another symbol for the key, such as "+" for "=",
        // so that keyval is bound as well. Its flags omit GTK_ACCEL_VISIBLE, which leaves the
        // label showing the accelerator as described.
        if (guint shifted = shifted_keyval(accel->keyval)) {
          GClosure* closure = g_cclosure_new(G_CALLBACK(activate_item), item, nullptr);
          // Invalidates the closure when the item is destroyed, so the accelerator group cannot
          // call activate_item with a dead pointer.
          g_object_watch_closure(G_OBJECT(item), closure);
          gtk_accel_group_connect(accel_, shifted, accel->mods, GtkAccelFlags(0), closure);
        }
      }
    }
    return item;
  }

  GtkWidget* system_item(SystemItem which) {
    SystemLook look = system_look(which);
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(look.label);
    // Shown, not bound: the page keeps these keys.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), look.key, GDK_CONTROL_MASK);
    g_signal_connect_data(item, "activate", G_CALLBACK(on_system_item), new SystemData{view_, look.command},
                          [](gpointer data, GClosure*) { delete static_cast<SystemData*>(data); },
                          GConnectFlags(0));
    return item;
  }

  GtkAccelGroup* accel_;
  WebKitWebView* view_;
  std::shared_ptr<Forward> forward_;
};

}  // namespace

std::optional<std::string> install_app_menu(Platform&, MenuSlot& slot) {
  auto described = build_app_menu();
  if (auto* error = std::get_if<std::string>(&described)) return std::move(*error);
  const AppMenu& menu = std::get<AppMenu>(described);

  auto forward = std::make_shared<Forward>(slot.menu_event_forwarder());
  BarBuilder builder(static_cast<GtkAccelGroup*>(slot.accel_group()), static_cast<WebKitWebView*>(slot.web_view()),
                     std::move(forward));
  GtkWidget* bar = gtk_menu_bar_new();
  // Turns the floating reference into one owned here. The error path can then destroy the bar with
  // a single unref, and on success the same reference is dropped once the slot has been given the
  // bar.
  g_object_ref_sink(bar);
  if (auto error = builder.fill(GTK_MENU_SHELL(bar), menu.submenus)) {
    g_object_unref(bar);
    return error;
  }
  slot.set_menu_bar(bar);
  g_object_unref(bar);
  return std::nullopt;
}

}  // namespace velmo
