/*
 * Builds table and grid cells and lines through their constructors and set rules from code
 * strings, then reads them back through field tables, typed getters, style chains, hashes and
 * debug text. The first tests cover field ids, internal fields and the folding of cell strokes,
 * the next ones horizontal and vertical lines, and the fixture's tests evaluate settings given as
 * one value, an array or a function. An inner chain points at its outer one, which must therefore
 * outlive it. The native test function reports its arguments through a global.
 */
#include "glyve-library/src/layout/grid/cells.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/foundations/content_methods.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/cell_setting.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/grid_casts.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve/src/engine_routines.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::cells_test {

using grid_test::eval;
using grid_test::debug_of;
using grid_test::hash_of;
using grid_test::named_args;
using grid_test::repr;
using testing::TestEngine;

// The set rule of `elem` with the named arguments given as code.
Styles rule(const Element& elem, std::initializer_list<std::pair<std::string_view, std::string_view>> items) {
    TestEngine t;
    Args args = named_args(items);
    // A gtest ASSERT needs a function returning void, so a failure is recorded with EXPECT and an
    // empty style list is returned; the test goes on without touching a missing value.
    SourceResult<Styles> out = elem.set(t.engine, args);
    EXPECT_TRUE(out);
    return out ? std::move(out).value() : Styles();
}

// Builds an element as a call would: the body, if any, is placed first as an argument without a
// name, and the named ones follow in the order given, so a name passed twice reaches the
// constructor twice.
Content make(const Element& elem, std::initializer_list<std::pair<std::string_view, std::string_view>> items,
             std::optional<std::string_view> body = std::nullopt) {
    TestEngine t;
    Args args;
    if (body) args.items.push_back(Arg{std::nullopt, eval(*body), Span::detached(), Span::detached()});
    for (const Arg& a : named_args(items).items) args.items.push_back(a);
    SourceResult<Content> out = elem.construct(t.engine, args);
    EXPECT_TRUE(out);
    return out ? std::move(out).value() : content_empty_static();
}

// The name must be known to the element, because the id is dereferenced without a check. The id
// doubles as the index into fields.
const ElementField& field(const Element& elem, std::string_view name) { return elem.fields[*elem.field_id(name)]; }

TEST(CellElements, FieldIdsAndInternalFields) {
    for (const Element* elem : {&TableCell::kElement, &GridCell::kElement}) {
        EXPECT_EQ(elem->fields.size(), 10u);
        for (std::string_view name : {"body", "x", "colspan", "stroke", "breakable", "kind", "is_repeated", "is-repeated"}) {
            EXPECT_EQ(elem->field_id(name), cell_field_id(name)) << name;
        }
    }
    EXPECT_EQ(cell_field_id("breakable"), 9);
    EXPECT_FALSE(cell_field_id("kind"));
    EXPECT_EQ(hline_field_id("y"), 0);
    EXPECT_FALSE(hline_field_id("x"));
    EXPECT_EQ(vline_field_id("position"), 4);
    EXPECT_EQ(TableCell::kElement.title, "Table Cell");
    EXPECT_EQ(GridVLine::kElement.title, "Grid Vertical Line");

    // The internal fields count in hash and equality, never in the fields.
    const Content plain = make(TableCell::kElement, {}, "[a]");
    // The clone has a block of its own, so the writes below change marked and leave plain as the
    // value to compare with. Until then the two are equal and hash alike.
    Content marked = table_cell_clone(plain);
    EXPECT_FALSE(marked.shares_block_with(plain));
    EXPECT_TRUE(content_eq(marked, plain));
    EXPECT_EQ(hash_of(marked), hash_of(plain));
    TableCell::Fields& f = content_fields_mut<TableCell>(marked);
    f.kind = Smart<CellKind>::custom(CellKind::data());
    f.is_repeated = true;
    EXPECT_NE(hash_of(marked), hash_of(plain));
    EXPECT_FALSE(content_eq(marked, plain));
    EXPECT_EQ(repr(Value(marked)), repr(Value(plain)));
    EXPECT_EQ(repr(Value(content_fields_dict(marked))), "(body: [a])");
    EXPECT_NE(debug_of(marked).find("kind: Some(Custom(Data)), is_repeated: Some(true)"), std::string::npos)
        << debug_of(marked);
    // A constructed cell has both internal fields set, to auto and false, whereas the cell
    // converted from content below prints None for is_repeated.
    EXPECT_NE(debug_of(plain).find("kind: Some(Auto), is_repeated: Some(false)"), std::string::npos);
    // A child made into a cell has every field but the body unset.
    const Content child = grid_cell_from_content(content_empty_static());
    EXPECT_NE(debug_of(child).find("is_repeated: None"), std::string::npos) << debug_of(child);
}

