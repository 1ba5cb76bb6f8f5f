/*
 * Grows a paragraph's text and its segments in step and then hands both to the real preparation.
 * The order of calls matters: family, size_pt and extra_styles affect only runs added afterwards,
 * while config is read once, in prepare, and covers the whole paragraph. Finish with prepare,
 * which empties the segment list.
 */
#pragma once
// Test-only: a paragraph under construction for the line building and
// breaking tests and the benchmark: text runs under the stored fonts (and
// the CJK subset), inline frames and spacing, prepared for real. The chains
// the segments borrow live as long as the builder.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/prepare.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve::testing {

// The directory comes from a macro, so each target including this header has to define it, as well
// as the one used for the CJK subset.
inline std::string stored_font(const char* file) { return std::string(GLYVE_STORED_FONTS) + "/" + file; }
inline std::string cjk_font() { return std::string(GLYVE_SHAPING_TESTDATA) + "/fonts/NotoSansCJKsc-Subset.otf"; }
// Read from the system's font directory, so the machine running the tests must have this font
// installed.
inline std::string dejavu_font() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

template <class T>
StyleEntry text_entry(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}

inline Lang lang_code(std::string_view code) {
    // The code must fit in l.code; its length is kept in len, since no terminator is copied.
    Lang l;
    l.len = static_cast<uint8_t>(code.size());
    std::memcpy(l.code, code.data(), code.size());
    return l;
}
inline Region region_code(std::string_view code) {
    Region r;
    // Copies exactly two bytes, so the code needs at least two; run skips the call when the region
    // is empty.
    std::memcpy(r.code, code.data(), 2);
    return r;
}

struct ParBuilder {
    FontHost host{{stored_font("LibertinusSerif-Regular.otf"), stored_font("OpenSans-Regular.ttf"), cjk_font(),
                   dejavu_font()}};
    // Each chain has its own allocation, so growth of this vector moves the pointers but not the
    // chains that segments borrow from.
    std::vector<std::unique_ptr<TestChain>> chains;
    std::string text;
    std::vector<ParSegment> segments;
    ParConfig config;
    const char* family = "libertinus serif";
    double size_pt = 10;
    std::vector<StyleEntry> extra_styles; // given to every later run

    ParBuilder() {
        // Copies the size once. Changing size_pt later resizes the runs that follow but leaves
        // config.font_size at 10pt.
        config.font_size = Abs::pt(size_pt);
        config.hyphenate = false;
    }

    // A text run in the builder's family (then the CJK subset and DejaVu
    // Sans) and size, with `lang` and optionally `region`.
    ParBuilder& run(std::string_view s, std::string_view lang = "en", std::string_view region = {}) {
        std::vector<StyleEntry> entries{
            text_entry(kTextFontField, FontList{{FontFamily{Str(family), std::nullopt},
                                                 FontFamily{Str("noto sans cjk sc"), std::nullopt},
                                                 FontFamily{Str("dejavu sans"), std::nullopt}}}),
            text_entry(kTextSizeField, TextSize{Length{Abs::pt(size_pt), Em::zero()}}),
            text_entry(kTextLangField, lang_code(lang))};
        // Copied rather than moved, because later runs need the same entries again.
        for (const StyleEntry& e : extra_styles) entries.push_back(e);
        if (!region.empty()) entries.push_back(text_entry(kTextRegionField, std::optional<Region>(region_code(region))));
        chains.push_back(std::make_unique<TestChain>(std::vector<std::vector<StyleEntry>>{std::move(entries)}));
        text += s;
        // The length is in bytes, not characters: "naïve" counts 6 in UTF-8. The segment lengths
        // have to add up to the size of text.
        segments.emplace_back(TextSegment{static_cast<uint32_t>(s.size()), chains.back()->get()});
        return *this;
    }
    ParBuilder& item(ParItem item) {
        // The item's text must be taken before the item is moved into the segments on the next
        // line.
        text += par_item_text(item);
        segments.emplace_back(std::move(item));
        return *this;
    }
    ParBuilder& frame(double width_pt = 3, double height_pt = 3) {
        return item(ParItem(InlineFrame{frame_new(Size{Abs::pt(width_pt), Abs::pt(height_pt)}), StyleChain()}));
    }
    ParBuilder& spacing(double pt, bool weak) { return item(ParItem(AbsoluteSpacing{Abs::pt(pt), weak})); }

    ParBuilder& justify(bool on = true) {
        config.justify = on;
        return *this;
    }
    ParBuilder& hyphenate(bool on = true) {
        config.hyphenate = on;
        return *this;
    }
    ParBuilder& lang(std::string_view code) {
        config.lang = lang_code(code);
        return *this;
    }
    // Tracking limits for the runs that follow and the paragraph.
    ParBuilder& tracking(double min_em, double max_em) {
        JustificationLimits limits;
        limits.tracking = Limits<Length>{Length{Abs::zero(), Em::of(min_em)}, Length{Abs::zero(), Em::of(max_em)}};
        // Goes into the styles of later runs only, so call this before run; runs already added
        // keep their limits, though the change to config below applies to the whole paragraph.
        extra_styles.push_back(StyleEntry(
            Property{&ParElem::kElement, kParJustificationLimitsField, PropertyValue::of(limits), Span::detached()}));
        config.justification_limits.tracking = *limits.tracking;
        return *this;
    }
    ParBuilder& optimized(bool on = true) {
        config.linebreaks = on ? Linebreaks::Optimized : Linebreaks::Simple;
        return *this;
    }

    // Moves the segments out while text stays, so a second call would pass text without its
    // segments. Call it once per builder.
    PreparedParagraph prepare() { return prepare_paragraph(host.engine, config, text, std::move(segments), {}); }
};

} // namespace glyve::testing
