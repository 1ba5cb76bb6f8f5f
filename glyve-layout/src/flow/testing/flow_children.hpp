/*
 * Builds a flow's child list by hand, with block sizes that travel as text. A builder method
 * writes the numbers into a text element, makes it the captured content of a block body, keeps the
 * element in `contents` and appends a child in call order. When layout runs the body, the callback
 * parses the numbers back and answers boxes of that size. The builder must outlive a layout over
 * its children, since the arena's entries point into `contents`.
 */
#pragma once
// Test-only: hand-built flow children for composition and distribution
// tests. Lines are plain frames; blocks are test callbacks whose captured
// text gives their size ("w h"), breakable ones fill the regions they are
// given with "w total [min]" (a first region shorter than min stays
// empty); placements hold such a block; footnote blocks carry a start tag
// of a located footnote whose body is a breakable test block.

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "glyve-layout/src/flow/child.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/model/footnote.hpp"

namespace glyve::testing {

inline Frame test_box(double w_pt, double h_pt) {
    Frame f = frame_new(Size{Abs::pt(w_pt), Abs::pt(h_pt)}, FrameKind::Hard);
    if (w_pt == 0 && h_pt == 0) return f; // empty, as a lone link target leaves it
    frame_push(f, Point{}, FrameItem(Shape{Geometry(Size{Abs::pt(w_pt), Abs::pt(h_pt)}), std::nullopt,
                                           FillRule::NonZero, std::nullopt, Span::detached()}));
    return f;
}

// Gives an empty string for content that is not text; sscanf then converts nothing and the
// callers' preset numbers stand.
inline std::string test_captured_text(const Content& c) {
    if (content_is<TextElem>(c)) return content_fields<TextElem>(c).text.to_string();
    return {};
}

// A footnote's marker: its start tag in the block's frame, 5pt down.
// A negative height takes the region's (a fractional block).
inline SourceResult<Frame> test_single_block(const Content& captured, Engine&, Locator&, const StyleChain&,
                                             const LayoutRegion& region) {
    // The kind of captured content picks the mode: a sequence comes from `block_with_notes`, plain
    // text from `test_block_elem`.
    if (content_is<SequenceElem>(captured)) {
        // Footnote markers, 2pt apart from 5pt down, in a block of the
        // height its first child gives.
        const ContentList& parts = content_fields<SequenceElem>(captured).children;
        double h = 10;
        std::sscanf(test_captured_text(parts[0]).c_str(), "%lf", &h);
        Frame f = test_box(50, h);
        // Part 0 is the height, so markers start at part 1: parts 1, 2 and 3 land at 5, 7 and 9pt.
        // In a 10pt block a fourth would sit at 11pt, below the box.
        for (std::size_t i = 1; i < parts.size(); ++i)
            frame_push(f, Point{Abs::zero(), Abs::pt(5 + 2 * static_cast<double>(i - 1))},
                       FrameItem(Tag::start(parts[i], false)));
        return f;
    }
    double w = 0, h = 0;
    std::sscanf(test_captured_text(captured).c_str(), "%lf %lf", &w, &h);
    if (h < 0) h = region.size.height.to_raw() / Abs::kRawPerPt;
    return test_box(w, h);
}

// Cuts `total` across the regions in turn, one frame for each region visited. With 25pt in regions
// of 10, 10 and 10 the frames are 10, 10 and 5; with `min` 12 and regions of 10, 20 and 20 they
// are 0, 20 and 5.
inline SourceResult<Fragment> test_multi_block(const Content& captured, Engine&, Locator&, const StyleChain&,
                                               const Regions& regions) {
    double w = 0, total = 0, min = 0;
    std::sscanf(test_captured_text(captured).c_str(), "%lf %lf %lf", &w, &total, &min);
    Fragment out;
    Regions r = regions;
    double left = total;
    for (;;) {
        const double h = r.size.height.to_raw() / Abs::kRawPerPt;
        const bool more = !r.backlog.empty() || r.last;
        // `min` applies only while a later region exists; without one the content must go here,
        // however short the region is.
        if (out.empty() && h < min && more) {
            out.push_back(frame_new(Size{Abs::pt(w), Abs::zero()}));
        } else {
            // The final region takes all that is left, even past its height: 25pt in regions of 10
            // and 10 gives 10 and 15.
            const double take = more ? std::min(left, h) : left;
            out.push_back(test_box(w, take));
            left -= take;
        }
        // The tolerance ends the loop when subtracting heights in floating point leaves a sliver,
        // which would otherwise add one more near-empty frame.
        if (left <= 0.0001 || !more) break;
        regions_next(r);
    }
    return out;
}

inline Content test_block_elem(std::string text, bool breakable) {
    BlockElem::Fields f{};
    f.breakable = breakable;
    Content captured = content_new<TextElem>({Str(text)});
    f.body = BlockBody{breakable ? BlockInner::of_multi({captured, &test_multi_block})
                                 : BlockInner::of_single({captured, &test_single_block})};
    return content_new<BlockElem>(std::move(f));
}

inline Location test_location(uint64_t n) { return Location{n, 0x5eed}; }

struct FlowChildren {
    FlowArena arena;
    std::vector<FlowChild> children;
    // Deques keep earlier elements at their addresses when they grow at the end, which the `elem`
    // pointers into `contents` depend on; a vector could move them.
    std::deque<Content> contents;
    std::deque<Tag> tags;
    // Shared by tags, placements and footnotes, so no two of them made by one builder get the same
    // location. Lines and blocks draw none.
    uint64_t next_location = 1;

