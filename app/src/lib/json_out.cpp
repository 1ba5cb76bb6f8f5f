#include "json_out.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "byte_words.h"
#include "text.h"

namespace velmo {

namespace {

constexpr char HEX[] = "0123456789abcdef";

// True for bytes that need no escaping and are ASCII.
inline bool plain_ascii(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The bytes of eight that plain_ascii() refuses.
inline std::uint64_t unplain_bytes(std::uint64_t w) {
  using namespace byte_words;
  return below(w, 0x20) | equal(w, '"') | equal(w, '\\') | high(w);
}

// Writes the escape of an ASCII byte that is not plain: at most six bytes.
char* write_escaped_ascii(char* w, unsigned char c) {
  char e = 0;
  switch (c) {
    case '"': e = '"'; break;
    case '\\': e = '\\'; break;
    case '\b': e = 'b'; break;
    case '\f': e = 'f'; break;
    case '\n': e = 'n'; break;
    case '\r': e = 'r'; break;
    case '\t': e = 't'; break;
    default:
      std::memcpy(w, "\\u00", 4);
      w[4] = HEX[c >> 4];
      w[5] = HEX[c & 0xF];
      return w + 6;
  }
  w[0] = '\\';
  w[1] = e;
  return w + 2;
}

}  // namespace

void json_append_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  json_append_string_content(out, text);
  out += '"';
}

void json_append_string_content(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  // Written through a buffer of our own, eight bytes at a time where they
  // are plain: appending to the string piece by piece cost a call and a
  // capacity test for each escape, and an SVG holds a quote every few bytes.
  constexpr std::size_t BUFFER = 4096;
  constexpr std::size_t ROOM = 16;  // one step writes at most 7 + 6 bytes
  char buffer[BUFFER];
  char* w = buffer;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    if (buffer + BUFFER - w < static_cast<std::ptrdiff_t>(ROOM)) {
      out.append(buffer, static_cast<std::size_t>(w - buffer));
      w = buffer;
    }
    if (end - p >= 8) {
      std::uint64_t mask = unplain_bytes(byte_words::load(p));
      std::memcpy(w, p, 8);  // only the bytes before the first one marked count
      if (mask == 0) {
        p += 8;
        w += 8;
        continue;
      }
      unsigned plain = byte_words::first(mask);
      p += plain;
      w += plain;
    } else if (plain_ascii(*p)) {
      *w++ = static_cast<char>(*p++);
      continue;
    }
    if (*p < 0x80) {
      w = write_escaped_ascii(w, *p++);
      continue;
    }
    std::size_t n = utf8_sequence_length(p, end);
    if (n == 0) {
      std::memcpy(w, "\xEF\xBF\xBD", 3);
      w += 3;
      p += utf8_ill_formed_length(p, end);
    } else {
      std::memcpy(w, p, n);
      w += n;
      p += n;
    }
  }
  out.append(buffer, static_cast<std::size_t>(w - buffer));
}

std::string json_string(std::string_view text) {
  std::string out;
  json_append_string(out, text);
  return out;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  json_append_string(out_, name);
  out_ += ':';
  comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  json_append_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::u64(std::uint64_t value) {
  separate();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::i64(std::int64_t value) {
  separate();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  separate();
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

}  // namespace velmo
