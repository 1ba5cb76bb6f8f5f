// The default PDF settings: paper, margin and the three-cell page header and
// footer that the export and print dialogs start from, kept in
// "pdf-settings.json" in the configuration folder.
//
// Every record is normalised before it is stored or answered, so the file
// and every answer hold only values the export accepts; out-of-range values
// are never an error. A file that cannot be read as a record loads as the
// defaults and is left as it is.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command.h"

namespace velmo {

struct PdfSettings {
  std::string paper;               // "a4" or "letter" once normalised
  float margin_mm = 0;             // 5 … 60 once normalised
  std::vector<std::string> header;  // left, centre, right
  std::vector<std::string> footer;
};

PdfSettings default_pdf_settings();

// Paper "letter" (any ASCII case) or "a4"; the margin clamped to 5 … 60, 22
// when not finite; three cells each, without control characters (C0, DEL
// and C1), at most 200 characters.
PdfSettings normalize_pdf_settings(PdfSettings settings);

// Reads a record from JSON text: an object with the four keys `paper`,
// `marginMm`, `header`, `footer` (any order, other keys ignored, none given
// twice) or an array of the four values in that order; only white space may
// follow. The reading message on failure.
std::variant<PdfSettings, std::string> read_pdf_settings(std::string_view json_text);

// The command answer: compact JSON, keys in field order.
std::string pdf_settings_json(const PdfSettings& settings);
// The settings file: two-space indent, one array element per line, no final
// newline.
std::string pdf_settings_file_text(const PdfSettings& settings);

// "{configuration folder}/pdf-settings.json"
std::string pdf_settings_path(std::string_view config_folder);

void cmd_load_pdf_settings(CommandCall& call);
void cmd_save_pdf_settings(CommandCall& call);

}  // namespace velmo
