/*
 * Turns one piece of shaped text into a frame of positioned text items. The glyphs to draw are
 * chosen first, then the top and bottom edges are measured to fix the height and baseline, and
 * then the glyphs are cut into runs that are justified, placed from left to right and decorated.
 * Width is counted over the kept glyphs alone, while trimmed glyphs are drawn but hang outside it.
 * The link and hiding come last, since they act on the finished frame.
 */
#include "glyve-layout/src/inline/text_frame.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/inline/decorate.hpp"
#include "glyve-layout/src/inline/hyphen.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/shapes/box_geometry.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/deco/decoration.hpp"
#include "glyve-library/src/text/edges.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// The most bytes a glyph's range can reach into its item's text.
constexpr std::size_t kMaxRunBytes = 0xFFFF;

// Clamps instead of wrapping: 70000 becomes 65535, where a plain cast would give 4464.
uint16_t saturate_u16(std::size_t v) noexcept { return static_cast<uint16_t>(std::min<std::size_t>(v, 0xFFFF)); }

bool char_boundary(std::string_view s, std::size_t at) noexcept {
    // UTF-8 continuation bytes have the top bits 10. In "é", two bytes long, offset 0 is a
    // boundary and 1 is not; the end of the text counts as one.
    return at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80;
}

// Turns NaN and infinities into 0, so that one bad advance cannot spread through the running sums.
double tf_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// The glyphs of the buffer that stand for bytes of the text: the kept
// range widened by the trimmed glyphs around it, never by glyphs a line
// cut away (those lie outside the text).
struct DrawnRange {
    uint32_t begin = 0;
    uint32_t end = 0;
};

DrawnRange drawn_range(const ShapedText& text) {
    const std::span<const ShapedGlyph> all = text.all_glyphs();
    // Glyph ranges count from the same origin as base, not from the start of this text. With base
    // 10 and 6 bytes of text, a trimmed space at 15..16 is taken in, while a glyph at 16..17 ends
    // the walk.
    const std::size_t lo = text.base, hi = text.base + text.text.size();
    const auto inside = [&](const ShapedGlyph& g) { return g.range_start >= lo && g.range_end <= hi; };
    DrawnRange r{text.begin, text.end};
    while (r.begin > 0 && inside(all[r.begin - 1])) --r.begin;
    while (r.end < all.size() && inside(all[r.end])) ++r.end;
    return r;
}

// The text's measure over the kept glyphs: the largest top and bottom.
// `font` is left with the handle of the last glyph's font, which the first
// run takes over: a handle made counts up a font that every page worker
// shares.
std::pair<double, double> measure_text(const ShapedText& text, Engine& engine, const TopEdge& top_edge,
                                       const BottomEdge& bottom_edge, Abs size, bool no_glyphs,
                                       std::optional<Font>& font) {
    double top = 0, bottom = 0;
    // Without glyphs the height comes from the first family that yields a font, so empty text
    // still gets a line's height; if none does, both edges are 0.
    if (no_glyphs) {
        const FontFamilies families = style_get_text_fonts(text.styles);
        const FontVariations variations = text_variations_in(text.styles);
        for (std::size_t i = 0; i < families.size(); ++i) {
            const std::optional<Font> font = family_font(engine, families[i], text.variant, variations, size);
            if (!font) continue;
            EdgeBounds none{};
            const auto [t, b] = text_edge_resolve(*font, top_edge, bottom_edge, none, size);
            return {t.to_raw(), b.to_raw()};
        }
        return {0.0, 0.0};
    }
    const FontRecord* last = nullptr;
    for (const ShapedGlyph& g : text.glyphs()) {
        // A new handle is made only when the font record changes from one glyph to the next.
        if (g.font != last) {
            font = shaped_glyph_font(g);
            last = g.font;
        }
        EdgeBounds bounds = EdgeGlyph{g.glyph_id, std::nullopt};
        const auto [t, b] = text_edge_resolve(*font, top_edge, bottom_edge, bounds, size);
        GLV_ASSERT(!std::isnan(t.to_raw()) && !std::isnan(b.to_raw()), "float is NaN");
        // Both maxima start at 0, so a glyph with a negative edge never shrinks the frame.
        top = std::max(top, t.to_raw());
        bottom = std::max(bottom, b.to_raw());
    }
    return {top, bottom};
}

