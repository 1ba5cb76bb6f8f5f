#include "args.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <variant>

#include <nlohmann/json.hpp>

#include "byte_words.h"
#include "text.h"

namespace velmo {

using Json = nlohmann::json;

struct Args::Slot {
  std::string_view name;
  ArgKind kind;
  bool present = false;
  std::string raw;  // a record's own JSON text
  std::variant<std::monostate, std::string, bool, std::uint64_t, double, std::vector<std::string>, TextMap,
               const Json*>
      value;
  JsonSpellings spellings;  // of a map's values, by the plain reader
};

Args::Args() = default;
Args::~Args() = default;
Args::Args(Args&&) noexcept = default;
Args& Args::operator=(Args&&) noexcept = default;

std::string invalid_args(std::string_view member, std::string_view command, std::string_view reason) {
  std::string out = "invalid args `";
  out += member;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += reason;
  return out;
}

namespace {

std::string mismatch(std::string_view expected, std::string_view found) {
  std::string out = "type must be ";
  out += expected;
  out += ", but is ";
  out += found;
  return out;
}

bool optional_kind(ArgKind k) {
  return k == ArgKind::OptionalText || k == ArgKind::OptionalBoolean || k == ArgKind::OptionalTextMap;
}

}  // namespace

std::optional<std::string> check_kind(ArgKind kind, const Json& v) {
  switch (kind) {
    case ArgKind::Text:
    case ArgKind::OptionalText:
      if (!v.is_string()) return mismatch("string", v.type_name());
      return std::nullopt;
    case ArgKind::Boolean:
    case ArgKind::OptionalBoolean:
      if (!v.is_boolean()) return mismatch("boolean", v.type_name());
      return std::nullopt;
    case ArgKind::Unsigned:
    case ArgKind::Unsigned32:
    case ArgKind::Unsigned16:
      // The reader would quietly turn -1 or 1.5 into an unsigned; refuse them.
      if (v.is_number_unsigned()) {
        unsigned bits = kind == ArgKind::Unsigned32 ? 32 : kind == ArgKind::Unsigned16 ? 16 : 64;
        std::uint64_t value = v.get<std::uint64_t>();
        if (bits < 64 && value >> bits != 0)
          return "integer " + std::to_string(value) + " out of range for an unsigned " + std::to_string(bits) +
                 "-bit value";
        return std::nullopt;
      }
      if (v.is_number_integer()) return mismatch("unsigned integer", "negative integer");
      if (v.is_number_float()) return mismatch("unsigned integer", "floating-point number");
      return mismatch("unsigned integer", v.type_name());
    case ArgKind::Number:
      if (!v.is_number()) return mismatch("number", v.type_name());
      return std::nullopt;
    case ArgKind::TextList:
      if (!v.is_array()) return mismatch("array", v.type_name());
      for (const Json& e : v)
        if (!e.is_string()) return mismatch("string", e.type_name());
      return std::nullopt;
    case ArgKind::OptionalTextMap:
      if (!v.is_object()) return mismatch("object", v.type_name());
      for (const auto& [k, e] : v.items())
        if (!e.is_string()) return mismatch("string", e.type_name());
      return std::nullopt;
    case ArgKind::Record:
    case ArgKind::TerminalState:
    case ArgKind::CallingWindow:
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

// The end of the JSON value that starts at `i` of `text`, which is known to
// be valid JSON.
std::size_t skip_value(std::string_view text, std::size_t i) {
  int depth = 0;
  do {
    char c = text[i];
    if (c == '"') {
      for (++i; text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '{' || c == '[') {
      ++depth;
      ++i;
    } else if (c == '}' || c == ']') {
      --depth;
      ++i;
    } else if (depth > 0) {
      ++i;  // blanks, commas, colons and scalars inside the container
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' && text[i] != ' ' &&
             text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
        ++i;
    }
  } while (depth > 0);
  return i;
}

std::size_t skip_blanks(std::string_view text, std::size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  return i;
}

// The text of the member `name` of the object that `text` (valid JSON)
// holds: the last one of that name, as the parsed object keeps it.
std::string_view member_text(std::string_view text, std::string_view name) {
  std::string_view found;
  std::size_t i = skip_blanks(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (i >= text.size() || text[i] != '{') return found;
  i = skip_blanks(text, i + 1);
  while (i < text.size() && text[i] == '"') {
    std::size_t key_end = skip_value(text, i);
    std::string_view key = text.substr(i, key_end - i);
    bool match = key.size() == name.size() + 2 && key.substr(1, name.size()) == name;
    if (!match && key.find('\\') != std::string_view::npos)
      match = Json::parse(key).get_ref<const std::string&>() == name;
    i = skip_blanks(text, skip_blanks(text, key_end) + 1);  // past the colon
    std::size_t value_end = skip_value(text, i);
    if (match) found = text.substr(i, value_end - i);
    i = skip_blanks(text, value_end);
    if (i < text.size() && text[i] == ',') i = skip_blanks(text, i + 1);
  }
  return found;
}

// The four hex digits at `i`, or -1.
long hex4(std::string_view text, std::size_t i) {
  if (text.size() - i < 4) return -1;
  long v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    char c = text[k];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// The first byte from `p` on that is a quote, a backslash or a control
// character, or `end`; `seen` gathers the bytes passed (and may gather a few
// after them).
const unsigned char* next_special(const unsigned char* p, const unsigned char* end, std::uint64_t& seen) {
  using namespace byte_words;
  while (end - p >= 8) {
    std::uint64_t w = load(p);
    seen |= w;
    std::uint64_t mask = below(w, 0x20) | equal(w, '"') | equal(w, '\\');
    if (mask) return p + first(mask);
    p += 8;
  }
  for (; p < end; ++p) {
    seen |= *p;
    if (*p == '"' || *p == '\\' || *p < 0x20) return p;
  }
  return p;
}

// Whether `hex`, the four digits of a "\u" escape standing for `cp`, is
// how the JSON writer spells a control character that has no short escape.
bool is_long_control_escape(std::string_view hex, long cp) {
  constexpr char DIGITS[] = "0123456789abcdef";
  if (cp >= 0x20 || cp == '\b' || cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r') return false;
  return hex[0] == '0' && hex[1] == '0' && hex[2] == DIGITS[cp >> 4] && hex[3] == DIGITS[cp & 0xF];
}

// The JSON string whose opening quote is at `i`, decoded into `out`, with
// `i` moved past its closing quote; false for anything the JSON reader
// would refuse (a control character, a bad escape, a lone surrogate, bytes
// that are not UTF-8).
//
// One pass over the JSON, and one allocation for the text however long it
// is (a document is hundreds of kilobytes, and each step of doubling would
// be fresh pages): a text without escapes is copied whole once its closing
// quote is found; one with escapes is decoded into `scratch`, which the
// caller keeps from text to text, and copied from there. Bytes written as
// they stand need the UTF-8 test only when one of them is not ASCII; what
// escapes give is UTF-8 already.
//
// `spelled`, when given, tells whether the JSON text reads exactly as
// json_append_string_content writes the decoded text: escapes only for the
// quote, the backslash and control characters, in their short forms where
// there are, else as "\u00" and two lower-case hex digits.
bool read_plain_string(std::string_view text, std::size_t& i, std::string& out, std::string& scratch,
                       bool* spelled = nullptr) {
  const auto* base = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = base + text.size();
  const auto* start = base + i + 1;
  const unsigned char* run = start;  // bytes not yet copied to `scratch`
  const unsigned char* p = start;
  std::uint64_t seen = 0;
  bool escapes = false;
  bool as_written = true;
  auto chars = [](const unsigned char* from, const unsigned char* to) {
    return std::string_view(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
  };
  for (;;) {
    p = next_special(p, end, seen);
    if (p == end || *p < 0x20) return false;
    if (*p == '"') break;
    if (!escapes) scratch.clear();
    escapes = true;
    scratch.append(chars(run, p));
    if (end - p < 2) return false;
    char e = static_cast<char>(p[1]);
    p += 2;
    switch (e) {
      case '"': scratch += '"'; break;
      case '\\': scratch += '\\'; break;
      case '/':
        scratch += '/';
        as_written = false;
        break;
      case 'b': scratch += '\b'; break;
      case 'f': scratch += '\f'; break;
      case 'n': scratch += '\n'; break;
      case 'r': scratch += '\r'; break;
      case 't': scratch += '\t'; break;
      case 'u': {
        auto at = static_cast<std::size_t>(p - base);
        long cp = hex4(text, at);
        if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
        as_written = as_written && is_long_control_escape(text.substr(at, 4), cp);
        p += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          long low = text.substr(at + 4, 2) == "\\u" ? hex4(text, at + 6) : -1;
          if (low < 0xDC00 || low > 0xDFFF) return false;
          p += 6;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch, static_cast<char32_t>(cp));
        break;
      }
      default:
        return false;
    }
    run = p;
  }
  i = static_cast<std::size_t>(p + 1 - base);
  if (spelled) *spelled = as_written;
  if (escapes) {
    scratch.append(chars(run, p));
    out.assign(scratch);
  } else {
    out.assign(chars(start, p));
  }
  return (seen & byte_words::HIGHS) == 0 || is_valid_utf8(out);
}

// The object of texts whose opening brace is at `i`, into `out`, with `i`
// moved past its closing brace; false for anything else. Like the parsed
// object, the last of two equal keys holds.
bool read_plain_text_map(std::string_view text, std::size_t& i, TextMap& out, JsonSpellings& spellings,
                         std::string& scratch) {
  i = skip_blanks(text, i + 1);
  if (i < text.size() && text[i] == '}') {
    ++i;
    return true;
  }
  std::string key, value;
  for (;;) {
    key.clear();
    value.clear();
    if (i >= text.size() || text[i] != '"' || !read_plain_string(text, i, key, scratch)) return false;
    i = skip_blanks(text, i);
    if (i >= text.size() || text[i] != ':') return false;
    i = skip_blanks(text, i + 1);
    if (i >= text.size() || text[i] != '"') return false;
    std::size_t value_start = i + 1;
    bool spelled = false;
    if (!read_plain_string(text, i, value, scratch, &spelled)) return false;
    auto [entry, fresh] = out.insert_or_assign(std::move(key), std::move(value));
    if (spelled) {
      spellings[&entry->second] = text.substr(value_start, i - 1 - value_start);
    } else if (!fresh) {
      spellings.erase(&entry->second);
    }
    i = skip_blanks(text, i);
    if (i < text.size() && text[i] == ',') {
      i = skip_blanks(text, i + 1);
      continue;
    }
    if (i < text.size() && text[i] == '}') {
      ++i;
      return true;
    }
    return false;
  }
}

// A body that is one object of text members (optional ones also null, maps
// of texts for the map kind), read without building nlohmann's value: its
// lexer copies every character twice, which was most of the decoding of a
// request carrying a whole document or an export's pre-rendered pictures.
// Only the rows whose arguments are all of these kinds use it, and only for
// a body that plainly holds their members; anything else goes the general
// way, which also words every failure. Like the parsed object, the last of
// two equal keys holds.
std::optional<std::vector<Args::Slot>> plain_slots(std::span<const ArgSpec> specs, const RequestBody& body);

}  // namespace

std::optional<std::string> Args::decode(std::string_view command, std::span<const ArgSpec> specs,
                                        const RequestBody& body) {
  if (auto plain = plain_slots(specs, body)) {
    slots_ = std::move(*plain);
    doc_.reset();
    return std::nullopt;
  }
  slots_.clear();
  slots_.reserve(specs.size());
  bool parsed = false;
  for (const ArgSpec& spec : specs) {
    Slot& s = slots_.emplace_back(Slot{spec.name, spec.kind});
    if (spec.kind == ArgKind::TerminalState || spec.kind == ArgKind::CallingWindow) continue;

    const auto* json = std::get_if<JsonBody>(&body);
    if (!json) {
      std::string reason = "command ";
      reason += command;
      reason += " expected a value for key ";
      reason += spec.name;
      reason += " but the IPC call used a bytes payload";
      return invalid_args(spec.name, command, reason);
    }
    if (!parsed) {
      doc_ = std::make_unique<Json>(Json::parse(json->text, nullptr, false));
      parsed = true;
    }
    Json* member = nullptr;
    if (doc_->is_object()) {
      auto it = doc_->find(spec.name);
      if (it != doc_->end()) member = &*it;
    }
    if (!member || (member->is_null() && optional_kind(spec.kind))) {
      if (optional_kind(spec.kind)) continue;
      std::string reason = "command ";
      reason += command;
      reason += " missing required key ";
      reason += spec.name;
      return invalid_args(spec.name, command, reason);
    }
    if (auto reason = check_kind(spec.kind, *member)) return invalid_args(spec.name, command, *reason);

    s.present = true;
    switch (spec.kind) {
      case ArgKind::Text:
      case ArgKind::OptionalText:
        s.value = std::move(member->get_ref<std::string&>());
        break;
      case ArgKind::Boolean:
      case ArgKind::OptionalBoolean:
        s.value = member->get<bool>();
        break;
      case ArgKind::Unsigned:
      case ArgKind::Unsigned32:
      case ArgKind::Unsigned16:
        s.value = member->get<std::uint64_t>();
        break;
      case ArgKind::Number:
        s.value = member->get<double>();
        break;
      case ArgKind::TextList: {
        std::vector<std::string> list;
        list.reserve(member->size());
        for (Json& e : *member) list.push_back(std::move(e.get_ref<std::string&>()));
        s.value = std::move(list);
        break;
      }
      case ArgKind::OptionalTextMap: {
        TextMap map;
        for (auto& [k, e] : member->items()) map.emplace(k, std::move(e.get_ref<std::string&>()));
        s.value = std::move(map);
        break;
      }
      case ArgKind::Record:
        s.value = member;
        s.raw = std::string(member_text(json->text, spec.name));
        break;
      case ArgKind::TerminalState:
      case ArgKind::CallingWindow:
        break;
    }
  }
  return std::nullopt;
}

namespace {

std::optional<std::vector<Args::Slot>> plain_slots(std::span<const ArgSpec> specs, const RequestBody& body) {
  const auto* json = std::get_if<JsonBody>(&body);
  if (!json || specs.empty()) return std::nullopt;
  for (const ArgSpec& spec : specs)
    if (spec.kind != ArgKind::Text && spec.kind != ArgKind::OptionalText && spec.kind != ArgKind::OptionalTextMap)
      return std::nullopt;

  std::vector<Args::Slot> slots;
  slots.reserve(specs.size());
  for (const ArgSpec& spec : specs) slots.push_back(Args::Slot{spec.name, spec.kind});
  std::string_view text = json->text;
  std::size_t i = skip_blanks(text, 0);
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  i = skip_blanks(text, i + 1);
  std::string key, value, scratch;
  if (i < text.size() && text[i] == '}') {
    ++i;
  } else {
    for (;;) {
      key.clear();
      value.clear();
      if (i >= text.size() || text[i] != '"' || !read_plain_string(text, i, key, scratch)) return std::nullopt;
      i = skip_blanks(text, i);
      if (i >= text.size() || text[i] != ':') return std::nullopt;
      i = skip_blanks(text, i + 1);
      Args::Slot* slot = nullptr;
      for (Args::Slot& s : slots)
        if (s.name == key) slot = &s;
      bool is_map = slot && slot->kind == ArgKind::OptionalTextMap;
      if (i < text.size() && text[i] == '"' && !is_map) {
        if (!read_plain_string(text, i, value, scratch)) return std::nullopt;
        if (slot) {
          slot->present = true;
          slot->value = std::move(value);
        }
      } else if (text.compare(i, 4, "null") == 0 && !(slot && slot->kind == ArgKind::Text)) {
        i += 4;
        if (slot) {
          slot->present = false;
          slot->value = std::monostate{};
          slot->spellings.clear();
        }
      } else if (i < text.size() && text[i] == '{' && is_map) {
        // The map's nodes, and so the addresses of its values, move with it.
        TextMap map;
        JsonSpellings spellings;
        if (!read_plain_text_map(text, i, map, spellings, scratch)) return std::nullopt;
        slot->present = true;
        slot->value = std::move(map);
        slot->spellings = std::move(spellings);
      } else {
        return std::nullopt;
      }
      i = skip_blanks(text, i);
      if (i < text.size() && text[i] == ',') {
        i = skip_blanks(text, i + 1);
        continue;
      }
      if (i < text.size() && text[i] == '}') {
        ++i;
        break;
      }
      return std::nullopt;
    }
  }
  if (skip_blanks(text, i) != text.size()) return std::nullopt;
  for (const Args::Slot& s : slots)
    if (!s.present && s.kind == ArgKind::Text) return std::nullopt;
  return slots;
}

}  // namespace

Args::Slot& Args::slot(std::string_view name) const {
  for (const Slot& s : slots_)
    if (s.name == name) return const_cast<Slot&>(s);
  assert(false && "the command reads an argument its row does not list");
  __builtin_trap();
}

const std::string& Args::text(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::Text && s.present);
  return std::get<std::string>(s.value);
}

std::string Args::take_text(std::string_view name) {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::Text && s.present);
  return std::move(std::get<std::string>(s.value));
}

const std::string* Args::optional_text(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::OptionalText);
  return s.present ? &std::get<std::string>(s.value) : nullptr;
}

bool Args::boolean(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::Boolean && s.present);
  return std::get<bool>(s.value);
}

std::optional<bool> Args::optional_boolean(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::OptionalBoolean);
  if (!s.present) return std::nullopt;
  return std::get<bool>(s.value);
}

std::uint64_t Args::unsigned_int(std::string_view name) const {
  Slot& s = slot(name);
  assert((s.kind == ArgKind::Unsigned || s.kind == ArgKind::Unsigned32 || s.kind == ArgKind::Unsigned16) &&
         s.present);
  return std::get<std::uint64_t>(s.value);
}

double Args::number(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::Number && s.present);
  return std::get<double>(s.value);
}

const std::vector<std::string>& Args::texts(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::TextList && s.present);
  return std::get<std::vector<std::string>>(s.value);
}

const TextMap* Args::text_map(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::OptionalTextMap);
  return s.present ? &std::get<TextMap>(s.value) : nullptr;
}

const JsonSpellings* Args::text_map_spellings(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::OptionalTextMap);
  return s.present && !s.spellings.empty() ? &s.spellings : nullptr;
}

std::string_view Args::record_text(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::Record && s.present);
  return s.raw;
}

const nlohmann::json& Args::record(std::string_view name) const {
  Slot& s = slot(name);
  assert(s.kind == ArgKind::Record && s.present);
  return *std::get<const Json*>(s.value);
}

}  // namespace velmo
