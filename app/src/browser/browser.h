// The browser pane: one child web view over a placeholder of the page.
//
// The native side keeps no state for the pane: the shell owns the view,
// labelled "browser" on window "main", and every command and handler
// looks it up afresh, so a command racing `browser_close` finds the pane
// or nothing. Addresses are normalised once (`normalize_browser_address`)
// for typed text, a link's address and a page's new-window request alike;
// the navigation rule then lets the pane load only http, https and the
// blank page. Pages in the pane never reach a command: the shell gives the
// view a web context of its own without the app's schemes.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "lib/command.h"
#include "lib/platform.h"

namespace velmo {

inline constexpr std::string_view BROWSER_LABEL = "browser";
inline constexpr std::string_view MAIN_WINDOW = "main";

struct BrowserAddress {
  std::string href;
};

// Trimmed, "https://" put in front unless the text holds "://", parsed,
// http or https with a host; errors quote the trimmed text.
std::variant<BrowserAddress, std::string> normalize_browser_address(std::string_view text);

// The four handlers every pane's view carries from its creation.
ChildViewHandlers browser_handlers(Platform& platform);

// The navigation rule: allows http, https and exactly "about:blank",
// emitting "browser-url" first; refuses everything else silently.
bool on_browser_navigation(Platform& platform, const std::string& url);
void on_browser_new_window(Platform& platform, const std::string& url);
void on_browser_title_changed(Platform& platform, const std::string& title);

void cmd_browser_show(CommandCall& call);
void cmd_browser_bounds(CommandCall& call);
void cmd_browser_hide(CommandCall& call);
void cmd_browser_close(CommandCall& call);
void cmd_browser_go(CommandCall& call);
void cmd_browser_nav(CommandCall& call);

}  // namespace velmo
