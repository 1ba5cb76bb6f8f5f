/*
 * Checks block layout with worked numbers, first in one region and then across several, through
 * the two layout functions and through the helpers that size the pod and spread a fixed height. A
 * fixture supplies engine, styles and locator, and a process-wide probe stands in for callback
 * bodies: it records the regions it was offered and hands back frames, a frame kind or an error
 * chosen by the test. Results are mostly compared as text dumps that show kind, size and nesting
 * of a frame. Counts of corner resolutions and memo misses are read before and after a call,
 * because those counters outlive a single test. The probe has to be set up after the fixture,
 * whose constructor resets it.
 */
#include "glyve-layout/src/flow/block.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "glyve-layout/src/flow/testing/block_probe.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-layout/src/shapes/box_geometry.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

using testing::block_probe;
using testing::probe_frame_dump;

// As a region size this marks an unbounded axis; a finite inset taken from it leaves it infinite.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

Rel block_pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
Rel block_ratio(double r) { return Rel{Ratio::of(r), Length{}}; }
Size block_size(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }

// Everything a layout call needs besides the block and its regions. Loops that inspect the probe
// build a new fixture for each case, so that its lists of seen regions start out empty.
struct BlockFixture {
    testing::ChildList list;
    // Refers into `list`, so `list` has to be declared, and thereby constructed, before it.
    Engine& engine = list.b.host.engine;

    BlockFixture() {
        // Memo and probe state is shared by the whole process. Without this reset and the one of
        // the probe below, results, recorded regions or a forced error from an earlier test would
        // leak into this one.
        memo::clear();
        list.b.host.test.routines.realize = &realize;
        block_probe() = testing::BlockProbe{};
    }
    const StyleChain& styles() { return list.chains.front()->get(); }
    // The locator is a fresh root for each call and lives just as long as the call. By default the
    // region offers no expansion, so a frame that fills an axis does so because of the block's own
    // sizing.
    SourceResult<Frame> single(const Content& block, Size region, Axes<bool> expand = {false, false}) {
        Locator locator = locator_root();
        return layout_single_block(block, engine, locator, styles(), LayoutRegion{region, expand});
    }
    SourceResult<Fragment> multi(const Content& block, const Regions& regions) {
        Locator locator = locator_root();
        return layout_multi_block(block, engine, locator, styles(), regions);
    }
};

Content block_with(BlockElem::Fields f) { return content_new<BlockElem>(std::move(f)); }

// Fields whose body is a callback into the probe: `multi` picks the one that is handed a whole
// `Regions`, otherwise the one that is handed a single region.
BlockElem::Fields probe_fields(bool multi = false) {
    BlockElem::Fields f{};
    f.body = BlockBody(multi ? testing::probe_multi_body() : testing::probe_single_body());
    return f;
}

// Looks at the top level of the frame and does not descend into groups, so it finds the line only
// in a frame that is neither clipped nor labelled.
std::optional<Point> line_at(const Frame& frame) {
    for (const PositionedItem& item : frame_items(frame))
        if (testing::is_probe_line(item.second)) return item.first;
    return std::nullopt;
}

