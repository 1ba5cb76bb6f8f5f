/*
 * Compares the generated application context with fixed values, runs the two constant parsers over
 * good and bad texts, and checks the embedded assets against the folder they were built from. The
 * first tests need only what is linked into the program. The EmbeddedTable tests also need that
 * folder on disk, and two of them call brotli, openssl and base64 through the shell.
 */
#include "context.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "asset_resolve.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

TEST(GenerateContext, HoldsTheApplicationAndWindowSettings) {
  AppContext c = generate_context(embedded_assets());
  EXPECT_EQ(c.settings.product_name, "velmo");
  EXPECT_EQ(c.settings.version, "0.6.0");
  EXPECT_EQ(c.settings.identifier, "org.velmo.Velmo");
  EXPECT_EQ(c.settings.dev_server.url(), "http://localhost:1420/");
  EXPECT_EQ(c.settings.dev_server.port, 1420);
  EXPECT_EQ(c.settings.frontend_dist, "../dist");
  EXPECT_EQ(c.info.version.major, 0u);
  EXPECT_EQ(c.info.version.minor, 6u);
  EXPECT_EQ(c.info.version.patch, 0u);
  EXPECT_EQ(c.info.description, "WYSIWYG Markdown editor");
  // Asserted rather than expected, so main_window() is not called when the window list has the
  // wrong length.
  ASSERT_EQ(c.settings.windows.size(), 1u);
  const WindowSettings& w = c.main_window();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "velmo");
  EXPECT_EQ(w.width, 1000);
  EXPECT_EQ(w.height, 760);
  EXPECT_EQ(w.min_width, 640);
  EXPECT_EQ(w.min_height, 480);
  EXPECT_FALSE(w.max_width || w.max_height);
  EXPECT_TRUE(w.create && w.visible && w.focus && w.resizable && w.decorations && w.drag_drop_enabled);
  EXPECT_FALSE(w.zoom_hotkeys_enabled || w.incognito);
}

TEST(GenerateContext, IconIsOpaqueInTheMiddleAndClearInTheCorner) {
  AppContext c = generate_context(embedded_assets());
  ASSERT_EQ(c.icon_rgba.size(), 4096u);
  // Four bytes a pixel, 32 pixels a row, alpha last: (16, 16) gives (16 * 32 + 16) * 4 + 3 = 2115.
  // The size assertion above keeps such indexes in range.
  auto alpha = [&](int x, int y) { return c.icon_rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_EQ(alpha(0, 0), 0);
}

TEST(GenerateContext, ThunkHandsBackTheRecord) {
  // Starts as monostate, so a thunk that writes nothing fails the check below.
  std::variant<std::monostate, AppContext, std::string> out;
  generate_context_thunk(&out, &embedded_assets());
  ASSERT_TRUE(std::holds_alternative<AppContext>(out));
  EXPECT_EQ(std::get<AppContext>(out).main_window().label, "main");
}

TEST(ConstantParses, VersionsAndAddresses) {
  struct Case {
    const char* text;
    bool ok;
  } versions[] = {{"0.6.0", true}, {"10.20.30", true}, {"0.6", false}, {"01.2.3", false},
                  {"1.2.3-rc", false}, {"1..3", false}, {"", false}};
  // A text needs three numbers without leading zeros; a suffix such as -rc or an empty part is
  // refused.
  for (const Case& c : versions) EXPECT_EQ(parse_semantic_version(c.text).has_value(), c.ok) << c.text;
  Case urls[] = {{"http://localhost:1420/", true}, {"http://localhost/", false}, {"https://localhost:1/", false},
                 {"http://localhost:0/", false},   {"http://localhost:70000/", false}};
  // The port must be written out; 0 is refused, and so is 70000, which is above the 16-bit limit
  // of 65535.
  for (const Case& c : urls) EXPECT_EQ(parse_dev_server(c.text).has_value(), c.ok) << c.text;
}

// The stored table against the built folder it came from, checked with
// Debian's own brotli and openssl rather than the libraries that made it.
class EmbeddedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running.
    if (!fs::is_directory(dist)) GTEST_SKIP() << dist << " is not there (moved away after the build)";
  }
  static std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    // Output is appended by count, so zero bytes in a decompressed file survive.
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dist = VELMO_FRONTEND_DIST;
};

TEST_F(EmbeddedTable, EveryStreamDecompressesToItsFile) {
  AssetTable table{embedded_assets()};
  // The process id keeps test runs at the same time from sharing one scratch file.
  fs::path tmp = fs::temp_directory_path() / ("velmo-asset-oracle-" + std::to_string(getpid()));
  std::size_t files = 0;
  // The bool adds 0 or 1, so folders do not count.
  for (const auto& item : fs::recursive_directory_iterator(dist)) files += item.is_regular_file();
  auto entries = asset_entries(table);
  EXPECT_EQ(entries.size(), files);
  for (const AssetView& e : entries) {
    {
      // The inner block closes the stream, and so flushes it, before brotli opens the file.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(e.compressed.data()), static_cast<std::streamsize>(e.compressed.size()));
    }
    // The key's leading slash is cut off because joining dist with an absolute path would drop
    // dist altogether.
    EXPECT_EQ(run("brotli -d -c '" + tmp.string() + "'"), read(dist / std::string(e.key.substr(1)))) << e.key;
  }
  fs::remove(tmp);
}

TEST_F(EmbeddedTable, EveryScriptHashMatchesOpenssl) {
  AssetTable table{embedded_assets()};
  std::set<std::string> stored;
  for (const ScriptHash& h : asset_csp_hashes(table, "/index.html")) stored.emplace(h.source);
  std::size_t scripts = 0;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (item.path().extension() != ".js") continue;
    ++scripts;
    // With -w0 base64 prints no newline, which would otherwise end up inside the quoted source.
    std::string digest = run("openssl dgst -sha256 -binary '" + item.path().string() + "' | base64 -w0");
    EXPECT_TRUE(stored.count("'sha256-" + digest + "'")) << item.path();
  }
  // Without this a folder holding no scripts would pass with nothing compared.
  EXPECT_GT(scripts, 0u);
  // Equal counts rule out stored hashes beyond those of the .js files.
  EXPECT_EQ(stored.size(), scripts);
}

TEST_F(EmbeddedTable, PageIsServedFromTheProgram) {
  AssetTable table{embedded_assets()};
  auto result = resolve_asset(table, "/", "script-src 'self'");
  ASSERT_TRUE(std::holds_alternative<AssetResponse>(result));
  const AssetResponse& page = std::get<AssetResponse>(result);
  EXPECT_EQ(std::string(page.body.begin(), page.body.end()), read(dist / "index.html"));
  EXPECT_TRUE(page.content_security_policy->starts_with("script-src 'self' 'sha256-"));
}

}  // namespace
}  // namespace velmo
