#pragma once
// `RepeatElem` ("repeat"): its body repeated to fill the available space,
// with `gap` (a plain length) between instances, widened to fill the space
// exactly when `justify`. Always tagged. The outline entries' default
// leader is a repeat of "." with a gap of 0.15em, built once.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

#define GLYVE_REPEAT_FIELDS(F)                                                                     \
    F(RepeatElem, body, Content, kFieldPositional | kFieldRequired, "The content to repeat.")      \
    F(RepeatElem, gap, std::optional<Length>, kFieldSettable, "The gap between each instance of the body.") \
    F(RepeatElem, justify, std::optional<bool>, kFieldSettable,                                    \
      "Whether to increase the gap between instances to completely fill the available space.")
struct RepeatElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_REPEAT_FIELDS)
    static const Element kElement;
};

// The default leader of outline entries: one shared value, built on first
// use; callers copy the handle.
const Content& repeat_outline_leader();

} // namespace glyve