TEST(BlockPod, SizeAndExpansionPerAxis) {
    const Sides<RelAbs> ten = Sides<RelAbs>::splat(RelAbs{Ratio::zero(), Abs::pt(10)});
    // The first and third sides lie on the horizontal axis, the second and fourth on the vertical
    // one; a side without a value counts as no inset.
    const Sides<RelAbs> tenth_x{RelAbs{Ratio::of(0.1), Abs::zero()}, std::nullopt,
                                RelAbs{Ratio::of(0.1), Abs::zero()}, std::nullopt};
    const Sizing full = Sizing::of_rel(block_ratio(1));
    struct Case {
        Sizing width, height;
        Sides<RelAbs> inset;
        Size base;
        Size pod;
        Axes<bool> expand;
    };
    // A relative size is taken of the base and expands its axis, and a fraction takes the whole
    // base and expands too, while an automatic size takes the base without expanding. The inset
    // comes off afterwards: 400 less 10 on both sides is 380, and 500 less two tenths of 500 is
    // 400.
    const Case cases[] = {
        {full, Sizing::auto_(), ten, block_size(400, 300), block_size(380, 280), {true, false}},
        {full, Sizing::auto_(), tenth_x, block_size(500, 300), block_size(400, 300), {true, false}},
        {Sizing::auto_(), Sizing::of_fr(Fraction::of(1)), ten, block_size(400, 300), block_size(380, 280),
         {false, true}},
        {Sizing::auto_(), Sizing::auto_(), {}, block_size(400, 300), block_size(400, 300), {false, false}},
        {Sizing::auto_(), Sizing::of_rel(block_pt(50)), {}, Size{Abs::from_raw(kInfinity), Abs::pt(300)},
         Size{Abs::from_raw(kInfinity), Abs::pt(50)}, {false, true}},
        // A share of an unbounded width is a product that is not finite: 0.
        {full, Sizing::auto_(), {}, Size{Abs::from_raw(kInfinity), Abs::pt(300)}, block_size(0, 300),
         {true, false}},
    };
    for (const Case& c : cases) {
        // None of the sizes has an em part, so an empty style chain is enough to resolve them.
        const LayoutRegion pod = single_region_pod(c.width, c.height, c.inset, StyleChain(), c.base);
        EXPECT_EQ(pod.size, c.pod);
        EXPECT_EQ(pod.expand.x, c.expand.x);
        EXPECT_EQ(pod.expand.y, c.expand.y);
    }
}

TEST(SingleBlock, InsetsPadTheFrame) {
    BlockFixture fx;
    BlockElem::Fields bodiless{};
    bodiless.width = Smart<Rel>::custom(block_ratio(1));
    bodiless.inset = Sides<Rel>::splat(block_pt(10));
    SourceResult<Frame> r = fx.single(block_with(bodiless), block_size(400, 300));
    ASSERT_TRUE(r) << testing::only_error(r);
    // The pod is 400 - 20 = 380pt wide and the relative width expands, so the empty frame is
    // forced to 380 and grows back to 400. The automatic height expands nothing: 0 + 20 = 20.
    EXPECT_EQ(probe_frame_dump(*r), "hard 400x20");

    // 10% on each side of 500pt: the pod is 400pt, the frame grows back to
    // 500pt and the body moves right by 10% of that.
    BlockElem::Fields f = probe_fields();
    f.width = Smart<Rel>::custom(block_ratio(1));
    f.inset = Sides<Rel>{block_ratio(0.1), std::nullopt, block_ratio(0.1), std::nullopt};
    r = fx.single(block_with(f), block_size(500, 300));
    ASSERT_TRUE(r) << testing::only_error(r);
    ASSERT_EQ(block_probe().single_seen.size(), 1u);
    EXPECT_EQ(block_probe().single_seen[0].size.width, Abs::pt(400));
    EXPECT_EQ(probe_frame_dump(*r), "soft 500x10 [line]");
    ASSERT_TRUE(line_at(*r));
    // The offset is a tenth of the padded 500pt, not of the 400pt pod, which would give 40.
    // Growing by ratios divides by what they leave over, here 0.8, so the comparison allows for
    // rounding.
    EXPECT_NEAR(line_at(*r)->x.to_pt(), 50, 1e-9);
}

TEST(SingleBlock, BodilessBlockIsAHardZeroFrameAndStillDecorated) {
    BlockFixture fx;
    // The region offers expansion on both axes, but both sizes are automatic and there is no body
    // to pass the offer on to, so the frame stays at zero.
    SourceResult<Frame> r = fx.single(block_with({}), block_size(400, 300), {true, true});
    ASSERT_TRUE(r);
    EXPECT_EQ(probe_frame_dump(*r), "hard 0x0");

    BlockElem::Fields filled{};
    filled.fill = BlockFill(Paint::black());
    r = fx.single(block_with(filled), block_size(400, 300));
    ASSERT_TRUE(r);
    // A frame of no size still gets its fill item; decoration does not depend on the area.
    EXPECT_EQ(probe_frame_dump(*r), "hard 0x0 [fill]");
}

