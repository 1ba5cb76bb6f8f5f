/*
 * Stacks children along one axis, region by region. `layout_stack_with` turns each child into
 * spacing or into frames from the flow, and the `StackLayouter` collects these as items with
 * running totals of used space. Nothing is placed until `stack_finish_region`, since fractional
 * spacing and alignment depend on the totals of the whole region; it then builds one frame, resets
 * the totals and moves on to the next region. `stack_finish` must come last, to close the region
 * still open and hand over the frames.
 */
#include "glyve-layout/src/containers/stack_layout.hpp"

#include <cmath>
#include <utility>

#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/stack.hpp"

namespace glyve {

namespace {


Abs& along(Size& size, Axis axis) noexcept { return axis == Axis::X ? size.width : size.height; }
Abs along(const Size& size, Axis axis) noexcept { return axis == Axis::X ? size.width : size.height; }
Axis other(Axis axis) noexcept { return axis == Axis::X ? Axis::Y : Axis::X; }
bool& along(Axes<bool>& flags, Axis axis) noexcept { return axis == Axis::X ? flags.x : flags.y; }
ResolvedAlignment along(const StackAlign& align, Axis axis) noexcept { return axis == Axis::X ? align.x : align.y; }

// `extent` is the free space; it is negative when the content is larger, and centre or end
// alignment then moves the content back past the start.
Abs align_position(ResolvedAlignment align, Abs extent) noexcept {
    switch (align) {
    case ResolvedAlignment::Start: return Abs::zero();
    case ResolvedAlignment::Center: return Abs::from_raw(extent.to_raw() / 2.0);
    case ResolvedAlignment::End: return extent;
    }
    return Abs::zero();
}

} // namespace

StackLayouter::StackLayouter(Span span_, Dir dir_, const Locator& locator_, StyleChain styles_,
                             const Regions& regions_)
    : span(span_), dir(dir_), axis(dir_axis(dir_)), locator(locator_), styles(styles_), regions(regions_),
      expand(regions_.expand), initial(regions_.size) {
    // Children must not be stretched along the stack, or the first could take the whole region;
    // the `expand` member keeps the caller's flags for `stack_finish_region`.
    along(regions.expand, axis) = false;
}

bool stack_region_is_full(const StackLayouter& s) noexcept {
    return s.regions.size.height.to_raw() <= 1e-4 && regions_can_progress(s.regions);
}

void stack_push_spacing(StackLayouter& s, const Spacing& spacing) {
    if (spacing.kind == Spacing::Kind::Fr) {
        s.fr_sum += spacing.fr.get();
        s.items.emplace_back(StackFrItem{spacing.fr});
        return;
    }
    const Rel& rel = spacing.rel;
    // A vertical ratio is measured against the full height, not what earlier children left; in a
    // horizontal stack the width is not reduced as items are added.
    const Abs base = s.axis == Axis::X ? s.regions.size.width : s.regions.full;
    const Abs resolved = abs_add(abs_add(rel.abs.abs, resolve_em(s.styles, rel.abs.em)), abs_times_or_zero(rel.rel.get(), base));
    Abs& remaining = along(s.regions.size, s.axis);
    // Only what still fits counts as used, while the item keeps the whole amount: 30pt with 20pt
    // left adds 20pt to the used length but moves the cursor by 30pt.
    const Abs limited = abs_min(resolved, remaining);
    if (s.axis == Axis::Y) remaining = abs_sub(remaining, limited);
    s.used_main = abs_add(s.used_main, limited);
    s.items.emplace_back(StackAbsItem{resolved});
}

SourceResult<std::monostate> stack_push_frames(StackLayouter& s, Fragment fragment, StackAlign align) {
    const Axis cross = other(s.axis);
    for (std::size_t i = 0; i < fragment.size(); ++i) {
        const Size size = fragment[i].size;
        if (s.axis == Axis::Y) s.regions.size.height = abs_sub(s.regions.size.height, size.height);
        s.used_main = abs_add(s.used_main, along(size, s.axis));
        s.used_cross = abs_max(s.used_cross, along(size, cross));
        s.items.emplace_back(StackFrameItem{std::move(fragment[i]), align});
        // A further frame belongs to the next region, so the current one is closed between frames.
        // The last region stays open for the next child: three frames close two regions.
        if (i + 1 < fragment.size()) TRY(stack_finish_region(s));
    }
    return std::monostate{};
}

SourceResult<std::monostate> stack_finish_region(StackLayouter& s) {
    const Axis main = s.axis;
    const Axis cross = other(main);
    Size size;
    along(size, main) = abs_min(along(s.expand, main) ? along(s.initial, main) : s.used_main, along(s.initial, main));
    along(size, cross) =
        abs_min(along(s.expand, cross) ? along(s.initial, cross) : s.used_cross, along(s.initial, cross));

    const Abs full = along(s.initial, main);
    // Must be read before the used length is raised to the full one, or the fractional items would
    // have nothing to share. With 100pt, 40pt used and items of 1fr and 2fr, 60pt remain and the
    // shares are 20pt and 40pt.
    const Abs remaining = abs_sub(full, s.used_main);
    if (s.fr_sum > 0.0 && abs_finite(full)) {
        s.used_main = full;
        along(size, main) = full;
    }
    if (!abs_finite(size.width) || !abs_finite(size.height)) {
        return err(hinted_error_at(s.span, hinted_from_message("stack spacing is infinite")));
    }

    Frame output = frame_new(size);
    const bool positive = dir_is_positive(s.dir);
    Abs cursor;
    // The ruler only moves in the stack's direction, so a child aligned to the start after one
    // aligned to the end still follows it.
    ResolvedAlignment ruler = positive ? ResolvedAlignment::Start : ResolvedAlignment::End;
    for (StackItem& item : s.items) {
        if (const StackAbsItem* a = std::get_if<StackAbsItem>(&item)) {
            cursor = abs_add(cursor, a->amount);
        } else if (const StackFrItem* f = std::get_if<StackFrItem>(&item)) {
            const double ratio = f->fr.get() / s.fr_sum;
            double share = ratio * remaining.to_raw();
            // A zero sum, an unbounded region or an overfull one gives no share rather than an
            // infinite or negative step.
            if (!std::isfinite(ratio) || !abs_finite(remaining) || !std::isfinite(share)) share = 0.0;
            cursor = abs_add(cursor, Abs::from_raw(share > 0.0 ? share : 0.0));
        } else {
            StackFrameItem& child = std::get<StackFrameItem>(item);
            const ResolvedAlignment main_align = along(child.align, main);
            if (positive ? main_align > ruler : main_align < ruler) ruler = main_align;
            // Read before the frame is moved into the output, as the cursor needs it afterwards.
            const Abs child_main = along(child.frame.size, main);
            Abs main_pos = align_position(ruler, abs_sub(along(size, main), s.used_main));
            // In a negative direction positions count from the far end: with 50pt used, children
            // of 20pt and 30pt land at 30pt and 0pt.
            main_pos = abs_add(main_pos, positive ? cursor : abs_sub(abs_sub(s.used_main, child_main), cursor));
            const Abs cross_pos =
                align_position(along(child.align, cross), abs_sub(along(size, cross), along(child.frame.size, cross)));
            const Point pos = main == Axis::X ? Point{main_pos, cross_pos} : Point{cross_pos, main_pos};
            frame_push_frame(output, pos, std::move(child.frame));
            cursor = abs_add(cursor, child_main);
        }
    }

    regions_next(s.regions);
    // Must follow the advance, as it records the new region's size before anything is taken from
    // it.
    s.initial = s.regions.size;
    s.used_main = Abs::zero();
    s.used_cross = Abs::zero();
    s.fr_sum = 0.0;
    s.items.clear();
    s.finished.push_back(std::move(output));
    return std::monostate{};
}

SourceResult<Fragment> stack_finish(StackLayouter&& s) {
    // Runs even when no items were collected, so a stack without children still gives one frame
    // unless its size is infinite.
    TRY(stack_finish_region(s));
    return std::move(s.finished);
}

namespace {

// Only the outermost element of the child is looked at: an align's own value is folded with the
// surrounding one, and a styled child is read through its own styles. Other children take the
// surrounding alignment.
StackAlign child_alignment(const Content& child, const StyleChain& styles) {
    const Alignment outer = style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment);
    Alignment a = outer;
    if (content_is<AlignElem>(child)) {
        const std::optional<Alignment>& own = content_fields<AlignElem>(child).alignment;
        if (own) a = alignment_fold(*own, outer);
    } else if (content_is<StyledElem>(child)) {
        const StyleChain inner = styles.chain(content_fields<StyledElem>(child).styles);
        a = style_get_alignment(inner, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment);
    }
    return alignment_resolve(a, styles);
}

// The amount of an `h` in a horizontal stack or a `v` in a vertical one.
const Spacing* spacing_along(const Content& child, Axis axis) {
    // An `h` in a vertical stack or a `v` in a horizontal one gives null and is laid out as an
    // ordinary block.
    if (axis == Axis::X && content_is<HElem>(child)) return &content_fields<HElem>(child).amount;
    if (axis == Axis::Y && content_is<VElem>(child)) return &content_fields<VElem>(child).amount;
    return nullptr;
}

} // namespace

