// The PDF settings file.
//
// The reader walks the JSON text through nlohmann's SAX interface rather
// than a parsed value: a parsed object keeps only one of two equal keys, and
// a key given twice must be refused. The writers are by hand, since the
// four keys are fixed and the margin is a 32-bit float, written as the
// shortest text that reads back as that float (the double's shortest text
// of 4.2f would be 4.199999809265137).
//
// Saving replaces the file through "pdf-settings.json.tmp" beside it, so a
// load never sees half a record; a failed write removes the temporary file
// and leaves the previous settings in place.
#include "lib/pdf_settings.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "lib/file_io.h"
#include "lib/json_out.h"
#include "lib/path_guard.h"
#include "lib/text.h"

namespace velmo {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 4> FIELDS = {"paper", "marginMm", "header", "footer"};
constexpr std::size_t MAX_CELL_CHARS = 200;

// A JSON number narrowed to the nearest float; beyond the float range it is
// infinite (and normalised to the default later), where a plain cast would
// be undefined.
float nearest_float(double value) {
  // Half a unit in the last place above FLT_MAX: from there on the nearest
  // float is infinity.
  constexpr double overflow = 0x1.ffffffp127;
  if (std::fabs(value) >= overflow) return value < 0 ? -INFINITY : INFINITY;
  if (std::fabs(value) > FLT_MAX) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}

class SettingsReader final : public nlohmann::json_sax<Json> {
 public:
  PdfSettings settings;
  std::string error;

  // After a successful parse: all four fields, or the right length.
  bool finish() {
    if (form_ == Form::Array) {
      if (length_ == FIELDS.size()) return true;
      return fail("invalid length " + std::to_string(length_) + ", expected struct PdfSettings with 4 elements");
    }
    for (std::size_t i = 0; i < FIELDS.size(); ++i)
      if (!seen_[i]) return fail("missing field `" + std::string(FIELDS[i]) + "`");
    return true;
  }

  bool null() override { return scalar("null"); }
  bool boolean(bool) override { return scalar("boolean"); }
  bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return number(v); }
  bool string(string_t& v) override {
    if (skipping()) return true;
    if (list_) {
      list_->push_back(std::move(v));
      return true;
    }
    int field = element("string");
    if (field == 0) settings.paper = std::move(v);
    return field != FIELD_FAILED;
  }
  bool binary(binary_t&) override { return scalar("binary"); }

