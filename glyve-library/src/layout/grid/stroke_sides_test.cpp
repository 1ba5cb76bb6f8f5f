/*
 * Checks folding, value conversion, equality, ownership and length resolution of strokes, mostly
 * by evaluating short source snippets and casting the result. Expected strokes of the fold tests
 * pass through the same cast as the inputs and are compared by parts. The ownership tests note the
 * address of a dash array before its stroke is handed on, since equal content alone could not tell
 * a move from a copy. Resolving em lengths needs a style chain with a known text size; an empty
 * chain serves where a stroke has no em part.
 */
#include "glyve-library/src/layout/grid/stroke_sides.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/layout/grid/grid_casts.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"
#include "glyve-utils/src/fault.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::stroke_sides_test {

using grid_test::eval;
using grid_test::repr;

// The code `none` gives a null pointer here, so a caller must not dereference the result unless
// the code describes a line.
OptSharedStroke<Stroke> stroke(std::string_view code) { return opt_shared_stroke_from_value(eval(code)).value(); }
StrokeSides sides(std::string_view code) { return stroke_sides_from_value(eval(code)).value(); }

// Passing `s` on by copy adds a second reference, so the conversion copies the content and the
// caller's stroke survives being printed in a failure message.
std::string shown(const OptSharedStroke<Stroke>& s) { return repr(opt_stroke_into_value(s)); }

// Each row folds `inner` onto `outer`. In the first, the inner thickness 2pt beats 1pt while the
// auto paint and dash are filled from the outer stroke, giving red, 2pt, dotted.
TEST(StrokeFold, PartWise) {
    const struct {
        const char* inner;
        const char* outer;
        const char* expected;
    } rows[] = {
        {"stroke(thickness: 2pt)", "(paint: red, thickness: 1pt, dash: \"dotted\")",
         "(paint: red, thickness: 2pt, dash: \"dotted\")"},
        // An explicit no-dash is set; only auto takes the outer pattern.
        {"(dash: none)", "(paint: red, dash: \"dashed\")", "(paint: red, dash: none)"},
        {"(paint: blue)", "(paint: red, dash: \"dashed\")", "(paint: blue, dash: \"dashed\")"},
        // A set pattern replaces the outer one whole.
        {"(dash: (1pt, 2pt))", "(dash: (array: (3pt, 4pt, 5pt), phase: 1pt))", "(dash: (1pt, 2pt))"},
        {"none", "red", "none"},
        // Over none the inner stroke stays as given, auto parts included.
        {"2pt", "none", "2pt"},
        {"none", "none", "none"},
    };
    for (const auto& row : rows) {
        const OptSharedStroke<Stroke> folded = fold_opt_stroke(stroke(row.inner), stroke(row.outer));
        // Compares parts rather than records, because `folded` and the expected stroke come from
        // separate casts and never share a record.
        EXPECT_TRUE(opt_stroke_eq(folded, stroke(row.expected)))
            << row.inner << " onto " << row.outer << " gave " << shown(folded);
    }
}

// One fold covers each case of a side: left is set only outside and stays red, top is an inner
// none that beats blue, right merges 2pt with red, and bottom is set on neither.
TEST(StrokeFold, SideBySide) {
    const StrokeSides folded =
        fold_cell_stroke_sides(sides("(top: none, right: 2pt)"), sides("(left: red, top: blue, right: red)"));
    EXPECT_TRUE(stroke_sides_eq(folded, sides("(left: red, top: none, right: 2pt + red)")));
    // Tests the optional itself: an unspecified bottom has no value, whereas a bottom of none
    // would hold a null pointer and count as true.
    EXPECT_FALSE(folded.bottom);

    // The resolved twin follows the same three rules.
    const auto abs = [](const char* code) -> AbsStrokeSide {
        // `-` stands for an unspecified side. It needs a spelling of its own because `none` comes
        // back as a set optional around a null pointer.
        if (std::string_view(code) == "-") return std::nullopt;
        return resolve_shared_stroke(stroke(code), StyleChain());
    };
    // Goes through the optional, the pointer and the optional thickness without a check, so it may
    // be used only on a side that holds a stroke with a set thickness.
    const auto thickness = [](const AbsStrokeSide& s) { return (*s)->stroke.thickness->to_pt(); };
    EXPECT_FALSE(fold_resolved_stroke_side(abs("-"), abs("-")));
    EXPECT_EQ(thickness(fold_resolved_stroke_side(abs("-"), abs("3pt"))), 3.0);
    EXPECT_EQ(thickness(fold_resolved_stroke_side(abs("2pt"), abs("-"))), 2.0);
    // The star looks inside the optional: the side is specified, and what it holds is the null
    // pointer of none, not the outer 3pt.
    EXPECT_FALSE(*fold_resolved_stroke_side(abs("none"), abs("3pt")));
    // Each stroke sets a part the other leaves auto, so the result must carry the outer thickness
    // and the inner paint together.
    const AbsStrokeSide both = fold_resolved_stroke_side(abs("red"), abs("3pt"));
    EXPECT_EQ(thickness(both), 3.0);
    EXPECT_TRUE((*both)->stroke.paint);
}

