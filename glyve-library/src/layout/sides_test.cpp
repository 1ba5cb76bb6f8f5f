/*
 * Checks the per-side and per-corner casts against fixed texts, typed values and hash states.
 * Markup values made with the test helpers go through a cast, and the result is read back as a
 * value and printed, so that one comparison covers both directions. Failing input is compared by
 * its exact message. The later tests build sides, argument lists and sizings by hand to pin the
 * hash words, the named readers, the body search and the debug forms. No state is shared between
 * tests.
 */
#include "glyve-library/src/layout/sides.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::sides_test {

using test::color;
using test::dict;
using test::pt;
using test::s;

// The ratio is zero but still printed, which is why the expected texts read "0% + 5pt".
Rel rel_pt(double v) { return Rel{Ratio{}, Length{Abs::pt(v), Em::zero()}}; }
std::string repr_of(const Value& v) { return std::string(repr_value(v).view()); }
// Compares the main message only, the first entry of the hinted string.
std::string error_of(const HintedString& e) { return std::string(e[0].view()); }

TEST(SidesRel, DictionaryFormsAndReadBack) {
    struct Row {
        Value in;
        std::string_view back;
    };
    // With rest 1pt and y 2pt, left and right fall back to rest while top and bottom take y. With
    // x 1pt and left 2pt, nothing supplies top or bottom, so the read-back dictionary leaves them
    // out.
    const Row rows[] = {
        {dict({}), "(:)"},
        {pt(5), "0% + 5pt"},
        // Long dictionaries print one entry per line.
        {dict({{"rest", pt(1)}, {"y", pt(2)}}),
         "(\n  left: 0% + 1pt,\n  top: 0% + 2pt,\n  right: 0% + 1pt,\n  bottom: 0% + 2pt,\n)"},
        {dict({{"x", pt(1)}, {"left", pt(2)}}), "(left: 0% + 2pt, right: 0% + 1pt)"},
    };
    for (const Row& r : rows) {
        HintedResult<Sides<Rel>> sides = cast_sides_rel(r.in);
        ASSERT_TRUE(sides) << r.back;
        EXPECT_EQ(repr_of(sides_rel_into_value(sides.value())), r.back);
    }
    // A plain length goes in, yet a relative length comes out: the cast widens it and the
    // read-back does not narrow it again.
    EXPECT_TRUE(sides_rel_into_value(cast_sides_rel(pt(5)).value()).is(ValueKind::Relative));
}

TEST(SidesRel, Errors) {
    struct Row {
        Value in;
        std::string_view error;
    };
    // In the first row "left" is taken before the leftover "foo" is found, and the valid keys are
    // listed. Without any recognised key the message has no such list. In the third row both
    // values are bad, and "rest" is reported because the walk takes it first.
    const Row rows[] = {
        {dict({{"left", pt(1)}, {"foo", pt(1)}}),
         "unexpected key \"foo\", valid keys are \"left\", \"top\", \"right\", \"bottom\", \"x\", \"y\", and \"rest\""},
        {dict({{"foo", pt(1)}}), "unexpected key \"foo\""},
        {dict({{"left", s("a")}, {"rest", Value::integer(1)}}), "expected relative length, found integer"},
        {s("a"), "expected relative length or dictionary, found string"},
    };
    for (const Row& r : rows) {
        HintedResult<Sides<Rel>> sides = cast_sides_rel(r.in);
        ASSERT_FALSE(sides) << r.error;
        EXPECT_EQ(error_of(sides.error()), r.error);
    }
}

