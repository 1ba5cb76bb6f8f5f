/*
 * Checks the casts by evaluating short pieces of code and comparing the text of the result, or of
 * the error, with an expected string. Beyond the values, the tests look at which sides share one
 * stroke, through pointers and reference counts, and at what stays behind in the dictionary or
 * argument list once entries were taken out.
 */
#include "glyve-library/src/layout/grid/grid_casts.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::grid_casts_test {

using grid_test::eval;
using grid_test::message_of;
using grid_test::named_args;
using grid_test::repr;

// "left/top/right/bottom", each "-" (unspecified), "none" or the stroke's
// repr.
std::string describe(const StrokeSides& s) {
    std::string out;
    // This order fixes the layout of the expected strings: (x: 1pt, bottom: 2pt) reads "1pt / - /
    // 1pt / 2pt".
    for (const StrokeSide* side : {&s.left, &s.top, &s.right, &s.bottom}) {
        if (!out.empty()) out += " / ";
        // Only an unspecified side fails this test. A side set to none passes it and reaches repr,
        // which is how the two stay apart in the text.
        if (!*side) out += "-";
        else out += repr(opt_stroke_into_value(**side));
    }
    return out;
}

// The first two rows hold the difference between an empty dictionary, which leaves four
// unspecified sides, and none, which sets each side to no line. The rows with "rest" and "y" pin
// the precedence: a side's own key wins, so (y: red, top: blue) gives a blue top and a red bottom.
TEST(StrokeSidesCast, Forms) {
    const struct {
        const char* code;
        const char* expected;
    } rows[] = {
        {"(:)", "- / - / - / -"},
        {"none", "none / none / none / none"},
        {"2pt + blue", "2pt + rgb(\"#0074d9\") / 2pt + rgb(\"#0074d9\") / 2pt + rgb(\"#0074d9\") / 2pt + rgb(\"#0074d9\")"},
        {"(rest: red, top: none)", "rgb(\"#ff4136\") / none / rgb(\"#ff4136\") / rgb(\"#ff4136\")"},
        {"(left: 1pt)", "1pt / - / - / -"},
        {"(x: 1pt, bottom: 2pt)", "1pt / - / 1pt / 2pt"},
        {"(y: red, top: blue)", "- / rgb(\"#0074d9\") / - / rgb(\"#ff4136\")"},
        {"(paint: red, thickness: 2pt)", "2pt + rgb(\"#ff4136\") / 2pt + rgb(\"#ff4136\") / 2pt + rgb(\"#ff4136\") / 2pt + rgb(\"#ff4136\")"},
        {"(left: 1pt, paint: red)",
         "unexpected key \"paint\", valid keys are \"left\", \"top\", \"right\", \"bottom\", \"x\", \"y\", and \"rest\""},
        {"(left: 1)", "expected length, color, gradient, tiling, dictionary, stroke, or none, found integer"},
        {"1", "expected length, color, gradient, tiling, dictionary, stroke, or none, found integer"},
        {"auto", "expected length, color, gradient, tiling, dictionary, stroke, or none, found auto"},
        // A bad side value is reported before a stray key.
        {"(top: 1, foo: 2pt)", "expected length, color, gradient, tiling, dictionary, stroke, or none, found integer"},
    };
    for (const auto& row : rows) {
        HintedResult<StrokeSides> got = stroke_sides_from_value(eval(row.code));
        // Success and failure are folded into one string, so a row expects either a description or
        // an error message.
        EXPECT_EQ(got ? describe(got.value()) : message_of(got), row.expected) << row.code;
    }
}

TEST(StrokeSidesCast, FallbacksShareOneStroke) {
    const StrokeSides rest = stroke_sides_from_value(eval("(rest: red, top: none)")).value();
    EXPECT_EQ(rest.left->get(), rest.right->get());
    EXPECT_EQ(rest.left->get(), rest.bottom->get());
    // Left, right and bottom took "rest" and hold the same stroke; top has its own none and adds
    // no reference.
    EXPECT_EQ((*rest.left)->count_for_testing(), 3);

    const StrokeSides x = stroke_sides_from_value(eval("(x: 1pt, bottom: 2pt)")).value();
    EXPECT_EQ(x.left->get(), x.right->get());
    // The bottom has a key of its own, so its stroke is a separate record from the one "x" gave to
    // left and right.
    EXPECT_NE(x.left->get(), x.bottom->get());

    const StrokeSides one = stroke_sides_from_value(eval("(paint: red, thickness: 2pt)")).value();
    EXPECT_EQ(one.left->get(), one.top->get());
    EXPECT_EQ(one.top->get(), one.right->get());
    EXPECT_EQ(one.right->get(), one.bottom->get());
    // Exactly the four sides hold the stroke, so the cast left no further reference behind.
    EXPECT_EQ((*one.left)->count_for_testing(), 4);
}