// Both `none` and `(:)` are uniform, yet only the first has a specified left side. It becomes the
// single value none, while the second becomes an empty dictionary.
TEST(StrokeSides, IntoValue) {
    const struct {
        const char* sides;
        const char* expected;
    } rows[] = {
        {"1pt + red", "1pt + rgb(\"#ff4136\")"},
        {"none", "none"},
        {"(:)", "(:)"},
        {"(left: 1pt, top: none)", "(left: 1pt, top: none)"},
        {"(bottom: 1pt, rest: none)", "(left: none, top: none, right: none, bottom: 1pt)"},
    };
    for (const auto& row : rows) EXPECT_EQ(repr(stroke_sides_into_value(sides(row.sides))), row.expected) << row.sides;

    // Two different records with equal parts are uniform too.
    StrokeSides apart = sides("(left: 2pt, top: 2pt, right: 2pt, bottom: 2pt)");
    // Guards the next check: if the cast gave both sides one record, uniformity would follow from
    // identity and the comparison by parts would go untested.
    EXPECT_NE(apart.left->get(), apart.top->get());
    EXPECT_EQ(repr(stroke_sides_into_value(std::move(apart))), "2pt");
    // The keys are written top first but must come out left first, in side order, with the two
    // unspecified sides left out.
    const Value keys = stroke_sides_into_value(sides("(top: 1pt, left: 2pt)"));
    ASSERT_EQ(keys.dict().size(), 2u);
    EXPECT_EQ(repr(keys), "(left: 2pt, top: 1pt)");
}

// Unspecified, none and a stroke are three distinct states of a side, so the failing pairs cross
// each state with another as well as two unequal strokes.
TEST(StrokeSides, Equality) {
    EXPECT_TRUE(stroke_sides_eq(sides("(left: 1pt + red)"), sides("(left: 1pt + red)")));
    EXPECT_TRUE(stroke_sides_eq(sides("none"), sides("none")));
    EXPECT_TRUE(stroke_sides_eq(sides("(:)"), sides("(:)")));
    EXPECT_FALSE(stroke_sides_eq(sides("(:)"), sides("none")));
    EXPECT_FALSE(stroke_sides_eq(sides("(left: none)"), sides("(:)")));
    EXPECT_FALSE(stroke_sides_eq(sides("(left: none)"), sides("(left: 1pt)")));
    // The first three sides match as unspecified, so the difference is found only if the
    // comparison reaches the last side.
    EXPECT_FALSE(stroke_sides_eq(sides("(bottom: 1pt)"), sides("(bottom: 2pt)")));
    // Left is none while top is unspecified, which already breaks uniformity at the first pair.
    EXPECT_FALSE(stroke_sides_are_uniform(sides("(left: none)")));
    EXPECT_TRUE(stroke_sides_are_uniform(sides("(:)")));
}

TEST(StrokeOwnership, UniqueTakenOverSharedCopiedOnce) {
    // Held alone: the fold moves the inner dash array, no copy.
    OptSharedStroke<Stroke> alone = stroke("(dash: (1pt, 2pt, 3pt))");
    // Taken before the move below, since `alone` no longer holds the stroke afterwards.
    const DashItem* buffer = (*alone->stroke.dash)->array.data();
    // The `std::move` matters: passing `alone` by copy would leave two references, and the fold
    // would have to copy the array.
    const OptSharedStroke<Stroke> folded = fold_opt_stroke(std::move(alone), stroke("red"));
    EXPECT_EQ((*folded->stroke.dash)->array.data(), buffer);

    // Shared: the fold copies, and the other holder keeps its stroke alone.
    const OptSharedStroke<Stroke> kept = stroke("(dash: (1pt, 2pt, 3pt))");
    // Raises the count to two, so the fold that consumes `second` does not hold the only
    // reference.
    OptSharedStroke<Stroke> second = kept;
    const OptSharedStroke<Stroke> copied = fold_opt_stroke(std::move(second), stroke("red"));
    EXPECT_NE((*copied->stroke.dash)->array.data(), (*kept->stroke.dash)->array.data());
    // Back to one: the fold has released the reference it was given, and the result does not hold
    // on to the old record.
    EXPECT_EQ(kept->count_for_testing(), 1);
    EXPECT_EQ((*kept->stroke.dash)->array.size(), 3u);
    // The outer red was filled into the copy only; a paint here would mean the fold had written
    // into a record that someone else still holds.
    EXPECT_FALSE(kept->stroke.paint);

    // A value made from a stroke held alone takes the content over.
    OptSharedStroke<Stroke> into = stroke("(dash: (1pt, 2pt))");
    const DashItem* into_buffer = (*into->stroke.dash)->array.data();
    const Value v = opt_stroke_into_value(std::move(into));
    EXPECT_EQ((*stroke_of(v)->dash)->array.data(), into_buffer);
}

