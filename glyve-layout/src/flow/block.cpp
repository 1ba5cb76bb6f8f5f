/*
 * Lays out a block either as one frame in a single region or as a fragment spread over several.
 * Both entries read the sizing, derive a pod (the space left for the body inside the inset), run
 * the body according to its kind, and then finish the frames. Finishing has a fixed order: force
 * the expanded axes to the pod's size, grow by the inset, clip, decorate, label. Clipping and
 * decoration work from the frame's final size, so the sizing steps have to come first.
 */
#include "glyve-layout/src/flow/block.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/shapes/box_geometry.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

constexpr uint8_t kBlockWidthField = 0;
constexpr uint8_t kBlockHeightField = 1;
constexpr uint8_t kBlockClipField = 11;

// Counts outset as well as radius resolutions. Relaxed order is enough because the number guards
// no other data.
std::atomic<uint64_t> block_corner_resolutions{0};

bool block_finite(Abs v) noexcept { return std::isfinite(v.to_raw()); }

// What the two layouters read before laying the body out.
struct BlockSizing {
    Sizing width;
    Sizing height;
    Sides<RelAbs> inset;
    // Empty for a block without a body, which still gets frames that can be sized and decorated.
    std::optional<BlockInner> body;
};

// Width is read as automatic or relative, so no other sizing kind can come from it, whereas height
// is taken as a Sizing directly. The element's own body wins over the one from the styles.
BlockSizing block_sizing(const BlockElem::Fields& own, const StyleChain& styles) {
    const Smart<Rel> width = field_read(own.width, styles, BlockElem::kElement, kBlockWidthField, Smart<Rel>::auto_());
    BlockSizing s;
    s.width = width.is_auto() ? Sizing::auto_() : Sizing::of_rel(width.get());
    s.height = field_read(own.height, styles, BlockElem::kElement, kBlockHeightField, Sizing::auto_());
    // The sides keep a relative and an absolute part here; the relative part is applied once a
    // region size is known.
    s.inset = resolve_sides_rel(block_get_inset(own.inset, styles), styles);
    s.body = own.body ? *own.body : block_body_from_styles(styles);
    return s;
}

// Clipping, decoration and the label of one layout call: the settings read
// once, radius and outset only when a frame needs them.
class BlockFinish {
public:
    // The radius and outset closures hold references to the fields and the styles and run later,
    // inside get(), so this object must not outlive either. Both layouters keep it as a local.
    BlockFinish(const Content& elem, const BlockElem::Fields& own, const StyleChain& styles)
        : span_(elem.span()),
          label_(elem.header().label_opt()),
          fill_(own.fill ? *own.fill : block_fill_from_styles(styles)),
          stroke_(complete_stroke_sides(resolve_stroke_sides(block_get_stroke(own.stroke, styles), styles))),
          clip_(field_read(own.clip, styles, BlockElem::kElement, kBlockClipField, false)),
          radius_([&own, &styles] {
              block_corner_resolutions.fetch_add(1, std::memory_order_relaxed);
              return resolve_corners_rel(block_get_radius(own.radius, styles), styles);
          }),
          outset_([&own, &styles] {
              block_corner_resolutions.fetch_add(1, std::memory_order_relaxed);
              return resolve_sides_rel(block_get_outset(own.outset, styles), styles);
          }) {
        // One fill or one stroked side is enough. A block with none of these and no clipping never
        // resolves its radius or outset.
        decorated_ = fill_ || stroke_.left || stroke_.top || stroke_.right || stroke_.bottom;
    }

    bool decorated() const noexcept { return decorated_; }

    // The curve is built from the frame's current size, so a later change of size would leave the
    // clip wrong.
    void clip(Frame& frame) {
        if (clip_) frame_clip(frame, clip_rect_curve(frame.size, radius_.get(), stroke_, outset_.get()));
    }
    // Background and border go under everything, the clip group included.
    void decorate(Frame& frame) {
        if (decorated_) fill_and_stroke_frame(frame, fill_, stroke_, outset_.get(), radius_.get(), span_);
    }
    void label(Frame& frame) const {
        if (label_) frame_label(frame, *label_);
    }

private:
    using RadiusFill = std::function<Corners<RelAbs>()>;
    using OutsetFill = std::function<Sides<RelAbs>()>;

