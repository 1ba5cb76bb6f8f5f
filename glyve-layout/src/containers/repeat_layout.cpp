/*
 * Fills a region's width with copies of one piece. The body is laid out once, then the number of
 * copies and the leftover width follow from the piece's width and the gap; the leftover either
 * widens the gaps or shifts the row by the alignment. The result has the region's width and the
 * piece's height and baseline.
 */
#include "glyve-layout/src/containers/repeat_layout.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// NaN (an infinite piece, a zero divisor) counts as 0.
double repeat_finite_or_zero(double v) noexcept { return std::isnan(v) ? 0.0 : v; }

} // namespace

SourceResult<Frame> layout_repeat_with(const Content& elem, Engine& engine, Locator& locator,
                                       const StyleChain& styles, const LayoutRegion& region, FlowFragmentFn flow) {
    const RepeatElem::Fields& f = content_fields<RepeatElem>(elem);
    Fragment laid = TRY(flow(engine, f.body, locator, styles, Regions::one(region.size, Axes<bool>{false, false})));
    // One region always gives one frame.
    if (laid.size() != 1) glyve_fault("expected exactly one frame");
    const Frame piece = std::move(laid.front());

    // Checked before the arithmetic below, which divides the width into copies and needs it
    // finite.
    const Size size{region.size.width, piece.size.height};
    if (!size.is_finite())
        return err(hinted_error_at(elem.span(), hinted_from_message("repeat with no size restrictions")));
    Frame out = frame_new(size);
    if (piece.baseline) out.baseline = piece.baseline;

    const Length gap_len = f.gap ? *f.gap : style_get<Length>(styles, RepeatElem::kElement, 1, Length{});
    const bool justify = f.justify ? *f.justify : style_get<bool>(styles, RepeatElem::kElement, 2, true);
    const double fill = size.width.to_raw();
    const double w = piece.size.width.to_raw();
    double gap = gap_len.abs.to_raw() + resolve_em(styles, gap_len.em).to_raw();
    // The last copy needs no gap after it, so one gap is added to the width. For 35pt and a 10pt
    // piece with no gap, 3 copies fit and 5pt remain, which justifying spreads as 2.5pt over each
    // of the two gaps.
    const double count = std::max(0.0, repeat_finite_or_zero(std::floor((fill + gap) / (w + gap))));
    const double remainder = repeat_finite_or_zero(std::fmod(fill + gap, w + gap));
    if (justify) gap += repeat_finite_or_zero(remainder / (count - 1.0));

    double offset = 0;
    // A single copy has no gap to widen, so the leftover goes to the alignment even when
    // justifying: a 20pt piece in 35pt is centred at 7.5pt.
    if (count == 1.0 || !justify) {
        const Alignment a = style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment);
        switch (alignment_resolve(a, styles).x) {
        case ResolvedAlignment::Start: break;
        case ResolvedAlignment::Center: offset = remainder / 2.0; break;
        case ResolvedAlignment::End: offset = remainder; break;
        }
    }
    if (w > 0) {
        // The count is limited as a double first, since converting a value too large for the
        // integer type is undefined; the cap on copies comes after.
        const std::size_t copies = std::min(static_cast<std::size_t>(std::min(count, 1e9)), kRepeatMaxCopies);
        for (std::size_t i = 0; i < copies; ++i) {
            frame_push_frame(out, Point{Abs::from_raw(offset), Abs::zero()}, piece);
            offset += w + gap;
        }
    }
    return out;
}

SourceResult<Frame> layout_repeat(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region) {
    return layout_repeat_with(elem, engine, locator, styles, region, &flow_layout_fragment);
}

} // namespace glyve