TEST(CellReads, StrokeFoldsAcrossRulesAndOwnSides) {
    // Folding works side by side: left stays blue because the inner rule says nothing of it, and
    // top joins the inner paint red with the outer thickness 2pt. Had the inner rule replaced the
    // outer one, left and the 2pt would be lost.
    const Styles outer = rule(TableCell::kElement, {{"stroke", "(left: blue, top: 2pt)"}});
    const Styles inner = rule(TableCell::kElement, {{"stroke", "(top: red)"}});
    const StyleChain out_chain(outer, nullptr);
    const StyleChain chain(inner, &out_chain);
    EXPECT_EQ(repr(stroke_sides_into_value(table_cell_stroke_from_styles(chain))),
              repr(eval("(left: stroke(blue), top: stroke(paint: red, thickness: 2pt))")));
    // The grid cell's rules are its own.
    EXPECT_EQ(repr(stroke_sides_into_value(grid_cell_stroke_from_styles(chain))), "(:)");
    EXPECT_EQ(repr(stroke_sides_into_value(table_cell_stroke_from_styles(StyleChain()))), "(:)");

    // The cell's own top is none and wins over the red 2pt folded from the rules, while left,
    // which the cell leaves open, still comes from the chain as blue.
    const Content cell = make(TableCell::kElement, {{"stroke", "(top: none)"}}, "[a]");
    const StrokeSides got = table_cell_stroke_get(content_fields<TableCell>(cell).stroke, chain);
    EXPECT_EQ(repr(stroke_sides_into_value(got)), repr(eval("(left: stroke(blue), top: none)")));
    EXPECT_EQ(repr(*field(TableCell::kElement, "stroke").get_with_styles(cell, chain)),
              repr(eval("(left: stroke(blue), top: none)")));

    // Fill and inset read plainly, auto without a rule.
    EXPECT_TRUE(table_cell_fill_from_styles(chain).is_auto());
    const Styles fill = rule(TableCell::kElement, {{"fill", "none"}, {"inset", "3pt"}});
    // The new rule goes in front of the two stroke rules. A fill of none is a set value, distinct
    // from the auto of an unset fill; a plain 3pt inset reads as a relative length with a 0%
    // ratio.
    const StyleChain filled(fill, &chain);
    EXPECT_EQ(repr(field_into_value(table_cell_fill_from_styles(filled))), "none");
    EXPECT_EQ(repr(field_into_value(table_cell_inset_from_styles(filled))), "0% + 3pt");
    EXPECT_TRUE(grid_cell_inset_from_styles(filled).is_auto());
}

// -------------------------------------------------------------- lines

std::string line_stroke(const Content& line, const StyleChain& chain) {
    // Anything but a table hline goes to the grid vline reader, so pass no other line types than
    // these two.
    return repr(opt_stroke_into_value(content_is<TableHLine>(line) ? table_hline_stroke_get(line, chain)
                                                                   : grid_vline_stroke_get(line, chain)));
}

TEST(LineElements, ReadsOfAnEmptyLine) {
    const Content line = make(TableHLine::kElement, {});
    EXPECT_EQ(debug_of(line), "TableHLine { y: None, start: None, end: None, stroke: None, position: None }");
    const StyleChain none;
    const std::pair<const char*, const char*> expected[] = {
        {"y", "auto"}, {"start", "0"}, {"end", "none"}, {"position", "top"}};
    for (const auto& [name, value] : expected) {
        const ElementField& f = field(TableHLine::kElement, name);
        EXPECT_FALSE(f.has(line)) << name;
        EXPECT_EQ(repr(*f.get_with_styles(line, none)), value) << name;
    }
    // The default: one all-auto stroke per element, shared by every read.
    EXPECT_EQ(table_hline_stroke_get(line, none)->stroke, Stroke{});
    EXPECT_EQ(table_hline_stroke_get(line, none).get(), table_hline_stroke_get(line, none).get());
    EXPECT_NE(table_hline_stroke_get(line, none).get(), grid_vline_stroke_get(make(GridVLine::kElement, {}), none).get());

    // Every occurrence is read, the last counting.
    EXPECT_EQ(repr(*field(TableVLine::kElement, "start").get(make(TableVLine::kElement, {{"start", "1"}, {"start", "3"}}))),
              "3");
    EXPECT_EQ(repr(*field(GridCell::kElement, "colspan").get(make(GridCell::kElement, {{"colspan", "1"}, {"colspan", "3"}}, "[a]"))),
              "3");

    const Content vline = make(TableVLine::kElement, {{"x", "2"}, {"position", "left"}, {"stroke", "none"}});
    // A stroke given as none prints Some(None), while start, which was not given, prints None:
    // switching a stroke off differs from leaving it open.
    EXPECT_EQ(debug_of(vline),
              "TableVLine { x: Some(Custom(2)), start: None, end: None, stroke: Some(None), position: Some(Left) }");
    EXPECT_EQ(repr(*field(TableVLine::kElement, "position").get(vline)), "left");
}

