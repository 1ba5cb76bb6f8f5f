/*
 * Builds the application's configuration from literals, parsing the version and the development
 * server's address on the way. generate_context reports a failed parse by throwing, and
 * generate_context_thunk turns that into text in a variant. The result keeps views of the asset
 * data, so that data must outlive it.
 */
#include "context.h"

#include "content_policy.h"

#include <charconv>
#include <new>
#include <stdexcept>

namespace velmo {
namespace {

// Accepts "0" but not "01". from_chars takes no sign here and reports overflow, and the end check
// refuses leftovers such as "1a".
std::optional<unsigned> parse_number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

WindowSettings main_window_settings() {
  WindowSettings w;
  w.label = "main";
  w.url = "index.html";
  w.title = "velmo";
  w.width = 1000;
  w.height = 760;
  w.min_width = 640;
  w.min_height = 480;
  return w;
}

}  // namespace

std::string DevServer::origin() const { return scheme + "://" + host + ":" + std::to_string(port); }

std::string DevServer::url() const { return origin() + path; }

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  std::size_t a = text.find('.');
  if (a == std::string_view::npos) return std::nullopt;
  std::size_t b = text.find('.', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  auto major = parse_number(text.substr(0, a));
  auto minor = parse_number(text.substr(a + 1, b - a - 1));
  auto patch = parse_number(text.substr(b + 1));
  if (!major || !minor || !patch) return std::nullopt;
  return SemanticVersion{*major, *minor, *patch};
}

std::optional<DevServer> parse_dev_server(std::string_view url) {
  constexpr std::string_view prefix = "http://";
  if (!url.starts_with(prefix)) return std::nullopt;
  url.remove_prefix(prefix.size());
  std::size_t colon = url.find(':');
  std::size_t slash = url.find('/');
  // Both marks are required, with a host before the colon and the colon before the slash.
  // "localhost:1420/" splits into "localhost", 1420 and "/"; "localhost:1420" without the slash is
  // refused.
  if (colon == std::string_view::npos || slash == std::string_view::npos || colon > slash || colon == 0) {
    return std::nullopt;
  }
  auto port = parse_number(url.substr(colon + 1, slash - colon - 1));
  // The range is checked before the cast to 16 bits, which would otherwise turn 65537 into 1.
  if (!port || *port == 0 || *port > 65535) return std::nullopt;
  return DevServer{"http", std::string(url.substr(0, colon)), static_cast<std::uint16_t>(*port),
                   std::string(url.substr(slash))};
}

AppContext generate_context(const AssetDescription& assets) {
  // The same version is repeated in the error text and in settings.version, so all three must
  // change together.
  auto version = parse_semantic_version("0.6.0");
  auto dev = parse_dev_server("http://localhost:1420/");
  if (!version) throw std::runtime_error("the version 0.6.0 does not parse");
  if (!dev) throw std::runtime_error("the development server's address does not parse");

  AppSettings settings;
  settings.product_name = "velmo";
  settings.version = "0.6.0";
  settings.identifier = "org.velmo.Velmo";
  settings.windows.push_back(main_window_settings());
  settings.dev_server = *dev;
  settings.security.policy = content_policy().production;
  settings.security.dev_policy = content_policy().development;
  settings.frontend_dist = "../dist";
  settings.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/256x256.png"};

  AppInfo info;
  info.name = "velmo";
  info.version = *version;
  info.authors = "The Velmo developers";
  info.description = "WYSIWYG Markdown editor";
  info.package_name = "velmo";

  // AssetTable copies the description's spans and pointer, not the bytes behind them.
  return AppContext{std::move(settings), std::move(info), embedded_icon_rgba(), AssetTable{assets}};
}

// Both pointers must be valid, as they are used unchecked. `out` ends up holding either the
// context or a message.
void generate_context_thunk(std::variant<std::monostate, AppContext, std::string>* out,
                            const AssetDescription* assets) {
  try {
    out->emplace<AppContext>(generate_context(*assets));
  } catch (const std::bad_alloc&) {
    out->emplace<std::string>("the generated context failed during its creation: out of memory");
  } catch (const std::exception& e) {
    out->emplace<std::string>(std::string("the generated context failed during its creation: ") + e.what());
  }
}

}  // namespace velmo