    // `need` falls back to the line's own height unless it is positive; the baseline sits at 0.8
    // of the height, 8pt for a 10pt line.
    FlowChildren& line(double h, double need = 0, ResolvedAlignment y = ResolvedAlignment::Start) {
        FlowLine& l = arena.lines.emplace_back();
        l.frame = test_box(20, h);
        l.frame.baseline = Abs::pt(h * 0.8);
        l.align = {ResolvedAlignment::Start, y};
        l.need = Abs::pt(need > 0 ? need : h);
        children.push_back(FlowChild::of_line(l));
        return *this;
    }
    FlowChildren& lines(int n, double h) {
        for (int i = 0; i < n; ++i) line(h);
        return *this;
    }
    FlowChildren& space(double pt, uint8_t weakness = 0) {
        children.push_back(FlowChild::of_spacing(RelAbs{Ratio::of(0), Abs::pt(pt)}, weakness));
        return *this;
    }
    FlowChildren& fr(double f, uint8_t byte = 0) {
        children.push_back(FlowChild::of_fr(Fraction::of(f), byte));
        return *this;
    }
    FlowChildren& tag() {
        Tag& t = tags.emplace_back(Tag::end(test_location(next_location++), Hash128{}));
        children.push_back(FlowChild::of_tag(t));
        return *this;
    }
    FlowChildren& colbreak(bool weak) {
        children.push_back(FlowChild::of_colbreak(weak));
        return *this;
    }
    FlowChildren& flush() {
        children.push_back(FlowChild::of_flush());
        return *this;
    }
    // Returns the arena entry, not the builder, so a call chain ends here and the test can reach
    // the block's fields. A negative `h` makes the block take its region's height; `fraction` sets
    // only `fr` and leaves the size text as given.
    FlowBlock& block(double w, double h, bool sticky = false, std::optional<double> fraction = std::nullopt,
                     ResolvedAlignment x = ResolvedAlignment::Start) {
        FlowBlock& b = arena.blocks.emplace_back();
        b.align = {x, ResolvedAlignment::Start};
        b.sticky = sticky;
        if (fraction) b.fr = Fraction::of(*fraction);
        b.elem = &contents.emplace_back(test_block_elem(std::to_string(w) + " " + std::to_string(h), false));
        children.push_back(FlowChild::of_block(b));
        return b;
    }
    FlowBreakable& breakable(double w, double total, double min = 0) {
        FlowBreakable& b = arena.breakables.emplace_back();
        b.align = {ResolvedAlignment::Start, ResolvedAlignment::Start};
        b.elem = &contents.emplace_back(test_block_elem(
            std::to_string(w) + " " + std::to_string(total) + " " + std::to_string(min), true));
        children.push_back(FlowChild::of_breakable(b));
        return b;
    }
    // A placed block w × h; `y` unset for automatic.
    FlowPlacement& placement(double w, double h, bool floating, std::optional<ResolvedAlignment> y,
                             PlacementScope scope = PlacementScope::Column, double clearance = 0) {
        FlowPlacement& p = arena.placements.emplace_back();
        p.float_ = floating;
        // With `y` unset, only a floating placement is automatic; one that does not float gets
        // None, and `align_y` is left untouched in both cases.
        if (y) {
            p.y_kind = FlowPlacement::YAlign::Fixed;
            p.align_y = *y;
        } else {
            p.y_kind = floating ? FlowPlacement::YAlign::Auto : FlowPlacement::YAlign::None;
        }
        p.scope = scope;
        p.clearance = Abs::pt(clearance);
        Content body = test_block_elem(std::to_string(w) + " " + std::to_string(h), false);
        Content place = content_new<PlaceElem>(PlaceElem::Fields{std::nullopt, std::nullopt, std::nullopt,
                                                                 std::nullopt, std::nullopt, std::nullopt, body});
        p.elem = &contents.emplace_back(content_set_location(std::move(place), test_location(next_location++)));
        children.push_back(FlowChild::of_placement(p));
        return p;
    }
    // A located footnote whose entry is a breakable test block of `entry`
    // points, empty in a first region shorter than `min`.
    Content footnote(double entry, double min = 0) {
        // Appends no child: the note enters the flow only when it is handed to `block_with_notes`,
        // whose frame carries its tag.
        Content body = test_block_elem("100 " + std::to_string(entry) + " " + std::to_string(min), true);
        Content note = content_new<FootnoteElem>(FootnoteElem::Fields{std::nullopt, FootnoteBody{body}});
        return contents.emplace_back(content_set_location(std::move(note), test_location(next_location++)));
    }
    // A 50 × h block whose frame holds the footnotes' start tags.
    FlowBlock& block_with_notes(std::vector<Content> notes, double h = 10) {
        FlowBlock& b = arena.blocks.emplace_back();
        b.align = {ResolvedAlignment::Start, ResolvedAlignment::Start};
        ContentList parts;
        // Must come first, because `test_single_block` reads part 0 as the height and treats the
        // rest as notes.
        parts.push_back(content_new<TextElem>({Str(std::to_string(h))}));
        for (Content& n : notes) parts.push_back(std::move(n));
        BlockElem::Fields f{};
        f.breakable = false;
        f.body = BlockBody{BlockInner::of_single({content_new<SequenceElem>({std::move(parts)}), &test_single_block})};
        b.elem = &contents.emplace_back(content_new<BlockElem>(std::move(f)));
        children.push_back(FlowChild::of_block(b));
        return b;
    }
};

} // namespace glyve::testing
