#include "glyve-layout/src/inline/glyph_queries.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

bool any_of(char32_t c, std::initializer_list<char32_t> set) noexcept {
    return std::find(set.begin(), set.end(), c) != set.end();
}

bool is_space(char32_t c) noexcept { return c == U' ' || c == U'\u00A0' || c == U'\u3000'; }

} // namespace

// Every mark of the classes lies at U+2018 or above but the middle dot:
// Latin text leaves at the first comparison.
constexpr char32_t kFirstCjkMark = U'\u2018';

bool is_cjk_left_aligned_punctuation(const ShapedGlyph& g, CjkPunctStyle style) noexcept {
    const char32_t c = g.c;
    if (c < kFirstCjkMark) return false;
    if ((c == U'\u201D' || c == U'\u2019') &&
        g.x_advance.get() + g.adjustability.stretchability[1].get() == 1.0)
        return true;
    if ((style == CjkPunctStyle::Gb || style == CjkPunctStyle::Jis) &&
        any_of(c, {U'\uFF0C', U'\u3002', U'\uFF0E', U'\u3001', U'\uFF1A', U'\uFF1B'}))
        return true;
    if (style == CjkPunctStyle::Gb && any_of(c, {U'\uFF1F', U'\uFF01'})) return true;
    return any_of(c, {U'\u3009', U'\u300B', U'\u300D', U'\u300F', U'\u3011', U'\u3015', U'\u3017', U'\uFF09',
                      U'\uFF3D', U'\uFF5D'});
}

bool is_cjk_right_aligned_punctuation(const ShapedGlyph& g) noexcept {
    const char32_t c = g.c;
    if (c < kFirstCjkMark) return false;
    if ((c == U'\u201C' || c == U'\u2018') && g.x_advance.get() + g.adjustability.stretchability[0].get() == 1.0)
        return true;
    return any_of(c, {U'\uFF08', U'\uFF3B', U'\uFF5B', U'\u3008', U'\u300A', U'\u300C', U'\u300E', U'\u3010',
                      U'\u3014', U'\u3016'});
}

bool is_cjk_center_aligned_punctuation(const ShapedGlyph& g, CjkPunctStyle style) noexcept {
    const char32_t c = g.c;
    if (c < kFirstCjkMark) return c == U'\u00B7';
    if (style == CjkPunctStyle::Cns &&
        any_of(c, {U'\uFF0C', U'\u3002', U'\uFF0E', U'\u3001', U'\uFF1A', U'\uFF1B'}))
        return true;
    return c == U'\u30FB' || c == U'\u00B7';
}

bool is_cjk_punctuation(const ShapedGlyph& g) noexcept {
    return is_cjk_left_aligned_punctuation(g, CjkPunctStyle::Gb) || is_cjk_right_aligned_punctuation(g) ||
           is_cjk_center_aligned_punctuation(g, CjkPunctStyle::Gb);
}

bool is_cj_glyph(const ShapedGlyph& g) noexcept {
    return g.script == kScriptHan || g.script == kScriptHiragana || g.script == kScriptKatakana || g.c == U'\u30FC';
}

bool is_cj_or_cjk_punctuation(const ShapedGlyph& g) noexcept {
    // Every CJK punctuation mark but the middle dot lies at U+2018 or above.
    if (g.c < U'\u2018' && g.c != U'\u00B7') return is_cj_glyph(g);
    return is_cj_glyph(g) || is_cjk_punctuation(g);
}