// At a text size of 12pt, 2pt + 1em becomes 2 + 12 = 14pt and 0.5em becomes 6pt. The dot entry
// keeps its flag and a zero length.
TEST(StrokeOwnership, DashResolvedAndTurnedBackInItsOwnBlock) {
    const Styles twelve = grid_test::text_size_styles(Abs::pt(12));
    const StyleChain at12(twelve, nullptr);
    DashPattern pattern;
    for (const DashItem item : {DashItem{false, Length{Abs::pt(1), Em::zero()}}, DashItem{true, {}},
                                DashItem{false, Length{Abs::pt(2), Em::of(1)}}, DashItem{false, {}},
                                DashItem{false, Length{Abs::zero(), Em::of(0.5)}}}) {
        pattern.array.push_back(item);
    }
    // Held as an untyped pointer because the entries change type from relative to absolute
    // lengths, and the two typed pointers could not be compared.
    const void* block = pattern.array.data();
    const DashPatternT<Abs> resolved = dash_pattern_resolve(std::move(pattern), at12);
    EXPECT_EQ(static_cast<const void*>(resolved.array.data()), block);
    EXPECT_EQ(resolved.array, (DashArray<Abs>{{false, Abs::pt(1)}, {true, Abs::zero()}, {false, Abs::pt(14)},
                                              {false, Abs::zero()}, {false, Abs::pt(6)}}));

    AbsStroke s;
    // The inner optional is spelled out so that the dash counts as set to a pattern. `resolved`
    // goes in by copy, which is why the address to compare is read from `s` afterwards.
    s.dash = std::optional<DashPatternT<Abs>>(resolved);
    const void* copy_block = (*s.dash)->array.data();
    const Stroke back = stroke_abs_to_length(std::move(s));
    EXPECT_EQ(static_cast<const void*>((*back.dash)->array.data()), copy_block);
    // The em part is gone for good: the entry that began as 2pt + 1em comes back as 14pt + 0em.
    EXPECT_EQ((*back.dash)->array[2].length, (Length{Abs::pt(14), Em::zero()}));
    EXPECT_TRUE((*back.dash)->array[1].dot);
    EXPECT_EQ((*back.dash)->array[4].length, (Length{Abs::pt(6), Em::zero()}));
}

TEST(StrokeOwnership, CloneCopiesTheDashAndSharesTheGradient) {
    auto body = make_counted<GradientBody>();
    body->stops.push_back(GradientStop{ProcessColor::rgb(1, 0, 0, 1), Ratio::of(0)});
    body->stops.push_back(GradientStop{ProcessColor::rgb(0, 0, 1, 1), Ratio::of(1)});
    // The snippet sets only the dash; the gradient paint is built by hand and put in afterwards so
    // that the test can ask about its shared body.
    Stroke s = stroke_from_value(eval("(dash: (1pt, \"dot\"))")).value();
    s.paint = Paint::from_value(Value(Gradient(GradientKind::Linear, std::move(body))));
    const OptSharedStroke<AbsStroke> resolved = resolve_shared_stroke(share_stroke(std::move(s)), StyleChain());
    const AbsStroke copy = clone_stroke_abs(resolved->stroke);
    // Equality holds whether data is shared or copied, so the two checks after it settle which of
    // the two happened.
    EXPECT_EQ(copy, resolved->stroke);
    EXPECT_NE((*copy.dash)->array.data(), (*resolved->stroke.dash)->array.data());
    EXPECT_TRUE(copy.paint->value().gradient().shares_body_with(resolved->stroke.paint->value().gradient()));
}

