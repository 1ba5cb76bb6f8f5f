#pragma once
// `TextElem` ("text"): a run of text. Its one stored field is `text`; its
// settable fields (font, size, fill, ...) live only in styles, as properties
// of `TextElem` under their fixed field ids, and come with the text
// subsystem. The size (id 5) is here already: lengths resolve against it;
// so are the language (15), region (16) and direction (18), which alignments
// resolve against.

#include <optional>

#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

#define GLYVE_TEXT_FIELDS(F) F(TextElem, text, Str, kFieldPositional | kFieldRequired, "The content of the text.")

struct TextElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TEXT_FIELDS)
    static const Element kElement;
};

// The stored form of the size property: a length whose em part is relative
// to the size in effect outside it.
struct TextSize {
    Length length;
    friend bool operator==(TextSize a, TextSize b) { return a.length == b.length; }
};

inline constexpr uint8_t kTextSizeField = 5;
// 11pt.
inline constexpr TextSize kDefaultTextSize{Length{Abs::from_raw(1397), Em::zero()}};

void property_debug(DebugFormatter& f, const TextSize& v);
void property_hash(Sip13Hasher128& h, const TextSize& v);

inline constexpr uint8_t kTextDirField = 18;
// The language (15) and region (16) fields, `TextDir` and the casts of
// all three are text/lang/lang.hpp's.

// The text direction in effect: the `dir` property when set and not auto,
// else the direction of the language in effect.
Dir style_get_text_dir(const StyleChain& styles);

// An inner size on the one outside it: its em part scales the outer size.
template <>
struct Fold<TextSize> {
    static TextSize fold(TextSize inner, const TextSize& outer) {
        return TextSize{Length{Abs{inner.length.abs.raw + inner.length.em.value * outer.length.abs.raw},
                               Em{inner.length.em.value * outer.length.em.value}}};
    }
};

// The absolute text size: every size property folded, innermost first,
// onto 11pt, so 1.5em with nothing outside is 16.5pt.
Abs style_get_text_size(const StyleChain& styles);

} // namespace glyve
