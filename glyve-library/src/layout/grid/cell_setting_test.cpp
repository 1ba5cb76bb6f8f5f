/*
 * Runs code snippets through the cell-setting readers, defaults, folds and debug printer, and
 * compares what comes out with printed text, error messages or strokes parsed from another
 * snippet. The small helpers turn a snippet into a setting or a setting into its debug text. The
 * fold tests push settings into `Styles`, link these into chains from outermost to innermost, and
 * resolve against the table's or grid's default. The variant index (0 single value, 1 function, 2
 * array) serves throughout to tell which kind survived.
 */
#include "glyve-library/src/layout/grid/cell_setting.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/layout/grid/grid_casts.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-utils/src/fault.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::cell_setting_test {

using grid_test::eval;
using grid_test::message_of;
using grid_test::named_args;
using grid_test::repr;

// Parses the expected side of a stroke comparison straight to `StrokeSides`, without going through
// the setting variant. The snippet has to be a valid stroke value, since the result is unwrapped
// unchecked.
StrokeSides sides(std::string_view code) { return stroke_sides_from_value(eval(code)).value(); }
CellStrokeSetting stroke_setting(std::string_view code) { return cell_stroke_setting_from_value(eval(code)).value(); }

// The type of `v` selects the `property_debug` overload, so one helper serves the four setting
// kinds.
template <class T>
std::string debug_of(const T& v) {
    DebugFormatter f;
    property_debug(f, v);
    return f.take();
}

// Array entries accept less than the setting itself: in `(1pt, none)` the second entry's message
// lists only relative length or dictionary, because an entry can be neither an array nor a
// function.
TEST(CellSettingRead, Kinds) {
    // Field, code, then the value read back or the error.
    const struct {
        const char* field;
        const char* code;
        // Holds a printed value or an error message alike, so a row that unexpectedly fails to
        // read shows its message in the mismatch.
        const char* expected;
    } rows[] = {
        {"inset", "none", "expected relative length, dictionary, array, or function, found none"},
        {"inset", "auto", "expected relative length, dictionary, array, or function, found auto"},
        {"inset", "5pt", "0% + 5pt"},
        {"inset", "(left: 1em)", "(left: 0% + 1em)"},
        {"inset", "(1pt, none)", "expected relative length or dictionary, found none"},
        {"align", "\"left\"", "expected alignment, auto, array, or function, found string"},
        {"align", "left", "left"},
        {"align", "(auto, right)", "(auto, right)"},
        {"align", "(left, 1pt)", "expected alignment or auto, found length"},
        {"fill", "1pt", "expected color, gradient, tiling, none, array, or function, found length"},
        {"fill", "none", "none"},
        {"fill", "(red, none)", "(rgb(\"#ff4136\"), none)"},
        {"stroke", "1", "expected length, color, gradient, tiling, dictionary, stroke, none, array, or function, found integer"},
        {"stroke", "(:)", "(:)"},
        {"stroke", "(none, 1pt)", "(none, 1pt)"},
        {"stroke", "(1pt, \"a\")", "expected length, color, gradient, tiling, dictionary, stroke, or none, found string"},
        {"stroke", "()", "()"},
    };
    for (const auto& row : rows) {
        Args args = named_args({{row.field, row.code}});
        // As a `string_view` the field is compared by its characters; `==` between the raw
        // pointers would compare addresses.
        const std::string_view field = row.field;
        std::string got;
        if (field == "inset") {
            // `r` wraps an optional, which is empty when the argument is absent. Each row passes
            // the argument it reads, so a successful read can be dereferenced directly.
            const auto r = named_cell_inset_arg(args);
            got = r ? repr(cell_inset_setting_into_value(*r.value())) : message_of(r);
        } else if (field == "align") {
            const auto r = named_cell_align_arg(args);
            got = r ? repr(cell_align_setting_into_value(*r.value())) : message_of(r);
        } else if (field == "fill") {
            const auto r = named_cell_fill_arg(args);
            got = r ? repr(cell_fill_setting_into_value(*r.value())) : message_of(r);
        } else {
            const auto r = named_cell_stroke_arg(args);
            got = r ? repr(cell_stroke_setting_into_value(*r.value())) : message_of(r);
        }
        EXPECT_EQ(got, row.expected) << row.field << ": " << row.code;
        // The reader must take its argument out of `args` even when the value is rejected, so this
        // is checked for the failing rows too.
        EXPECT_TRUE(args.items.empty());
    }
}

