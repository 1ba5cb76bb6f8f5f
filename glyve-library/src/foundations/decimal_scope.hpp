#pragma once
// The decimal type's constructor `decimal(value)`. Its scope holds nothing.

namespace glyve {

struct NativeFunc;

const NativeFunc& decimal_constructor();

} // namespace glyve
