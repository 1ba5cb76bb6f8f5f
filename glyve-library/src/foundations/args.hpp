#pragma once
// `Args`: the argument list of a call: its span and a copy-on-write list of
// `Arg` items in source order, positional and named interleaved as written.
// Native functions take their arguments through the argument operations,
// which remove what they take; the list is made unshared first.

#include <optional>

#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

struct Arg {
    std::optional<Str> name; // none for a positional argument
    Value value;
    Span value_span;         // cast failures point here
    Span span;               // the whole argument
};

class Args {
public:
    Span span;
    CowVec<Arg> items;
};

inline Value Value::from_args(Args v) noexcept { return make(ValueKind::Args, 0, std::move(v)); }

} // namespace glyve
