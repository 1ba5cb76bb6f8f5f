#include "json_out.h"

#include <charconv>
#include <cmath>

#include "text.h"

namespace velmo {

namespace {

constexpr char HEX[] = "0123456789abcdef";

// True for bytes that need no escaping and are ASCII.
inline bool plain_ascii(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

void append_escaped_ascii(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      out += "\\u00";
      out += HEX[c >> 4];
      out += HEX[c & 0xF];
  }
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
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const auto* run = p;
    while (p < end && plain_ascii(*p)) ++p;
    out.append(reinterpret_cast<const char*>(run), p - run);
    if (p == end) break;
    if (*p < 0x80) {
      append_escaped_ascii(out, *p++);
      continue;
    }
    std::size_t n = utf8_sequence_length(p, end);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      p += utf8_ill_formed_length(p, end);
    } else {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    }
  }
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