TEST(CellSettingRead, FunctionsAndArraysKeepTheirKind) {
    // A function is kept whatever its parameters.
    const CellFillSetting f = cell_fill_setting_from_value(eval("() => red")).value();
    ASSERT_EQ(f.index(), 1u);
    EXPECT_TRUE(cell_fill_setting_from_value(eval("(x, y) => red")).value().index() == 1u);
    EXPECT_TRUE(cell_fill_setting_eq(f, f));
    EXPECT_EQ(cell_fill_setting_into_value(f).kind(), ValueKind::Func);

    const CellInsetSetting empty = cell_inset_setting_from_value(eval("()")).value();
    // An empty array stays an array and does not turn into a single value with no sides, which is
    // what `(:)` gives. The assertion stops the test before `std::get<2>` would throw on another
    // kind.
    ASSERT_EQ(empty.index(), 2u);
    EXPECT_TRUE(std::get<2>(empty).empty());

    // The last occurrence counts; a bad first one ends the read.
    Args two = named_args({{"align", "left"}, {"align", "right"}});
    EXPECT_EQ(repr(cell_align_setting_into_value(*named_cell_align_arg(two).value())), "right");
    Args bad = named_args({{"fill", "1pt"}, {"fill", "red"}});
    const auto failed = named_cell_fill_arg(bad);
    ASSERT_FALSE(failed);
    // Span 1 is that of the first `fill`, the bad `1pt`; the valid `red` after it does not rescue
    // the read.
    EXPECT_EQ(failed.error()[0].span, Span::from_raw(1));
}

TEST(CellSettingDefaults, ValuesAndSharing) {
    // One relative length: the four sides are equal.
    EXPECT_EQ(repr(cell_inset_setting_into_value(table_inset_default())), "0% + 5pt");
    // With no side set, the value converts back to an empty dictionary. That differs from `none`,
    // which sets all four sides to no stroke.
    EXPECT_EQ(repr(cell_inset_setting_into_value(grid_inset_default())), "(:)");
    EXPECT_EQ(repr(cell_align_setting_into_value(cell_align_default())), "auto");
    EXPECT_EQ(repr(cell_fill_setting_into_value(cell_fill_default())), "none");
    EXPECT_EQ(repr(cell_stroke_setting_into_value(grid_stroke_default())), "(:)");

    const StrokeSides& table = std::get<0>(table_stroke_default());
    // Compares addresses, not contents: two equal but separately allocated strokes would fail
    // here.
    EXPECT_EQ(table.left->get(), table.bottom->get());
    EXPECT_EQ((*table.left)->stroke, Stroke{});
    // A read copies references, not strokes.
    const CellStrokeSetting read = table_stroke_resolve(std::nullopt, StyleChain());
    // Holds only if resolving with no own setting and no rules leaves the default's stroke
    // pointers untouched.
    EXPECT_EQ(std::get<0>(read).top->get(), table.top->get());
}

TEST(CellSettingDefaults, BuiltOnceForAllThreads) {
    std::array<const StrokeBox<Stroke>*, 8> seen{};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // `t` is captured by value because the loop goes on changing it. Each thread writes its
        // own slot of `seen`, so no lock is needed, and the slots are read only after the joins.
        threads.emplace_back([&seen, t] { seen[t] = std::get<0>(table_stroke_default()).right->get(); });
    }
    for (std::thread& t : threads) t.join();
    for (const StrokeBox<Stroke>* s : seen) EXPECT_EQ(s, seen[0]);
}

TEST(CellSettingFold, TableSetRules) {
    const StyleChain none;

    Styles inset;
    table_style_push_inset(inset, cell_inset_setting_from_value(eval("(left: 1em)")).value());
    const CellInsetSetting folded = table_inset_resolve(std::nullopt, StyleChain(inset, nullptr));
    const Rel five{Ratio::zero(), Length{Abs::pt(5), Em::zero()}};
    // Sides are listed left, top, right, bottom. The rule sets only the left, which becomes 1em
    // and not 1em + 5pt: a set side replaces the default, and the three unset ones keep 5pt.
    EXPECT_EQ(std::get<0>(folded), (Sides<Rel>{Rel{Ratio::zero(), Length{Abs::zero(), Em::of(1)}}, five, five, five}));

    Styles off;
    table_style_push_stroke(off, stroke_setting("none"));
    // `none` is a set value, so it overrides the default's auto stroke on all sides; an unset side
    // would have let that stroke through.
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(table_stroke_resolve(std::nullopt, StyleChain(off, nullptr))),
                                sides("none")));

    Styles thick;
    table_style_push_stroke(thick, stroke_setting("2pt"));
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(table_stroke_resolve(std::nullopt, StyleChain(thick, nullptr))),
                                sides("stroke(thickness: 2pt)")));

    // The export preamble's rule, and a later rule giving only a paint.
    Styles preamble;
    table_style_push_stroke(preamble, stroke_setting("0.5pt + luma(190)"));
    const StyleChain outer(preamble, nullptr);
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(table_stroke_resolve(std::nullopt, outer)), sides("0.5pt + luma(190)")));
    Styles paint;
    table_style_push_stroke(paint, stroke_setting("blue"));
    const StyleChain inner(paint, &outer);
    // `blue` carries no thickness, so the 0.5pt comes from the outer rule, while its own paint
    // replaces `luma(190)`.
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(table_stroke_resolve(std::nullopt, inner)), sides("0.5pt + blue")));
    // The table's own setting goes on top, side by side.
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(table_stroke_resolve(stroke_setting("(top: 3pt)"), inner)),
                                sides("(rest: 0.5pt + blue, top: 3pt + blue)")));

    // Grid rules do not reach tables, and the grid's default sets no side.
    Styles grid;
    grid_style_push_stroke(grid, stroke_setting("3pt"));
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(table_stroke_resolve(std::nullopt, StyleChain(grid, nullptr))),
                                std::get<0>(table_stroke_default())));
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(grid_stroke_resolve(std::nullopt, none)), StrokeSides{}));
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(grid_stroke_resolve(std::nullopt, StyleChain(grid, nullptr))),
                                sides("3pt")));
}

