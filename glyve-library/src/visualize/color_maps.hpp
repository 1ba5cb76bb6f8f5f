#pragma once
// The fifteen built-in colour maps of the module `color.map`: arrays of
// opaque sRGB colours whose channels are exact 8-bit values (k/255), meant to
// be indexed or spread into gradient stops. The tables are color_maps.inc,
// written once by glyve-library/tools/gen_color_maps.py (terms of the data:
// color_maps.LICENSE).
//
// Compiled into `glyve_foundations`: the colour type's scope binds the
// module, which foundations/color_scope.cpp builds once and shares.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

struct ColorMapData {
    std::string_view name;
    const uint8_t (*rgb)[3];
    std::size_t size;
};

// The maps in module order (turbo first, crest last).
std::span<const ColorMapData> color_map_tables() noexcept;

// A new scope binding each map's name to a new array of its colours, in
// module order, each array reserved at its final size.
Scope color_maps_scope();

} // namespace glyve
