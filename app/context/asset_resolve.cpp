/*
 * Turns a request path into a response with a body, a content type and, for pages, a policy.
 * resolve_asset cleans the path and walks a fixed list of keys until asset_lookup yields bytes;
 * the key that hit, not the path asked for, then decides the type and whether policy_with_hashes
 * runs. A missing key and a stream that fails to decompress look the same here, and both move on
 * to the next key. No state is kept between calls.
 */
#include "asset_resolve.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmo {
namespace {

// Folds only `text`, so `suffix` must be given in lower case: "A.PNG" matches ".png", but a suffix
// of ".PNG" would match nothing. The size check keeps the subtraction below from wrapping.
bool ends_with_ascii_nocase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  auto tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
  });
}

// Returns -1 for a character that is no hex digit, which lets the decoder keep the "%" as plain
// text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at `s`, or 0 with `bad` set to the
// length of the maximal ill-formed subpart, which becomes one U+FFFD.
std::size_t utf8_sequence(std::string_view s, std::size_t& bad) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(0);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  // Bounds for the next continuation byte. Some lead bytes narrow the second byte only: E0 and F0
  // to refuse overlong forms, ED to refuse surrogates, F4 to refuse values above U+10FFFF. The
  // loop widens the range again after that byte.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // 80 to C1 and F5 to FF start no sequence, so `bad` stays 1 and decoding resumes at the very
    // next byte.
    return 0;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= s.size()) return 0;
    unsigned char b = byte(i);
    if (b < lo || b > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
    // Counts the bytes accepted so far. For E2 82 "x", 82 passes and raises `bad` to 2, then "x"
    // fails: the two bytes become one replacement and "x" is kept.
    bad = i + 1;
  }
  return need + 1;
}

std::string_view extension_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> TYPES{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
  }};
  // Each extension includes its dot, so ".js" cannot match "a.mjs" and the order of the rows does
  // not matter.
  for (const auto& [ext, type] : TYPES) {
    if (ends_with_ascii_nocase(path, ext)) return type;
  }
  if (ends_with_ascii_nocase(path, ".txt")) return "text/plain";
  if (ends_with_ascii_nocase(path, ".wasm")) return "application/wasm";
  if (ends_with_ascii_nocase(path, ".ico")) return "image/x-icon";
  return "application/octet-stream";
}

// Leading bytes of the binary formats a page ships. Text formats have no
// reliable signature and fall through to the extension.
std::string_view signature_type(std::span<const std::uint8_t> c) {
  // Content that ends before the magic does is a mismatch, so memcmp stays inside the data.
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return c.size() >= at + magic.size() && std::memcmp(c.data() + at, magic.data(), magic.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  // Other formats use the RIFF container too, so the form name at byte 8 has to agree as well.
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  if (starts("wOFF")) return "font/woff";
  if (starts("wOF2")) return "font/woff2";
  // The length is spelled out because the literal begins with a NUL. Without it the view would be
  // empty and would match any content.
  if (starts(std::string_view("\x00\x01\x00\x00", 4)) || starts("true")) return "font/ttf";
  if (starts("OTTO")) return "font/otf";
  if (starts(std::string_view("\x00\x00\x01\x00", 4))) return "image/x-icon";
  if (starts("%PDF-")) return "application/pdf";
  if (starts(std::string_view("PK\x03\x04", 4))) return "application/zip";
  if (starts("\x1F\x8B")) return "application/gzip";
  if (starts("ftyp", 4)) return "video/mp4";
  if (starts("\x1A\x45\xDF\xA3")) return "video/webm";
  if (starts("OggS")) return "audio/ogg";
  if (starts("ID3")) return "audio/mpeg";
  if (starts(std::string_view("\x00asm", 4))) return "application/wasm";
  return {};
}

// Gives a candidate the leading "/" that table keys carry. A path that still has one, as "//a"
// does after losing its first, gets no second.
std::string key_for(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string key = "/";
  key += path;
  return key;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text. For "%4", i + 2 equals the size, so "%" and "4" are
    // copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  // UTF-8 is checked only once all escapes are decoded, since one character may span several:
  // %C3%A9 is a single sequence, not two bad bytes.
  std::string out;
  out.reserve(bytes.size());
  std::string_view rest = bytes;
  while (!rest.empty()) {
    std::size_t bad = 0;
    std::size_t n = utf8_sequence(rest, bad);
    if (n) {
      out.append(rest.substr(0, n));
      rest.remove_prefix(n);
    } else {
      out.append("\xEF\xBF\xBD");
      // `bad` is at least 1, so each round shortens `rest` and the loop ends.
      rest.remove_prefix(bad);
    }
  }
  return out;
}

std::string policy_with_hashes(std::string_view policy, std::span<const ScriptHash> hashes) {
  std::string out;
  std::string_view rest = policy;
  bool first = true;
  while (true) {
    std::size_t end = rest.find(';');
    std::string_view directive = rest.substr(0, end);
    std::string_view trimmed = directive;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    // The whole name is compared, so "script-src-elem" gets no hashes. Only spaces are skipped
    // before it, and case matters.
    std::string_view name = trimmed.substr(0, trimmed.find(' '));
    // Separators go between directives, so a policy ending in ";" keeps it: the last round then
    // copies an empty directive.
    if (!first) out += ';';
    first = false;
    out += directive;
    if (name == "script-src" || name == "style-src") {
      const HashKind kind = name == "script-src" ? HashKind::Script : HashKind::Style;
      while (!out.empty() && out.back() == ' ') out.pop_back();
      for (const ScriptHash& hash : hashes) {
        if (hash.kind != kind) continue;
        out += ' ';
        out += hash.source;
      }
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> content) {
  if (ends_with_ascii_nocase(path, ".svg")) return "image/svg+xml";
  std::string_view by_content = signature_type(content);
  if (!by_content.empty()) return std::string(by_content);
  return std::string(extension_type(path));
}

std::variant<AssetResponse, std::string> resolve_asset(const AssetTable& table, std::string_view request_path,
                                                       std::string_view policy, std::vector<std::string>* tried) {
  std::string_view raw = request_path;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  // The trailing "/" goes before decoding and the leading one after it, so an encoded "%2F" stays
  // at the end of a path but is dropped at its front.
  std::string path = percent_decode_lossy(raw);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // "/about" gives "/about", "/about.html", "/about/index.html" and "/index.html". A request for
  // the page itself has "/index.html" both first and last, so if it cannot be read it is looked
  // up, and recorded in `tried`, twice.
  const std::string candidates[] = {key_for(path), key_for(path + ".html"), key_for(path + "/index.html"),
                                    key_for("index.html")};
  for (const std::string& key : candidates) {
    if (tried) tried->push_back(key);
    auto bytes = asset_lookup(table, key);
    if (!bytes) continue;
    AssetResponse response;
    response.key = key;
    // Typed by the file found, not the path asked for: a fallback to the page
    // must reach the view as a page, whatever the missing path's extension.
    response.content_type = content_type_for(key, *bytes);
    // Moved only after the type was worked out, because content_type_for reads these bytes.
    response.body = std::move(*bytes);
    if (key.ends_with(".html") && !policy.empty()) {
      response.content_security_policy = policy_with_hashes(policy, asset_csp_hashes(table, key));
    }
    return response;
  }
  return path + ": no such asset";
}

}  // namespace velmo
