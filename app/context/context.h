// The application's constant configuration, built once at start-up.
//
// `generate_context` assembles one immutable `AppContext` from literal
// values and the asset description the build generated; it reads no file
// and no environment. The shell owns the record afterwards and never
// changes it. Only what shows on this platform is kept: the window keys
// that have a GTK form, and the defaults that shape what the user sees.
#pragma once

#include "asset_table.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace velmo {

struct SemanticVersion {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
};

struct WindowSettings {
  std::string label;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool fullscreen = false;
  bool maximized = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
};

struct DevServer {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
  std::string path;

  std::string url() const;    // "http://localhost:1420/"
  std::string origin() const; // "http://localhost:1420"
};

// The page's content-security policy: release builds serve `policy`,
// builds against the development server `dev_policy`.
struct SecuritySettings {
  std::string policy;
  std::string dev_policy;
};

struct AppSettings {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  DevServer dev_server;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
};

struct AppInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

inline constexpr int ICON_SIZE = 32;
inline constexpr std::size_t ICON_BYTES = ICON_SIZE * ICON_SIZE * 4;

struct AppContext {
  AppSettings settings;
  AppInfo info;
  std::span<const std::uint8_t, ICON_BYTES> icon_rgba;  // rows from the top, 8 bits a channel
  AssetTable assets;

  const WindowSettings& main_window() const { return settings.windows.front(); }
};

// Parses "MAJOR.MINOR.PATCH" (digits only, no leading zeros).
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);
// Parses "http://HOST:PORT/PATH".
std::optional<DevServer> parse_dev_server(std::string_view url);

// Throws std::runtime_error when one of its constant parses fails.
AppContext generate_context(const AssetDescription& assets);
// The context thread's call: the record in `out`, or the failure's text.
void generate_context_thunk(std::variant<std::monostate, AppContext, std::string>* out,
                            const AssetDescription* assets);

// The 32 × 32 window icon the build drew from app/icons/32x32.png.
std::span<const std::uint8_t, ICON_BYTES> embedded_icon_rgba();

}  // namespace velmo
