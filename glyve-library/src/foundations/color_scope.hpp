#pragma once
// The scope of the colour type and the spot colorant type.
//
// The colour type's scope (built once, on first use of the type's scope)
// holds the eighteen predefined colours, the colour maps module "map", the
// twenty colour functions in their fixed order (luma, oklab, oklch,
// linear-rgb, rgb, cmyk, hsl, hsv, components, space, to-hex, lighten,
// darken, saturate, desaturate, negate, rotate, mix, transparentize,
// opacify) and the spot colorant type "spot". The constructors, `components`
// and `color.spot` are ../visualize/color_ctor.hpp's, the other methods
// ../visualize/color_methods.hpp's.

#include <span>
#include <string_view>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/module.hpp"

namespace glyve {

struct NativeFunc;
class Scope;

// The eighteen predefined colours, in the colour scope's order; the global
// scope binds the same values.
struct PredefinedColor {
    std::string_view name;
    ProcessColor color;
};
std::span<const PredefinedColor> predefined_colors();
// One of them by name (a fault for another name).
const ProcessColor& predefined_color(std::string_view name);

void color_type_scope(Scope& scope);
// The colour function bound under `name` in the colour scope, or null.
const NativeFunc* color_function(std::string_view name);

// "spot" (title "Construct") and the spot type's scope: `tint`.
const NativeFunc& spot_constructor();
void spot_type_scope(Scope& scope);
const NativeFunc& spot_tint_native();

// The module "map" of colour maps, built once and shared.
const Module& color_maps_module();

} // namespace glyve