TEST(CellSettingFold, FunctionsAndArraysWinWhole) {
    Styles arrays;
    table_style_push_stroke(arrays, stroke_setting("(1pt, 2pt)"));
    table_style_push_inset(arrays, cell_inset_setting_from_value(eval("(1pt, 2pt)")).value());
    const StyleChain chain(arrays, nullptr);
    // The array over the single default is kept whole.
    EXPECT_EQ(table_stroke_resolve(std::nullopt, chain).index(), 2u);
    EXPECT_EQ(table_inset_resolve(std::nullopt, chain).index(), 2u);
    // An own function or single value replaces it.
    EXPECT_EQ(table_stroke_resolve(stroke_setting("(x, y) => 1pt"), chain).index(), 1u);
    // The own value meets the chain's finished result, here an array, and wins whole. The top,
    // right and bottom therefore stay unset, and the table default does not fill them in.
    const CellStrokeSetting own = table_stroke_resolve(stroke_setting("(left: 1pt)"), chain);
    ASSERT_EQ(own.index(), 0u);
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(own), sides("(left: 1pt)")));
    EXPECT_EQ(grid_inset_resolve(cell_inset_setting_from_value(eval("(x, y) => 1pt")).value(),
                                 StyleChain(arrays, nullptr)).index(), 1u);

    // A single value over an array skips it and goes on folding outwards,
    // as the generic folded read does.
    Styles outermost, middle, innermost;
    table_style_push_stroke(outermost, stroke_setting("(top: 2pt)"));
    table_style_push_stroke(middle, stroke_setting("(1pt, 2pt)"));
    table_style_push_stroke(innermost, stroke_setting("(left: red)"));
    const StyleChain c1(outermost, nullptr);
    const StyleChain c2(middle, &c1);
    const StyleChain c3(innermost, &c2);
    // Traced from the inside: `(left: red)` meets the array and stays as it is, then takes `top:
    // 2pt` from the outermost rule, then the default's auto stroke for right and bottom. Folding
    // from the outside in would lose the 2pt, since the array would swallow it first.
    const CellStrokeSetting layered = table_grid_get_folded_stroke(c3, TableElem::kElement, table_stroke_default());
    EXPECT_TRUE(cell_stroke_setting_eq(
        layered, style_get_folded<CellStrokeSetting>(c3, TableElem::kElement, kGridStrokeField, table_stroke_default())));
    EXPECT_TRUE(stroke_sides_eq(std::get<0>(layered), sides("(rest: stroke(), left: red, top: 2pt)")));
    // Starting one link further out, the array is the innermost setting and wins over both the 2pt
    // rule and the default.
    EXPECT_EQ(table_grid_get_folded_stroke(c2, TableElem::kElement, table_stroke_default()).index(), 2u);

    // Fill is not folded: the element's own function wins over a set rule's
    // array, which is read back under its own identity.
    Styles fill;
    table_style_push_fill(fill, cell_fill_setting_from_value(eval("(red, blue)")).value());
    // `stored` is read after the temporary chain is gone, so `fill`, which holds the property, has
    // to stay in scope.
    const CellFillSetting* stored = style_chain_read<CellFillSetting>(StyleChain(fill, nullptr), TableElem::kElement,
                                                                      kGridFillField);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->index(), 2u);
    // Read with another type's identity, a property is a program fault.
    EXPECT_THROW((void)style_chain_read<CellStrokeSetting>(StyleChain(fill, nullptr), TableElem::kElement,
                                                           kGridFillField),
                 EngineFault);
}

TEST(CellSettingDebug, Forms) {
    EXPECT_EQ(debug_of(table_inset_default()), "Value(Sides::splat(Some(0% + 5pt)))");
    EXPECT_EQ(debug_of(cell_align_default()), "Value(Auto)");
    EXPECT_EQ(debug_of(cell_fill_default()), "Value(None)");
    EXPECT_EQ(debug_of(grid_stroke_default()), "Value(Sides::splat(None))");
    // Two levels show here: `Some(None)` is a side set to no stroke, plain `None` a side left
    // unset. The first entry's four sides are equal and print as a splat; the second sets only the
    // left, so its sides are listed one by one.
    EXPECT_EQ(debug_of(stroke_setting("(none, (left: none))")),
              "Array([Sides::splat(Some(None)), Sides { left: Some(None), top: None, right: None, bottom: None }])");
}

} // namespace glyve::cell_setting_test
