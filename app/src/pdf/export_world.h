// The host of one PDF export: the generated main source at "/main.glv",
// the files the converters registered (images, formula and diagram SVGs)
// by name, the standard library and the fonts stored in the program.
// Nothing else exists for the document: no file system, no packages, no
// date. The library, the font list and the font book are built once per
// process and shared by every export.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "glyve/src/world.hpp"

namespace velmo {

class ExportWorld final : public glyve::World {
 public:
  using Files = std::map<std::string, glyve::Bytes, std::less<>>;

  ExportWorld(glyve::Source main, Files files);

  glyve::LibraryRef library() const override;
  const glyve::FontBook& book() const override;
  glyve::FileId main() const override;
  glyve::FileResult source(glyve::FileId id) const override;
  glyve::BytesResult file(glyve::FileId id) const override;
  std::optional<glyve::Font> font(std::uint64_t index) const override;
  std::optional<glyve::Datetime> today(std::optional<std::int64_t>) const override { return std::nullopt; }

  const glyve::Source& main_source() const { return main_; }

 private:
  glyve::Source main_;
  Files files_;
};

// The file id of "/main.glv" (no package).
glyve::FileId export_main_id();

// Every usable face of the stored fonts, in their order; built on first use.
std::span<const glyve::Font> export_fonts();

}  // namespace velmo
