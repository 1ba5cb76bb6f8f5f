#pragma once
// `measure(content, width: .., height: ..)`: lays the content out on the
// spot, in the context's styles with the paged target forced, into a region
// of the given size (auto: unbounded; never expanded), and answers its size
// as `(width: .., height: ..)`. Located elements inside borrow their
// locations through a measurement locator anchored at the context's
// location. The layout goes through the engine's `layout_frame` routine;
// before flow layout exists the call answers "layout: not available yet".

#include "glyve-library/src/foundations/func.hpp"

namespace glyve {

// The native `measure`, bound in the global scope.
const NativeFunc& measure_native();

} // namespace glyve