    Span span_;
    std::optional<Label> label_;
    std::optional<Paint> fill_;
    Sides<FixedStroke> stroke_;
    bool clip_ = false;
    bool decorated_ = false;
    Lazy<Corners<RelAbs>, RadiusFill> radius_;
    Lazy<Sides<RelAbs>, OutsetFill> outset_;
};

// The expansion a multi-region callback gets: the pod's or the offered
// region's, where the pod is bounded.
Axes<bool> block_callback_expand(Axes<bool> pod, Axes<bool> offered, Size size) {
    // An unbounded axis never expands, as the body would be told to fill an infinite length. An
    // automatic height in an expanding 200pt region does expand here, though the pod's own flag is
    // off.
    return Axes<bool>{(pod.x || offered.x) && block_finite(size.width),
                      (pod.y || offered.y) && block_finite(size.height)};
}

// Takes top and bottom off one region height, a missing side counting as zero. With 10% + 5pt on
// both sides, 200pt becomes 200 - (10 + 40) = 150pt. For an infinite height the relative part is
// infinite or, at 0%, NaN; it is dropped, so the height stays infinite.
Abs block_shrink_height(Abs h, const Sides<RelAbs>& inset) {
    const RelAbs top = inset.top.value_or(RelAbs{}), bottom = inset.bottom.value_or(RelAbs{});
    const double part = (top.rel.get() + bottom.rel.get()) * h.to_raw();
    return Abs::from_raw(h.to_raw() - (top.abs.to_raw() + bottom.abs.to_raw() + (std::isfinite(part) ? part : 0.0)));
}

// Compares neighbouring frames within a tolerance; an empty or one-frame fragment gives false.
bool block_widths_differ(const Fragment& fragment) {
    for (std::size_t i = 1; i < fragment.size(); ++i) {
        if (std::abs(fragment[i].size.width.to_raw() - fragment[i - 1].size.width.to_raw()) >= kBlockTolerance)
            return true;
    }
    return false;
}

SourceResult<Fragment> block_multi_body(const BlockInner& body, Engine& engine, const Locator& locator,
                                  const StyleChain& styles, const Regions& pod, const Regions& offered) {
    switch (body.kind) {
    case BlockInner::Kind::Content: {
        // The body may be laid out twice. Each pass gets its own copy of the locator, so the
        // second starts from the same state as the first.
        Locator first = locator;
        Fragment fragment = TRY(layout_fragment(engine, body.content, first, styles, pod));
        // Frames of an automatic width can differ, which would give the block a ragged outline
        // across regions. Frames 40pt and 60pt wide lead to a second pass at 60pt with horizontal
        // expansion on; the first result is discarded.
        if (pod.expand.x || !block_widths_differ(fragment)) return fragment;
        Abs widest = Abs::zero();
        for (const Frame& f : fragment) abs_set_max(widest, f.size.width);
        Regions again = pod;
        again.size.width = widest;
        again.expand.x = true;
        Locator second = locator;
        return layout_fragment(engine, body.content, second, styles, again);
    }
    case BlockInner::Kind::SingleLayouter: {
        Locator inner = locator;
        // This callback cannot break, so it is offered the pod's full height and not what remains
        // in the first region.
        Frame frame = TRY(body.single(body.content, engine, inner, styles,
                                      LayoutRegion{Size{pod.size.width, pod.full}, pod.expand}));
        Fragment fragment;
        fragment.push_back(std::move(frame));
        return fragment;
    }
    case BlockInner::Kind::MultiLayouter: {
        Regions regions = pod;
        regions.expand = block_callback_expand(pod.expand, offered.expand, pod.size);
        Locator inner = locator;
        return body.multi(body.content, engine, inner, styles, regions);
    }
    }
    glyve_fault("internal error: entered unreachable code");
}

} // namespace

uint64_t block_corner_resolutions_for_testing() noexcept {
    return block_corner_resolutions.load(std::memory_order_relaxed);
}

