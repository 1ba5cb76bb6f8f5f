/*
 * Turns the JSON options of an export into a PdfExportOptions, and normalises the paper name and
 * the margin for the preamble. decode_pdf_export_options goes through the text twice: a SAX pass
 * finds syntax errors and repeated fields, then a DOM parse supplies the values, which
 * decode_option_field checks and stores one at a time. A refusal comes back as a string, nullopt
 * means success. The margin is stored unclamped, and export_margin_text brings it into range
 * later.
 */
#include "pdf/pdf_options.h"

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>

#include "lib/args.h"

namespace velmo {

namespace {

using Json = nlohmann::json;

// The position of a name is also its index in `seen` and `kinds` and its case number in
// decode_option_field, so a reorder or an insertion has to be made in all of them together. The
// first REQUIRED_OPTION_FIELDS names must be present in the object.
constexpr std::array<std::string_view, 9> OPTION_FIELDS = {"paper", "marginMm", "header",   "footer",  "title",
                                                           "date",  "baseDir",  "diagrams", "formulas"};
constexpr std::size_t REQUIRED_OPTION_FIELDS = 6;

// The parsed object keeps one value of a repeated key; this pass sees the
// keys as written and refuses a field given twice.
class OptionKeysReader final : public nlohmann::json_sax<Json> {
 public:
  std::string error;
  std::array<bool, OPTION_FIELDS.size()> seen{};

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++depth_, true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return ++depth_, true; }
  bool end_array() override { return --depth_, true; }
  // Depth is 1 directly inside the outermost object, so a "paper" inside "diagrams" is met at
  // depth 2 and passes. Returning false stops the parse at once, with `error` holding the reason.
  bool key(string_t& k) override {
    if (depth_ != 1) return true;
    for (std::size_t i = 0; i < OPTION_FIELDS.size(); ++i) {
      if (k != OPTION_FIELDS[i]) continue;
      if (seen[i]) {
        error = "duplicate field `" + k + "`";
        return false;
      }
      seen[i] = true;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = e.what();
    return false;
  }

 private:
  int depth_ = 0;
};

// Half a unit in the last place above FLT_MAX and beyond reads as
// infinity, where a plain cast would be undefined.
float options_nearest_float(double value) {
  constexpr double overflow = 0x1.ffffffp127;
  if (std::fabs(value) >= overflow) return value < 0 ? -INFINITY : INFINITY;
  // Catches the gap between FLT_MAX and the halfway point, which rounds back to FLT_MAX. A value
  // such as 1e300 has already left as infinity.
  if (std::fabs(value) > FLT_MAX) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}

std::optional<std::string> decode_option_field(std::size_t field, const Json& v, PdfExportOptions& out) {
  const bool optional = field >= REQUIRED_OPTION_FIELDS;
  // Null in an optional field counts as absent and keeps the default; in a required field it goes
  // on to the kind check.
  if (optional && v.is_null()) return std::nullopt;
  static constexpr std::array<ArgKind, 9> kinds = {ArgKind::Text,     ArgKind::Number, ArgKind::TextList,
                                                   ArgKind::TextList, ArgKind::Text,   ArgKind::Text,
                                                   ArgKind::Text,     ArgKind::OptionalTextMap,
                                                   ArgKind::OptionalTextMap};
  // Has to come before the switch: get<T>() throws on a value of another JSON type, while this
  // gives a reason to return.
  if (auto reason = check_kind(kinds[field], v)) return reason;
  switch (field) {
    case 0: out.paper = v.get<std::string>(); break;
    case 1: out.margin_mm = options_nearest_float(v.get<double>()); break;
    case 2: out.header = v.get<std::vector<std::string>>(); break;
    case 3: out.footer = v.get<std::vector<std::string>>(); break;
    case 4: out.title = v.get<std::string>(); break;
    case 5: out.date = v.get<std::string>(); break;
    case 6: out.base_dir = v.get<std::string>(); break;
    case 7:
    case 8: {
      auto& map = field == 7 ? out.diagrams : out.formulas;
      for (const auto& [k, e] : v.items()) map[k] = e.get<std::string>();
      break;
    }
    default: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> decode_pdf_export_options(std::string_view json_text, PdfExportOptions& out) {
  OptionKeysReader keys;
  // Once this pass has accepted the text, the parse below meets no syntax error to throw on.
  if (!Json::sax_parse(json_text, &keys)) return keys.error;
  const Json doc = Json::parse(json_text);
  if (!doc.is_object()) return "type must be object, but is " + std::string(doc.type_name());
  // Reset only here, so text refused above leaves `out` as it was, while a refusal in the loop
  // leaves the fields decoded up to then.
  out = PdfExportOptions{};
  for (std::size_t i = 0; i < OPTION_FIELDS.size(); ++i) {
    auto member = doc.find(OPTION_FIELDS[i]);
    if (member == doc.end()) {
      if (i < REQUIRED_OPTION_FIELDS) return "missing field `" + std::string(OPTION_FIELDS[i]) + "`";
      continue;
    }
    if (auto reason = decode_option_field(i, *member, out)) return reason;
  }
  return std::nullopt;
}

std::string_view export_paper_name(std::string_view paper) {
  constexpr std::string_view letter = "letter";
  // Keeps paper[i] in range below, and sends "letter " with its seven characters to "a4".
  if (paper.size() != letter.size()) return "a4";
  for (std::size_t i = 0; i < letter.size(); ++i) {
    char c = paper[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != letter[i]) return "a4";
  }
  return "us-letter";
}

std::string export_margin_text(float margin_mm) {
  // NaN compares false both ways and would pass through; it reads as the
  // lower bound.
  float m = margin_mm;
  if (!(m >= 5.0f)) m = 5.0f;
  if (m > 60.0f) m = 60.0f;
  char buffer[32];
  // With no precision given, to_chars writes the fewest digits that read back as the same float,
  // whatever the locale. Between 5 and 60 that fits easily in 32 bytes, so `ec` needs no check.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, m, std::chars_format::fixed);
  (void)ec;
  return std::string(buffer, end);
}

}  // namespace velmo