Adjustability base_adjustability(const ShapedGlyph& g, CjkPunctStyle style, const ResolvedJustificationLimits& limits,
                                 Abs size, bool cluster_end) {
    const double w = g.x_advance.get();
    const double s = size.to_raw();
    // An absolute part in em of the text size.
    auto per_size = [&](Abs a) { return finite_or_zero(a.to_raw() / s); };
    const Length& t_min = limits.tracking.min;
    const Length& t_max = limits.tracking.max;
    Adjustability adj;
    if (is_space(g.c)) {
        const Rel& lo = limits.spacing.min;
        const Rel& hi = limits.spacing.max;
        double stretch = finite_or_zero(w * (hi.rel.get() - 1)) + per_size(Abs{hi.abs.abs.raw + t_max.abs.raw}) +
                         hi.abs.em.get() + t_max.em.get();
        double shrink = finite_or_zero(w * (1 - lo.rel.get())) - per_size(Abs{lo.abs.abs.raw + t_min.abs.raw}) -
                        (lo.abs.em.get() + t_min.em.get());
        if (std::isnan(stretch) || std::isnan(shrink)) glyve_fault("float is NaN");
        stretch = std::max(stretch, 0.0);
        shrink = std::min(shrink, 0.75 * w);
        adj.stretchability = {Em::zero(), Em::of(stretch)};
        adj.shrinkability = {Em::zero(), Em::of(shrink)};
    } else if (is_cjk_left_aligned_punctuation(g, style)) {
        adj.shrinkability = {Em::zero(), Em::of(w / 2)};
    } else if (is_cjk_right_aligned_punctuation(g)) {
        adj.shrinkability = {Em::of(w / 2), Em::zero()};
    } else if (is_cjk_center_aligned_punctuation(g, style)) {
        adj.shrinkability = {Em::of(w / 4), Em::of(w / 4)};
    } else if (cluster_end) {
        double stretch = t_max.em.get() + per_size(t_max.abs);
        double shrink = -t_min.em.get() - per_size(t_min.abs);
        if (std::isnan(stretch) || std::isnan(shrink)) glyve_fault("float is NaN");
        stretch = std::max(stretch, 0.0);
        shrink = std::min(shrink, 0.75 * w);
        adj.stretchability = {Em::zero(), Em::of(stretch)};
        adj.shrinkability = {Em::zero(), Em::of(shrink)};
    }
    return adj;
}

std::optional<std::size_t> find_safe_to_break(const ShapedText& text, std::size_t text_index) {
    const std::span<const ShapedGlyph> glyphs = text.glyphs();
    const bool ltr = text.is_ltr();
    const std::size_t n = glyphs.size();
    if (text_index == text.base) return ltr ? 0 : n;
    if (text_index == text.base + text.text.size()) return ltr ? n : 0;
    if (n == 0) return std::nullopt;
    if (text_index < text.base || text_index > text.base + text.text.size())
        glyve_fault("a break offset outside the shaped text");

    // Binary search by range start: ascending left to right, descending
    // otherwise. `i` is the insertion point when nothing starts there.
    // The glyphs of a long text spread over many cache lines, so the search
    // is narrowed first around the glyph the byte's share of the text
    // points at, widening in doubling steps: a few nearby probes instead of
    // a dozen scattered ones.
    const auto before = [&](std::size_t k) {
        const std::size_t start = glyphs[k].range_start;
        return ltr ? start < text_index : start > text_index;
    };
    const std::size_t share = (text_index - text.base) * n / text.text.size();
    const std::size_t guess = std::min(n - 1, ltr ? share : n - 1 - std::min(share, n - 1));
    std::size_t lo = 0;
    std::size_t hi = n;
    if (before(guess)) {
        lo = guess + 1;
        for (std::size_t step = 1; guess + step < n; step *= 2) {
            if (!before(guess + step)) {
                hi = guess + step + 1;
                break;
            }
            lo = guess + step + 1;
        }
    } else {
        hi = guess + 1;
        for (std::size_t step = 1; step <= guess; step *= 2) {
            if (before(guess - step)) {
                lo = guess - step + 1;
                break;
            }
            hi = guess - step + 1;
        }
    }
    bool found = false;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t start = glyphs[mid].range_start;
        if (start == text_index) {
            lo = mid;
            found = true;
            break;
        }
        if ((start < text_index) == ltr) lo = mid + 1;
        else hi = mid;
    }
    std::size_t i = lo;
    if (!found) {
        const std::string_view rest = text.text.substr(text_index - text.base);
        if (i > 0 && glyphs[i - 1].range_end == text_index && !rest.empty() && rest.front() == '\n') return i;
        return std::nullopt;
    }
    // The first glyph of the cluster in text order decides.
    if (ltr) {
        while (i > 0 && glyphs[i - 1].range_start == glyphs[i].range_start) --i;
    } else {
        while (i + 1 < n && glyphs[i + 1].range_start == glyphs[i].range_start) ++i;
    }
    if (!glyphs[i].safe_to_break) return std::nullopt;
    return ltr ? i : i + 1;
}

