#pragma once
// The colour methods of the colour type's scope (`opacify`, `transparentize`,
// `mix`, `rotate`, `negate`, `desaturate`, `saturate`, `darken`, `lighten`,
// `to-hex`, `space`), and the mixing-space reader that `mix`, `negate` and
// the gradient constructors share.
//
// Every method but `mix` takes `self`, then its scale or factor, then the
// named `space`, then checks that nothing is left, and only then works; its
// own errors point at the whole call. Colours are immutable: each method
// returns a new value. The eight colour-space constructors are recognised by
// the identity of their records in the colour scope's table
// (`color_function`), never by name.

#include <array>
#include <optional>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/smart.hpp"

namespace glyve {

struct NativeFunc;
class Func;

// The method record bound under `name` in the colour scope, or null.
const NativeFunc* color_method_native(std::string_view name);

// The space whose constructor `f` is, by identity; none for any other
// function.
std::optional<ColorSpace> color_space_of_constructor(const Func& f);
// The constructor function of a process space (`oklab`, ..., `cmyk`).
Value color_space_constructor_value(ColorSpace space);
// A mixing space as markup sees it: its constructor function, or a copy of
// the colorant as a "spot" value.
Value mixing_space_value(const MixingSpace& space);
// The conversion target that is a process space's own.
ColorSpace color_space_of_process(ProcessSpace space) noexcept;

// A spot colorant, or one of the eight constructor functions; anything else
// is "expected `rgb`, ..., or spot colorant" (with ", found {type}" for a
// value that is not a function).
HintedResult<MixingSpace> cast_mixing_space(Value value);
// The named `space` (every occurrence removed, the last counts): auto when
// absent or auto, with the argument's span (detached when absent).
SourceResult<Spanned<Smart<MixingSpace>>> args_named_mixing_space(Args& args);

// Two colours already in `space`, weighted, in single precision: hues the
// short way round and left unreduced, spot tints averaged and clamped.
// The weights must not sum to zero.
Color color_mix_two(const Color& a, float wa, const Color& b, float wb, const MixingSpace& space);

} // namespace glyve
