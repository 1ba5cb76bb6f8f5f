#pragma once
// Inside access to syntax nodes for the walkers of this library (numbering,
// span synthesis, the dumper). Not for use outside glyve-syntax.

#include "glyve-syntax/src/node.hpp"

namespace glyve::detail {

struct SyntaxNodeAccess {
    static SyntaxRepr& repr(SyntaxNode& node) noexcept { return node.repr_; }
    static const SyntaxRepr& repr(const SyntaxNode& node) noexcept { return node.repr_; }
    static Span& span_slot(SyntaxNode& node) noexcept { return node.span_; }
};

} // namespace glyve::detail