TEST(OptSharedStrokeCast, NoneStrokesAndTheKey) {
    // The cast of none succeeds; it is the stroke inside the result that is empty.
    EXPECT_FALSE(opt_shared_stroke_from_value(Value::none()).value());
    const OptSharedStroke<Stroke> red = opt_shared_stroke_from_value(eval("stroke(paint: red)")).value();
    ASSERT_TRUE(red);
    EXPECT_EQ(repr(opt_stroke_into_value(red)), "rgb(\"#ff4136\")");
    EXPECT_EQ(message_of(opt_shared_stroke_from_value(eval("\"a\""))),
              "expected length, color, gradient, tiling, dictionary, stroke, or none, found string");
    // The stroke cast's own error passes through.
    EXPECT_EQ(message_of(opt_shared_stroke_from_value(eval("(paint: red, foo: 1)"))).rfind("unexpected key \"foo\"", 0),
              0u);

    Value d = eval("(a: 1pt, b: none)");
    Dict& dict = d.dict_mut();
    // An absent key gives an empty optional, whereas "b" below gives a set optional around an
    // empty stroke, because its value is none.
    EXPECT_FALSE(take_opt_shared_stroke(dict, "c").value());
    const std::optional<OptSharedStroke<Stroke>> b = take_opt_shared_stroke(dict, "b").value();
    ASSERT_TRUE(b);
    EXPECT_FALSE(*b);
    EXPECT_TRUE(take_opt_shared_stroke(dict, "a").value().value());
    // Taking "b" and "a" removed both entries, and asking for "c" added none.
    EXPECT_TRUE(dict.empty());
}

// Each argument named exactly "x" leaves the list, so x: 1, y: 4, x: 3 gives 3 with only y left. A
// failure stops the walk: after x: -1 the later x: 2 is still there.
TEST(SmartUsizeArg, Occurrences) {
    const struct {
        std::initializer_list<std::pair<std::string_view, std::string_view>> items;
        const char* expected;
        uint64_t span;  // of the error's value, 0 for none
        std::size_t left;
    } rows[] = {
        {{}, "absent", 0, 0},
        {{{"x", "auto"}}, "auto", 0, 0},
        {{{"x", "1"}, {"y", "4"}, {"x", "3"}}, "3", 0, 1},
        {{{"x", "0"}}, "0", 0, 0},
        {{{"xx", "1"}, {"X", "1"}}, "absent", 0, 2},
        {{{"x", "-1"}, {"x", "2"}}, "number must be at least zero", 1, 1},
        {{{"x", "1"}, {"x", "1.5"}}, "expected integer or auto, found float", 2, 0},
    };
    for (const auto& row : rows) {
        Args args = named_args(row.items);
        const SourceResult<std::optional<Smart<std::size_t>>> got = named_smart_usize_arg(args, "x");
        std::string text = message_of(got);
        if (got) {
            const std::optional<Smart<std::size_t>>& v = got.value();
            text = !v ? "absent" : v->is_auto() ? "auto" : std::to_string(v->get());
        } else {
            // Spans number the arguments from 1, so the error for x: 1.5 in second place carries
            // span 2.
            EXPECT_EQ(got.error()[0].span, Span::from_raw(row.span));
        }
        EXPECT_EQ(text, row.expected);
        EXPECT_EQ(args.items.size(), row.left);
    }
}

TEST(SmartAlignmentCast, AutoOrAlignment) {
    EXPECT_TRUE(cast_smart_alignment(Value::auto_()).value().is_auto());
    const Smart<Alignment> left = cast_smart_alignment(eval("left + top")).value();
    ASSERT_TRUE(left.is_custom());
    EXPECT_EQ(repr(alignment_into_value(left.get())), "left + top");
    EXPECT_EQ(message_of(cast_smart_alignment(eval("\"left\""))), "expected alignment or auto, found string");
}

} // namespace glyve::grid_casts_test
