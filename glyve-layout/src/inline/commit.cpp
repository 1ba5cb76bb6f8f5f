/*
 * Turns one built line into a frame. The free room is worked out first, then spent on shrinking,
 * stretching or fractional spacing, and what is left goes to alignment. Items are placed from left
 * to right while the line's height above and below the baseline is gathered; only then are their
 * vertical positions known, so the frames wait in a list and are pushed at the end in logical
 * order. The width test uses the same room calculation as the commit, so the two must change
 * together.
 */
#include "glyve-layout/src/inline/commit.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/inline/inline_box.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/inline/text_frame.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

namespace {

// Replaces infinity and NaN by 0, so an overflow or a division by zero cannot spread through the
// offsets that follow.
double commit_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// A frame waiting for its final position: x is still without the alignment, and y is missing
// because the line's tallest item may come later.
struct Placed {
    double x = 0;
    Frame frame;
    uint32_t logical_index = 0;
};

// The entry at the line's left (or right) end, tags skipped.
const LineEntry* outer_entry(const BuiltLine& line, bool left) {
    const std::size_t n = line.items.size();
    for (std::size_t k = 0; k < n; ++k) {
        const LineEntry& e = line.items[left ? k : n - 1 - k];
        // Only tags are passed over. A spacing at the end counts as the outer entry, and being no
        // text run it prevents hanging.
        if (!std::holds_alternative<TagMarker>(e.item())) return &e;
    }
    return nullptr;
}

// How far the run's outer glyph hangs into the margin; 0 unless the entry
// is a text run of direction `rtl` that may hang.
double hang_amount(const BuiltLine& line, const LineEntry* entry, bool rtl, bool left) {
    if (!entry) return 0;
    const auto* run = std::get_if<TextRun>(&entry->item());
    // Equal values mean that the run's direction is the opposite of the one asked for.
    if (!run || run->shaped.is_ltr() == rtl) return 0;
    const ShapedText& text = run->shaped;
    if (!style_get<bool>(text.styles, TextElem::kElement, kTextOverhangField, true)) return 0;
    if (line.items.size() < 2 && text.len() < 2) return 0;
    // Must come before front() and back(), which are undefined on an empty run.
    if (text.len() == 0) return 0;
    const ShapedGlyph& g = left ? text.glyphs().front() : text.glyphs().back();
    // The advance is relative to the font size: a full stop 0.25 wide at size 10 hangs by 0.8 ×
    // 0.25 × 10 = 2.
    return commit_finite(overhang_ratio(g.c) * g.x_advance.get() * g.size.to_raw());
}

struct LineRoom {
    double offset = 0;    // where the first item goes
    double remaining = 0; // the room left beside the items
};

LineRoom line_room(const ParConfig& config, const BuiltLine& line, Abs width) {
    const bool ltr = config.dir != Dir::Rtl;
    LineRoom room;
    room.remaining = commit_finite(width.to_raw() - line.width.to_raw() - config.hanging_indent.to_raw());
    // In a right-to-left paragraph the hanging indent is on the right, so it reduces the room but
    // does not move the start.
    room.offset = ltr ? config.hanging_indent.to_raw() : 0.0;
    // Hanging punctuation: an RTL run's first glyph on the left, an LTR
    // run's last glyph on the right.
    const double left_hang = hang_amount(line, outer_entry(line, true), true, true);
    // Hanging on the left moves the start into the margin, so the same amount is gained as room;
    // hanging on the right only adds room.
    room.offset = commit_finite(room.offset - left_hang);
    room.remaining = commit_finite(room.remaining + left_hang);
    room.remaining = commit_finite(room.remaining + hang_amount(line, outer_entry(line, false), false, false));
    return room;
}

} // namespace

// Negative room rules a line out because its shrinking depends on the width: −3 over a
// shrinkability of 6 gives −0.5, while one unit more of width gives −0.33.
bool line_commit_width_free(const PreparedParagraph& p, const BuiltLine& line, Abs width) {
    const ParConfig& config = *p.config;
    // Room left over moves nothing at the start, and more of it neither
    // shrinks nor stretches a line that is not justified; fractions and
    // the line markers are the only other readers of the width.
    return config.align == ResolvedAlignment::Start && !line.justify && line.m.fractions.get() == 0 &&
           !config.numbering_marker && line_room(config, line, width).remaining >= 0;
}

