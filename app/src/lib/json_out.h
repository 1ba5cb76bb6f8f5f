// Compact JSON output, appended to one growing string.
//
// Every answer and event of the native side is written here, members in the
// order the caller gives them. Strings are escaped as RFC 8259 asks (quote,
// backslash and control characters; everything else verbatim); bytes that are
// not UTF-8 become U+FFFD, one per maximal ill-formed subpart, so the output is
// always valid JSON whatever the caller hands in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

void json_append_string(std::string& out, std::string_view text);
// The same without the quotes, for a string value written in pieces (each
// piece whole characters).
void json_append_string_content(std::string& out, std::string_view text);

// The JSON text of one string value.
std::string json_string(std::string_view text);

// Writes values and containers in order; commas are placed automatically.
// Inside an object, call key() before each value.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }

  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& boolean(bool value);
  JsonWriter& u64(std::uint64_t value);
  JsonWriter& i64(std::int64_t value);
  // Shortest text that reads back as the same double; null when not finite.
  JsonWriter& number(double value);
  JsonWriter& null();

  // Members in one call.
  JsonWriter& member(std::string_view name, std::string_view text) { return key(name).string(text); }
  JsonWriter& member_bool(std::string_view name, bool value) { return key(name).boolean(value); }
  JsonWriter& member_u64(std::string_view name, std::uint64_t value) { return key(name).u64(value); }

 private:
  void separate() {
    if (comma_) out_ += ',';
    comma_ = true;
  }
  JsonWriter& open(char c) {
    separate();
    out_ += c;
    comma_ = false;
    return *this;
  }
  JsonWriter& close(char c) {
    out_ += c;
    comma_ = true;
    return *this;
  }

  std::string& out_;
  bool comma_ = false;  // the next value in the current container needs a comma
};

}  // namespace velmo