// What the body is offered: a fixed or fractional height expands, an
// automatic one never does; a multi-region body takes the offered
// region's expansion where the pod is bounded.
TEST(SingleBlock, ExpansionOfferedToTheBody) {
    // `offered` is the expansion of the region given to the block, `seen` what reaches the body.
    // The seen height is the region's 300pt less 10pt of inset at top and bottom, or still
    // infinite.
    struct Case {
        bool multi;
        Sizing height;
        Size region;
        Axes<bool> offered;
        Abs seen_height;
        Axes<bool> seen;
    };
    const Abs inf = Abs::from_raw(kInfinity);
    const Case cases[] = {
        {false, Sizing::auto_(), block_size(400, 300), {true, true}, Abs::pt(280), {false, false}},
        {false, Sizing::of_fr(Fraction::of(1)), block_size(400, 300), {false, false}, Abs::pt(280), {false, true}},
        {true, Sizing::auto_(), block_size(400, 300), {true, true}, Abs::pt(280), {true, true}},
        {true, Sizing::auto_(), Size{Abs::pt(400), inf}, {true, true}, inf, {true, false}},
        {true, Sizing::auto_(), block_size(400, 300), {false, false}, Abs::pt(280), {false, false}},
    };
    for (const Case& c : cases) {
        BlockFixture fx;
        BlockElem::Fields f = probe_fields(c.multi);
        f.height = c.height;
        f.inset = Sides<Rel>::splat(block_pt(10));
        SourceResult<Frame> r = fx.single(block_with(f), c.region, c.offered);
        ASSERT_TRUE(r) << testing::only_error(r);
        Size seen_size;
        Axes<bool> seen;
        if (c.multi) {
            ASSERT_EQ(block_probe().multi_seen.size(), 1u);
            const Regions& regions = block_probe().multi_seen[0];
            // A body that could break is handed one region without successors here: no backlog, no
            // repeating last height, and a full height equal to the one at hand. A ratio inside
            // the body therefore resolves against the pod.
            EXPECT_TRUE(regions.backlog.empty());
            EXPECT_FALSE(regions.last);
            EXPECT_EQ(regions.full, regions.size.height);
            seen_size = regions.size;
            seen = regions.expand;
        } else {
            ASSERT_EQ(block_probe().single_seen.size(), 1u);
            seen_size = block_probe().single_seen[0].size;
            seen = block_probe().single_seen[0].expand;
        }
        EXPECT_EQ(seen_size.height, c.seen_height);
        EXPECT_EQ(seen.x, c.seen.x);
        EXPECT_EQ(seen.y, c.seen.y);
    }
}

TEST(SingleBlock, ContentAndEmptyBodiesAreHardCallbacksKeepTheirKind) {
    BlockFixture fx;
    BlockElem::Fields content{};
    content.body = BlockBody(BlockInner::of_content(content_new<TextElem>({Str("a")})));
    SourceResult<Frame> r = fx.single(block_with(content), block_size(400, 300));
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(r->kind, FrameKind::Hard);
    EXPECT_FALSE(frame_is_empty(*r));

    BlockElem::Fields none{};
    // The body is set, but to an empty value, where the bodiless blocks above leave the field
    // alone; the outcome is a hard frame both times.
    none.body = BlockBody{};
    r = fx.single(block_with(none), block_size(400, 300));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, FrameKind::Hard);

    for (FrameKind kind : {FrameKind::Soft, FrameKind::Hard}) {
        block_probe().kind = kind;
        r = fx.single(block_with(probe_fields()), block_size(400, 300));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, kind);
    }
}

