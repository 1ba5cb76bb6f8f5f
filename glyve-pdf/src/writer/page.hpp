#pragma once
// What a page is: its size, boxes and label.

#include <cstdint>
#include <optional>
#include <string>

#include "glyve-pdf/src/writer/content.hpp"

namespace glyve::pdfw {

enum class LabelStyle : uint8_t { Decimal, LowerRoman, UpperRoman, LowerAlpha, UpperAlpha };

struct PageLabel {
    std::optional<LabelStyle> style;
    std::optional<std::string> prefix;
    std::optional<uint32_t> start;  // positive
    friend bool operator==(const PageLabel&, const PageLabel&) = default;
};

struct PageSettings {
    float width = 595.28f;  // points
    float height = 841.89f;
    // Left, top, right and bottom in the page's y-down points.
    std::optional<Rect> trim_box;
    std::optional<PageLabel> label;
};

} // namespace glyve::pdfw
