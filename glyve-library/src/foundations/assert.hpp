#pragma once
// The author's checks and inspections: `assert` (with `assert.eq` and
// `assert.ne` in its scope), `panic`, `here` and `locate`; `repr` is in
// func.hpp. Every error these raise themselves sits at the call's argument
// list. The texts that quote values (`panic`, `assert.eq`, `assert.ne`) are
// written under the string size cap: a value whose representation would
// pass it fails with the limit's message instead.

namespace glyve {

struct NativeFunc;

const NativeFunc& assert_native();
const NativeFunc& assert_eq_native();
const NativeFunc& assert_ne_native();
const NativeFunc& panic_native();
const NativeFunc& here_native();
const NativeFunc& locate_native();

} // namespace glyve