TEST(SingleBlock, ClipFillAndLabelNest) {
    const Label label = Label::intern("blk");
    struct Case {
        bool body, clip, fill, labelled;
        FrameKind kind;
        const char* dump;
    };
    // The dumps fix the order of the steps from the inside out: clipping moves the contents into a
    // group, the fill goes in front of that group, and the label wraps the result. The group keeps
    // the kind of the body's frame, as the hard one in the last case shows, while the frame around
    // a clip or label group is soft.
    const Case cases[] = {
        // The fill lies outside the clip group.
        {true, true, true, false, FrameKind::Soft, "soft 40x10 [fill, group clip soft 40x10 [line]]"},
        // Nothing to clip.
        {false, true, false, false, FrameKind::Soft, "hard 0x0"},
        {false, false, false, true, FrameKind::Soft, "soft 0x0 [group label hard 0x0]"},
        {true, true, true, true, FrameKind::Hard,
         "soft 40x10 [group label soft 40x10 [fill, group clip hard 40x10 [line]]]"},
    };
    for (const Case& c : cases) {
        BlockFixture fx;
        // Has to follow the fixture, whose constructor puts the probe back to its defaults.
        block_probe().kind = c.kind;
        BlockElem::Fields f = c.body ? probe_fields() : BlockElem::Fields{};
        f.clip = c.clip;
        if (c.fill) f.fill = BlockFill(Paint::black());
        Content block = block_with(f);
        if (c.labelled) content_set_label(block, label);
        SourceResult<Frame> r = fx.single(block, block_size(400, 300));
        ASSERT_TRUE(r) << testing::only_error(r);
        EXPECT_EQ(probe_frame_dump(*r), c.dump);
    }
}

TEST(SingleBlock, RadiusAndOutsetResolvedOnlyForClipOrDecoration) {
    BlockFixture fx;
    BlockElem::Fields plain = probe_fields();
    plain.radius = Corners<Rel>::splat(block_pt(2));
    // The counter runs on for the whole process, so just differences from this value mean
    // anything.
    const uint64_t before = block_corner_resolutions_for_testing();
    ASSERT_TRUE(fx.single(block_with(plain), block_size(400, 300)));
    // The radius is set on the block, but nothing is clipped or painted, so it must stay unread.
    EXPECT_EQ(block_corner_resolutions_for_testing(), before);

    // Clipping and decorating share one resolution of each.
    plain.clip = true;
    plain.fill = BlockFill(Paint::black());
    ASSERT_TRUE(fx.single(block_with(plain), block_size(400, 300)));
    // One resolution of the radius and one of the outset. If clip and fill each resolved their
    // own, the difference would be 4.
    EXPECT_EQ(block_corner_resolutions_for_testing(), before + 2);
}

// Ratios that add up to the whole axis leave nothing to grow by: the
// padded width counts 0 instead of becoming infinite.
TEST(SingleBlock, InsetsOfTheWholeAxisGiveWidthZero) {
    BlockFixture fx;
    BlockElem::Fields f{};
    // Half of 400pt on either side leaves a pod 0pt wide. Growing back would divide by 1 - 0.5 -
    // 0.5 = 0, which is the case under test; fill and label make the zero width pass through the
    // later steps as well.
    f.inset = Sides<Rel>{block_ratio(0.5), std::nullopt, block_ratio(0.5), std::nullopt};
    f.fill = BlockFill(Paint::black());
    f.body = BlockBody(BlockInner::of_content(content_new<TextElem>({Str("a")})));
    Content block = block_with(f);
    content_set_label(block, Label::intern("whole"));
    SourceResult<Frame> r = fx.single(block, block_size(400, 300));
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(r->size.width, Abs::zero());
}

TEST(SingleBlock, MultiRegionBodyMustGiveOneFrame) {
    BlockFixture fx;
    // Two frames for a pod of one region break the contract of the callback. That is a fault in
    // the program, so it is thrown as `EngineFault` and does not come back as an error in the
    // `SourceResult`.
    block_probe().answer = Fragment{frame_new(block_size(1, 1)), frame_new(block_size(1, 1))};
    try {
        (void)fx.single(block_with(probe_fields(true)), block_size(400, 300));
        ADD_FAILURE() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_EQ(fault.text(), "expected exactly one frame");
    }
}

