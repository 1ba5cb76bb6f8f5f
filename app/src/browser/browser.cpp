/*
 * Puts one web view, found by its label, under the control of commands and turns what happens in
 * it into events. A command reads its arguments, asks the platform's child views to act and
 * answers its call with null, a JSON string or an error. The callbacks given at creation run the
 * other way: they emit address and title events, send new-window requests back into the same view
 * and pass downloads on. A typed address is normalised before the view sees it, and the navigation
 * callback judges each address it is given by its own rule.
 */
#include "browser/browser.h"

#include <cmath>
#include <optional>

#include "browser/downloads.h"
#include "lib/json_out.h"
#include "lib/text.h"
#include "lib/url.h"

namespace velmo {

namespace {

// NaN needs its own test because every comparison with it is false. So 0, -5 and NaN become 1,
// while 300 passes through.
double at_least_one(double v) { return std::isnan(v) || v < 1 ? 1 : v; }

// Only the size is clamped; x and y may be negative. `bounds` is a copy, so the caller keeps its
// original numbers.
std::optional<std::string> set_webview_bounds(Platform& platform, ViewBounds bounds) {
  bounds.width = at_least_one(bounds.width);
  bounds.height = at_least_one(bounds.height);
  return platform.child_views().set_bounds(BROWSER_LABEL, bounds);
}

ViewBounds bounds_of(const CommandCall& call) {
  return {call.args.number("x"), call.args.number("y"), call.args.number("width"), call.args.number("height")};
}

// An empty optional means success here, so the view calls' results can be passed straight in.
void answer(CommandCall& call, std::optional<std::string> error) {
  if (error) call.answer_error(std::move(*error));
  else call.answer_null();
}

void emit_one(Platform& platform, std::string_view event, std::string_view key, std::string_view value) {
  std::string payload;
  JsonWriter(payload).begin_object().member(key, value).end_object();
  platform.emit(event, std::move(payload));
}

// The address is checked before the window is looked up, so a bad one is reported with nothing
// created.
std::optional<std::string> show_browser_pane(Platform& platform, const std::string* url, ViewBounds bounds) {
  ChildViews& views = platform.child_views();
  if (views.exists(BROWSER_LABEL)) {
    // An open pane only moves and shows: its page stays whatever `url` says.
    if (auto error = set_webview_bounds(platform, bounds)) return error;
    return views.show(BROWSER_LABEL);
  }
  // Set directly, since normalising "about:blank" would fail: it holds no "://" and would be read
  // as a host with the port "blank".
  std::string first = "about:blank";
  if (url) {
    auto address = normalize_browser_address(*url);
    if (auto* error = std::get_if<std::string>(&address)) return std::move(*error);
    first = std::get<BrowserAddress>(address).href;
  }
  if (!views.has_window(MAIN_WINDOW)) return std::string("main window not found");
  ViewBounds created = bounds;
  created.width = at_least_one(created.width);
  created.height = at_least_one(created.height);
  if (auto error = views.create(MAIN_WINDOW, BROWSER_LABEL, first, created, browser_handlers(platform))) return error;
  return set_webview_bounds(platform, bounds);
}

}  // namespace

std::variant<BrowserAddress, std::string> normalize_browser_address(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::string("empty address");
  std::string candidate(trimmed);
  if (trimmed.find("://") == std::string_view::npos) candidate.insert(0, "https://");
  auto parsed = parse_url(candidate);
  if (auto* error = std::get_if<std::string>(&parsed)) return std::string(trimmed) + ": " + *error;
  const Url& url = std::get<Url>(parsed);
  if ((url.scheme != "http" && url.scheme != "https") || !url.host || url.host->empty())
    return std::string(trimmed) + ": only http and https addresses are allowed";
  return BrowserAddress{url.href()};
}

// The callbacks hold `platform` by reference, so it must outlive the view that carries them.
ChildViewHandlers browser_handlers(Platform& platform) {
  ChildViewHandlers handlers;
  handlers.navigation = [&platform](const std::string& url) { return on_browser_navigation(platform, url); };
  handlers.title_changed = [&platform](const std::string& title) { on_browser_title_changed(platform, title); };
  handlers.new_window = [&platform](const std::string& url) { on_browser_new_window(platform, url); };
  handlers.download = [&platform](DownloadEvent& event) { return on_browser_download(platform, event); };
  return handlers;
}

bool on_browser_navigation(Platform& platform, const std::string& url) {
  auto parsed = parse_url(url);
  if (std::holds_alternative<std::string>(parsed)) return false;
  const Url& u = std::get<Url>(parsed);
  std::string href = u.href();
  // The whole address is compared, so "about:blank#x" is refused although "about:blank" passes.
  if (u.scheme != "http" && u.scheme != "https" && href != "about:blank") return false;
  emit_one(platform, "browser-url", "url", href);
  return true;
}

// There is no call to answer here, so an unusable address is dropped and the result of navigating
// is discarded.
void on_browser_new_window(Platform& platform, const std::string& url) {
  auto address = normalize_browser_address(url);
  if (auto* ok = std::get_if<BrowserAddress>(&address); ok && platform.child_views().exists(BROWSER_LABEL))
    (void)platform.child_views().navigate(BROWSER_LABEL, ok->href);
}

void on_browser_title_changed(Platform& platform, const std::string& title) {
  emit_one(platform, "browser-title", "title", title);
}

void cmd_browser_show(CommandCall& call) {
  answer(call, show_browser_pane(call.platform, call.args.optional_text("url"), bounds_of(call)));
}

void cmd_browser_bounds(CommandCall& call) {
  // A missing pane is no error for bounds, hide, close or nav; only `cmd_browser_go` reports it.
  if (!call.platform.child_views().exists(BROWSER_LABEL)) return call.answer_null();
  answer(call, set_webview_bounds(call.platform, bounds_of(call)));
}

void cmd_browser_hide(CommandCall& call) {
  ChildViews& views = call.platform.child_views();
  answer(call, views.exists(BROWSER_LABEL) ? views.hide(BROWSER_LABEL) : std::nullopt);
}

void cmd_browser_close(CommandCall& call) {
  ChildViews& views = call.platform.child_views();
  answer(call, views.exists(BROWSER_LABEL) ? views.close(BROWSER_LABEL) : std::nullopt);
}

void cmd_browser_go(CommandCall& call) {
  auto address = normalize_browser_address(call.args.text("url"));
  if (auto* error = std::get_if<std::string>(&address)) return call.answer_error(std::move(*error));
  ChildViews& views = call.platform.child_views();
  if (!views.exists(BROWSER_LABEL)) return call.answer_error("browser not open");
  const std::string& href = std::get<BrowserAddress>(address).href;
  if (auto error = views.navigate(BROWSER_LABEL, href)) return call.answer_error(std::move(*error));
  call.answer_json(json_string(href));
}

void cmd_browser_nav(CommandCall& call) {
  // The match is exact, so "Back" is unknown. The action only picks one of three fixed scripts and
  // is never part of the script itself.
  const std::string& action = call.args.text("action");
  const char* script = action == "back"      ? "history.back()"
                       : action == "forward" ? "history.forward()"
                       : action == "reload"  ? "location.reload()"
                                             : nullptr;
  if (!script) return call.answer_error(action + ": unknown action");
  ChildViews& views = call.platform.child_views();
  answer(call, views.exists(BROWSER_LABEL) ? views.evaluate(BROWSER_LABEL, script) : std::nullopt);
}

}  // namespace velmo