SourceResult<Frame> layout_single_block(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const LayoutRegion& region) {
    const BlockElem::Fields& own = content_fields<BlockElem>(elem);
    const BlockSizing s = block_sizing(own, styles);
    const LayoutRegion pod = single_region_pod(s.width, s.height, s.inset, styles, region.size);

    Frame frame;
    if (!s.body) {
        // Has no size yet; an expanded axis and the inset give it one below.
        frame = frame_new(Size{}, FrameKind::Hard);
    } else {
        const BlockInner& body = *s.body;
        switch (body.kind) {
        case BlockInner::Kind::Content:
            frame = TRY(layout_frame(engine, body.content, locator, styles, pod));
            // Custom layouters keep the frame kind they returned.
            frame.kind = FrameKind::Hard;
            break;
        case BlockInner::Kind::SingleLayouter:
            frame = TRY(body.single(body.content, engine, locator, styles, pod));
            break;
        case BlockInner::Kind::MultiLayouter: {
            // With no backlog and no last region the callback has nowhere to break to, so anything
            // but one frame is a fault.
            const Regions regions{pod.size, pod.size.height, {}, std::nullopt,
                                  block_callback_expand(pod.expand, region.expand, pod.size)};
            Fragment fragment = TRY(body.multi(body.content, engine, locator, styles, regions));
            if (fragment.size() != 1) glyve_fault("expected exactly one frame");
            frame = std::move(fragment.front());
            break;
        }
        }
    }

    // The pod is already shrunk by the inset.
    if (pod.expand.x) frame.size.width = pod.size.width;
    if (pod.expand.y) frame.size.height = pod.size.height;
    if (!sides_is_zero(s.inset)) frame_grow_by_inset(frame, s.inset);

    BlockFinish finish(elem, own, styles);
    finish.clip(frame);
    // Runs after clipping so that the fill and stroke are not caught inside the clip.
    finish.decorate(frame);
    finish.label(frame);
    return frame;
}

// Splits a definite height over the regions. 250pt over regions of 100pt and 100pt with no last
// region gives 100 and 150; with a repeating 100pt last region it gives 100, 100 and 50. The
// heights list must come in empty, because its first entry is returned as the first height. The
// returned backlog is a view into that list, which must stay alive and unchanged while the view is
// used.
DistributedHeight distribute_height(Abs height, const Regions& regions, BlockHeights& heights) {
    // Heights of zero or less always fit.
    if (height.to_raw() <= 0) {
        heights.push_back(height);
        return DistributedHeight{height, {}};
    }
    // The regions walked by index, so that nothing is copied.
    double current = regions.size.height.to_raw();
    std::size_t next = 0;
    const auto may_break = [&] { return next < regions.backlog.size() || regions.last.has_value(); };
    // The last region repeats, so moving on to it helps only if its height differs from the
    // current one.
    const auto can_progress = [&] {
        return next < regions.backlog.size() || (regions.last && regions.last->to_raw() != current);
    };
    double remaining = height.to_raw();
    for (;;) {
        // A region of negative height takes nothing.
        const double limited = std::clamp(current, 0.0, remaining);
        heights.push_back(Abs::from_raw(limited));
        remaining -= limited;
        // Stops when the height is used up, when no region follows, or when the region took
        // nothing and the next would be the same. Without the last test a zero-height repeating
        // region would loop forever.
        if (remaining <= kBlockTolerance || !may_break() || (!can_progress() && limited <= kBlockTolerance)) break;
        current = next < regions.backlog.size() ? regions.backlog[next++].to_raw() : regions.last->to_raw();
    }
    // What is left overflows the last region used: nothing else can hold it.
    if (remaining > kBlockTolerance) {
        Abs& last = heights[heights.size() - 1];
        last = Abs::from_raw(last.to_raw() + remaining);
    }
    return DistributedHeight{heights[0], std::span<const Abs>(heights.begin() + 1, heights.end())};
}