TEST(SingleBlock, BodyErrorsPassUnchanged) {
    BlockFixture fx;
    block_probe().fail = diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("body failed")));
    BlockElem::Fields f = probe_fields();
    // With a fill set, the block would have decorating to do after the body; the error has to come
    // back before that and with its text unaltered.
    f.fill = BlockFill(Paint::black());
    SourceResult<Frame> r = fx.single(block_with(f), block_size(400, 300));
    EXPECT_EQ(testing::only_error(r), "body failed");
}

// ---------------------------------------------------------------------------
// Across regions

Regions regions_of(double first, double full, std::vector<double> backlog, std::optional<double> last = {},
                   Axes<bool> expand = {false, false}) {
    // The width is 100pt unless a test overwrites it. `first` is the height left in the current
    // region and `full` that region's whole height, against which ratios resolve; `backlog` lists
    // the regions after it and `last`, if given, repeats once those are used up.
    Regions r{Size{Abs::pt(100), Abs::pt(first)}, Abs::pt(full), {}, std::nullopt, expand};
    for (double h : backlog) r.backlog.push_back(Abs::pt(h));
    if (last) r.last = Abs::pt(*last);
    return r;
}

std::vector<double> heights_pt(const BlockHeights& heights) {
    std::vector<double> out;
    for (Abs h : heights) out.push_back(h.to_pt());
    return out;
}

TEST(DistributeHeight, SpreadsAFixedHeight) {
    struct Case {
        Abs height;
        Regions regions;
        std::vector<double> heights;
    };
    // Each region takes what it can and passes on the rest: 120 over 50 and 80 gives 50 and then
    // 70. With no region to follow, the rest is added to the last height taken, so 50 becomes 120.
    // A repeating 50 gives 50, 50 and 20, but a repeating 0 would make no progress for ever and
    // has to end the loop. Zero and negative heights still yield one entry.
    const Case cases[] = {
        {Abs::pt(120), regions_of(50, 80, {80}), {50, 70}},
        {Abs::pt(120), regions_of(50, 80, {}), {120}},            // cannot break: it all overflows
        {Abs::zero(), regions_of(50, 80, {80}), {0}},
        {Abs::pt(-5), regions_of(50, 80, {80}), {-5}},
        {Abs::pt(120), regions_of(50, 50, {}, 50), {50, 50, 20}}, // the last height again and again
        {Abs::pt(120), regions_of(0, 0, {}, 0), {120}},           // a region that gives nothing ends it
        {Abs::pt(150), regions_of(50, 50, {50, 50}), {50, 50, 50}},
    };
    for (const Case& c : cases) {
        // A new vector for each case, because `distribute_height` expects it empty.
        BlockHeights heights;
        const DistributedHeight d = distribute_height(c.height, c.regions, heights);
        EXPECT_EQ(heights_pt(heights), c.heights);
        // The first height is also the first entry, and the backlog is a view of the entries
        // behind it, so `heights` has to live at least as long as `d`.
        EXPECT_EQ(d.first, heights[0]);
        EXPECT_EQ(d.backlog.size(), heights.size() - 1);
    }

    // A remainder within the tolerance ends the distribution as it is.
    BlockHeights heights;
    // The remainder after the first region is 0.00005 raw units, under `kBlockTolerance` of
    // 0.0001. Without the tolerance, rounding noise like this would open a second region with an
    // almost empty frame. The remainder is dropped, not added: the one height is exactly 50.
    distribute_height(Abs::from_raw(Abs::pt(50).to_raw() + 0.00005), regions_of(50, 80, {80}), heights);
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_EQ(heights[0], Abs::pt(50));
}

