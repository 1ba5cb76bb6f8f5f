#pragma once
// `RawElem` ("raw"): text shown verbatim, optionally highlighted. Its
// descriptor lives here because value display builds it; the text work
// grows the remaining fields in place, each at its fixed index (`align` 3,
// `syntaxes` 4, `theme` 5, `tab-size` 6, `lines` 7), so style properties
// and field access keep the numbering.
//
// Settable fields are optional in an instance: unset means the style chain
// (or the default) decides. `lang` holds three states: unset, none (the
// inner optional empty) or a tag.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

using RawLang = std::optional<Str>;

inline constexpr uint8_t kRawTextField = 0;
inline constexpr uint8_t kRawBlockField = 1;
inline constexpr uint8_t kRawLangField = 2;

#define GLYVE_RAW_FIELDS(F)                                                                        \
    F(RawElem, text, Str, kFieldPositional | kFieldRequired, "The raw text.")                       \
    F(RawElem, block, std::optional<bool>, kFieldSettable,                                         \
      "Whether the raw text is displayed as a separate block.")                                    \
    F(RawElem, lang, std::optional<RawLang>, kFieldSettable,                                       \
      "The language to syntax-highlight in.")

struct RawElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_RAW_FIELDS)
    static const Element kElement;
};

// The block flag in effect: the element's own, else the chain's, else false.
bool raw_block_in(const Content& raw, const StyleChain& styles);

} // namespace glyve
