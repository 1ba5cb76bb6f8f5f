// The arranging elements read through hand-built style chains: the folded
// origin of the transforms, the angle search, the set rules that turn
// shorthands into side or axis properties, the outline leader, and
// `measure` against a stub layout routine.
#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/measure.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-library/src/layout/transform_elems.hpp"

namespace glyve::arranging_elems_test {
namespace {

Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
Value align(Alignment a) { return alignment_into_value(a); }
Value body() { return Value(test::text("x")); }

// `args` is this helper's own copy, so the emptiness check below shows that the constructor
// consumed every argument it was given. A test that passes an argument the element doesn't take
// fails here.
Content construct(const Element& elem, Args args) {
    testing::TestEngine t;
    SourceResult<Content> made = elem.construct(t.engine, args);
    EXPECT_TRUE(made) << testing::only_error(made);
    EXPECT_TRUE(args.items.empty());
    return std::move(made).value();
}

// Unlike `construct`, this doesn't check for leftover arguments.
Styles set(const Element& elem, Args args) {
    testing::TestEngine t;
    SourceResult<Styles> styles = elem.set(t.engine, args);
    EXPECT_TRUE(styles) << testing::only_error(styles);
    return std::move(styles).value();
}

// Reads the field as resolved against `chain`, whereas a plain `get` on the field shows only what
// the element itself stores. The result is dereferenced, so the field must yield a value.
std::string read(const Element& elem, uint8_t field, const Content& c, const StyleChain& chain) {
    return repr_value(*elem.fields[field].get_with_styles(c, chain)).to_string();
}

// The named 30deg comes before the positional 45deg and is still passed over. Taking the item at
// index 2 leaves four: 1pt, the named angle, 2pt and 90deg, in that order.
TEST(ArgsFindAngle, TakesTheFirstPositionalAngleAndKeepsTheRestInOrder) {
    Args args = testing::args_of({arg_positional(Value(pt(1))), arg_named("angle", Value(Angle::from_deg(30))),
                                  arg_positional(Value(Angle::from_deg(45))), arg_positional(Value(pt(2))),
                                  arg_positional(Value(Angle::from_deg(90)))});
    EXPECT_EQ(args_find_angle(args), std::optional<Angle>(Angle::from_deg(45)));
    ASSERT_EQ(args.items.size(), 4u);
    EXPECT_EQ(args.items[0].value.length(), pt(1));
    EXPECT_TRUE(args.items[1].is_named());
    EXPECT_EQ(args.items[2].value.length(), pt(2));
    EXPECT_EQ(args.items[3].value.angle(), Angle::from_deg(90));

    // With only a named angle there is no match, and a search without a match removes nothing.
    Args none = testing::args_of({arg_named("angle", Value(Angle::from_deg(30))), arg_positional(body())});
    EXPECT_EQ(args_find_angle(none), std::nullopt);
    EXPECT_EQ(none.items.size(), 2u);
}

// `own_left` sets one axis and `bare` sets none. With an empty chain the missing axis comes from
// the default, center + horizon, so `left` reads as `left + horizon` while the stored value stays
// `left`.
TEST(TransformOrigin, FoldsPerAxisOntoTheChainAndMaterialisesUnfolded) {
    constexpr uint8_t kOrigin = 2;
    Content own_left = construct(SkewElem::kElement, testing::args_of({arg_named("origin", align(Alignment::h(HAlignment::Left))), arg_positional(body())}));
    Content bare = construct(SkewElem::kElement, testing::args_of({arg_positional(body())}));
    EXPECT_EQ(read(SkewElem::kElement, kOrigin, own_left, StyleChain()), "left + horizon");
    EXPECT_EQ(repr_value(*SkewElem::kElement.fields[kOrigin].get(own_left)).view(), "left");

    const Styles top = set(SkewElem::kElement, testing::args_of({arg_named("origin", align(Alignment::v(VAlignment::Top)))}));
    const StyleChain chain(top, nullptr);
    // Three levels fold here: the element's own value, the set rule's `top`, then the default.
    // `bare` has no own value, so `top` only replaces the default's horizon and center remains.
    EXPECT_EQ(read(SkewElem::kElement, kOrigin, own_left, chain), "left + top");
    EXPECT_EQ(read(SkewElem::kElement, kOrigin, bare, chain), "center + top");

    // Materialising keeps a field that is already set exactly as stored, so `left` doesn't absorb
    // the chain's `top`. An unset field receives the fully folded value instead.
    Content materialised = own_left;
    SkewElem::kElement.fields[kOrigin].materialize(materialised, chain);
    EXPECT_EQ(repr_value(*SkewElem::kElement.fields[kOrigin].get(materialised)).view(), "left");
    SkewElem::kElement.fields[kOrigin].materialize(bare, chain);
    EXPECT_EQ(repr_value(*SkewElem::kElement.fields[kOrigin].get(bare)).view(), "center + top");
}

TEST(TransformOrigin, RotateUnderATwoAxisSetting) {
    // Field ids are per element: origin is 1 here but 2 on the skew element above.
    constexpr uint8_t kOrigin = 1;
    const Styles outer = set(RotateElem::kElement, testing::args_of({arg_named("origin", align(Alignment::both(HAlignment::Left, VAlignment::Bottom)))}));
    const StyleChain chain(outer, nullptr);
    // The outer setting is left + bottom. A one-axis value replaces its own axis and inherits the
    // other, so center keeps bottom and horizon keeps left; the two-axis value ignores the outer
    // one entirely.
    struct Case {
        Alignment own;
        const char* reads;
    } cases[] = {
        {Alignment::h(HAlignment::Center), "center + bottom"},
        {Alignment::both(HAlignment::Right, VAlignment::Top), "right + top"},
        {Alignment::v(VAlignment::Horizon), "left + horizon"},
    };
    for (const Case& c : cases) {
        Content elem = construct(RotateElem::kElement, testing::args_of({arg_named("origin", align(c.own)), arg_positional(body())}));
        EXPECT_EQ(read(RotateElem::kElement, kOrigin, elem, chain), c.reads);
    }
}

// Equality looks at what was stored, not at what it resolves to. `left` and `left + horizon` read
// the same under an empty chain yet compare unequal, and an angle left out differs from an
// explicit zero.
TEST(TransformFields, UnsetDiffersFromAnExplicitDefault) {
    auto rotate = [](std::initializer_list<Arg> extra) {
        Args args = testing::args_of(extra);
        args.items.push_back(arg_positional(body()));
        return construct(RotateElem::kElement, std::move(args));
    };
    const Content left = rotate({arg_named("origin", align(Alignment::h(HAlignment::Left)))});
    const Content left_horizon =
        rotate({arg_named("origin", align(Alignment::both(HAlignment::Left, VAlignment::Horizon)))});
    EXPECT_FALSE(RotateElem::kElement.fields[1].eq(left, left_horizon));
    EXPECT_EQ(read(RotateElem::kElement, 1, left, StyleChain()), read(RotateElem::kElement, 1, left_horizon, StyleChain()));
    const Content unset = rotate({});
    const Content zero = rotate({arg_positional(Value(Angle::zero()))});
    EXPECT_FALSE(RotateElem::kElement.fields[0].eq(unset, zero));
    EXPECT_FALSE(content_eq(unset, zero));
    // Two separately built elements with the same fields unset are equal, so the inequality above
    // comes from the angle alone.
    EXPECT_TRUE(content_eq(unset, rotate({})));
}

// The positional 50% stands for both axes and the named `y` overrides it for one. Two properties
// result: field 1 holds 50%, and field 2 holds a length of 2 * 72 / 2.54, about 56.69pt (2cm).
TEST(ScaleElem, SetRulePushesBothAxesFromTheFactor) {
    const Styles styles = set(ScaleElem::kElement, testing::args_of({arg_positional(Value(Ratio::of(0.5))), arg_named("y", Value(Length{Abs::pt(2 * 72 / 2.54), Em::zero()}))}));
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].style.property().field_id, 1);
    EXPECT_EQ(styles[1].style.property().field_id, 2);
    const StyleChain chain(styles, nullptr);
    EXPECT_EQ(repr_value(*ScaleElem::kElement.fields[1].get_from_styles(chain)).view(), "50%");
    EXPECT_EQ(ScaleElem::kElement.fields[2].get_from_styles(chain)->kind(), ValueKind::Length);
    // The factor is no field: its operations are the trivial ones.
    EXPECT_FALSE(ScaleElem::kElement.field_id("factor"));
    EXPECT_EQ(ScaleElem::kElement.fields[0].get_from_styles(chain), std::nullopt);
}