TEST(MultiBlock, PodTakesTheHeightOrTheRegionsLessTheInset) {
    const Sides<RelAbs> five_y{std::nullopt, RelAbs{Ratio::zero(), Abs::pt(5)}, std::nullopt,
                               RelAbs{Ratio::zero(), Abs::pt(5)}};
    // 150% of a full height of 80pt, from 50pt left and one more region.
    BlockHeights heights;
    // The ratio is taken of the full 80pt, not of the 50pt left: 1.5 * 80 = 120. The first region
    // takes 50 and the next one the remaining 70, and the pod's full height becomes the block's
    // 120.
    Regions pod = multi_region_pod(Sizing::auto_(), Sizing::of_rel(block_ratio(1.5)), {}, StyleChain(),
                                   regions_of(50, 80, {80}), heights);
    EXPECT_EQ(pod.size.height, Abs::pt(50));
    EXPECT_EQ(pod.full, Abs::pt(120));
    ASSERT_EQ(pod.backlog.size(), 1u);
    EXPECT_EQ(pod.backlog[0], Abs::pt(70));
    // The height is used up after two regions, so no repeating height may be passed on; the body
    // would otherwise find room beyond the block's fixed height.
    EXPECT_FALSE(pod.last);
    EXPECT_TRUE(pod.expand.y);
    EXPECT_FALSE(pod.expand.x);

    // Inherited regions, every height less the vertical inset.
    BlockHeights unused;
    // The vertical inset is 5 + 5 = 10pt, which comes off each kind of height: 50 gives 40, the
    // full 80 and the backlog's 80 give 70, and the repeating 60 gives 50. The width has no inset
    // and stays 60.
    pod = multi_region_pod(Sizing::of_rel(block_pt(60)), Sizing::auto_(), five_y, StyleChain(),
                           regions_of(50, 80, {80}, 60), unused);
    EXPECT_EQ(pod.size, block_size(60, 40));
    EXPECT_EQ(pod.full, Abs::pt(70));
    ASSERT_EQ(pod.backlog.size(), 1u);
    EXPECT_EQ(pod.backlog[0], Abs::pt(70));
    EXPECT_EQ(pod.last, std::optional<Abs>(Abs::pt(50)));
    EXPECT_TRUE(pod.expand.x);
    EXPECT_FALSE(pod.expand.y);
}

TEST(MultiBlock, EmptyFixedHeightWithFillOverThreeRegions) {
    BlockFixture fx;
    BlockElem::Fields f{};
    f.height = Sizing::of_rel(block_pt(150));
    f.fill = BlockFill(Paint::black());
    SourceResult<Fragment> r = fx.multi(block_with(f), regions_of(50, 50, {50, 50}));
    ASSERT_TRUE(r) << testing::only_error(r);
    ASSERT_EQ(r->size(), 3u);
    // The fixed height expands the vertical axis, so each frame is forced to its share of 50,
    // while the automatic width stays 0. No frame here has contents, and all of them are filled;
    // compare the next test, where an empty frame comes before a full one.
    for (const Frame& frame : *r) EXPECT_EQ(probe_frame_dump(frame), "hard 0x50 [fill]");
}

// An empty first frame before a full one keeps its size, kind and inset
// but gets no fill and no label.
TEST(MultiBlock, EmptyFirstFrameStaysBare) {
    BlockFixture fx;
    // The first frame is empty, as when nothing of the body fits into the rest of a region and it
    // starts in the next one.
    block_probe().answer = Fragment{frame_new(Size{}), testing::probe_line_frame(block_size(40, 10))};
    BlockElem::Fields f = probe_fields(true);
    f.fill = BlockFill(Paint::black());
    f.inset = Sides<Rel>::splat(block_pt(5));
    Content block = block_with(f);
    content_set_label(block, Label::intern("b"));
    SourceResult<Fragment> r = fx.multi(block, regions_of(50, 80, {80}));
    ASSERT_TRUE(r) << testing::only_error(r);
    ASSERT_EQ(r->size(), 2u);
    // 0x0 grows by 5pt on each side to 10x10 and the second frame from 40x10 to 50x20. The inset
    // thus applies to both, and only the second one shows the fill and the label group.
    EXPECT_EQ(probe_frame_dump((*r)[0]), "soft 10x10");
    EXPECT_EQ(probe_frame_dump((*r)[1]), "soft 50x20 [group label soft 50x20 [fill, line]]");
}

