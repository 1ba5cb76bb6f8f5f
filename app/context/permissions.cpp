/*
 * Decides whether a shell operation may run, using tables compiled into the program. A request's
 * key is looked up by binary search, its window and origin are tested against the grant found, and
 * a URL, if the grant is scoped, is tested against that scope's patterns. One glob matcher serves
 * both window labels and URLs. The tables are constant, so calls share no changing state, need no
 * set-up, and may hand out pointers and views that stay valid for the whole run.
 */
#include "permissions.h"

#include <algorithm>
#include <array>

#ifndef VELMO_UPDATE_FEED
#error "VELMO_UPDATE_FEED must name the update feed's address"
#endif

namespace velmo {
namespace {

// Every grant: the main window, the application's own pages.
constexpr CommandGrant for_main(int scope) { return {"main", true, scope}; }

// The core's default sets (window and web-view queries, events, images,
// paths, menus, tray, resources), the four window operations close, destroy,
// set_title and set_theme, the message, open and save dialogs (the shell's
// separate ask and confirm are not granted), the HTTP fetch limited to the
// update feed, and the opener limited to web and mail addresses.
constexpr std::array<PermissionEntry, 105> TABLE{{
    // app
    {"plugin:app|bundle_type", for_main(0)},
    {"plugin:app|identifier", for_main(0)},
    {"plugin:app|name", for_main(0)},
    {"plugin:app|register_listener", for_main(0)},
    {"plugin:app|remove_listener", for_main(0)},
    {"plugin:app|shell_version", for_main(0)},
    {"plugin:app|supports_multiple_windows", for_main(0)},
    {"plugin:app|version", for_main(0)},
    // dialog
    {"plugin:dialog|message", for_main(0)},
    {"plugin:dialog|open", for_main(0)},
    {"plugin:dialog|save", for_main(0)},
    // event
    {"plugin:event|emit", for_main(0)},
    {"plugin:event|emit_to", for_main(0)},
    {"plugin:event|listen", for_main(0)},
    {"plugin:event|unlisten", for_main(0)},
    // http
    {"plugin:http|fetch", for_main(1)},
    {"plugin:http|fetch_cancel", for_main(2)},
    {"plugin:http|fetch_cancel_body", for_main(5)},
    {"plugin:http|fetch_read_body", for_main(4)},
    {"plugin:http|fetch_send", for_main(3)},
    // image
    {"plugin:image|from_bytes", for_main(0)},
    {"plugin:image|from_path", for_main(0)},
    {"plugin:image|new", for_main(0)},
    {"plugin:image|rgba", for_main(0)},
    {"plugin:image|size", for_main(0)},
    // menu
    {"plugin:menu|append", for_main(0)},
    {"plugin:menu|create_default", for_main(0)},
    {"plugin:menu|get", for_main(0)},
    {"plugin:menu|insert", for_main(0)},
    {"plugin:menu|is_checked", for_main(0)},
    {"plugin:menu|is_enabled", for_main(0)},
    {"plugin:menu|items", for_main(0)},
    {"plugin:menu|new", for_main(0)},
    {"plugin:menu|popup", for_main(0)},
    {"plugin:menu|prepend", for_main(0)},
    {"plugin:menu|remove", for_main(0)},
    {"plugin:menu|remove_at", for_main(0)},
    {"plugin:menu|set_accelerator", for_main(0)},
    {"plugin:menu|set_as_app_menu", for_main(0)},
    {"plugin:menu|set_as_help_menu_for_nsapp", for_main(0)},
    {"plugin:menu|set_as_window_menu", for_main(0)},
    {"plugin:menu|set_as_windows_menu_for_nsapp", for_main(0)},
    {"plugin:menu|set_checked", for_main(0)},
    {"plugin:menu|set_enabled", for_main(0)},
    {"plugin:menu|set_icon", for_main(0)},
    {"plugin:menu|set_text", for_main(0)},
    {"plugin:menu|text", for_main(0)},
    // opener
    {"plugin:opener|open_url", for_main(6)},
    // path
    {"plugin:path|basename", for_main(0)},
    {"plugin:path|dirname", for_main(0)},
    {"plugin:path|extname", for_main(0)},
    {"plugin:path|is_absolute", for_main(0)},
    {"plugin:path|join", for_main(0)},
    {"plugin:path|normalize", for_main(0)},
    {"plugin:path|resolve", for_main(0)},
    {"plugin:path|resolve_directory", for_main(0)},
    // resources
    {"plugin:resources|close", for_main(0)},
    // tray
    {"plugin:tray|get_by_id", for_main(0)},
    {"plugin:tray|new", for_main(0)},
    {"plugin:tray|remove_by_id", for_main(0)},
    {"plugin:tray|set_icon", for_main(0)},
    {"plugin:tray|set_icon_as_template", for_main(0)},
    {"plugin:tray|set_icon_with_as_template", for_main(0)},
    {"plugin:tray|set_menu", for_main(0)},
    {"plugin:tray|set_show_menu_on_left_click", for_main(0)},
    {"plugin:tray|set_temp_dir_path", for_main(0)},
    {"plugin:tray|set_title", for_main(0)},
    {"plugin:tray|set_tooltip", for_main(0)},
    {"plugin:tray|set_visible", for_main(0)},
    // webview
    {"plugin:webview|get_all_webviews", for_main(0)},
    {"plugin:webview|internal_toggle_devtools", for_main(0)},
    {"plugin:webview|webview_position", for_main(0)},
    {"plugin:webview|webview_size", for_main(0)},
    // window
    {"plugin:window|activity_name", for_main(0)},
    {"plugin:window|available_monitors", for_main(0)},
    {"plugin:window|close", for_main(0)},
    {"plugin:window|current_monitor", for_main(0)},
    {"plugin:window|cursor_position", for_main(0)},
    {"plugin:window|destroy", for_main(0)},
    {"plugin:window|get_all_windows", for_main(0)},
    {"plugin:window|inner_position", for_main(0)},
    {"plugin:window|inner_size", for_main(0)},
    {"plugin:window|internal_toggle_maximize", for_main(0)},
    {"plugin:window|is_always_on_top", for_main(0)},
    {"plugin:window|is_closable", for_main(0)},
    {"plugin:window|is_decorated", for_main(0)},
    {"plugin:window|is_enabled", for_main(0)},
    {"plugin:window|is_focused", for_main(0)},
    {"plugin:window|is_fullscreen", for_main(0)},
    {"plugin:window|is_maximizable", for_main(0)},
    {"plugin:window|is_maximized", for_main(0)},
    {"plugin:window|is_minimizable", for_main(0)},
    {"plugin:window|is_minimized", for_main(0)},
    {"plugin:window|is_resizable", for_main(0)},
    {"plugin:window|is_visible", for_main(0)},
    {"plugin:window|monitor_from_point", for_main(0)},
    {"plugin:window|outer_position", for_main(0)},
    {"plugin:window|outer_size", for_main(0)},
    {"plugin:window|primary_monitor", for_main(0)},
    {"plugin:window|scale_factor", for_main(0)},
    {"plugin:window|scene_identifier", for_main(0)},
    {"plugin:window|set_theme", for_main(0)},
    {"plugin:window|set_title", for_main(0)},
    {"plugin:window|theme", for_main(0)},
    {"plugin:window|title", for_main(0)},
}};

// A key added out of order stops the build here, since the binary search could otherwise miss
// entries. Too few entries for the array's size fail as well: the unfilled places hold empty keys,
// which would sort before the keys in front of them. Two equal keys side by side do pass; the unit
// test's strict comparison rejects those.
static_assert(std::is_sorted(TABLE.begin(), TABLE.end(),
                             [](const PermissionEntry& a, const PermissionEntry& b) { return a.key < b.key; }),
              "the table is searched by halves");

// An array of one, because ScopeRules holds spans and needs storage that outlives it. The address
// is used as a glob pattern, so without a "*" in it only the identical URL matches.
constexpr std::string_view FEED[] = {VELMO_UPDATE_FEED};
constexpr std::string_view OPENER[] = {"https://*", "http://*", "mailto:*"};

// Ids 1 to 5 are the five HTTP fetch operations, 6 the opener.
constexpr std::array<ScopeRules, 6> SCOPES{{
    {FEED, {}}, {FEED, {}}, {FEED, {}}, {FEED, {}}, {FEED, {}}, {OPENER, {}},
}};

}  // namespace

std::span<const PermissionEntry> permission_table() { return TABLE; }

// The search stops at the first entry not below the key, which need not be the key itself. For
// "plugin:dialog|ask" it stops at "plugin:dialog|message", the keys differ, and the answer is
// null.
const PermissionEntry* find_permission(std::string_view key) {
  auto it = std::lower_bound(TABLE.begin(), TABLE.end(), key,
                             [](const PermissionEntry& entry, std::string_view k) { return entry.key < k; });
  // The end test must come first: a key above the last entry yields end(), which may not be
  // dereferenced.
  return it != TABLE.end() && it->key == key ? &*it : nullptr;
}

const ScopeRules* scope_rules(int id) {
  // Id 0, which marks an unscoped grant, is turned away here too, before the subtraction below
  // could wrap it to a huge index.
  if (id < 1 || id > static_cast<int>(SCOPES.size())) return nullptr;
  // Ids count from 1 and the array from 0, so the opener's id 6 reads SCOPES[5].
  return &SCOPES[static_cast<size_t>(id - 1)];
}

// The same element that the fetch scopes use as their pattern, so the reported address and the
// permitted one stay equal.
std::string_view update_feed_url() { return FEED[0]; }

// The pattern must cover all of the text; an empty pattern matches only empty text. With "a*bc" on
// "abbc", the star first takes nothing, "b" matches, then "c" meets the second "b". The star then
// grows to take the first "b", and "bc" matches the rest.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Greedy matching with one back-track point: the last "*" seen.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // Tested before the literal comparison, so a "*" in the pattern remains a wildcard even where
    // the text has a "*" too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Let the last star take one more character and retry from just behind it. Earlier stars
      // need no second try, since their shortest match leaves the most text for what follows.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over means the text ended too early, as with "main" against an empty label.
  return p == pattern.size();
}

std::optional<std::string> check_shell_operation(const GateRequest& request) {
  const PermissionEntry* entry = find_permission(request.key);
  // Unknown key, wrong window and foreign page share this one answer, so the caller cannot tell
  // which test failed.
  std::string refused = std::string(request.key) + " not allowed";
  if (entry == nullptr) return refused;
  if (!glob_match(entry->grant.window, request.window)) return refused;
  if (entry->grant.local_only && !request.own_page) return refused;
  // A scoped operation that brings no URL skips this test; fetch_cancel is let through that way.
  if (entry->grant.scope != 0 && request.url) {
    // Used without a null test, which holds because the table's scopes lie in 0 to 6. A new id in
    // the table needs its entry in SCOPES first.
    const ScopeRules* rules = scope_rules(entry->grant.scope);
    auto matches = [&](std::string_view pattern) { return glob_match(pattern, *request.url); };
    // A deny match outweighs an allow match, and an empty allow list would refuse any URL.
    bool allowed = std::any_of(rules->allow.begin(), rules->allow.end(), matches) &&
                   std::none_of(rules->deny.begin(), rules->deny.end(), matches);
    if (!allowed) return std::string(*request.url) + ": url not allowed";
  }
  return std::nullopt;
}

}  // namespace velmo
