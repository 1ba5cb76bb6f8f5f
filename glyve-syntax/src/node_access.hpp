#pragma once
// Inside access to syntax nodes for the walkers of this library (numbering,
// span synthesis, the dumper). Not for use outside glyve-syntax.

#include <span>

#include "glyve-syntax/src/node.hpp"

namespace glyve {
class Arena;
struct ArenaChunk;
} // namespace glyve

namespace glyve::detail {

struct SyntaxNodeAccess {
    static SyntaxNode make(SyntaxRepr repr) noexcept { return SyntaxNode(std::move(repr)); }
    static SyntaxRepr& repr(SyntaxNode& node) noexcept { return node.repr_; }
    static const SyntaxRepr& repr(const SyntaxNode& node) noexcept { return node.repr_; }
    static Span& span_slot(SyntaxNode& node) noexcept { return node.span_; }
};

// An inner node whose record comes from `arena` (the parser's way): the
// children are moved out of `children`, which is left holding empty leaves.
SyntaxNode syntax_node_inner_in(Arena& arena, SyntaxKind kind, std::span<SyntaxNode> children);
// An error node with its hints in one step.
SyntaxNode syntax_node_error_hinted(Str message, Str text, CowVec<SyntaxHint> hints);
// An inner node whose record is built at the start of `block`'s payload,
// where `count` children already follow it; takes over the block's hold
// (see node_stack.hpp).
SyntaxNode syntax_node_inner_adopt(ArenaChunk* block, SyntaxKind kind, std::size_t count);

} // namespace glyve::detail
