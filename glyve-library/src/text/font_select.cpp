/*
 * Ranks fonts by building a small comparison key for each candidate and keeping the smallest in
 * one linear pass. The variant key comes from the style, stretch and weight distances, with
 * variation axes counted as ranges the font can reach. Selection within a family uses that key
 * alone; fallback first filters by coverage of one character and puts a likeness key ahead of it.
 * Replacement happens on a strictly better key, so list order settles full ties.
 */
#include "glyve-library/src/text/font_select.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

const FontAxis* find_axis(const FontInfo& info, uint32_t tag) {
    for (const FontAxis& a : info.axes)
        if (a.tag == tag) return &a;
    return nullptr;
}

// 0 for the same style, 1 between italic and oblique, 2 when exactly one side is upright.
uint8_t plain_style_distance(FontStyle font, FontStyle want) {
    if (font == want) return 0;
    if (font != FontStyle::Normal && want != FontStyle::Normal) return 1;
    return 2;
}

uint16_t truncate_u16(double v) {
    // Written as a negated test so that NaN also gives 0; converting NaN or an out-of-range double
    // to an integer is undefined.
    if (!(v > 0)) return 0;
    return v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
}

// The variant key: smaller is better, a variable font beats a static one.
struct VariantKey {
    FontVariantDistance d;
    bool variable;
    // The variable flag is consulted only when all three distances are equal, so it never
    // outweighs a closer static face.
    bool less(const VariantKey& o) const {
        return std::tie(d.style, d.stretch, d.weight) < std::tie(o.d.style, o.d.stretch, o.d.weight) ||
               (std::tie(d.style, d.stretch, d.weight) == std::tie(o.d.style, o.d.stretch, o.d.weight) && variable &&
                !o.variable);
    }
};

VariantKey variant_key(const FontInfo& info, FontVariant variant) {
    return VariantKey{font_variant_distance(info, variant), (info.flags & kFontVariable) != 0};
}

// Words shared from the start; names that differ in their first word share none.
std::size_t shared_leading_words(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> x = word_segments(a);
    const std::vector<std::string_view> y = word_segments(b);
    std::size_t n = 0;
    while (n < x.size() && n < y.size() && x[n] == y[n]) ++n;
    return n;
}

// How much a candidate resembles the font in use; the fields are compared in declaration order,
// and a smaller key is a better match.
struct LikeKey {
    bool mono_differs;
    bool serif_differs;
    std::size_t shared; // more is better
    std::size_t length; // shorter is better
    int compare(const LikeKey& o) const {
        // `shared` is swapped between the two tuples, which turns "more is better" into "less"
        // while the other fields keep their natural order.
        auto a = std::make_tuple(mono_differs, serif_differs, o.shared, length);
        auto b = std::make_tuple(o.mono_differs, o.serif_differs, shared, o.length);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
};

} // namespace

FontVariantDistance font_variant_distance(const FontInfo& info, FontVariant want) noexcept {
    FontVariantDistance d;
    const FontVariant have = info.variant;
    d.style = plain_style_distance(have.style, want.style);
    // With an `ital` axis an italic request is met exactly, and an oblique one is at most 1 away.
    // An upright request keeps the plain distance.
    if (find_axis(info, font_tag("ital"))) {
        if (want.style == FontStyle::Italic) d.style = 0;
        else if (want.style == FontStyle::Oblique) d.style = have.style == FontStyle::Oblique ? 0 : 1;
    }
    // Runs after the `ital` step and keeps a 0 found there, so a font with both axes still meets
    // an italic request exactly.
    if (find_axis(info, font_tag("slnt"))) {
        if (want.style == FontStyle::Oblique) d.style = 0;
        else if (want.style == FontStyle::Italic) d.style = d.style != 0 ? 1 : 0;
    }

    const double requested = want.stretch.value / 1000.0;
    if (const FontAxis* w = find_axis(info, font_tag("wdth"))) {
        auto thousandths = [](float percent) {
            double r = percent / 100.0;
            // `std::clamp` would let NaN through and the truncation would make it 0; zeroing it
            // first lets the clamp raise it to 0.5.
            if (std::isnan(r)) r = 0;
            return truncate_u16(std::clamp(r, 0.5, 2.0) * 1000.0);
        };
        const double lo = thousandths(w->min) / 1000.0;
        const double hi = thousandths(w->max) / 1000.0;
        // The upper bound is left out of the range test, but a request equal to it still gets 0
        // from the second difference. For a range of 0.75 to 1.0, a request of 1.25 gives min(0.5,
        // 0.25) = 0.25.
        d.stretch = (lo <= requested && requested < hi) ? 0 : std::min(std::abs(requested - lo), std::abs(requested - hi));
    } else {
        d.stretch = std::abs(have.stretch.value / 1000.0 - requested);
    }
    if (std::isnan(d.stretch)) d.stretch = 0;

    const uint16_t weight = want.weight.value;
    if (const FontAxis* w = find_axis(info, font_tag("wght"))) {
        // Bounds are held to 100-900 while the request is not, so asking 950 of an axis reaching
        // 1000 gives a distance of 50.
        const uint16_t lo = std::clamp<uint16_t>(truncate_u16(w->min), 100, 900);
        const uint16_t hi = std::clamp<uint16_t>(truncate_u16(w->max), 100, 900);
        d.weight = weight < lo ? uint16_t(lo - weight) : weight < hi ? 0 : uint16_t(weight - hi);
    } else {
        d.weight = uint16_t(std::abs(int(have.weight.value) - int(weight)));
    }
    return d;
}

std::optional<uint32_t> font_book_select_variant(const FontBook& book, std::string_view family, FontVariant variant) {
    const std::vector<uint32_t>* indices = book.family(family);
    if (!indices) return std::nullopt;
    std::optional<uint32_t> best;
    VariantKey best_key{};
    for (uint32_t i : *indices) {
        if (i >= book.infos().size()) continue;
        const VariantKey key = variant_key(book.infos()[i], variant);
        if (!best || key.less(best_key)) {
            best = i;
            best_key = key;
        }
    }
    return best;
}

std::optional<uint32_t> font_book_select_fallback(const FontBook& book, const FontInfo* like, FontVariant variant,
                                                  std::string_view text) {
    std::optional<char32_t> relevant;
    // Only the first character that is neither white space nor default-ignorable decides;
    // `decode_utf8` moves `pos` forward. Text without such a character selects nothing.
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8(text, pos);
        if (!is_white_space(c) && !is_default_ignorable(c)) {
            relevant = c;
            break;
        }
    }
    if (!relevant) return std::nullopt;

    std::optional<uint32_t> best;
    VariantKey best_variant{};
    LikeKey best_like{};
    const std::vector<FontInfo>& infos = book.infos();
    for (uint32_t i = 0; i < infos.size(); ++i) {
        const FontInfo& info = infos[i];
        if (!info.covers(*relevant)) continue;
        const VariantKey key = variant_key(info, variant);
        // Without a `like` font this stays zeroed and is left out of the comparison, so the
        // variant key alone ranks the candidates.
        LikeKey like_key{};
        if (like) {
            like_key = LikeKey{(info.flags & kFontMonospace) != (like->flags & kFontMonospace),
                               (info.flags & kFontSerif) != (like->flags & kFontSerif),
                               shared_leading_words(info.family, like->family), info.family.size()};
        }
        bool better = !best;
        if (!better) {
            const int c = like ? like_key.compare(best_like) : 0;
            better = c < 0 || (c == 0 && key.less(best_variant));
        }
        if (better) {
            best = i;
            best_variant = key;
            best_like = like_key;
        }
    }
    return best;
}

} // namespace glyve