// `x` expands to fields 0 and 2, the left and right sides, and the positional value to all four.
// Sides that weren't given push nothing, so they can't mask an outer rule.
TEST(PadElem, SetRulesPushOnlyTheSidesGiven) {
    const Styles axis = set(PadElem::kElement, testing::args_of({arg_named("x", Value(pt(5)))}));
    ASSERT_EQ(axis.size(), 2u);
    EXPECT_EQ(axis[0].style.property().field_id, 0);
    EXPECT_EQ(axis[1].style.property().field_id, 2);
    EXPECT_EQ(set(PadElem::kElement, testing::args_of({arg_positional(Value(pt(5)))})).size(), 4u);

    const Styles left = set(PadElem::kElement, testing::args_of({arg_named("left", Value(pt(4)))}));
    const StyleChain chain(left, nullptr);
    // The three reads have three sources: left takes 4pt from the set rule, right falls back to
    // the zero default, and top takes 1pt from the element's own `y`.
    const Content elem = construct(PadElem::kElement, testing::args_of({arg_named("y", Value(pt(1))), arg_positional(body())}));
    EXPECT_EQ(read(PadElem::kElement, 0, elem, chain), "0% + 4pt");
    EXPECT_EQ(read(PadElem::kElement, 2, elem, chain), "0% + 0pt");
    EXPECT_EQ(read(PadElem::kElement, 1, elem, chain), "0% + 1pt");
}

