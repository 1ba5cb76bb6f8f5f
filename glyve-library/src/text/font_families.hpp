#pragma once
// The families text under a style chain tries, in order: the `font` list
// (or the default "libertinus serif"), then the fallback families unless
// `fallback` is false. Two borrowed runs, walked one after the other: the
// runs are not merged, so with default styles "libertinus serif" stands in
// the sequence twice. Nothing is copied; the runs live as long as the chain
// and the process-wide lists.

#include <cstdint>
#include <span>

#include "glyve-library/src/text/font/family.hpp"

namespace glyve {

struct StyleChain;

struct FontFamilies {
    std::span<const FontFamily> fonts;
    std::span<const FontFamily> fallback;

    std::size_t size() const noexcept { return fonts.size() + fallback.size(); }
    const FontFamily& operator[](std::size_t i) const noexcept {
        return i < fonts.size() ? fonts[i] : fallback[i - fonts.size()];
    }
    template <class F>
    void for_each(F&& fn) const {
        for (const FontFamily& f : fonts) fn(f);
        for (const FontFamily& f : fallback) fn(f);
    }
};

// The process-wide fallback list, built once: "new computer modern math",
// "libertinus serif" and four emoji families.
const FontList& text_fallback_families();

FontFamilies font_fallback_lazy(const StyleChain& styles);
inline FontFamilies style_get_text_fonts(const StyleChain& styles) { return font_fallback_lazy(styles); }

} // namespace glyve
