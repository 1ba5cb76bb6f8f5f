#pragma once
// `Scopes`: the names one evaluation can see. The innermost scope (`top`,
// where new bindings go), the enclosing scopes outermost first (`stack`) and
// the standard library behind them (`base`, absent for closures and context
// expressions, which carry their captured scope instead).
//
// Lookups search top, then the stack innermost first, then the library:
// its global scope in code, its math scope in math, and finally the `std`
// binding. Writes find only the evaluation's own scopes: library names are
// constants. The errors are hinted messages without a span; callers place
// them at the identifier.

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve/src/library.hpp"

namespace glyve {

class Scopes {
public:
    explicit Scopes(const Library* base) noexcept : base(base) {}

    // Starts a new empty top; the old one waits on the stack.
    void enter();
    // Drops the top and takes back the innermost pushed scope. Unbalanced
    // use is a program fault ("no pushed scope").
    void exit();

    Scope top;
    std::vector<Scope> stack;
    const Library* base = nullptr;
    // The first `frozen` scopes of the stack are read-only: a piece of a
    // file evaluated apart sees the file's bindings there, and a write to
    // one of them (which the file's own order would have seen) fails and
    // sets `refused_write`, so that the piece is evaluated in order instead.
    std::size_t frozen = 0;
    bool refused_write = false;
};

// The binding of `name` in code, or "unknown variable: {}" with the
// subtraction hint for hyphenated names.
HintedResult<const Binding*> scopes_get(const Scopes& scopes, std::string_view name);
// The same in math, with the math scope and the math hints.
HintedResult<const Binding*> scopes_get_in_math(const Scopes& scopes, std::string_view name);
// A binding of the evaluation's own scopes for writing; library names and
// `std` fail with "cannot mutate a constant: {}".
HintedResult<Binding*> scopes_get_mut(Scopes& scopes, std::string_view name);

// The record's message, then "it will be removed in Glyve {}" when it
// names the version.
HintedString deprecation_removal_note(const Deprecation& deprecation);
// One warning at `span`: the first string as its message, the others as
// hints. Every deprecated binding or symbol variant warns through it.
void deprecation_warning(TrackedSink sink, Span span, HintedString strings);

// The value, after the deprecation warning at `span` for a deprecated
// binding.
const Value& binding_read_checked(const Binding& binding, TrackedSink sink, Span span);
// The value for modification; a captured binding is read-only.
HintedResult<Value*> binding_write(Binding& binding);
// A copy marked as captured by a function or by a context expression.
enum class Capturer : uint8_t { Function, Context };
Binding binding_capture(const Binding& binding, Capturer capturer);

} // namespace glyve
