#pragma once
// The tiling constructor `tiling` and the reader of the `relative` argument
// that tilings and gradients share.
//
// The constructor reads size, spacing, offset, relative and the body, in
// that order; checks the size, the spacing and the offset (each error at its
// argument); then lays the body out once through the library's frame-layout
// routine, with a root locator and the library's default styles alone (the
// styles where `tiling` is called never reach the tile), into a region of
// the tile size, or an infinite one when no size was given. The frame takes
// the given size; a tile that is still empty in either axis is an error at
// the call. A relative offset is a fraction of one tile step: a + r × (S + G).

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/gradient.hpp"

namespace glyve {

struct NativeFunc;

// The named `relative` (last occurrence counts): "self", "parent" or auto;
// auto when absent.
SourceResult<RelativeTo> args_named_relative(Args& args);
// The markup form of a placement: "self", "parent" or auto.
Value relative_to_value(RelativeTo relative);

// `tiling` (title "Construct"), the tiling type's constructor.
const NativeFunc& tiling_constructor();

} // namespace glyve