  bool start_object(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    if (skipping()) return true;
    pending_ = FIELD_SKIPPED;
    for (std::size_t i = 0; i < FIELDS.size(); ++i) {
      if (k != FIELDS[i]) continue;
      if (seen_[i]) return fail("duplicate field `" + k + "`");
      seen_[i] = true;
      pending_ = static_cast<int>(i);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // Without the library's "[json.exception.parse_error.101] " prefix.
    std::string_view what = e.what();
    if (std::size_t end = what.find("] "); what.starts_with('[') && end != std::string_view::npos)
      what.remove_prefix(end + 2);
    return fail(std::string(what));
  }

 private:
  enum class Form : std::uint8_t { None, Object, Array };
  static constexpr int FIELD_SKIPPED = -2;  // a value that is counted or ignored, not read
  static constexpr int FIELD_FAILED = -3;

  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  static std::string mismatch(std::string_view expected, std::string_view found) {
    return "type must be " + std::string(expected) + ", but is " + std::string(found);
  }
  bool skipping() const { return skip_from_ >= 0; }

  // The field that the value starting here fills, FIELD_SKIPPED, or
  // FIELD_FAILED (with the error set) when a value of kind `found` cannot
  // fill it.
  int element(std::string_view found) {
    if (depth_ == 0) {
      fail(mismatch("object or array", found));
      return FIELD_FAILED;
    }
    int field;
    if (form_ == Form::Array) {
      field = length_ < FIELDS.size() ? static_cast<int>(length_) : FIELD_SKIPPED;
      ++length_;
    } else {
      field = pending_;
    }
    if (field == FIELD_SKIPPED) return field;
    std::string_view expected = field == 0 ? "string" : field == 1 ? "number" : "array";
    if (found != expected) {
      fail(mismatch(expected, found));
      return FIELD_FAILED;
    }
    return field;
  }

  bool scalar(std::string_view found) {
    if (skipping()) return true;
    if (list_) return fail(mismatch("string", found));
    return element(found) != FIELD_FAILED;
  }

  bool number(double v) {
    if (skipping()) return true;
    if (list_) return fail(mismatch("string", "number"));
    int field = element("number");
    if (field == 1) settings.margin_mm = nearest_float(v);
    return field != FIELD_FAILED;
  }

  bool open(bool array) {
    if (skipping()) {
      ++depth_;
      return true;
    }
    std::string_view found = array ? "array" : "object";
    if (list_) return fail(mismatch("string", found));
    if (depth_ == 0) {
      form_ = array ? Form::Array : Form::Object;
      depth_ = 1;
      return true;
    }
    int field = element(found);
    if (field == FIELD_FAILED) return false;
    if (field == FIELD_SKIPPED) {
      skip_from_ = depth_;
    } else {
      list_ = field == 2 ? &settings.header : &settings.footer;
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (skipping()) {
      if (depth_ == skip_from_) skip_from_ = -1;
      return true;
    }
    list_ = nullptr;
    return true;
  }

  Form form_ = Form::None;
  int depth_ = 0;                // containers open
  int skip_from_ = -1;           // depth of the ignored container being passed over
  int pending_ = FIELD_SKIPPED;  // the field the object's current key names
  std::size_t length_ = 0;       // elements of the array form
  std::array<bool, 4> seen_{};
  std::vector<std::string>* list_ = nullptr;  // the cell list being read
};

void normalize_cell(std::string& cell) {
  std::string out;
  out.reserve(cell.size());
  const auto* p = reinterpret_cast<const unsigned char*>(cell.data());
  const auto* end = p + cell.size();
  std::size_t kept = 0;
  while (p < end && kept < MAX_CELL_CHARS) {
    bool valid;
    std::size_t n = utf8_step(p, end, valid);
    // C0 controls and DEL are one byte; the C1 controls U+0080–U+009F are
    // 0xC2 0x80 … 0xC2 0x9F.
    bool control = (n == 1 && (p[0] < 0x20 || p[0] == 0x7F)) || (n == 2 && p[0] == 0xC2 && p[1] <= 0x9F);
    if (!control) {
      out.append(reinterpret_cast<const char*>(p), n);
      ++kept;
    }
    p += n;
  }
  cell = std::move(out);
}

void normalize_cells(std::vector<std::string>& cells) {
  cells.resize(3);
  for (std::string& cell : cells) normalize_cell(cell);
}

void append_margin(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_cells(std::string& out, const std::vector<std::string>& cells, std::string_view indent) {
  if (cells.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    if (!indent.empty()) {
      out += '\n';
      out += indent;
      out += indent;
    }
    json_append_string(out, cells[i]);
  }
  if (!indent.empty()) {
    out += '\n';
    out += indent;
  }
  out += ']';
}

// Both shapes: `indent` empty for the compact answer.
std::string settings_text(const PdfSettings& s, std::string_view indent) {
  std::string_view colon = indent.empty() ? ":" : ": ";
  std::string out = "{";
  auto key = [&](std::string_view name, bool first) {
    if (!first) out += ',';
    if (!indent.empty()) {
      out += '\n';
      out += indent;
    }
    json_append_string(out, name);
    out += colon;
  };
  key("paper", true);
  json_append_string(out, s.paper);
  key("marginMm", false);
  append_margin(out, s.margin_mm);
  key("header", false);
  append_cells(out, s.header, indent);
  key("footer", false);
  append_cells(out, s.footer, indent);
  if (!indent.empty()) out += '\n';
  out += '}';
  return out;
}

}  // namespace

PdfSettings default_pdf_settings() {
  return PdfSettings{"a4", 22.0f, {"", "", "{title}"}, {"", "{page} / {pages}", ""}};
}

PdfSettings normalize_pdf_settings(PdfSettings s) {
  s.paper = s.paper.size() == 6 && ascii_iequals(s.paper, "letter") ? "letter" : "a4";
  float margin = s.margin_mm;
  if (!std::isfinite(margin)) {
    margin = 22.0f;
  } else {
    margin = std::min(std::max(margin, 5.0f), 60.0f);
  }
  s.margin_mm = margin;
  normalize_cells(s.header);
  normalize_cells(s.footer);
  return s;
}

std::variant<PdfSettings, std::string> read_pdf_settings(std::string_view json_text) {
  SettingsReader reader;
  if (!Json::sax_parse(json_text, &reader, nlohmann::json::input_format_t::json, true) || !reader.finish()) {
    if (reader.error.empty()) reader.error = "not a PDF settings record";
    return std::move(reader.error);
  }
  return std::move(reader.settings);
}

std::string pdf_settings_json(const PdfSettings& settings) { return settings_text(settings, ""); }

std::string pdf_settings_file_text(const PdfSettings& settings) { return settings_text(settings, "  "); }

std::string pdf_settings_path(std::string_view config_folder) {
  return join_path(config_folder, "pdf-settings.json");
}

void cmd_load_pdf_settings(CommandCall& call) {
  auto folder = config_folder_or_answer(call);
  if (!folder) return;
  PdfSettings settings = default_pdf_settings();
  std::string text;
  if (read_file_up_to(pdf_settings_path(*folder), SIZE_MAX, text) == 0 && is_valid_utf8(text)) {
    auto read = read_pdf_settings(text);
    if (auto* stored = std::get_if<PdfSettings>(&read)) settings = std::move(*stored);
  }
  call.answer_json(pdf_settings_json(normalize_pdf_settings(std::move(settings))));
}

void cmd_save_pdf_settings(CommandCall& call) {
  auto read = read_pdf_settings(call.args.record_text("settings"));
  if (auto* message = std::get_if<std::string>(&read))
    return call.answer_error(invalid_args("settings", call.name, *message));
  PdfSettings settings = normalize_pdf_settings(std::move(std::get<PdfSettings>(read)));

  auto folder = config_folder_or_answer(call);
  if (!folder) return;
  if (int err = make_folders(*folder, 0777)) return call.answer_error(path_error(*folder, err));
  std::string target = pdf_settings_path(*folder);
  std::string temp = join_path(*folder, "pdf-settings.json.tmp");
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.ok()) return call.answer_error(path_error(temp, errno));
  if (auto failed = replace_through_temp(std::move(fd), temp, target, pdf_settings_file_text(settings)))
    return call.answer_error(path_error(failed->step == ReplaceFailure::Step::Write ? temp : target, failed->error));
  call.answer_json(pdf_settings_json(settings));
}

}  // namespace velmo