SourceResult<Fragment> layout_stack_with(const Content& elem, Engine& engine, Locator& locator,
                                         const StyleChain& styles, const Regions& regions, FlowFragmentFn flow) {
    const StackElem::Fields& f = content_fields<StackElem>(elem);
    const Dir dir = f.dir ? *f.dir : style_get<Dir>(styles, StackElem::kElement, 0, Dir::Ttb);
    const StackSpacing spacing =
        f.spacing ? *f.spacing : style_get<StackSpacing>(styles, StackElem::kElement, 1, StackSpacing());

    StackLayouter s(elem.span(), dir, locator, styles, regions);
    // The stack's own spacing waits here until another block follows, so none trails the last one,
    // and explicit spacing replaces it. With spacing 10pt, the children A, B, 5pt, C get 10pt
    // between A and B and 5pt between B and C.
    std::optional<Spacing> deferred;
    for (const StackChild& child : f.children) {
        if (child.kind != StackChild::Kind::Block) {
            stack_push_spacing(s, child.spacing);
            deferred.reset();
            continue;
        }
        const Content& block = *child.block;
        if (const Spacing* amount = spacing_along(block, s.axis)) {
            stack_push_spacing(s, *amount);
            deferred.reset();
            continue;
        }
        if (deferred) stack_push_spacing(s, *deferred);
        // Comes after the spacing, which may have used up the height; the spacing then stays in
        // the old region and does not push the block down in the new one.
        if (stack_region_is_full(s)) TRY(stack_finish_region(s));
        const StackAlign align = child_alignment(block, styles);
        Locator child_locator = s.locator.child(child_span_key(block.span()));
        Fragment fragment = TRY(flow(engine, block, child_locator, styles, s.regions));
        TRY(stack_push_frames(s, std::move(fragment), align));
        deferred = spacing;
    }
    return stack_finish(std::move(s));
}

SourceResult<Fragment> layout_stack(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                    const Regions& regions) {
    return layout_stack_with(elem, engine, locator, styles, regions, &flow_layout_fragment);
}

} // namespace glyve
