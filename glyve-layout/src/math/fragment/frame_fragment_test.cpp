#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/math/fragment/kern.hpp"
#include "glyve-layout/src/math/testing/math_fonts.hpp"
#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"

namespace glyve::frame_fragment_test {
namespace {

using testing::kTol;
using testing::MathHost;
using testing::pt;
using testing::TextChain;

// The expectation is in font units; at 10 pt and 1000 units per em, units × 10 / 1000 is units /
// 100, so 250 becomes 2.5 pt.
double axis_at_10pt() { return testing::math_expect().at("NewCMMath-Regular").at("axis_height").get<double>() / 100; }

// Members are constructed in the order declared, so host must stay before ctx, which takes its
// engine.
struct Ctx {
    MathHost host;
    TextChain styles{testing::math_families(), 10};
    MathContext ctx{host.engine, LayoutRegion{Size{Abs::pt(100), Abs::pt(100)}, {false, false}},
                    {testing::font_from_file(testing::kNewCMMath)}, {}};
    Ctx() {
        testing::layout_stand_in() = testing::LayoutStandIn{};
        host.test.routines.layout_frame = &testing::layout_stand_in_frame;
    }
};

// Without a baseline argument the frame's baseline stays unset, which is the case that layout and
// metrics treat specially.
Frame frame_of(double w, double h, std::optional<double> baseline = std::nullopt) {
    Frame f = frame_new(Size{Abs::pt(w), Abs::pt(h)});
    if (baseline) f.baseline = Abs::pt(*baseline);
    return f;
}

TEST(FrameFragment, MetricsOfANewFragment) {
    Ctx t;
    // With no baseline the whole height of 10 counts as ascent, and with no class given the
    // fragment is Normal.
    const FrameFragment plain = frame_fragment_new(t.styles.chain, frame_of(40, 10), MathSize::Script, std::nullopt);
    EXPECT_EQ(plain.math_class, MathClass::Normal);
    EXPECT_EQ(plain.math_size, MathSize::Script);
    EXPECT_NEAR(pt(plain.base_ascent), 10, kTol);
    EXPECT_NEAR(pt(plain.base_descent), 0, kTol);
    EXPECT_NEAR(pt(plain.accent_attach.top), 20, kTol);
    EXPECT_NEAR(pt(plain.accent_attach.bottom), 20, kTol);
    EXPECT_NEAR(pt(plain.font_size), 10, kTol);
    EXPECT_FALSE(plain.text_like);
    const FrameFragment based = frame_fragment_new(t.styles.chain, frame_of(40, 10, 7), MathSize::Text, MathClass::Large);
    EXPECT_EQ(based.math_class, MathClass::Large);
    EXPECT_NEAR(pt(based.base_ascent), 7, kTol);
    EXPECT_NEAR(pt(based.base_descent), 3, kTol);
}

TEST(FrameFragment, ActiveLinkCoversTheFrame) {
    Ctx t;
    Styles linked;
    linked.push_back(StyleEntry(Property{&LinkElem::kElement, kLinkCurrentField,
                                         PropertyValue::of(LinkDestination{*url_new(Str("https://example.org"))}),
                                         Span::detached()}));
    // The link is layered over the fixture's styles, so the text size of 10 pt is still found
    // further down the chain.
    const StyleChain chain(linked, &t.styles.chain);
    const FrameFragment f = frame_fragment_new(chain, frame_of(40, 10), MathSize::Text, std::nullopt);
    const auto items = frame_items(f.frame);
    // The frame starts out empty, so the one item in it can only be the link that the fragment
    // added.
    ASSERT_EQ(items.size(), 1u);
    const LinkItem* link = std::get_if<LinkItem>(&items[0].second);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->size, f.frame.size);
}

// Embedded content without a baseline sits on the axis; an inline box keeps
// its own baseline.
TEST(FrameFragment, EmbeddedContent) {
    Ctx t;
    ExternalPayload content{Locator{}, content_empty_static()};
    ASSERT_TRUE(layout_math_content_item(content, t.ctx, t.styles.chain, MathSize::Text, std::nullopt));
    ASSERT_EQ(t.ctx.fragments.size(), 1u);
    const FrameFragment& f = std::get<FrameFragment>(t.ctx.fragments[0]);
    EXPECT_NEAR(pt(*f.frame.baseline), 10.0 / 2 + axis_at_10pt(), kTol);
    EXPECT_EQ(f.math_class, MathClass::Normal);

    BoxPayload box{Locator{}, content_empty_static()};
    auto boxed = [](Engine&, const Content&, Locator&, const StyleChain&, Size) -> SourceResult<Frame> {
        // The baseline 9 differs from what centring would give, 6 plus the axis height, so the
        // check below can tell the two apart.
        return frame_of(20, 12, 9);
    };
    // This append may move the stored fragments, so f is not read after it.
    ASSERT_TRUE(layout_math_box_item(box, t.ctx, t.styles.chain, MathSize::Text, MathClass::Opening, boxed));
    const FrameFragment& b = std::get<FrameFragment>(t.ctx.fragments[1]);
    EXPECT_NEAR(pt(*b.frame.baseline), 9, kTol);
    EXPECT_EQ(b.math_class, MathClass::Opening);

    auto failing = [](Engine&, const Content& c, Locator&, const StyleChain&, Size) -> SourceResult<Frame> {
        return err(hinted_error_at(c.span(), hinted_from_message("box failed")));
    };
    EXPECT_EQ(testing::only_error(layout_math_box_item(box, t.ctx, t.styles.chain, MathSize::Text, std::nullopt, failing)),
              "box failed");
    // The failed layout has added nothing: the two fragments from the successful calls are still
    // the only ones.
    EXPECT_EQ(t.ctx.fragments.size(), 2u);
}

TEST(FrameFragment, MathMlWarnsOnceAndAppendsNothing) {
    Ctx t;
    warn_mathml_item(Span::detached(), t.host.engine);
    warn_mathml_item(Span::detached(), t.host.engine);
    // Two equal warnings at the same span leave a single entry in the sink.
    ASSERT_EQ(t.host.test.sink.warnings.size(), 1u);
    EXPECT_EQ(t.host.test.sink.warnings[0].message.to_string(), "MathML element was ignored during paged export");
    EXPECT_TRUE(t.ctx.fragments.empty());
}

TEST(FrameFragment, AttachmentsAndReferenceHeights) {
    Ctx t;
    const MathFragment space = SpaceFragment{Abs::pt(6)};
    EXPECT_NEAR(pt(fragment_accent_attach(space).top), 3, kTol);
    // A tag has no extent, so it falls through to the default attachment at zero.
    EXPECT_NEAR(pt(fragment_accent_attach(MathFragment(TagFragment{})).top), 0, kTol);
    // A spacing fragment's centred height: twice the axis height.
    EXPECT_NEAR(pt(fragment_reference_height(true, t.ctx, t.styles.chain, space)), 2 * axis_at_10pt(), kTol);
    EXPECT_NEAR(pt(fragment_reference_height(false, t.ctx, t.styles.chain, space)), 0, kTol);
    // A frame of 10 with baseline 8: 2 × max(8 − x, 2 + x).
    const MathFragment frame = frame_fragment_new(t.styles.chain, frame_of(5, 10, 8), MathSize::Text, std::nullopt);
    const double x = axis_at_10pt();
    // With an axis of 2.5 this is 2 × max(5.5, 4.5) = 11, more than the frame's plain height of
    // 10, which is what the uncentred query returns.
    EXPECT_NEAR(pt(fragment_reference_height(true, t.ctx, t.styles.chain, frame)), 2 * std::max(8 - x, 2 + x), kTol);
    EXPECT_NEAR(pt(fragment_reference_height(false, t.ctx, t.styles.chain, frame)), 10, kTol);
}

// ----------------------------------------------------------------- kerning

struct KernFonts {
    MathHost host;
    TextChain styles{{testing::font_family("math kern fixture")}, 10};
    const nlohmann::json& kern = testing::math_expect().at("math-kern-fixture");

