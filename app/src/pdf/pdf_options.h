// The options of a PDF export or print, as the front end sends them in the
// argument "options".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct PdfExportOptions {
  std::string paper;
  float margin_mm = 0;
  std::vector<std::string> header;
  std::vector<std::string> footer;
  std::string title;
  std::string date;
  std::optional<std::string> base_dir;
  std::map<std::string, std::string, std::less<>> diagrams;
  std::map<std::string, std::string, std::less<>> formulas;
};

// Decodes the JSON text of the options object. Unknown keys are ignored; a
// field given twice, missing or of the wrong kind is refused with the
// reason ("duplicate field `paper`", "missing field `title`", "type must be
// string, but is number"), which the caller places in its argument error.
std::optional<std::string> decode_pdf_export_options(std::string_view json_text, PdfExportOptions& out);

// The paper name of the preamble: "us-letter" for "letter" in any ASCII
// case, otherwise "a4".
std::string_view export_paper_name(std::string_view paper);

// The margin clamped to 5–60 mm, as the shortest text that reads back as
// the same float ("22", "12.5"; never an exponent).
std::string export_margin_text(float margin_mm);

}  // namespace velmo
