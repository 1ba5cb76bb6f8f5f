/*
 * Puts line numbers into the margin of a finished column in two passes. The first walks the
 * markers from top to bottom, lays out a number for each one that is not too close to the last,
 * and records the widest. The second turns margin, clearance and alignment into a position and
 * pushes the frames, which must wait until that width is known. A counter reset, where due, goes
 * in before both.
 */
#include "glyve-layout/src/flow/line_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "glyve-layout/src/flow/compose.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Lines closer than this to the number above share it.
constexpr double kLineNumberMinHeight = 127.0;

// Reset, step and display must all use this one key, or the number shown would not be the one
// being counted.
CounterKey line_counter_key() { return CounterKey{Selector::elem(ParLineMarker::kElement)}; }

// A number laid out but not yet placed; `y` is its marker's offset in raw units, and `marker` is
// kept for its margin settings.
struct KeptNumber {
    double y = 0;
    Content marker;
    Frame frame;
};

// The margin as a physical side: start is left, end is right.
ResolvedAlignment line_number_side(OuterHAlignment margin, Dir dir) {
    const bool positive = dir_is_positive(dir);
    switch (margin) {
        case OuterHAlignment::Left: return ResolvedAlignment::Start;
        case OuterHAlignment::Right: return ResolvedAlignment::End;
        case OuterHAlignment::Start: return positive ? ResolvedAlignment::Start : ResolvedAlignment::End;
        case OuterHAlignment::End: return positive ? ResolvedAlignment::End : ResolvedAlignment::Start;
    }
    glyve_fault("internal error: entered unreachable code");
}

// Turns an infinite or NaN value into 0, so that no such coordinate reaches the frame.
double line_number_finite(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

std::vector<std::pair<double, Content>> find_line_markers(const Frame& frame) {
    return find_frame_starts(frame, ParLineMarker::kElement);
}

SourceResult<std::monostate> place_line_numbers(Engine& engine, const FlowConfig& config,
                                                const FlowLineNumbers& numbers, const Locator& locator,
                                                std::size_t column, Frame& frame, LineNumberLayoutFn layout) {
    if (!layout) layout = &layout_frame;
    SplitLocator split(locator);
    const StyleChain styles = config.shared;

    // Runs before the check for markers, so a page whose first column has no numbered line still
    // restarts the count.
    if (column == 0 && numbers.scope == LineNumberingScope::Page) {
        CounterState zero;
        zero.push_back(0);
        const Content reset = counter_update_new(line_counter_key(), CounterUpdate{zero}, Span::detached());
        Locator child = split.child(flow_unit_key());
        Frame laid = TRY(layout(engine, reset, child, styles, LayoutRegion{Size{}, Axes<bool>{false, false}}));
        frame_push_frame(frame, Point{}, std::move(laid));
    }

    std::vector<std::pair<double, Content>> markers = find_line_markers(frame);
    if (markers.empty()) return std::monostate{};
    // Counters step in the order of layout, so numbers must follow height, not item order. Being
    // stable, the sort lets the earlier item win at equal heights.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    const double inf = std::numeric_limits<double>::infinity();
    const LayoutRegion unbounded{Size{Abs::from_raw(inf), Abs::from_raw(inf)}, Axes<bool>{false, false}};
    std::vector<KeptNumber> kept;
    double max_width = 0;
    std::optional<double> previous_bottom;
    for (auto& [y, marker] : markers) {
        // Only numbers that were kept move this bound, so a run of skipped markers cannot push it
        // further down. A marker exactly at the bound gets its own number.
        if (previous_bottom && y < *previous_bottom) continue;
        const ParLineMarker::Fields& f = content_fields<ParLineMarker>(marker);
        ContentList pieces;
        // The step comes before the display, so after a reset to 0 the first number shows 1.
        pieces.push_back(counter_update_new(line_counter_key(), CounterUpdate{std::size_t{1}}, Span::detached()));
        pieces.push_back(
            counter_display_new(line_counter_key(), Smart<Numbering>::custom(f.numbering), false, Span::detached()));
        const Content number = content_sequence_from_vec(std::move(pieces));
        Locator child = split.child(flow_unit_key());
        Frame laid = TRY(layout(engine, number, child, styles, unbounded));
        const double lift = laid.baseline ? laid.baseline->to_raw() : laid.size.height.to_raw();
        // Moves the contents up so that their baseline, or the bottom edge if there is none, lies
        // on the marker's `y`.
        frame_translate(laid, Point{Abs::zero(), Abs::from_raw(-lift)});
        previous_bottom = y + std::max(laid.size.height.to_raw(), kLineNumberMinHeight);
        max_width = std::max(max_width, laid.size.width.to_raw());
        kept.push_back(KeptNumber{y, marker, std::move(laid)});
    }

    const Dir dir = text_dir_in_chain(styles);
    // Overrides the marker's own margin: with two columns, the one at index 1 is numbered at its
    // end.
    const bool last_of_several = config.columns.count >= 2 && column + 1 == config.columns.count;
    const double width = frame.size.width.to_raw();
    for (KeptNumber& number : kept) {
        const ParLineMarker::Fields& f = content_fields<ParLineMarker>(number.marker);
        const OuterHAlignment margin = last_of_several ? OuterHAlignment::End : f.number_margin;
        const ResolvedAlignment side = line_number_side(margin, dir);
        const double clearance = f.number_clearance.is_custom()
                                     ? line_number_finite(resolve_length(styles, f.number_clearance.get()).to_raw())
                                     : numbers.default_clearance.to_raw();
        // The numbers form one block as wide as the widest. With 10pt clearance and widths 5 and
        // 10, it starts at -20 on the left.
        const double x = side == ResolvedAlignment::Start ? -clearance - max_width : width + clearance;
        // By default numbers lean towards the text: on the left side they end at the gap, on the
        // right they start there.
        const ResolvedAlignment align =
            f.number_align.is_custom() ? halignment_resolve(f.number_align.get(), dir)
            : side == ResolvedAlignment::End ? ResolvedAlignment::Start
                                             : ResolvedAlignment::End;
        const double room = max_width - number.frame.size.width.to_raw();
        // In that block, the 5pt number has 5pt of room and moves by 5 to -15 when end-aligned, or
        // by 2.5 when centred.
        const double shift = align == ResolvedAlignment::Start ? 0.0 : align == ResolvedAlignment::Center ? room / 2 : room;
        frame_push_frame(frame, Point{Abs::from_raw(line_number_finite(x + shift)), Abs::from_raw(number.y)},
                         std::move(number.frame));
    }
    return std::monostate{};
}

} // namespace glyve
