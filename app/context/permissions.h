// Which of the shell's own operations the page may call.
//
// The shell's operations are addressed by keys "plugin:{group}|{command}".
// Each key of the table has one grant: the window patterns allowed to call
// it ("main" for all of ours), requests from the application's own pages
// only, and optionally a scope that limits the URL the call may reach. A key
// missing from the table is refused. The application's own commands (the
// dispatcher's) are not shell operations and are not in the table.
//
// The table is fixed at build time: the shell adds no permissions while it
// runs. The update feed's address comes from the build setting
// VELMO_UPDATE_SITE, the same value the page is built with, so the fetch
// scope and the page's update check can never name different addresses.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

// An allow list and a deny list of URL patterns; "*" stands for any run of
// characters.
struct ScopeRules {
  std::span<const std::string_view> allow;
  std::span<const std::string_view> deny;
};

struct CommandGrant {
  std::string_view window;  // glob pattern matched against the window's label
  bool local_only;          // only the application's own pages
  int scope;                // 0: none, else an id of `scope_rules`
};

struct PermissionEntry {
  std::string_view key;
  CommandGrant grant;
};

// Every key, sorted as bytes.
std::span<const PermissionEntry> permission_table();
// The entry of `key`, or null.
const PermissionEntry* find_permission(std::string_view key);
// Ids 1 to 6; null for any other.
const ScopeRules* scope_rules(int id);
// The update feed's address, the only URL the page's HTTP fetch may reach.
std::string_view update_feed_url();

// "*" matches any run of characters; every other character itself.
bool glob_match(std::string_view pattern, std::string_view text);

struct GateRequest {
  std::string_view key;          // "plugin:window|close"
  std::string_view window;       // the calling window's label
  bool own_page = false;         // the request passed the shell's own-origin check
  std::optional<std::string_view> url;  // the URL argument of a scoped operation
};

// Nothing when the operation may run; otherwise "{key} not allowed" or
// "{url}: url not allowed".
std::optional<std::string> check_shell_operation(const GateRequest& request);

}  // namespace velmo