bool same_run(const ShapedGlyph& first, const ShapedGlyph& g) noexcept {
    if (g.y_offset.get() != first.y_offset.get() || g.size.to_raw() != first.size.to_raw()) return false;
    // Comparing record pointers is the cheap test; handles are made and compared only when the
    // pointers differ, as separate records may still hold equal fonts.
    return g.font == first.font || shaped_glyph_font(g) == shaped_glyph_font(first);
}

} // namespace

Frame shaped_text_build_frame(const ShapedText& text, Engine& engine, SpanCursor& spans, double justify_ratio,
                              Abs extra_per_justifiable) {
    const StyleChain& styles = text.styles;
    const Abs size = resolve_text_size(styles);
    const TopEdge top_edge = style_get<TopEdge>(styles, TextElem::kElement, kTextTopEdgeField, kDefaultTopEdge);
    const BottomEdge bottom_edge =
        style_get<BottomEdge>(styles, TextElem::kElement, kTextBottomEdgeField, kDefaultBottomEdge);

    const std::span<const ShapedGlyph> all = text.all_glyphs();
    const DrawnRange drawn = all.empty() ? DrawnRange{} : drawn_range(text);
    std::optional<Font> measured;
    const auto [top, bottom] =
        measure_text(text, engine, top_edge, bottom_edge, size, drawn.begin == drawn.end, measured);

    double width = 0;
    // Sums the advances before justification; what justification adds is collected in grown and
    // joins the width after the loop.
    for (const ShapedGlyph& g : text.glyphs()) width += tf_finite(g.x_advance.get() * g.size.to_raw());
    width = tf_finite(width);

    GLV_ASSERT(std::isfinite(top + bottom), "lengths never hold a non-number");
    Frame frame = frame_new(Size{Abs::from_raw(width), Abs::from_raw(top + bottom)});
    frame.baseline = Abs::from_raw(top);

    // Read once for all runs.
    const Abs shift =
        length_resolve_abs(style_get<Length>(styles, TextElem::kElement, kTextBaselineField, Length{}), styles);
    SmallVec<const Decoration*, 4> decorations;
    style_for_each_decoration(styles, [&](const Decoration& d) { decorations.push_back(&d); });
    const Paint fill = style_get_fill(styles);
    std::optional<FixedStroke> stroke;
    // The stroke may have unset parts, so it is completed once here and the result is copied into
    // each item.
    if (std::optional<Stroke> set = text_stroke_in(styles)) stroke = resolve_complete_stroke(std::move(*set), styles);
    const uint16_t span_offset =
        saturate_u16(style_get<TextSpanOffset>(styles, TextElem::kElement, kTextSpanOffsetField, TextSpanOffset{}).offset);

    // Only decorated text needs room to draw outlines in.
    std::optional<DecorateScratch> scratch;
    if (!decorations.empty()) scratch.emplace();
    // Trimmed glyphs before the kept ones (the trailing spaces of a
    // right-to-left line lie at its left end) hang off the frame's left
    // edge, so the kept glyphs start at 0 as the frame's width assumes.
    double offset = 0;
    // Two trimmed spaces of 0.25em at 10pt start the pen at -5, so the first kept glyph lands at
    // 0.
    for (uint32_t k = drawn.begin; k < text.begin && k < drawn.end; ++k)
        offset -= tf_finite(all[k].x_advance.get() * all[k].size.to_raw());
    offset = tf_finite(offset);
    double grown = 0;
    for (uint32_t i = drawn.begin; i < drawn.end;) {
        const ShapedGlyph& first = all[i];
        // The run: glyphs alike in font, offset and size, whose bytes stay
        // within 64 KiB of the run's first byte.
        std::size_t lo = first.range_start, hi = first.range_end;
        uint32_t j = i + 1;
        for (; j < drawn.end; ++j) {
            const ShapedGlyph& g = all[j];
            if (!same_run(first, g)) break;
            // Both ends can move, because bytes run backwards in right-to-left text: 10..12
            // followed by 4..6 gives 4..12. The new bounds are stored only if the span still fits,
            // as glyph ranges are kept in 16 bits relative to lo.
            const std::size_t nlo = std::min<std::size_t>(lo, g.range_start);
            const std::size_t nhi = std::max<std::size_t>(hi, g.range_end);
            if (nhi - nlo > kMaxRunBytes) break;
            lo = nlo;
            hi = nhi;
        }

        const double glyph_size = first.size.to_raw();
        // A positive y_offset raises the run: with top 8, no shift and an offset of 0.1em at size
        // 10, it sits at y = 7.
        const Point pos{Abs::from_raw(offset),
                        Abs::from_raw(tf_finite(top + shift.to_raw() - first.y_offset.get() * size.to_raw()))};

        std::optional<Font> font;
        // The swap empties measured, so one run at most reuses that handle and later runs in the
        // same font make their own.
        if (measured && measured->record() == first.font) font.swap(measured);
        else font = shaped_glyph_font(first);
        TextItem item{std::move(*font), first.size, fill, stroke, text.lang, text.region, Str(), {}};
        // Checked before the subtraction below, which would wrap around if lo were less than base.
        GLV_ASSERT(lo >= text.base && hi - text.base <= text.text.size(), "a run's bytes lie inside its text");
        const std::string_view bytes = text.text.substr(lo - text.base, hi - lo);
        GLV_ASSERT(char_boundary(text.text, lo - text.base) && char_boundary(text.text, hi - text.base),
                   "a run's text falls on character boundaries");
        item.text = Str(bytes);
        item.glyphs.reserve(j - i);
        for (uint32_t k = i; k < j; ++k) {
            const ShapedGlyph& g = all[k];
            double left = 0, right = 0;
            // Trimmed glyphs are not justified, since they lie outside the width being filled.
            if (k >= text.begin && k < text.end) {
                const auto& adj = justify_ratio < 0 ? g.adjustability.shrinkability : g.adjustability.stretchability;
                // At ratio 0.5, stretchability of 0.1em and 0.2em gives left 0.05em and right
                // 0.1em, 1.5pt more width at 10pt. A negative ratio uses the shrinkability and
                // makes both negative.
                left = tf_finite(justify_ratio * adj[0].get());
                right = tf_finite(justify_ratio * adj[1].get());
                // The extra is a length while advances are in ems, hence the division: 1pt at 10pt
                // is 0.1em. A zero glyph size would give a non-finite value, which becomes 0.
                if (g.is_justifiable) right += tf_finite(extra_per_justifiable.to_raw() / glyph_size);
            }
            grown += tf_finite((left + right) * glyph_size);
            Glyph out;
            out.id = g.glyph_id;
            out.x_advance = Em::of(g.x_advance.get() + left + right);
            // Only the left share shifts the glyph; the right share becomes space after it.
            out.x_offset = Em::of(g.x_offset.get() + left);
            out.range_start = saturate_u16(g.range_start - lo);
            out.range_end = saturate_u16(g.range_end - lo);
            const SpanCursor::Hit hit = spans.find(g.range_start);
            if (hit.span.is_detached()) {
                out.span = Span::detached();
                out.span_offset = span_offset;
            } else {
                out.span = hit.span;
                // An offset too large for 16 bits is dropped to 0 rather than clamped, and only
                // then is span_offset added: 70000 with 5 gives 5, whereas 65534 with 5 saturates
                // at 65535.
                const std::size_t within = hit.offset > 0xFFFF ? 0 : hit.offset;
                out.span_offset = saturate_u16(within + span_offset);
            }
            item.glyphs.push_back(out);
        }

        // Has to be taken before the push below, which may move the item away.
        const Abs item_width = text_item_width(item);
        if (decorations.empty()) {
            frame_push(frame, pos, FrameItem(std::move(item)));
        } else {
            // Pushes a copy, because each decoration still reads the item; scratch is set whenever
            // this branch runs.
            frame_push(frame, pos, FrameItem(item));
            for (const Decoration* d : decorations) decorate_text_item(frame, *d, item, item_width, shift, pos, *scratch);
        }
        // The item's advances already include justification, so the next run starts right after
        // the widened one.
        offset = tf_finite(offset + item_width.to_raw());
        i = j;
    }
    // Must come before the link is added, as the link area is computed from the frame's size.
    frame.size.width = Abs::from_raw(tf_finite(width + grown));

    const Abs leading = length_resolve_abs(par_leading_in(styles), styles);
    // Half the leading above and half below lets the link areas of neighbouring lines meet: with a
    // leading of 6, a frame 10 high gets a link area 16 high that starts at y = -3.
    const Abs half = Abs::from_raw(leading.to_raw() / 2);
    frame_add_active_link(frame, link_current_in(styles), Sides<Abs>{Abs::zero(), half, Abs::zero(), half});
    return frame;
}

} // namespace glyve