    GlyphFragment glyph(std::string_view text) {
        std::optional<GlyphFragment> f = glyph_fragment_new(host.engine, styles.chain, {}, text, MathClass::Normal,
                                                            MathSize::Text);
        // The helper returns a value, so a fatal gtest assertion cannot be used here; aborting
        // stops the run before an empty optional is read.
        if (!f) std::abort();
        return std::move(*f);
    }
    // The table's value at index i, at 10 pt.
    double value(const char* glyph, const char* corner, std::size_t i) const {
        return kern.at("kerns").at(glyph).at(corner)[1][i].get<double>() / 100;
    }
    // Row 0 holds the heights where the staircase steps and row 1 the kerns between them. Two
    // heights separate three kerns, so index 2 is used with value() but not here.
    double height(const char* glyph, const char* corner, std::size_t i) const {
        return kern.at("kerns").at(glyph).at(corner)[0][i].get<double>() / 100;
    }
};

TEST(MathKern, Staircase) {
    KernFonts k;
    const MathFragment a = k.glyph("A");
    struct Case {
        double height;
        std::size_t index;
    };
    // A height equal to a step still takes the kern below it, and only a greater one moves on: the
    // first height gives index 0, 1.5 gives 1, and 3.01 gives 2. Heights beyond either end take
    // the first or last kern.
    for (const Case& c : std::vector<Case>{{-5, 0}, {k.height("A", "top_right", 0), 0}, {1.5, 1},
                                           {k.height("A", "top_right", 1), 1}, {3.01, 2}, {100, 2}}) {
        SCOPED_TRACE(c.height);
        EXPECT_NEAR(pt(kern_at_height(a, MathCorner::TopRight, Abs::pt(c.height))), k.value("A", "top_right", c.index),
                    kTol);
    }
    // No table for the corner, or a glyph without a record.
    EXPECT_NEAR(pt(kern_at_height(a, MathCorner::TopLeft, Abs::pt(1))), 0, kTol);
    const MathFragment frame = FrameFragment{};
    EXPECT_NEAR(pt(kern_at_height(frame, MathCorner::TopRight, Abs::pt(1))), 0, kTol);
}

TEST(MathKern, GlyphOfTheCorner) {
    KernFonts k;
    // A horizontal run: the last glyph on the right, the first on the left.
    const MathFragment ab = k.glyph("AB");
    EXPECT_NEAR(pt(kern_at_height(ab, MathCorner::TopRight, Abs::pt(1))), k.value("B", "top_right", 0), kTol);
    // B does have kerns at its top left, so the zero shows that the left corner was read from A,
    // the first glyph.
    EXPECT_NEAR(pt(kern_at_height(ab, MathCorner::TopLeft, Abs::pt(1))), 0, kTol);
    EXPECT_NEAR(pt(kern_at_height(ab, MathCorner::BottomLeft, Abs::pt(1))), k.value("A", "bottom_left", 1), kTol);

    // A vertical assembly: the top piece for the top corners, the bottom
    // piece for the bottom ones.
    GlyphFragment p = k.glyph("P");
    stretch_fragment(p, k.host.engine.sink, MathAxis::Vertical, Abs::pt(30), Abs::zero());
    // More than two glyphs show that stretching built an assembly; with a single larger variant
    // the top and bottom pieces would not be told apart.
    ASSERT_GT(p.item.glyphs.size(), 2u);
    const MathFragment tall = p;
    EXPECT_NEAR(pt(kern_at_height(tall, MathCorner::TopRight, Abs::pt(1))), k.value("P.top", "top_right", 0), kTol);
    EXPECT_NEAR(pt(kern_at_height(tall, MathCorner::BottomRight, Abs::pt(1))), k.value("P.bot", "bottom_right", 0), kTol);
}

// The larger of the kerns at the two heights, base and attachment summed;
// a frame on either side contributes nothing.
TEST(MathKern, BaseAndAttachment) {
    KernFonts k;
    const MathFragment a = k.glyph("A");
    const MathFragment b = k.glyph("B");
    const MathFragment frame = frame_fragment_new(k.styles.chain, frame_of(5, 5), MathSize::Text, std::nullopt);
    const double shift = 2;
    // Top right of A, bottom left of the script.
    const double t1 = pt(fragment_ascent(a)) - shift;
    const double t2 = shift - pt(fragment_descent(b));
    auto base_kern = [&](double t) { return pt(kern_at_height(a, MathCorner::TopRight, Abs::pt(t))); };
    auto script_kern = [&](double t) { return pt(kern_at_height(b, MathCorner::BottomLeft, Abs::pt(t))); };
    // Base and script are read at the same height and summed before the maximum is taken; taking
    // the maximum of each side separately could combine kerns from two different heights.
    EXPECT_NEAR(pt(math_kern(a, b, MathCorner::TopRight, Abs::pt(shift))),
                std::max(base_kern(t1) + script_kern(t1), base_kern(t2) + script_kern(t2)), kTol);
    // The frame has no baseline, so its descent is 0 and this height is the shift itself, 2. Its
    // kern is zero, which leaves only the base's terms in the expectation.
    const double f2 = shift - pt(fragment_descent(frame));
    EXPECT_NEAR(pt(math_kern(a, frame, MathCorner::TopRight, Abs::pt(shift))), std::max(base_kern(t1), base_kern(f2)),
                kTol);
    // A as the script at the top left of a frame: A's bottom right, none.
    // At the bottom right of a frame, A touches with its top left: none
    // either; B's top left has one.
    const double bt1 = pt(fragment_ascent(b)) - shift;
    const double bt2 = shift - pt(fragment_descent(frame));
    auto b_top_left = [&](double t) { return pt(kern_at_height(b, MathCorner::TopLeft, Abs::pt(t))); };
    EXPECT_NEAR(pt(math_kern(frame, b, MathCorner::BottomRight, Abs::pt(shift))),
                std::max(b_top_left(bt1), b_top_left(bt2)), kTol);
    // The comparison above would also hold if both sides were zero, so this makes sure a real kern
    // was found.
    EXPECT_GT(pt(math_kern(frame, b, MathCorner::BottomRight, Abs::pt(shift))), 0);
}

} // namespace
} // namespace glyve::frame_fragment_test