TEST(MultiBlock, SingleRegionBodySeesTheFullHeightLessTheInset) {
    struct Case {
        std::optional<Sizing> height;
        double seen;
        bool expands;
    };
    // The region has 30pt left, but the body is sized by the full height: 80 - 10 = 70 when
    // automatic. A fixed 60 is split into 30 and 30 over the regions, yet the body still sees 60 -
    // 10 = 50 and not a share of it.
    const Case cases[] = {{std::nullopt, 70, false}, {Sizing::of_rel(block_pt(60)), 50, true}};
    for (const Case& c : cases) {
        BlockFixture fx;
        BlockElem::Fields f = probe_fields();
        f.height = c.height;
        f.inset = Sides<Rel>{std::nullopt, block_pt(5), std::nullopt, block_pt(5)};
        SourceResult<Fragment> r = fx.multi(block_with(f), regions_of(30, 80, {80}));
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_EQ(block_probe().single_seen.size(), 1u);
        EXPECT_EQ(block_probe().single_seen[0].size.height, Abs::pt(c.seen));
        EXPECT_EQ(block_probe().single_seen[0].expand.y, c.expands);
        EXPECT_EQ(r->size(), 1u);
    }
}

TEST(MultiBlock, SurplusFramesComeBackUntouched) {
    BlockFixture fx;
    // Three frames for a pod of two regions. The copy is kept to compare the third frame with what
    // the probe handed out.
    const Fragment answer{testing::probe_line_frame(block_size(40, 10)), testing::probe_line_frame(block_size(40, 10)),
                          testing::probe_line_frame(block_size(40, 10))};
    block_probe().answer = answer;
    BlockElem::Fields f = probe_fields(true);
    f.fill = BlockFill(Paint::black());
    f.inset = Sides<Rel>::splat(block_pt(5));
    SourceResult<Fragment> r = fx.multi(block_with(f), regions_of(50, 50, {50}));
    ASSERT_TRUE(r) << testing::only_error(r);
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ(probe_frame_dump((*r)[0]), "soft 50x20 [fill, line]");
    EXPECT_EQ(probe_frame_dump((*r)[1]), "soft 50x20 [fill, line]");
    // No region belongs to this frame, so it keeps its 40x10 without inset and fill.
    EXPECT_EQ(probe_frame_dump((*r)[2]), "soft 40x10 [line]");
    EXPECT_TRUE((*r)[2].items == answer[2].items);
}

TEST(MultiBlock, MultiRegionBodyWidensExpansionWhereBounded) {
    struct Case {
        Regions regions;
        Axes<bool> seen;
    };
    Regions unbounded = regions_of(50, 80, {80}, std::nullopt, {true, true});
    // An unbounded height cannot be filled, so the offer to expand has to be dropped on that axis
    // while the width keeps it.
    unbounded.size.height = Abs::from_raw(kInfinity);
    const Case cases[] = {
        {regions_of(50, 80, {80}, std::nullopt, {true, true}), {true, true}},
        {unbounded, {true, false}},
        {regions_of(50, 80, {80}), {false, false}},
    };
    for (const Case& c : cases) {
        BlockFixture fx;
        ASSERT_TRUE(fx.multi(block_with(probe_fields(true)), c.regions));
        ASSERT_EQ(block_probe().multi_seen.size(), 1u);
        EXPECT_EQ(block_probe().multi_seen[0].expand.x, c.seen.x);
        EXPECT_EQ(block_probe().multi_seen[0].expand.y, c.seen.y);
        // The region that follows is passed on as well, so the body is free to break into it.
        EXPECT_EQ(block_probe().multi_seen[0].backlog.size(), 1u);
    }
}

TEST(MultiBlock, ContentBodyIsHardAndBodilessFillsEachExpandingRegion) {
    BlockFixture fx;
    BlockElem::Fields content{};
    content.body = BlockBody(BlockInner::of_content(content_new<TextElem>({Str("a")})));
    SourceResult<Fragment> r = fx.multi(block_with(content), regions_of(50, 80, {80}));
    ASSERT_TRUE(r) << testing::only_error(r);
    // The text fits into the first region, so no frame is made for the second one.
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->front().kind, FrameKind::Hard);

    // Without a fixed height a bodiless block expands nowhere: one frame.
    r = fx.multi(block_with({}), regions_of(50, 80, {80}, std::nullopt, {true, true}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), 1u);
    BlockElem::Fields fr{};
    fr.height = Sizing::of_fr(Fraction::of(1));
    // A fractional height expands, so there is one frame for the first region and one for each of
    // the two in the backlog. The repeating 40pt gets none, since it has no end; the last frame
    // has the 60pt of the last backlog entry.
    r = fx.multi(block_with(fr), regions_of(50, 80, {80, 60}, 40));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ(probe_frame_dump((*r)[2]), "hard 0x60");
}

