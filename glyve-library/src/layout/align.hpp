#pragma once
// `AlignElem` ("align"): sets the alignment of its body. Its `alignment` is
// found by type among the positional arguments (so `align([x], center)`
// works), is folded across set rules and defaults to `start + top`; its
// built-in show rule styles the body with the alignment in effect, which
// layout reads back with `style_get_alignment` and resolves.

#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

#define GLYVE_ALIGN_FIELDS(F)                                                                      \
    F(AlignElem, alignment, std::optional<Alignment>, kFieldPositional | kFieldSettable,          \
      "The alignment along both axes.")                                                            \
    F(AlignElem, body, Content, kFieldPositional | kFieldRequired, "The content to align.")
struct AlignElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ALIGN_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kAlignAlignmentField = 0;
inline constexpr Alignment kDefaultAlignment = Alignment::both(HAlignment::Start, VAlignment::Top);

// The paged show rule: the body styled with the element's alignment folded
// onto the chain's.
SourceResult<Content> align_rule_paged(const Content& elem, Engine& engine, StyleChain styles);

} // namespace glyve
