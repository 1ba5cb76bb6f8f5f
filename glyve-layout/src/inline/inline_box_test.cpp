#include "glyve-layout/src/inline/inline_box.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/text/font/family.hpp"

namespace glyve::inline_box_test {

using testing::body_marker_at;
using testing::install_layout_stand_in;
using testing::layout_stand_in;

// Lengths and ratios are built apart, each with the other part zero, so a case shows which of the
// two it depends on.
Rel pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
Rel percent(double v) { return Rel{Ratio::of(v / 100), Length{}}; }
Content some_body() { return text_content_new(Str("x")); }

// The default region of 200pt by 100pt is what the percentages in the cases below resolve against.
// Its sides differ, so mixing up the axes would show in the results.
Frame lay(testing::TestEngine& t, const Content& box, Size region = Size{Abs::pt(200), Abs::pt(100)},
          const StyleChain& styles = StyleChain()) {
    SourceResult<Frame> f = layout_box(box, t.engine, Locator{}, styles, region);
    EXPECT_TRUE(f.is_ok());
    return std::move(f).value();
}

TEST(LayoutBox, WithoutBodyOrSizeOnlyTheAbsoluteInsetRemains) {
    testing::TestEngine t;
    install_layout_stand_in(t);
    EXPECT_EQ(lay(t, content_new<BoxElem>({})).size, Size{});
    const Frame inset = lay(t, content_new<BoxElem>({.inset = Sides<Rel>::splat(pt(5))}));
    // With no body the frame starts at zero and grows by 5pt on each side, which makes 10pt per
    // axis.
    EXPECT_EQ(inset.size, (Size{Abs::pt(10), Abs::pt(10)}));
    // Neither box has a body, so the layout routine must not have been called.
    EXPECT_TRUE(layout_stand_in().seen.empty());
}

// Each case gives the pod the body should be laid out in, the axes that expand, the final frame
// size and the place of the body's marker. The body measures 80pt by 10pt in all of them.
TEST(LayoutBox, PodSizingAndInsets) {
    struct Case {
        const char* name;
        BoxElem::Fields fields;
        Size pod;
        Axes<bool> expand;
        Size frame;
        Point content;
    };
    const Size body{Abs::pt(80), Abs::pt(10)};
    std::vector<Case> cases;
    // Half of 200pt makes the pod 100pt wide and forces that width on the frame. The height is
    // automatic: the pod offers the region's 100pt, but the frame keeps the body's 10pt.
    cases.push_back({"half width", {.width = Sizing::of_rel(percent(50)), .body = BoxBody(some_body())},
                     Size{Abs::pt(100), Abs::pt(100)}, {true, false}, Size{Abs::pt(100), Abs::pt(10)}, Point{}});
    // Relative insets count against the grown frame, not against the body. Two insets of 10 %
    // leave 80 % for the body, so 80pt / 0.8 = 100pt and 10pt / 0.8 = 12.5pt, and the body starts
    // at 10 % of these: 10pt and 1.25pt.
    cases.push_back({"inset 10%", {.inset = Sides<Rel>::splat(percent(10)), .body = BoxBody(some_body())},
                     Size{Abs::pt(160), Abs::pt(80)}, {false, false}, Size{Abs::pt(100), Abs::pt(12.5)},
                     Point{Abs::pt(10), Abs::pt(1.25)}});
    // A fixed height expands its axis, so the frame is 30pt high although the body needs 10pt.
    cases.push_back({"fixed height", {.height = Smart<Rel>::custom(pt(30)), .body = BoxBody(some_body())},
                     Size{Abs::pt(200), Abs::pt(30)}, {false, true}, Size{Abs::pt(80), Abs::pt(30)}, Point{}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestEngine t;
        install_layout_stand_in(t);
        layout_stand_in().body = body;
        const Frame f = lay(t, content_new<BoxElem>(std::move(c.fields)));
        // Exactly one recorded call also shows that the box lays its body out once, without a
        // measuring pass.
        ASSERT_EQ(layout_stand_in().seen.size(), 1u);
        EXPECT_EQ(layout_stand_in().seen[0].size, c.pod);
        EXPECT_EQ(layout_stand_in().seen[0].expand, c.expand);
        EXPECT_NEAR(f.size.width.to_pt(), c.frame.width.to_pt(), 1e-9);
        EXPECT_NEAR(f.size.height.to_pt(), c.frame.height.to_pt(), 1e-9);
        ASSERT_TRUE(body_marker_at(f).has_value());
        EXPECT_NEAR(body_marker_at(f)->x.to_pt(), c.content.x.to_pt(), 1e-9);
        EXPECT_NEAR(body_marker_at(f)->y.to_pt(), c.content.y.to_pt(), 1e-9);
    }
}

// Insets of 50 % on opposite sides add up to 100 % and leave the body a share of 1 - 1 = 0.
// Dividing the body's size by that share would give infinity, and the expected size is zero
// instead.
TEST(LayoutBox, InsetsOfAHundredPercentGiveAFiniteFrame) {
    testing::TestEngine t;
    install_layout_stand_in(t);
    const Frame f = lay(t, content_new<BoxElem>({.inset = Sides<Rel>::splat(percent(50)), .body = BoxBody(some_body())}));
    EXPECT_TRUE(f.size.is_finite());
    EXPECT_EQ(f.size, Size{});
}

TEST(LayoutBox, ClipFillAndLabel) {
    testing::TestEngine t;
    install_layout_stand_in(t);
    // No fill, no stroke, no clip: the body's items alone.
    const Frame plain = lay(t, content_new<BoxElem>({.body = BoxBody(some_body())}));
    ASSERT_EQ(frame_items(plain).size(), 1u);

    const Frame clipped = lay(t, content_new<BoxElem>({.radius = Corners<Rel>::splat(pt(4)), .clip = true,
                                                       .body = BoxBody(some_body())}));
    // The clip replaces the body's item by one group that carries the clip path, so the count
    // stays at one.
    ASSERT_EQ(frame_items(clipped).size(), 1u);
    const auto* group = std::get_if<GroupItem>(&frame_items(clipped)[0].second);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->clip.has_value());
    EXPECT_FALSE(group->clip->items.empty());

    const Frame filled =
        lay(t, content_new<BoxElem>({.fill = std::optional<Paint>(Paint::black()), .body = BoxBody(some_body())}));
    // The fill is one more item beside the body, and it has to be the first, because earlier items
    // are drawn beneath later ones.
    ASSERT_EQ(frame_items(filled).size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Shape>(frame_items(filled)[0].second));

    Content labelled = content_new<BoxElem>({.body = BoxBody(some_body())});
    content_set_label(labelled, Label::intern("here"));
    const Frame l = lay(t, labelled);
    // Labelling wraps the content in a group too, here without any clip or fill.
    ASSERT_EQ(frame_items(l).size(), 1u);
    const auto* lgroup = std::get_if<GroupItem>(&frame_items(l)[0].second);
    ASSERT_NE(lgroup, nullptr);
    EXPECT_EQ(lgroup->label, Label::intern("here"));
}

TEST(LayoutBox, Baseline) {
    testing::TestEngine t;
    install_layout_stand_in(t);
    // The body is 30pt high with its own baseline at 20pt, so that results measured from an edge
    // and from the content can both be worked out below.
    layout_stand_in().body = Size{Abs::pt(20), Abs::pt(30)};
    layout_stand_in().baseline = Abs::pt(20);
    // Bottom puts the baseline at 30pt, and the 10pt shift then lifts it to 20pt.
    const Frame bottom = lay(t, content_new<BoxElem>(
                                    {.baseline = BaselinePos{Smart<VAlignment>::custom(VAlignment::Bottom), pt(10)},
                                     .body = BoxBody(some_body())}));
    EXPECT_NEAR(bottom.baseline->to_pt(), 20, 1e-9); // 10pt above the bottom edge
    // Without an `at` the shift starts from the content's baseline.
    const Frame ratio = lay(t, content_new<BoxElem>({.baseline = BaselinePos{std::nullopt, percent(40)},
                                                     .body = BoxBody(some_body())}));
    EXPECT_NEAR(ratio.baseline->to_pt(), 20 - 12, 1e-9); // 40 % of 30pt above the content's baseline
    const Frame top = lay(t, content_new<BoxElem>({.baseline = BaselinePos{Smart<VAlignment>::custom(VAlignment::Top), {}},
                                                   .body = BoxBody(some_body())}));
    EXPECT_EQ(top.baseline->to_raw(), 0);
}

// The value is stored as an optional because `style_get_shift_settings` gives an optional back. An
// automatic `shift` leaves the vertical offset to the font's metrics or the built-in fallback.
StyleEntry text_prop_shift(ScriptKind kind, Smart<Em> shift = Smart<Em>::auto_()) {
    return StyleEntry(Property{&TextElem::kElement, kTextShiftField,
                               PropertyValue::of(std::optional<ShiftSettings>(ShiftSettings{true, shift, Smart<Em>::auto_(), kind})),
                               Span::detached()});
}
template <class T>
StyleEntry text_prop(uint8_t id, T value) {
    return StyleEntry(Property{&TextElem::kElement, id, PropertyValue::of(std::move(value)), Span::detached()});
}

// Runs the shift with one font that has superscript metrics and one used for the fallback values.
// The text size is 10pt throughout, so an em value times ten is the expected distance in points,
// with negative `dy` meaning up.
TEST(ShiftInlineFrame, BaselineAndScriptShifts) {
    const std::string libertinus = std::string(GLYVE_STORED_FONTS) + "/LibertinusSerif-Regular.otf";
    const std::string no_os2 = std::string(GLYVE_TEST_FONTS) + "/StaticNoOs2.ttf";
    testing::FontHost host({libertinus, no_os2});
    const auto family = [](const char* name) { return text_prop(kTextFontField, FontList{{FontFamily{Str(name), std::nullopt}}}); };
    const StyleEntry size = text_prop(kTextSizeField, TextSize{Length{Abs::pt(10), Em::zero()}});
    // The expected offsets are read from the font itself, so the case checks the arithmetic and
    // signs, not particular numbers of the font.
    const auto& sup = testing::font_from_file(libertinus).metrics().superscript;
    ASSERT_TRUE(sup.has_value());
    struct Case {
        const char* name;
        std::vector<StyleEntry> entries;
        double dx, dy; // pt
    };
    std::vector<Case> cases;
    // Outside scripts a positive text baseline moves the frame down by its full amount.
    cases.push_back({"baseline", {family("libertinus serif"), size,
                                  text_prop(kTextBaselineField, Length{Abs::pt(2), Em::zero()})}, 0, 2});
    cases.push_back({"font superscript", {family("libertinus serif"), size, text_prop_shift(ScriptKind::Super)},
                     sup->horizontal_offset * 10, -sup->vertical_offset * 10});
    // The fallback for superscripts is 0.5 em, so 5pt up; for subscripts it is 0.2 em, so 2pt
    // down.
    cases.push_back({"no metrics superscript", {family("glyve test no os2"), size, text_prop_shift(ScriptKind::Super)}, 0, -5});
    cases.push_back({"no metrics subscript", {family("glyve test no os2"), size, text_prop_shift(ScriptKind::Sub)}, 0, 2});
    // The custom 0.3 em takes the place of the 0.5 em fallback rather than adding to it, which
    // gives 3pt up.
    cases.push_back({"own shift", {family("glyve test no os2"), size,
                                   text_prop_shift(ScriptKind::Super, Smart<Em>::custom(Em::of(0.3)))}, 0, -3});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::TestChain chain({std::move(c.entries)});
        Frame f = frame_new(Size{Abs::pt(5), Abs::pt(5)});
        // The item starts at the origin, so its position after the call is the shift itself.
        frame_push(f, Point::zero(), Shape{LineGeometry{Point{Abs::pt(1), Abs::zero()}}});
        shift_inline_frame(host.engine, f, chain.get());
        EXPECT_NEAR(frame_items(f)[0].first.x.to_pt(), c.dx, 1e-9);
        EXPECT_NEAR(frame_items(f)[0].first.y.to_pt(), c.dy, 1e-9);
        // Shifting must not invent a baseline for a frame that had none.
        EXPECT_FALSE(f.baseline.has_value());
    }
}

} // namespace glyve::inline_box_test
