// Build step: stores the front end's built folder inside the program.
//
//   assetgen DIST ICON.png OUT.bin OUT_index.cpp OUT_blob.S
//
// Every file below DIST becomes one brotli stream (quality 9) in OUT.bin, at
// an offset listed, under its key "/{path}", in a key table sorted by bytes
// in OUT_index.cpp. The blob is pulled into the program by the assembler's
// .incbin (OUT_blob.S), so the compiler never sees megabytes of array. The
// index also holds the policy hashes ("'sha256-{base64}'" of every script,
// sorted as texts; per page, the hashes of its inline scripts) and the
// window icon as raw RGBA, decoded from ICON.png, which must be 32 × 32.
// Any failure leaves no output behind and exits 1 with the reason.
#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  std::vector<std::uint8_t> stream;
  std::uint32_t offset = 0;
};

struct Page {
  std::string key;
  std::vector<std::string> hashes;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> compress(const std::string& bytes, const fs::path& path) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data())) {
    throw std::runtime_error(path.string() + ": brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string sha256_source(std::string_view bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(sum, digest, &length);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + b64 + "'";
  g_free(b64);
  return source;
}

bool is_script(const std::string& key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

// Inline scripts of a page: <script> elements without a src attribute. The
// policy hashes their text exactly as it stands between the tags.
std::vector<std::string> inline_script_hashes(const std::string& html) {
  std::vector<std::string> hashes;
  std::size_t at = 0;
  while ((at = html.find("<script", at)) != std::string::npos) {
    std::size_t close = html.find('>', at);
    if (close == std::string::npos) break;
    std::string tag = html.substr(at, close - at);
    std::size_t end = html.find("</script>", close);
    if (end == std::string::npos) break;
    if (tag.find(" src=") == std::string::npos && tag.find("\nsrc=") == std::string::npos) {
      hashes.push_back(sha256_source(std::string_view(html).substr(close + 1, end - close - 1)));
    }
    at = end;
  }
  std::sort(hashes.begin(), hashes.end());
  return hashes;
}

std::string c_string(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::vector<std::uint8_t> icon_rgba(const fs::path& png) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(png.c_str(), &error);
  if (!pixbuf) {
    std::string message = png.string() + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  int w = gdk_pixbuf_get_width(pixbuf);
  int h = gdk_pixbuf_get_height(pixbuf);
  if (w != 32 || h != 32 || gdk_pixbuf_get_n_channels(pixbuf) != 4 || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    g_object_unref(pixbuf);
    throw std::runtime_error(png.string() + ": the icon must be 32 x 32 RGBA, 8 bits a channel");
  }
  std::vector<std::uint8_t> rgba;
  rgba.reserve(32 * 32 * 4);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < h; ++y) rgba.insert(rgba.end(), pixels + y * stride, pixels + y * stride + w * 4);
  g_object_unref(pixbuf);
  return rgba;
}

void write_atomically(const fs::path& path, const std::string& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error(tmp.string() + ": cannot be written");
  }
  fs::rename(tmp, path);
}

int generate(const fs::path& dist, const fs::path& icon, const fs::path& blob_out, const fs::path& index_out,
             const fs::path& asm_out) {
  if (!fs::is_directory(dist)) throw std::runtime_error(dist.string() + ": not a folder (build the front end first)");
  std::vector<Entry> entries;
  std::vector<std::string> script_hashes;
  std::vector<Page> pages;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    std::string bytes = read_file(item.path());
    if (is_script(key)) script_hashes.push_back(sha256_source(bytes));
    if (key.ends_with(".html")) pages.push_back({key, inline_script_hashes(bytes)});
    entries.push_back({key, compress(bytes, item.path())});
  }
  if (entries.empty()) throw std::runtime_error(dist.string() + ": no files");
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::sort(script_hashes.begin(), script_hashes.end());
  std::sort(pages.begin(), pages.end(), [](const Page& a, const Page& b) { return a.key < b.key; });

  std::string blob;
  for (Entry& e : entries) {
    if (blob.size() + e.stream.size() > UINT32_MAX) throw std::runtime_error("the assets exceed 4 GiB");
    e.offset = static_cast<std::uint32_t>(blob.size());
    blob.append(e.stream.begin(), e.stream.end());
  }

  std::ostringstream idx;
  idx << "// Generated by assetgen from the front end's built folder; do not edit.\n"
         "#include \"asset_table.h\"\n#include \"context.h\"\n\n"
         "extern \"C\" const std::uint8_t velmo_assets_blob[];\n\n"
         "namespace velmo {\nnamespace {\n\n";
  idx << "constexpr AssetEntry ENTRIES[] = {\n";
  for (const Entry& e : entries) {
    idx << "    {" << c_string(e.key) << ", " << e.offset << "u, " << e.stream.size() << "u},\n";
  }
  idx << "};\n\n";
  auto hash_list = [&](const std::string& name, const std::vector<std::string>& hashes) {
    if (hashes.empty()) return;
    idx << "constexpr ScriptHash " << name << "[] = {\n";
    for (const auto& h : hashes) idx << "    {HashKind::Script, " << c_string(h) << "},\n";
    idx << "};\n\n";
  };
  hash_list("GLOBAL_HASHES", script_hashes);
  for (std::size_t i = 0; i < pages.size(); ++i) hash_list("PAGE_HASHES_" + std::to_string(i), pages[i].hashes);
  idx << "constexpr PageHashes PAGES[] = {\n";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    idx << "    {" << c_string(pages[i].key) << ", "
        << (pages[i].hashes.empty() ? std::string("{}") : "PAGE_HASHES_" + std::to_string(i)) << "},\n";
  }
  if (pages.empty()) idx << "    {\"\", {}},\n";
  idx << "};\n\n";
  std::vector<std::uint8_t> rgba = icon_rgba(icon);
  idx << "alignas(16) constexpr std::uint8_t ICON[ICON_BYTES] = {";
  for (std::size_t i = 0; i < rgba.size(); ++i) idx << (i % 24 ? "" : "\n    ") << unsigned(rgba[i]) << ',';
  idx << "\n};\n\n}  // namespace\n\n";
  idx << "const AssetDescription& embedded_assets() {\n"
         "  static const AssetDescription description{ENTRIES, velmo_assets_blob, "
      << (script_hashes.empty() ? "{}" : "GLOBAL_HASHES") << ", "
      << (pages.empty() ? "std::span<const PageHashes>()" : "PAGES") << "};\n"
         "  return description;\n}\n\n"
         "std::span<const std::uint8_t, ICON_BYTES> embedded_icon_rgba() { return std::span(ICON); }\n\n"
         "}  // namespace velmo\n";

  std::ostringstream s;
  s << "# Generated by assetgen; the compressed front end.\n"
       "  .section .rodata.velmo_assets,\"a\"\n"
       "  .globl velmo_assets_blob\n"
       "  .type velmo_assets_blob, @object\n"
       "  .balign 16\n"
       "velmo_assets_blob:\n"
       "  .incbin "
    << c_string(fs::absolute(blob_out).string())
    << "\n"
       "  .byte 0\n"
       "  .size velmo_assets_blob, .-velmo_assets_blob\n"
       "  .section .note.GNU-stack,\"\",@progbits\n";

  write_atomically(blob_out, blob);
  write_atomically(index_out, idx.str());
  write_atomically(asm_out, s.str());
  std::printf("assetgen: %zu files, %zu scripts, %zu compressed bytes\n", entries.size(), script_hashes.size(),
              blob.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: assetgen DIST ICON.png OUT.bin OUT_index.cpp OUT_blob.S\n");
    return 2;
  }
  try {
    return generate(argv[1], argv[2], argv[3], argv[4], argv[5]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
}