namespace {

// Steps on from glyph `hint` to the first glyph at or after `at`, over at
// most a few glyphs; true with the answer in `found` when it got there.
template <class StartOf, class SafeAt>
bool step_to_cluster(std::size_t n, std::size_t at, std::size_t& hint, StartOf start_of, SafeAt safe_at,
                     std::optional<std::size_t>& found) {
    constexpr std::size_t kSteps = 32;
    std::size_t i = hint;
    if (i >= n || start_of(i) > at) return false;
    for (const std::size_t stop = std::min(n, i + kSteps); i < stop; ++i) {
        const std::size_t start = start_of(i);
        if (start < at) continue;
        if (start > at) return false;
        hint = i;
        if (safe_at(i)) found = i;
        return true;
    }
    return false;
}

} // namespace

std::optional<std::size_t> find_safe_to_break_from(const ShapedText& text, std::size_t text_index, std::size_t& hint) {
    // A left-to-right text's clusters ascend: stepping on from a glyph at
    // or before the offset, the first glyph at or after it is the first of
    // its cluster when one starts there. Other offsets, the text's ends and
    // offsets a long way on are left to the search.
    if (text.is_ltr() && text_index > text.base && text_index < text.base + text.text.size()) {
        const std::size_t n = text.len();
        std::optional<std::size_t> found;
        bool stepped = false;
        if (text.buffer && text.buffer->sealed) {
            const GlyphBuffer& b = *text.buffer;
            const std::size_t first = text.begin;
            stepped = step_to_cluster(
                n, text_index, hint, [&](std::size_t i) { return std::size_t{sealed_cluster_start(b, first + i)}; },
                [&](std::size_t i) { return (b.cluster_starts[first + i] & GlyphBuffer::kSafeBit) != 0; }, found);
        } else {
            const std::span<const ShapedGlyph> glyphs = text.glyphs();
            stepped = step_to_cluster(
                n, text_index, hint, [&](std::size_t i) { return std::size_t{glyphs[i].range_start}; },
                [&](std::size_t i) { return glyphs[i].safe_to_break; }, found);
        }
        if (stepped) return found;
    }
    const std::optional<std::size_t> found = find_safe_to_break(text, text_index);
    if (found && text.is_ltr() && *found < text.len()) hint = *found;
    return found;
}

uint8_t text_shift_class(const StyleChain& styles) {
    const std::optional<ShiftSettings> shift = style_get_shift_settings(styles);
    return shift ? static_cast<uint8_t>(shift->kind) : 2;
}

std::optional<ParagraphGlyph> ParagraphGlyphs::next() {
    while (true) {
        if (cursor_ != stop_) return ParagraphGlyph{cursor_++, shift_};
        if (item_ >= items_.size()) return std::nullopt;
        ParItem& item = items_[item_++].item;
        if (std::holds_alternative<TagMarker>(item)) continue;
        auto* run = std::get_if<TextRun>(&item);
        if (!run) return ParagraphGlyph{nullptr, 2};
        ShapedText& text = run->shaped;
        shift_ = text_shift_class(text.styles);
        if (text.len() == 0) continue;
        // Made owned once; later calls find it unique. The glyphs change in
        // place, so the sums are rebuilt by the writer's reseal.
        std::vector<ShapedGlyph>& glyphs = text.buffer.is_unique() ? text.buffer->glyphs : copy_glyphs(text);
        cursor_ = glyphs.data() + text.begin;
        stop_ = glyphs.data() + text.end;
    }
}

} // namespace glyve
