#pragma once
// Subscript and superscript: `sub` and `super` lower or raise their body.
// Both elements have the same four fields, none folded; `size` holds auto or
// a `TextSize`, so that a set rule's size hashes and prints as a text size.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

using ShiftSize = Smart<TextSize>;

void property_debug(DebugFormatter& f, const ShiftSize& v);
void property_hash(Sip13Hasher128& h, const ShiftSize& v);

// Every named "size": auto, or a length as a text size.
SourceResult<std::optional<ShiftSize>> args_named_shift_size(Args& args);

struct ShiftFields {
    std::optional<bool> typographic;
    std::optional<Smart<Length>> baseline;
    std::optional<ShiftSize> size;
    Content body = content_empty_static();
};

struct SubElem {
    using Fields = ShiftFields;
    static const Element kElement;
};
struct SuperElem {
    using Fields = ShiftFields;
    static const Element kElement;
};

// The three settings of a sub or super element as its show rule reads
// them: each its own value, else the innermost set rule's, else the default.
struct ShiftRead {
    bool typographic = true;
    Smart<Length> baseline = Smart<Length>::auto_();
    Smart<Length> size = Smart<Length>::auto_();
};
ShiftRead shift_fields_in(const Content& elem, const StyleChain& styles);

} // namespace glyve