// Top 5pt and left 2pt meet at the top-left corner, where the vertical side wins with 5pt. Neither
// key touches the bottom-right corner, so it stays unset. In the second dictionary the 0pt corner
// counts as set and is not replaced by the 4pt of "rest".
TEST(CornersRel, CornerBeatsVerticalBeatsHorizontal) {
    const Corners<Rel> c = cast_corners_rel(dict({{"top", pt(5)}, {"left", pt(2)}})).value();
    EXPECT_EQ(c.top_left, rel_pt(5));
    EXPECT_EQ(c.top_right, rel_pt(5));
    EXPECT_EQ(c.bottom_left, rel_pt(2));
    EXPECT_FALSE(c.bottom_right);
    const Corners<Rel> d = cast_corners_rel(dict({{"rest", pt(4)}, {"top-left", pt(0)}})).value();
    EXPECT_EQ(d.top_left, rel_pt(0));
    EXPECT_EQ(d.bottom_right, rel_pt(4));
    EXPECT_EQ(repr_of(corners_rel_into_value(Corners<Rel>::splat(rel_pt(2)))), "0% + 2pt");
}

// A dictionary with stroke keys and no side key is one stroke for all four sides.
TEST(SidesStroke, WholeAndPerSide) {
    const Sides<SideStroke> whole = cast_sides_stroke(dict({{"paint", color(ProcessColor::rgb(1, 0, 0))},
                                                             {"thickness", pt(2)}}))
                                        .value();
    EXPECT_TRUE(whole.is_uniform());
    EXPECT_EQ(repr_of(sides_stroke_into_value(whole)), "2pt + rgb(\"#ff0000\")");

    // A side given as none is set, so it is read back, while the three unset sides vanish.
    const Sides<SideStroke> left_none = cast_sides_stroke(dict({{"left", Value::none()}})).value();
    EXPECT_EQ(repr_of(sides_stroke_into_value(left_none)), "(left: none)");
    EXPECT_TRUE(sides_stroke_into_value(cast_sides_stroke(Value::none()).value()).is(ValueKind::None));

    // One side key is enough to make the dictionary a per-side one, and "paint" then counts as a
    // stray key.
    EXPECT_EQ(error_of(cast_sides_stroke(dict({{"left", pt(1)}, {"paint", color(ProcessColor::luma(0))}})).error()),
              "unexpected key \"paint\", valid keys are \"left\", \"top\", \"right\", \"bottom\", \"x\", \"y\", and "
              "\"rest\"");
    EXPECT_EQ(error_of(cast_sides_stroke(s("x")).error()),
              "expected length, color, gradient, tiling, dictionary, stroke, or none, found string");
}

TEST(Sizings, CastsAndErrors) {
    EXPECT_EQ(cast_sizing(Value(Fraction::of(1))).value().kind, Sizing::Kind::Fr);
    EXPECT_EQ(cast_sizing(Value::auto_()).value().kind, Sizing::Kind::Auto);
    EXPECT_EQ(cast_sizing(test::ratio(0.5)).value().kind, Sizing::Kind::Rel);
    EXPECT_EQ(error_of(cast_spacing(Value::auto_()).error()), "expected relative length or fraction, found auto");
    EXPECT_TRUE(cast_smart_spacing(Value::auto_()).value().is_auto());
    EXPECT_EQ(error_of(cast_smart_spacing(s("x")).error()),
              "expected relative length, fraction, or auto, found string");
    EXPECT_EQ(error_of(cast_smart_rel(Value(Fraction::of(1))).error()),
              "expected relative length or auto, found fraction");
    EXPECT_EQ(error_of(cast_option_paint(Value::auto_()).error()), "expected color, gradient, tiling, or none, found auto");
    // The cast succeeds here; what is false is the optional paint inside, which stands for none.
    EXPECT_FALSE(cast_option_paint(Value::none()).value());
}

