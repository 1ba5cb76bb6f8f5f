/*
 * Turns the constant colour tables into a scope of named colour arrays, and also hands out the raw
 * tables as a view that copies nothing.
 */
#include "glyve-library/src/visualize/color_maps.hpp"

#include <iterator>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color.hpp"

namespace glyve {

namespace {
#include "glyve-library/src/visualize/color_maps.inc"
} // namespace

std::span<const ColorMapData> color_map_tables() noexcept { return kColorMaps; }

Scope color_maps_scope() {
    Scope scope;
    for (const ColorMapData& map : kColorMaps) {
        Array colors;
        colors.reserve(map.size);
        for (std::size_t i = 0; i < map.size; ++i) {
            const uint8_t* c = map.rgb[i];
            // The float divisor matters: 51 becomes 0.2, where integer division by 255 would give
            // 0.
            colors.push_back(Value(Color(ProcessColor::rgb(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f))));
        }
        scope_define(scope, map.name, Value::from_array(std::move(colors)));
    }
    return scope;
}

} // namespace glyve
