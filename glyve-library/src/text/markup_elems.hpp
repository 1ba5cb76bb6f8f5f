#pragma once
// The text elements that markup produces directly: `SpaceElem` ("space"),
// `LinebreakElem` ("linebreak"), `SmartQuoteElem` ("smartquote") and
// `RawElem` ("raw"). Only the fields markup sets exist so far; the text
// subsystem adds the settable ones in place. Spaces are label-transparent.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"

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

// The lines of a raw text, each a `TextElem` with the span of its line.
#define GLYVE_RAW_FIELDS(F)                                                                        \
    F(RawElem, text, ContentList, kFieldPositional | kFieldRequired, "The raw text, line by line.") \
    F(RawElem, block, std::optional<bool>, kFieldSettable, "Whether the raw text is a block.")     \
    F(RawElem, lang, std::optional<Str>, kFieldSettable, "The language of the raw text.")
struct RawElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_RAW_FIELDS)
    static const Element kElement;
};

} // namespace glyve
