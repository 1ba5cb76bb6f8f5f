/*
 * Decides which document pages a PDF holds and works out the size, trim box and label of each. The
 * selection has to be made first, because labels depend on whether it left pages out. The settings
 * of a page then combine the three results. A size that is not finite is an error, while a trim
 * box or label that cannot be expressed is simply absent.
 */
#include "glyve-pdf/src/page.hpp"

#include <cmath>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/foundations/internal_error.hpp"
#include "glyve-pdf/src/util.hpp"

namespace glyve {

namespace {

// Points of a raw sum as a float: NaN is 0, and beyond the float range it
// is infinite.
float page_extent(double raw) {
    const float v = writer_pt(raw);
    // Infinite values skip the lower limit so that page_settings can still reject them; the limit
    // alone would turn negative infinity into 3.
    return std::isfinite(v) ? std::max(v, 3.0f) : v;
}

// Coordinates start at the corner of the bleed: with 10 pt of bleed around a 100 by 200 pt frame
// the box is 10, 10, 110, 210.
std::optional<pdfw::Rect> trim_box(const Page& page) {
    if (page.bleed.is_zero()) return std::nullopt;
    const float left = writer_pt(page.bleed.left.to_raw());
    const float top = writer_pt(page.bleed.top.to_raw());
    const float right = writer_pt(page.bleed.left.to_raw() + page.frame.size.width.to_raw());
    const float bottom = writer_pt(page.bleed.top.to_raw() + page.frame.size.height.to_raw());
    for (float v : {left, top, right, bottom}) {
        if (!std::isfinite(v)) return std::nullopt;
    }
    if (left > right || top > bottom) return std::nullopt;
    constexpr float kMax = std::numeric_limits<float>::max();
    // Two finite sides can still lie too far apart for a float: from -3e38 to 3e38 the width
    // overflows to infinity.
    if (!(right - left < kMax) || !(bottom - top < kMax)) return std::nullopt;
    return pdfw::Rect{left, top, right, bottom};
}

std::optional<pdfw::LabelStyle> label_style(NumeralSystem kind, std::size_t n) {
    switch (kind) {
    case NumeralSystem::Arabic: return pdfw::LabelStyle::Decimal;
    case NumeralSystem::LowerRoman: return pdfw::LabelStyle::LowerRoman;
    case NumeralSystem::UpperRoman: return pdfw::LabelStyle::UpperRoman;
    // PDF's letters run a, …, z, aa, …, while the pattern counts a, …, z,
    // aa, ab: they agree only on the first 26.
    case NumeralSystem::LowerLatin: return n <= 26 ? std::optional(pdfw::LabelStyle::LowerAlpha) : std::nullopt;
    case NumeralSystem::UpperLatin: return n <= 26 ? std::optional(pdfw::LabelStyle::UpperAlpha) : std::nullopt;
    default: return std::nullopt;
    }
}

// A start of 0 or one beyond 32 bits cannot be stored, so none is given.
std::optional<uint32_t> label_start(uint64_t n) {
    if (n < 1 || n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(n);
}

} // namespace

// For four pages and the range 2 to 3 the map is left out, 0, 1, left out, with a count of 2.
PageSelection select_pages(std::size_t page_count, std::span<const PageRange> ranges) {
    PageSelection out;
    out.pdf_index.reserve(page_count);
    for (std::size_t i = 0; i < page_count; ++i) {
        const uint64_t number = i + 1;
        bool selected = ranges.empty();
        for (const PageRange& r : ranges) selected = selected || r.contains(number);
        if (selected) {
            // The pages left out so far are the shift between document and PDF index, so the count
            // must be raised after its page is handled.
            out.pdf_index.push_back(static_cast<uint32_t>(i - out.left_out));
        } else {
            out.pdf_index.push_back(PageSelection::kLeftOut);
            ++out.left_out;
        }
    }
    return out;
}

std::optional<pdfw::PageLabel> page_label(const Page& page, std::size_t index, const PageSelection& selection) {
    const uint64_t n = page.number;
    if (page.numbering && page.numbering->is_pattern() && page.numbering->pattern().pieces.size() > 0) {
        const NumberingPattern& pattern = page.numbering->pattern();
        const NumberingPiece& first = pattern.pieces[0];
        const std::optional<pdfw::LabelStyle> style = label_style(first.kind, n);
        // A PDF label is a prefix followed by a number and has no place for text after it. A
        // pattern such as "1." is therefore written out whole, and page 3 gets the fixed prefix
        // "3." without a style.
        if (!pattern.suffix.empty() || !style) {
            const uint64_t numbers[] = {n};
            Result<std::string, Str> text = numbering_pattern_write(pattern, numbers);
            if (!text) return std::nullopt;
            return pdfw::PageLabel{std::nullopt, std::move(text).value(), std::nullopt};
        }
        pdfw::PageLabel label{style, std::nullopt, label_start(n)};
        if (!first.prefix.empty()) label.prefix = std::string(first.prefix.view());
        return label;
    }
    // Viewers count pages from 1 on their own, which is right as long as no page is missing.
    // Otherwise the label keeps the document position: index 4 shows as 5 wherever it lands in the
    // PDF.
    if (selection.left_out == 0) return std::nullopt;
    return pdfw::PageLabel{pdfw::LabelStyle::Decimal, std::nullopt, label_start(uint64_t(index) + 1)};
}

SourceResult<pdfw::PageSettings> page_settings(const Page& page, std::size_t index, const PageSelection& selection) {
    pdfw::PageSettings settings;
    settings.width = page_extent(page.bleed.left.to_raw() + page.frame.size.width.to_raw() + page.bleed.right.to_raw());
    settings.height =
        page_extent(page.bleed.top.to_raw() + page.frame.size.height.to_raw() + page.bleed.bottom.to_raw());
    if (!std::isfinite(settings.width) || !std::isfinite(settings.height)) {
        return err(hinted_error_at(Span::detached(), internal_error("invalid page size")));
    }
    settings.trim_box = trim_box(page);
    settings.label = page_label(page, index, selection);
    return settings;
}

} // namespace glyve