TEST(StrokeResolve, Lengths) {
    const Styles ten = grid_test::text_size_styles(Abs::pt(10));
    const Styles twelve = grid_test::text_size_styles(Abs::pt(12));
    const StyleChain at10(ten, nullptr);
    const StyleChain at12(twelve, nullptr);

    EXPECT_EQ(resolve_shared_stroke(stroke("1em"), at10)->stroke.thickness, Abs::pt(10));
    // An auto thickness stays auto; resolving does not fill in a default.
    EXPECT_FALSE(resolve_shared_stroke(stroke("red"), at10)->stroke.thickness);
    EXPECT_FALSE(resolve_shared_stroke(nullptr, at10));

    // The stroke is copied out because the temporary pointer may drop its record at the end of
    // this statement. `pattern` below then refers into `dashed`.
    const AbsStroke dashed =
        resolve_shared_stroke(stroke("(dash: (array: (3pt, \"dot\", 1em), phase: 0.5em))"), at12)->stroke;
    // The first star passes the auto state and the second the explicit no-dash state, so both must
    // hold a value.
    const DashPatternT<Abs>& pattern = **dashed.dash;
    ASSERT_EQ(pattern.array.size(), 3u);
    EXPECT_EQ(pattern.array[0].length, Abs::pt(3));
    EXPECT_TRUE(pattern.array[1].dot);
    EXPECT_EQ(pattern.array[2].length, Abs::pt(12));
    EXPECT_EQ(pattern.phase, Abs::pt(6));
    // An explicit no-dash stays none.
    EXPECT_FALSE(*resolve_shared_stroke(stroke("(dash: none)"), at12)->stroke.dash);

    // An em part whose product is infinite counts as 0; the absolute part
    // stays.
    EXPECT_EQ(resolve_length_guarded(Length{Abs::pt(2), Em::of(1e308)}, at12), Abs::pt(2));

    // Back into lengths: absolute parts, em parts 0, line widths kept.
    const Stroke back = stroke_abs_to_length(resolve_shared_stroke(stroke("(thickness: 1em, dash: (1em, \"dot\"))"), at12)->stroke);
    // 1em was fixed at 12pt when the stroke was resolved, so the way back yields 12pt and not 1em.
    EXPECT_EQ(*back.thickness, (Length{Abs::pt(12), Em::zero()}));
    EXPECT_EQ((*back.dash)->array[0].length, (Length{Abs::pt(12), Em::zero()}));
    EXPECT_TRUE((*back.dash)->array[1].dot);
}

TEST(StrokeResolve, NoFontSizeReadWithoutAnEmPart) {
    // A chain whose text size cannot be read: reading it is a program fault.
    Styles broken;
    // Stores a bool where the text size is expected, so a lookup of the size fails instead of
    // quietly giving some default.
    broken.push_back(StyleEntry(Style(Property{&TextElem::kElement, kTextSizeField, PropertyValue::of<bool>(true),
                                               Span::detached()})));
    const StyleChain chain(broken, nullptr);
    // Thickness, dash entry and phase each have an em part of 0 and the dot has no length to
    // scale, so the broken entry is never reached.
    EXPECT_EQ(resolve_shared_stroke(stroke("(thickness: 2pt, dash: (array: (3pt, \"dot\"), phase: 1pt))"), chain)
                  ->stroke.thickness,
              Abs::pt(2));
    // Shows that the chain really does fail when read; without this the check above could pass for
    // a chain that was never broken.
    EXPECT_THROW((void)resolve_shared_stroke(stroke("1em"), chain), EngineFault);
}

} // namespace glyve::stroke_sides_test

namespace glyve::stroke_sides_test {

// A resolved stroke prints 1em at 12pt as 12.0pt, and a dot entry as `LineWidth`, since its length
// is still open at this stage.
TEST(StrokeDebug, ResolvedAndSides) {
    const Styles twelve = grid_test::text_size_styles(Abs::pt(12));
    const OptSharedStroke<AbsStroke> resolved =
        resolve_shared_stroke(stroke("(thickness: 1em, dash: (array: (\"dot\", 2pt), phase: 1pt))"),
                              StyleChain(twelve, nullptr));
    DebugFormatter f;
    debug_abs_stroke(resolved->stroke, f);
    const std::string shown_stroke = "Stroke { paint: Auto, thickness: Custom(12.0pt), cap: Auto, join: Auto, dash: Custom(Some(DashPattern { array: [LineWidth, Length(2.0pt)], phase: 1.0pt })), miter_limit: Auto }";
    EXPECT_EQ(f.text(), shown_stroke);

    AbsStrokeSides abs;
    abs.top = resolved;
    // Assigning a null pointer makes the left side specified as none, which prints as
    // `Some(None)`; right and bottom are left untouched and print as `None`.
    abs.left = OptSharedStroke<AbsStroke>();
    DebugFormatter g;
    debug_stroke_sides(abs, g);
    EXPECT_EQ(g.text(), "Sides { left: Some(None), top: Some(Some(" + shown_stroke + ")), right: None, bottom: None }");
}

} // namespace glyve::stroke_sides_test