// Equal addresses show that repeated calls hand out the same object. `justify` is left unset in
// it, so it reads as true through the default and a style chain can still decide it.
TEST(RepeatElem, TheOutlineLeaderIsBuiltOnce) {
    const Content& leader = repeat_outline_leader();
    EXPECT_EQ(&leader, &repeat_outline_leader());
    ASSERT_TRUE(content_is<RepeatElem>(leader));
    const RepeatElem::Fields& f = content_fields<RepeatElem>(leader);
    EXPECT_EQ(f.gap, std::optional<Length>(Length{Abs::zero(), Em::of(0.15)}));
    EXPECT_FALSE(f.justify.has_value());
    EXPECT_EQ(repr_value(*RepeatElem::kElement.fields[2].get_with_styles(leader, StyleChain())).view(), "true");
    EXPECT_EQ(repr_value(Value(f.body)).view(), "[.]");
}

// What the stub layout routine saw last.
struct Seen {
    LayoutRegion region;
    std::optional<Location> anchor;
    Location child;
    // Starts as Html, the opposite of what the test expects, so a stub that never ran can't
    // satisfy the check for Paged.
    Target target = Target::Html;
    Abs text_size;
} g_seen;

// Records its inputs in `g_seen` and returns a fixed 30pt by 12pt frame whatever the content, so
// the sizes `measure` reports can only come from this frame.
SourceResult<Frame> stub_layout(Engine& engine, const Content&, Locator& locator, StyleChain styles,
                                const LayoutRegion& region) {
    g_seen.region = region;
    g_seen.anchor = locator_measure_anchor(locator);
    // Located elements inside measured content resolve to the anchor when
    // the document knows no element of their key.
    g_seen.child = SplitLocator(locator_linked(locator)).child_location(engine, Hash128{1, 2}, Span::detached());
    g_seen.target = target_of_styles(styles);
    Frame frame;
    frame.size = Size{Abs::pt(30), Abs::pt(12)};
    return frame;
}

class Measure : public ::testing::Test {
protected:
    // Installs the stub and a context whose styles set 10pt text and the Html target. The chain is
    // built after both entries are pushed, so it covers both. `g_seen` is a global and is reset
    // here so nothing carries over from an earlier test.
    Measure() {
        t.routines.layout_frame = &stub_layout;
        styles.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextSizeField, PropertyValue::of(TextSize{pt(10)}), Span::detached()})));
        styles.push_back(StyleEntry(Style(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Html), Span::detached()})));
        t.context_value = Context(kHere, StyleChain(styles, nullptr));
        g_seen = Seen{};
    }
    SourceResult<Value> call(std::initializer_list<Arg> items) {
        return t.call(Func::native(measure_native()), testing::args_of(items));
    }

    static constexpr Location kHere{7, 9};
    testing::TestEngine t;
    Styles styles;
};

// The width of 2em resolves against the 10pt text size to 20pt. The height isn't given and becomes
// infinite, and neither axis expands.
TEST_F(Measure, LaysOutIntoTheGivenSizeAsPagedContent) {
    SourceResult<Value> out = call({arg_positional(body()), arg_named("width", Value(Length{Abs::zero(), Em::of(2)}))});
    ASSERT_TRUE(out) << testing::only_error(out);
    EXPECT_EQ(repr_value(*out).view(), "(width: 30pt, height: 12pt)");
    // The reported width is absolute, with no em part left, though the requested one was in em.
    EXPECT_EQ(out->dict().get("width")->length().em, Em::zero());
    EXPECT_DOUBLE_EQ(g_seen.region.size.width.to_pt(), 20);
    EXPECT_TRUE(std::isinf(g_seen.region.size.height.to_raw()));
    EXPECT_FALSE(g_seen.region.expand.x);
    EXPECT_FALSE(g_seen.region.expand.y);
    // The context's styles say Html, so Paged here shows that `measure` overrides the target for
    // the layout.
    EXPECT_EQ(g_seen.target, Target::Paged);
    EXPECT_EQ(g_seen.anchor, std::optional<Location>(kHere));
    EXPECT_EQ(g_seen.child, kHere);
}

TEST_F(Measure, NeedsAKnownContextAndTheRoutine) {
    t.context_value = Context();
    EXPECT_EQ(testing::only_error(call({arg_positional(body())})), "can only be used when context is known");
    // The context is restored before the routine is removed, so the second error can only come
    // from the missing routine.
    t.context_value = Context(kHere, StyleChain(styles, nullptr));
    t.routines.layout_frame = nullptr;
    EXPECT_EQ(testing::only_error(call({arg_positional(body())})), "layout: not available yet");
}

} // namespace
} // namespace glyve::arranging_elems_test