TEST(LineElements, StrokeFoldsOverTheChain) {
    const Content bare = make(TableHLine::kElement, {});
    const Content own = make(TableHLine::kElement, {{"stroke", "2pt"}});
    const Styles red = rule(TableHLine::kElement, {{"stroke", "red"}});
    const StyleChain red_chain(red, nullptr);
    EXPECT_EQ(line_stroke(own, red_chain), repr(eval("2pt + red")));

    const Styles off = rule(TableHLine::kElement, {{"stroke", "none"}});
    const StyleChain off_chain(off, nullptr);
    // With no stroke of its own the line takes the rule's none. An own 2pt folded over that none
    // keeps its thickness and finds no paint to add.
    EXPECT_EQ(line_stroke(bare, off_chain), "none");
    EXPECT_EQ(line_stroke(own, off_chain), repr(eval("stroke(2pt)")));

    // Blue outermost, none, 3pt innermost: the none is passed over.
    const Styles blue = rule(TableHLine::kElement, {{"stroke", "blue"}});
    const Styles three = rule(TableHLine::kElement, {{"stroke", "3pt"}});
    const StyleChain c1(blue, nullptr);
    const StyleChain c2(off, &c1);
    const StyleChain c3(three, &c2);
    // Read from the inside, 3pt supplies the thickness, none supplies nothing and does not end the
    // search, and blue supplies the paint still open.
    EXPECT_EQ(line_stroke(bare, c3), repr(eval("3pt + blue")));
    // An own none is none whatever the chain says.
    EXPECT_EQ(line_stroke(make(TableHLine::kElement, {{"stroke", "none"}}), c3), "none");
    // The table's rules do not reach the grid's lines.
    EXPECT_EQ(line_stroke(make(GridVLine::kElement, {}), c3), repr(eval("stroke()")));
}

TEST(LineElements, TwinsHaveEqualFieldsAndDifferentIdentity) {
    const Content grid = make(GridVLine::kElement, {{"x", "1"}, {"end", "3"}, {"stroke", "red"}});
    const Content table = make(TableVLine::kElement, {{"x", "1"}, {"end", "3"}, {"stroke", "red"}});
    EXPECT_FALSE(content_eq(grid, table));
    EXPECT_EQ(repr(Value(content_fields_dict(grid))), repr(Value(content_fields_dict(table))));
}

// ------------------------------------------------------- setting evaluation

// Records the arguments it was called with, checks its context and answers
// auto.
struct Recorded {
    std::vector<Value> values;
    std::vector<Span> spans;
};
// The wrapper is registered by address and captures nothing, so it hands its arguments to the test
// through this global. A later call replaces the record, so read it before calling again.
Recorded recorded;
SourceResult<Value> recording_wrapper(Engine&, Tracked<Context> context, Args& args) {
    recorded = Recorded{};
    for (const Arg& a : args.items) {
        recorded.values.push_back(a.value);
        recorded.spans.push_back(a.value_span);
        EXPECT_EQ(a.span, a.value_span);
    }
    EXPECT_FALSE(context->location_opt());
    EXPECT_TRUE(context->styles_opt());
    // Readers take arguments out of the list as they use them; clearing it does the same for both,
    // so none is left over.
    args.items.clear();
    return Value::auto_();
}
// constinit requires initialisation at compile time, so the function does not depend on the order
// in which static objects are set up.
constinit const NativeFunc kRecording{.name = "recording", .wrapper = &recording_wrapper};

class CellSettingEval : public ::testing::Test {
protected:
    CellSettingEval() { t.routines = engine_routines(); }
    TestEngine t;
    // Put on the functions under test, so an error or argument carrying it is known to have taken
    // its span from the function.
    const Span fspan = Span::from_raw(77);
    Func spanned(std::string_view code) { return eval(code).func().spanned(fspan); }
};

