// The state that the Markdown-to-Glyve converters share while one document
// is converted for a PDF export. The driver fills it from the export's
// options and drops it when the export ends.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

struct ExportFile {
  std::string name;  // "img{n}.{ext}", "math{n}.svg", "diag{n}.svg"
  std::vector<std::uint8_t> bytes;
};

struct ExportContext {
  // The in-memory files registered so far, in registration order; a new
  // file's number is the count before it is added (one counter for all).
  std::vector<ExportFile> files;
  // The folder that relative image paths are resolved against.
  std::optional<std::string> base_dir;
  // Diagram source (trimmed) → SVG.
  std::map<std::string, std::string, std::less<>> diagrams;
  // "d:{TeX}" or "i:{TeX}" (TeX trimmed) → SVG.
  std::map<std::string, std::string, std::less<>> formulas;
  // Footnote name → its text, already Glyve markup.
  std::map<std::string, std::string, std::less<>> footnotes;

  // Registers `bytes` as "{stem}{n}.{extension}" and answers the name.
  std::string add_file(std::string_view stem, std::string_view extension, std::vector<std::uint8_t> bytes) {
    std::string name = std::string(stem) + std::to_string(files.size()) + "." + std::string(extension);
    files.push_back({name, std::move(bytes)});
    return name;
  }
};

}  // namespace velmo