double overhang_ratio(char32_t c) noexcept {
    switch (c) {
    case U'\u2013':
    case U'\u2014': return 0.2;
    case U'-':
    case U'\u00AD': return 0.55;
    case U'.':
    case U',': return 0.8;
    case U':':
    case U';': return 0.3;
    case U'\u060C':
    case U'\u06D4': return 0.4;
    default: return 0;
    }
}

// Fails only when the layout of a fractional box fails, and the frames placed so far are then
// discarded. Boxes use the locator stored with them; the one passed in serves the line marker
// alone.
SourceResult<Frame> line_commit_frame(Engine& engine, const PreparedParagraph& p, const BuiltLine& line, Abs width,
                                      Abs full, SplitLocator& locator) {
    const ParConfig& config = *p.config;
    const LineRoom room = line_room(config, line, width);
    double remaining = room.remaining;
    double offset = room.offset;

    const double fr = line.m.fractions.get();
    const double shrink = line.m.shrinkability.to_raw();
    const double stretch = line.m.stretchability.to_raw();
    double justify_ratio = 0;
    double extra = 0;
    // With −3 of room and a shrinkability of 6 the ratio is −0.5 and the room becomes 0. With a
    // shrinkability of 2 the ratio stops at −1 and the line still overflows by 1.
    if (remaining < 0 && shrink > 0) {
        justify_ratio = std::max(commit_finite(remaining / shrink), -1.0);
        remaining = std::min(remaining + shrink, 0.0);
    } else if (line.justify && fr == 0) {
        // With 10 of room, a stretchability of 4 and 3 justifiable glyphs, the ratio stops at 1, 6
        // is left and each glyph gets 2 extra. The ratio has to be taken before the room is
        // reduced.
        if (stretch > 0) {
            justify_ratio = std::min(commit_finite(remaining / stretch), 1.0);
            remaining = std::max(remaining - stretch, 0.0);
        }
        // Without justifiable glyphs the rest stays in the room and is used by the alignment.
        if (line.m.justifiables > 0 && remaining > 0) {
            extra = commit_finite(remaining / static_cast<double>(line.m.justifiables));
            remaining = 0;
        }
    }

    SpanCursor spans(p.spans, p.span_starts);
    SmallVec<Placed, 16> placed;
    double top = 0, bottom = 0;
    // A frame without a baseline stands on the line with its full height. One 10 high with its
    // baseline at 8 and one 6 high without a baseline give top 8 and bottom 2.
    const auto place = [&](Frame frame, uint32_t index) {
        const double h = frame.size.height.to_raw();
        const double b = frame.baseline ? frame.baseline->to_raw() : h;
        top = std::max(top, b);
        bottom = std::max(bottom, commit_finite(h - b));
        const double w = frame.size.width.to_raw();
        placed.push_back(Placed{offset, std::move(frame), index});
        offset = commit_finite(offset + w);
    };

    for (const LineEntry& entry : line.items) {
        const ParItem& item = entry.item();
        // The case numbers follow the order of the alternatives in ParItem. If that order changes,
        // these must change too, or std::get throws.
        switch (item.index()) {
        case 0: // TextRun
            place(shaped_text_build_frame(std::get<TextRun>(item).shaped, engine, spans, justify_ratio,
                                          Abs::from_raw(extra)),
                  entry.logical_index);
            break;
        case 1: // AbsoluteSpacing
            // The amount can be negative, as for the hanging indent taken back on a first line,
            // and then moves the next item to the left.
            offset = commit_finite(offset + std::get<AbsoluteSpacing>(item).amount.to_raw());
            break;
        case 2: { // FractionalSpacing
            const FractionalSpacing& spacing = std::get<FractionalSpacing>(item);
            // The room is not reduced inside the loop, so shares do not depend on the order of
            // items: 90 of room over fractions 1 and 2 gives 30 and 60.
            double share = commit_finite(commit_finite(remaining * spacing.fraction.get()) / fr);
            // An overfull line has no room to share, so its fractions shrink to nothing instead of
            // pulling items back.
            if (share < 0) share = 0;
            if (!spacing.box) {
                offset = commit_finite(offset + share);
                break;
            }
            const FractionalBox& box = *spacing.box;
            const Size region{Abs::from_raw(share), full};
            const FrameModifiers link = link_current_in(box.styles);
            SourceResult<Frame> laid = [&]() -> SourceResult<Frame> {
                if (!link.dest) return layout_box(box.elem, engine, box.locator, box.styles, region);
                // The link goes over the whole box, not over each piece of
                // its body.
                Styles cleared;
                cleared.push_back(link_cleared_entry());
                const StyleChain chain = box.styles.chain(cleared);
                Frame frame = TRY(layout_box(box.elem, engine, box.locator, chain, region));
                // The link was read from the box's own styles before they were overridden, so it
                // still holds the destination here.
                frame_add_active_link(frame, link);
                return frame;
            }();
            if (!laid) return err(std::move(laid).error());
            Frame frame = std::move(laid).value();
            // Has to happen before placing, which reads the frame's baseline and height to size
            // the line.
            shift_inline_frame(engine, frame, box.styles);
            place(std::move(frame), entry.logical_index);
            break;
        }
        case 3: // InlineFrame
            place(std::get<InlineFrame>(item).frame, entry.logical_index);
            break;
        case 4: { // TagMarker: at the offset, taking no room.
            Frame frame = frame_new(Size{});
            frame_push(frame, Point::zero(), FrameItem(std::get<TagMarker>(item).tag));
            placed.push_back(Placed{offset, std::move(frame), entry.logical_index});
            break;
        }
        default: // SkipText
            break;
        }
    }
    // The fractions have used the room up; otherwise a centred line would also be moved by half of
    // it.
    if (fr != 0) remaining = 0;

    // The frame is as wide as asked for, whatever the items take up, so hanging glyphs lie outside
    // its edges.
    Frame out = frame_new(Size{width, Abs::from_raw(commit_finite(top + bottom))});
    out.baseline = Abs::from_raw(top);

    if (config.numbering_marker) {
        Content marker = *config.numbering_marker;
        // Hashed before the location is written into the marker, and the same key then goes into
        // the end tag.
        const Hash128 key = content_data_hash(marker);
        const Location location = locator.child_location(engine, key, marker.span());
        BlockHeader& header = content_header_mut(marker);
        header.location_present = 1;
        header.location = location;
        // Read now because the start tag below takes the marker by move.
        const bool tagged = element_can(marker.elem(), capability_id<Tagged>());
        frame_push(out, Point{Abs::zero(), Abs::from_raw(top)}, FrameItem(Tag::start(std::move(marker), tagged)));
        frame_push(out, Point{Abs::zero(), Abs::from_raw(top)}, FrameItem(Tag::end(location, key)));
    }

    // Stable, in place: a line is short and mostly in order already (only
    // right-to-left stretches are reversed).
    for (std::size_t i = 1; i < placed.size(); ++i) {
        // The strict comparison keeps equal indices in their order. Only the order of pushing
        // changes: indices 2, 1, 0 become 0, 1, 2, while each frame keeps its x.
        for (std::size_t k = i; k > 0 && placed[k].logical_index < placed[k - 1].logical_index; --k)
            std::swap(placed[k], placed[k - 1]);
    }
    double align = 0;
    switch (config.align) {
    case ResolvedAlignment::Start: align = 0; break;
    // Negative room is halved as well, so a centred line that is 10 too wide sticks out by 5 on
    // each side.
    case ResolvedAlignment::Center: align = remaining / 2; break;
    case ResolvedAlignment::End: align = remaining; break;
    }
    for (Placed& entry : placed) {
        const double b = entry.frame.baseline ? entry.frame.baseline->to_raw() : entry.frame.size.height.to_raw();
        // Puts all baselines at the same height: with top 8, a frame whose baseline is at 6 starts
        // at y = 2.
        const Point at{Abs::from_raw(commit_finite(entry.x + align)), Abs::from_raw(commit_finite(top - b))};
        frame_push_frame(out, at, std::move(entry.frame));
    }
    return out;
}

} // namespace glyve
