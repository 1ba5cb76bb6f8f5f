/*
 * Builds the ordered family list for text from the style chain's own fonts and a process-wide
 * fallback list, handing out views into both rather than copies.
 */
#include "glyve-library/src/text/font_families.hpp"

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

const FontList& text_fallback_families() {
    // The math font leads, so symbols that the text fonts lack still show.
    static const FontList* const kList = [] {
        // Never deleted, so the spans that `FontFamilies` keeps into it hold until the process
        // ends.
        auto* list = new FontList;
        for (const char* name : {"new computer modern math", "libertinus serif", "twitter color emoji",
                                 "noto color emoji", "apple color emoji", "segoe ui emoji"})
            list->families.push_back(FontFamily{Str(name), std::nullopt});
        return list;
    }();
    return *kList;
}

FontFamilies font_fallback_lazy(const StyleChain& styles) {
    const FontList& fallback = text_fallback_families();
    const bool* on = style_chain_read<bool>(styles, TextElem::kElement, kTextFallbackField);
    const FontList* own = style_chain_read<FontList>(styles, TextElem::kElement, kTextFontField);
    // A list that is set replaces the default even when it is empty; an unset `fallback` below
    // counts as true.
    const FontList& fonts = own ? *own : default_font_list();
    return FontFamilies{fonts.families, (!on || *on) ? std::span<const FontFamily>(fallback.families)
                                                     : std::span<const FontFamily>()};
}

} // namespace glyve
