#pragma once
// What each structure type is called: the writer's `/S` name, the
// description messages print and its category, which decides how loose
// content is collected below it (resolve.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

enum class StructCategory : uint8_t { Grouping, Block, Table, Inline };

struct StructTypeInfo {
    // The `/S` name; a heading's is "H" and its level.
    std::string_view name;
    std::string_view description;
    StructCategory category;
};

const StructTypeInfo& struct_type_info(StructType type);

// `/S` of a record: headings by their level.
std::string struct_type_name(StructType type, uint16_t level = 0);

// A paint's colour as the writer's attributes take it: solid colours in
// sRGB, a spot colour as its fallback lightened by one minus its tint;
// gradients and tilings have none.
std::optional<pdfw::Rgb8> paint_rgb(const Paint& paint);

// "fr" or "fr-CH": how a language is written into the file.
std::string lang_region_text(const Lang& lang, const std::optional<Region>& region);
inline std::string lang_region_text(const Locale& locale) { return lang_region_text(locale.lang, locale.region); }

} // namespace glyve::tags
