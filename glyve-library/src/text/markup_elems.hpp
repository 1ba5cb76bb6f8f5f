#pragma once
// The text elements that markup produces directly: `SpaceElem` ("space"),
// `LinebreakElem` ("linebreak") and `SmartQuoteElem` ("smartquote"); the
// raw element lives with the foundations, which display values with it.
// Spaces are label-transparent and read as one space character in plain
// text; a smart quote reads as its straight character, whatever quotes are
// in effect.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/text/smartquote.hpp"

namespace glyve {

#define GLYVE_SPACE_FIELDS(F)
struct SpaceElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SPACE_FIELDS)
    static const Element kElement;
};

// The one space that markup evaluation and the library insert, built on
// first use and shared (detached span).
const Content& shared_space();

// Written by hand: `justify` reads through the style chain.
struct LinebreakElem {
    struct Fields {
        std::optional<bool> justify;
    };
    static const Element kElement;
};

inline constexpr uint8_t kSmartQuoteDoubleField = 0;
inline constexpr uint8_t kSmartQuoteEnabledField = 1;
inline constexpr uint8_t kSmartQuoteAlternativeField = 2;
inline constexpr uint8_t kSmartQuoteQuotesField = 3;

// Written by hand: its first field is named `double`.
struct SmartQuoteElem {
    struct Fields {
        std::optional<bool> double_;
        std::optional<bool> enabled;
        std::optional<bool> alternative;
        std::optional<SmartQuotes> quotes;
    };
    static const Element kElement;
};

} // namespace glyve
