#pragma once
// The scope of the colour type and the spot colorant type.
//
// The colour type's scope (built once, on first use of the type's scope)
// holds the eighteen predefined colours, the colour maps module "map", the
// twenty colour functions in their fixed order (luma, oklab, oklch,
// linear-rgb, rgb, cmyk, hsl, hsv, components, space, to-hex, lighten,
// darken, saturate, desaturate, negate, rotate, mix, transparentize,
// opacify) and the spot colorant type "spot". The colour functions' bodies,
// the spot constructor's and the maps come with the colour subsystem; until
// then each answers "{name}: not available yet".

#include "glyve-library/src/foundations/module.hpp"

namespace glyve {

struct NativeFunc;
class Scope;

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
