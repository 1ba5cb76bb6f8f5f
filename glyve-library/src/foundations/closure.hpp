#pragma once
// The record behind a user-defined function (a `Func` of kind closure). It
// begins with its origin: 0 for a closure expression, 1 for the closure that
// a `context` expression makes (never named). Then the syntax node (the
// closure expression or the bare body), the default values of the named
// parameters in order, the captured scope, the number of positional
// parameters, and the lazily cached 128-bit hash that function equality and
// hashing use. A closure never changes after it is made, except for filling
// the hash slot.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-syntax/src/node.hpp"

namespace glyve {

enum class ClosureOrigin : uint8_t { Expression = 0, Context = 1 };

class Closure : public Counted {
public:
    ClosureOrigin origin = ClosureOrigin::Expression;
    SyntaxNode node;
    CowVec<Value> defaults;
    Scope captured;
    std::size_t num_pos_params = 0;
    HashSlot128 hash;
};

// The name of a closure made by a closure expression whose first child is an
// identifier (`let f(x) = ..`): that identifier's text. Closures of
// `context` expressions and anonymous ones have none.
std::optional<std::string_view> closure_name(const Closure& closure);

inline Func func_closure(IntrusivePtr<Closure> body, Span span) noexcept {
    return Func::shared(FuncKind::Closure, body.leak(), span);
}
inline const Closure& func_as_closure(const Func& f) noexcept {
    return *static_cast<const Closure*>(f.body());
}

} // namespace glyve