TEST_F(CellSettingEval, ArraysByColumnAndEmptyDefaults) {
    // The column picks the entry and wraps around: column 4 of three colours is 4 mod 3 = 1,
    // green. The loop over three rows shows that the row has no say.
    const CellFillSetting fill = cell_fill_setting_from_value(eval("(red, green, blue)")).value();
    for (std::size_t y = 0; y < 3; ++y) {
        const auto got = resolve_cell_fill_setting(fill, t.engine, StyleChain(), 4, y);
        ASSERT_TRUE(got);
        EXPECT_EQ(repr((*got)->value()), repr(eval("green")));
    }
    const StyleChain none;
    // An empty array has no entry to wrap around to, so each setting falls back to its own
    // default: no fill, auto alignment, default insets.
    EXPECT_FALSE(resolve_cell_fill_setting(cell_fill_setting_from_value(eval("()")).value(), t.engine, none, 1, 1)
                     .value());
    EXPECT_TRUE(resolve_cell_align_setting(cell_align_setting_from_value(eval("()")).value(), t.engine, none, 1, 1)
                    .value()
                    .is_auto());
    EXPECT_EQ(resolve_cell_inset_setting(cell_inset_setting_from_value(eval("()")).value(), t.engine, none, 1, 1)
                  .value(),
              Sides<Rel>{});
    const ResolvedCellStrokeSetting strokes(std::in_place_index<2>);
    const AbsStrokeSides sides = resolve_cell_stroke_setting(strokes, t.engine, none, 1, 1).value();
    EXPECT_FALSE(sides.left || sides.top || sides.right || sides.bottom);
    // One value: a copy, whatever the cell.
    const CellAlignSetting one = cell_align_setting_from_value(eval("right")).value();
    EXPECT_EQ(repr(field_into_value(resolve_cell_align_setting(one, t.engine, none, 9, 9).value())), "right");
}

TEST_F(CellSettingEval, FunctionsAreCalledWithColumnAndRow) {
    const StyleChain none;
    const CellAlignSetting native(std::in_place_index<1>, Func::native(kRecording).spanned(fspan));
    ASSERT_TRUE(resolve_cell_align_setting(native, t.engine, none, 3, 5).value().is_auto());
    ASSERT_EQ(recorded.values.size(), 2u);
    EXPECT_EQ(repr(recorded.values[0]), "3");
    EXPECT_EQ(repr(recorded.values[1]), "5");
    EXPECT_EQ(recorded.spans[0], fspan);
    EXPECT_EQ(recorded.spans[1], fspan);

    // The mirrored cell (1, 2) must give auto, which it would not if column and row were swapped.
    const CellAlignSetting by_cell(std::in_place_index<1>, spanned("(x, y) => if x == 2 and y == 1 { left } else { auto }"));
    EXPECT_EQ(repr(field_into_value(resolve_cell_align_setting(by_cell, t.engine, none, 2, 1).value())), "left");
    EXPECT_TRUE(resolve_cell_align_setting(by_cell, t.engine, none, 1, 2).value().is_auto());

    // A result of the wrong kind fails at the function's span.
    const CellFillSetting length(std::in_place_index<1>, spanned("(x, y) => 1pt"));
    const auto bad = resolve_cell_fill_setting(length, t.engine, none, 0, 0);
    ASSERT_FALSE(bad);
    ASSERT_EQ(bad.error().size(), 1u);
    EXPECT_EQ(bad.error()[0].message.view(), "expected color, gradient, tiling, or none, found length");
    EXPECT_EQ(bad.error()[0].span, fspan);

    // An error inside the function comes back as it is; so does the call's
    // own missing-argument error.
    const CellFillSetting panics(std::in_place_index<1>, spanned("(x, y) => panic(\"no\")"));
    EXPECT_EQ(testing::only_error(resolve_cell_fill_setting(panics, t.engine, none, 0, 0)), "panicked with: no");
    // The call passes two values, so x and y are bound and z is the parameter left without one.
    // Building the setting succeeds; the error comes when a cell is resolved.
    const CellFillSetting three(std::in_place_index<1>, spanned("(x, y, z) => red"));
    EXPECT_EQ(testing::only_error(resolve_cell_fill_setting(three, t.engine, none, 0, 0)), "missing argument: z");
}

TEST_F(CellSettingEval, FunctionStrokesResolveAgainstTheChain) {
    // The chain must carry a text size, as 1em has no absolute length without it: at a size of
    // 10pt it becomes 10pt.
    const Styles size = grid_test::text_size_styles(Abs::pt(10));
    const StyleChain chain(size, nullptr);
    const ResolvedCellStrokeSetting em(std::in_place_index<1>, spanned("(x, y) => 1em"));
    const AbsStrokeSides sides = resolve_cell_stroke_setting(em, t.engine, chain, 0, 0).value();
    ASSERT_TRUE(sides.left && *sides.left && sides.bottom && *sides.bottom);
    // One stroke for four sides, resolved once.
    EXPECT_EQ(sides.left->get(), sides.bottom->get());
    AbsStroke expected;
    expected.thickness = Abs::pt(10);
    EXPECT_EQ((*sides.top)->stroke, expected);

    // The key middle names no side, so the whole result is refused although top is valid, and the
    // error points at the function.
    const ResolvedCellStrokeSetting bad(std::in_place_index<1>, spanned("(x, y) => (top: 1pt, middle: 2pt)"));
    const auto failed = resolve_cell_stroke_setting(bad, t.engine, chain, 0, 0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error()[0].span, fspan);
}

} // namespace glyve::cells_test
