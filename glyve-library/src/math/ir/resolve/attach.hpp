#pragma once
// Attachments: which content lands in which of the six positions, whether
// top and bottom become limits above and below the base or scripts at its
// right, and the merging of directly nested `attach` elements.
//
// An `attach` whose base is an `attach` hands its attachments down as one
// level of pending attachments (modifiers.hpp, `AttachmentChain`); the
// inner element takes one for every position it leaves unset, and the
// outer keeps the rest, so each attachment lands exactly once, as deep
// as a free position allows. Without limits `t` moves to `tr` and `b` to
// `br` when those are free; a `t` over primes joins them in `tr`.
//
// Superscripts resolve at script size keeping the surrounding cramped
// state, subscripts at script size cramped; both chains are made once per
// element, and only when something is attached.

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_attach(MathResolver& r, const Content& elem, StyleChain styles);

} // namespace glyve