TEST(SidesHash, WordsPerSide) {
    Sides<Rel> sides;
    sides.top = rel_pt(2);
    Sip13Hasher128 got;
    sides_rel_hash(sides, got);
    Sip13Hasher128 want;
    // Left is unset and feeds a single 0. Top feeds 1 and its three parts, then right and bottom
    // feed 0 each, seven words in all.
    want.write_u64(0);
    want.write_u64(1);
    want.write_f64(0.0);
    want.write_f64(Abs::pt(2).raw.get());
    want.write_f64(0.0);
    want.write_u64(0);
    want.write_u64(0);
    EXPECT_EQ(got.finish128(), want.finish128());

    Sides<SideStroke> none_left;
    // Assigning an empty stroke fills the outer optional, so left is set to none; std::nullopt
    // would have left the side unset. The two states must hash apart.
    none_left.left = SideStroke();
    Sip13Hasher128 a;
    sides_stroke_hash(none_left, a);
    Sip13Hasher128 b;
    sides_stroke_hash(Sides<SideStroke>{}, b);
    EXPECT_NE(a.finish128(), b.finish128());
}

TEST(SidesReaders, LastWinsFirstFailureAtItsValue) {
    Args args;
    args.items.push_back(arg_named("inset", pt(1)));
    args.items.push_back(arg_named("inset", pt(3)));
    EXPECT_EQ(args_named_sides_rel(args, "inset").value()->left, rel_pt(3));
    // The earlier, overridden occurrence has to be removed as well, not just the one that counts.
    EXPECT_TRUE(args.items.empty());
    Args bad;
    bad.items.push_back(arg_named("fill", s("x")));
    // The last occurrence is valid, but the bad one before it still makes the whole read fail.
    bad.items.push_back(arg_named("fill", Value::none()));
    EXPECT_FALSE(args_named_fill(bad));
}

TEST(SidesReaders, BodyPassesOverOtherPositionals) {
    Args args;
    args.items.push_back(arg_positional(Value::integer(1)));
    args.items.push_back(arg_named("fill", Value::none()));
    args.items.push_back(arg_positional(Value(test::text("x"))));
    const std::optional<std::optional<Content>> body = args_find_body(args).value();
    ASSERT_TRUE(body && *body);
    // The integer and the named argument stay behind in their order; only the body is taken.
    ASSERT_EQ(args.items.size(), 2u);
    EXPECT_TRUE(args.items[0].value.is(ValueKind::Int));

    Args none_body;
    none_body.items.push_back(arg_positional(Value::none()));
    // An explicit none is a body that was given: the outer optional is set and the inner one
    // empty. With no argument at all, the outer one is empty.
    EXPECT_FALSE(*args_find_body(none_body).value());
    Args empty;
    EXPECT_FALSE(args_find_body(empty).value());
}

template <class F>
std::string written(F&& write) {
    DebugFormatter f;
    write(f);
    return f.take();
}

TEST(SidesDebug, Forms) {
    Sides<Rel> left;
    left.left = rel_pt(1);
    Sides<SideStroke> none_side;
    none_side.top = SideStroke();
    // Corners that are all unset are still uniform and print as a splat of None. A side set to
    // none prints Some(None), an unset one None.
    const std::pair<std::string, std::string_view> rows[] = {
        {written([](DebugFormatter& f) { debug_sides_rel(Sides<Rel>::splat(rel_pt(1)), f); }),
         "Sides::splat(Some(0% + 1pt))"},
        {written([&](DebugFormatter& f) { debug_sides_rel(left, f); }),
         "Sides { left: Some(0% + 1pt), top: None, right: None, bottom: None }"},
        {written([](DebugFormatter& f) { debug_corners_rel(Corners<Rel>{}, f); }), "Corners::splat(None)"},
        {written([&](DebugFormatter& f) { debug_sides_stroke(none_side, f); }),
         "Sides { left: None, top: Some(None), right: None, bottom: None }"},
        {written([](DebugFormatter& f) { debug_sizing(Sizing::auto_(), f); }), "Auto"},
        {written([](DebugFormatter& f) { debug_sizing(Sizing::of_fr(Fraction::of(2)), f); }), "Fr(2fr)"},
        {written([](DebugFormatter& f) { debug_spacing(Spacing::of_rel(rel_pt(3)), f); }), "Rel(0% + 3pt)"},
    };
    for (const auto& [got, want] : rows) EXPECT_EQ(got, want);
}

} // namespace glyve::sides_test
