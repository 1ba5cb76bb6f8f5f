#pragma once
// The text elements that markup produces directly: `SpaceElem` ("space"),
// `LinebreakElem` ("linebreak") and `SmartQuoteElem` ("smartquote"); the
// raw element lives with the foundations, which display values with it. Only the fields markup sets exist so far; the text
// subsystem adds the settable ones in place. Spaces are label-transparent.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"

namespace glyve {

#define GLYVE_SPACE_FIELDS(F)
struct SpaceElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SPACE_FIELDS)
    static const Element kElement;
};

#define GLYVE_LINEBREAK_FIELDS(F)                                                                  \
    F(LinebreakElem, justify, std::optional<bool>, kFieldSettable, "Whether to justify the line before the break.")
struct LinebreakElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LINEBREAK_FIELDS)
    static const Element kElement;
};

// Written by hand: its one field is named `double`.
struct SmartQuoteElem {
    struct Fields {
        std::optional<bool> double_;
    };
    static const Element kElement;
};

} // namespace glyve