// A miss means that a flow was really laid out, so the difference between two readings is the
// number of layouts. The cache is found by its name; until one of that name shows up in the
// statistics the count is 0.
uint64_t fragment_misses() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "layout fragment") return c.stats.misses;
    return 0;
}

// A content body whose frames come back in different widths (the text in
// the first region, nothing in the others) is laid out again at the
// widest, expanding; one frame or equal widths are laid out once.
TEST(MultiBlock, ContentBodyKeepsOneWidthAcrossRegions) {
    BlockFixture fx;
    BlockElem::Fields f{};
    f.height = Sizing::of_rel(block_pt(150));
    f.body = BlockBody(BlockInner::of_content(content_new<TextElem>({Str("a")})));
    const uint64_t before = fragment_misses();
    SourceResult<Fragment> r = fx.multi(block_with(f), regions_of(50, 50, {50, 50}));
    ASSERT_TRUE(r) << testing::only_error(r);
    ASSERT_EQ(r->size(), 3u);
    // Without this check the comparison below would also hold if all three frames were 0pt wide.
    EXPECT_GT((*r)[0].size.width.to_raw(), 0);
    for (const Frame& frame : *r) EXPECT_EQ(frame.size.width, (*r)[0].size.width);
    // One layout to find the widths and one at the widest of them. The second has another width
    // and expansion as input, so the memo cannot answer it.
    EXPECT_EQ(fragment_misses(), before + 2);

    f.height = std::nullopt;
    // A new baseline for the automatic height. The text then fills one frame and there is nothing
    // to even out; the changed height makes it an input the memo does not hold, hence exactly one
    // more miss.
    const uint64_t once = fragment_misses();
    ASSERT_TRUE(fx.multi(block_with(f), regions_of(50, 50, {50, 50})));
    EXPECT_EQ(fragment_misses(), once + 1);
}

// With the test lines each word is a line 5pt a byte wide: a word of 20
// bytes in the first region and one of 24 in the second give frames 100pt
// and 120pt wide, and the body is laid out again into 120pt that expand, so
// both frames come back 120pt wide. Words of equal width are laid out once.
TEST(MultiBlock, FramesOf100And120AreLaidOutAgainAt120) {
    BlockFixture fx;
    // Has to stay alive through the layouts below, which count on its line widths.
    testing::TestLinesScope lines;
    // Each region is 10pt high and takes one line, so the two words end up in two frames.
    Regions regions = regions_of(10, 10, {10});
    // Wider than either word, so that a frame width of 120pt can come only from the widest frame
    // and not from the region.
    regions.size.width = Abs::pt(200);
    struct Case {
        const char* text;
        double width;
        uint64_t layouts;
    };
    for (const Case& c : {Case{"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbb", 120, 2},
                          Case{"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb", 100, 1}}) {
        BlockElem::Fields f{};
        f.body = BlockBody(BlockInner::of_content(content_new<TextElem>({Str(c.text)})));
        // Read anew for each text. The texts differ, so the second case is not answered from what
        // the first one left in the memo.
        const uint64_t before = fragment_misses();
        SourceResult<Fragment> r = fx.multi(block_with(f), regions);
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_EQ(r->size(), 2u) << c.text;
        EXPECT_EQ((*r)[0].size.width, Abs::pt(c.width)) << c.text;
        EXPECT_EQ((*r)[1].size.width, Abs::pt(c.width)) << c.text;
        EXPECT_EQ(fragment_misses(), before + c.layouts) << c.text;
    }
}

} // namespace
} // namespace glyve
