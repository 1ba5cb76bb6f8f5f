#pragma once
// What is attached around a base, and how.
//
// `AttachElem` ("attach", "Attach"): `base` (0) and six attachments, `t`,
// `b`, `tl`, `bl`, `tr`, `br` (1-6), each three-state and settable
// (default none).
// `ScriptsElem` ("scripts") and `LimitsElem` ("limits"): a `body` (0)
// whose top and bottom attachments are forced to the right-hand corners or
// above and below; limits also has `inline` (1, settable, default true:
// forced in inline equations too).
// `PrimesElem` ("primes"): `count` (0) prime marks grouped.

#include <cstddef>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {

#define GLYVE_ATTACH_FIELDS(F)                                                                     \
    F(AttachElem, base, Content, kFieldPositional | kFieldRequired, "The base to which things are attached.") \
    F(AttachElem, t, OptionContentField, kFieldSettable, "The top attachment.")                    \
    F(AttachElem, b, OptionContentField, kFieldSettable, "The bottom attachment.")                 \
    F(AttachElem, tl, OptionContentField, kFieldSettable, "The top-left attachment, before the base.") \
    F(AttachElem, bl, OptionContentField, kFieldSettable, "The bottom-left attachment, before the base.") \
    F(AttachElem, tr, OptionContentField, kFieldSettable, "The top-right attachment, after the base.") \
    F(AttachElem, br, OptionContentField, kFieldSettable, "The bottom-right attachment, after the base.")
struct AttachElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ATTACH_FIELDS)
    static const Element kElement;
};

#define GLYVE_SCRIPTS_FIELDS(F)                                                                    \
    F(ScriptsElem, body, Content, kFieldPositional | kFieldRequired, "The base to attach the scripts to.")
struct ScriptsElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SCRIPTS_FIELDS)
    static const Element kElement;
};

// Written by hand: its second field is named `inline`.
struct LimitsElem {
    struct Fields {
        Content body;
        std::optional<bool> inline_;
    };
    static const Element kElement;
};

// Written by hand: its count is a machine-size integer, a field type the
// element macros do not know.
struct PrimesElem {
    struct Fields {
        std::size_t count;
    };
    static const Element kElement;
};

} // namespace glyve