// Builds the regions the body sees, already reduced by the inset. The heights list is scratch
// space: the backlog is copied out of it, so the pod does not depend on it afterwards.
Regions multi_region_pod(const Sizing& width, const Sizing& height, const Sides<RelAbs>& inset,
                         const StyleChain& styles, const Regions& regions, BlockHeights& heights) {
    Regions pod;
    if (height.kind == Sizing::Kind::Rel) {
        // A relative height resolves against the full height, not the remainder. 50% of 400pt is
        // 200pt; with 120pt left here and 100pt next, the pod gets 120 and 80 and a full height of
        // 200. Its last region stays unset, so the body cannot run past the block's height.
        const Abs resolved = rel_resolve_against(height.rel, styles, regions.full);
        const DistributedHeight d = distribute_height(resolved, regions, heights);
        pod.size.height = d.first;
        pod.full = resolved;
        pod.backlog.assign(d.backlog.begin(), d.backlog.end());
    } else {
        pod.size.height = regions.size.height;
        pod.full = regions.full;
        pod.backlog = regions.backlog;
        pod.last = regions.last;
    }
    pod.size.width =
        width.kind == Sizing::Kind::Rel ? rel_resolve_against(width.rel, styles, regions.size.width) : regions.size.width;

    if (!sides_is_zero(inset)) {
        pod.size = size_shrink_by_inset(pod.size, inset);
        pod.full = block_shrink_height(pod.full, inset);
        // The inset comes off each region separately because each finished frame is grown by it
        // again.
        for (Abs& h : pod.backlog) h = block_shrink_height(h, inset);
        if (pod.last) pod.last = block_shrink_height(*pod.last, inset);
    }
    // Tested after the inset is removed. A height that is neither automatic nor relative keeps the
    // region's height and still expands.
    pod.expand = Axes<bool>{width.kind != Sizing::Kind::Auto && block_finite(pod.size.width),
                            height.kind != Sizing::Kind::Auto && block_finite(pod.size.height)};
    return pod;
}

SourceResult<Fragment> layout_multi_block(const Content& elem, Engine& engine, Locator& locator,
                                          const StyleChain& styles, const Regions& regions) {
    const BlockElem::Fields& own = content_fields<BlockElem>(elem);
    const BlockSizing s = block_sizing(own, styles);
    BlockHeights heights;
    const Regions pod = multi_region_pod(s.width, s.height, s.inset, styles, regions, heights);

    Fragment fragment;
    if (!s.body) {
        fragment.push_back(frame_new(Size{}, FrameKind::Hard));
        // With a definite height the empty block still needs one frame per region, so that its
        // background continues through all of them.
        if (pod.expand.y) {
            for (std::size_t i = 0; i < pod.backlog.size(); ++i) fragment.push_back(frame_new(Size{}, FrameKind::Hard));
        }
    } else {
        fragment = TRY(block_multi_body(*s.body, engine, locator, styles, pod, regions));
    }

    BlockFinish finish(elem, own, styles);
    const bool has_inset = !sides_is_zero(s.inset);
    const bool explicit_ = !s.body || s.body->kind == BlockInner::Kind::Content;
    // An empty first frame before content elsewhere stays bare: the flow
    // may leave it behind in a region of its own.
    bool skip_first = !fragment.empty() && frame_is_empty(fragment.front()) &&
                      std::any_of(fragment.begin() + 1, fragment.end(),
                                  [](const Frame& f) { return !frame_is_empty(f); });

    // Pairs frame i with its region: the first, then the backlog, then the last region for as many
    // frames as remain. Labels wait for a separate loop, which also reaches frames past the pod's
    // regions.
    for (std::size_t i = 0; i < fragment.size(); ++i) {
        Abs height;
        if (i == 0) height = pod.size.height;
        else if (i - 1 < pod.backlog.size()) height = pod.backlog[i - 1];
        else if (pod.last) height = *pod.last;
        else break; // frames past the pod's regions stay as the body made them
        Frame& frame = fragment[i];
        if (explicit_) frame.kind = FrameKind::Hard;
        if (pod.expand.x) frame.size.width = pod.size.width;
        if (pod.expand.y) frame.size.height = height;
        // Undoes the reduction made for the pod: at 100% width in a 100pt region with a 10pt
        // inset, the frame is set to 80pt and grows back to 100pt.
        if (has_inset) frame_grow_by_inset(frame, s.inset);
        finish.clip(frame);
        if (!(i == 0 && skip_first)) finish.decorate(frame);
    }
    // A label would make the skipped empty frame non-empty.
    for (std::size_t i = skip_first ? 1 : 0; i < fragment.size(); ++i) finish.label(fragment[i]);
    return fragment;
}

} // namespace glyve
