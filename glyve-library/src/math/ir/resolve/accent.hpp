#pragma once
// Accents and the eight under- and over-annotations: both become an
// `Accent` item of a base and a mark, neither changing the base's size
// level.
//
// An accent goes below its base when its character is one of the bottom
// brackets (U+23B5, U+23DD, U+23DF, U+23E1) or a combining mark of class
// 220; otherwise it sits above, and the base is resolved cramped and, while
// `dotless` holds (the default), with the OpenType feature "dtls" = 1 so
// that an i or j loses its dot. Its mark is made diacritic and, when it is
// a glyph, asked to grow horizontally to the accent's `size` of the base.
//
// An annotation element is an exact-width `Accent` of its delimiter (a
// brace, bracket, parenthesis or tortoise shell) with, when it has an
// annotation, a `Scripts` around it holding the annotation at script size:
// below and cramped for the under-members (slot `b`), above for the
// over-members (slot `t`).
//
// The first error of any part is returned and nothing is pushed.

#include <optional>
#include <span>

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_accent(MathResolver& r, const Content& elem, StyleChain styles);

// Any of the eight annotation elements (`math_annotation_elements`): its
// row of the delimiter table decides the character and the side.
SourceResult<std::monostate> resolve_annotation(MathResolver& r, const Content& elem, StyleChain styles);

// The eight elements `resolve_annotation` takes, under before over for
// braces, brackets, parentheses and shells.
std::span<const Element* const> math_annotation_elements() noexcept;

// Pushes the `Accent` of `body` and the delimiter `c` (below when `under`),
// in a `Scripts` with the annotation when there is one.
SourceResult<std::monostate> resolve_under_over(MathResolver& r, const StyleChain& styles, const Content& body,
                                                const std::optional<Content>& annotation, char32_t c, bool under,
                                                Span span);

// Whether an accent of `c` goes below its base.
bool math_accent_is_below(char32_t c) noexcept;

// The style list a top accent's base is resolved under: the equation's
// `cramped` set, then, for `dotless`, the text's `features` holding "dtls"
// = 1. Both lists are built once and shared.
const Styles& math_top_accent_base_styles(bool dotless);

} // namespace glyve
