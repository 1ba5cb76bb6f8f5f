/*
 * Exercises the `stroke` and `children` fields of the grid element, through their field operations
 * and through `grid_stroke_resolve`. Small helpers build elements, side strokes and one-entry
 * style lists; the tests then read a field alone, read it together with a style chain, or compare
 * two elements. For strokes the central question is which setting wins: two single settings merge
 * side by side, while in the other pairings tried here the element's own setting replaces the
 * chain's. Children take no part in styling and read as plain content.
 */
#include "glyve-library/src/layout/grid_fields.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/grid_casts.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::grid_fields_test {

using test::dict;
using test::pt;

// The grid element's field operations of `stroke` and `children`.
const ElementField& stroke_field() { return GridElem::kElement.fields[kGridStrokeField]; }
const ElementField& children_field() { return GridElem::kElement.fields[kGridChildrenField]; }

// Unwraps the cast without looking at its error, so pass only values that convert: a length such
// as `pt(1)`, or a dictionary naming sides.
StrokeSides sides(Value v) { return stroke_sides_from_value(std::move(v)).value(); }

// An empty optional leaves the stroke slot unset, which differs from a `StrokeSides` with no side
// in it: the first makes `has` false, the second is a setting of its own.
Content grid(std::optional<CellStrokeSetting> stroke, GridChildren children = {}) {
    GridElem::Fields f;
    f.stroke = std::move(stroke);
    f.children = std::move(children);
    return content_new<GridElem>(std::move(f));
}

// The tests keep the returned list in a named local for as long as a chain built over it is in
// use.
Styles set_stroke(CellStrokeSetting setting) {
    Styles list;
    list.push_back(StyleEntry(Style(Property{&GridElem::kElement, kGridStrokeField,
                                             PropertyValue::of<CellStrokeSetting>(std::move(setting)),
                                             Span::detached()})));
    return list;
}

// Both statics are built on the first call, so later calls hand out the same function, and the
// equality table can expect two settings made from it to match. The descriptor has a name but no
// wrapper, as these tests store the function and do not call it.
const Func& none_func() {
    static const NativeFunc kNone{.name = "none-stroke"};
    static const Func f = Func::native(kNone);
    return f;
}

// `has` and `get` look at the element's own slot and find nothing, whereas `get_with_styles` goes
// on to the resolved default. That default has no side set, so it reads as a dictionary with zero
// entries and not as a missing value.
TEST(GridStroke, NothingSetReadsAsEverySideUnset) {
    const Content g = grid(std::nullopt);
    EXPECT_FALSE(stroke_field().has(g));
    EXPECT_FALSE(stroke_field().get(g));
    EXPECT_TRUE(cell_stroke_setting_eq(grid_stroke_resolve(std::nullopt, StyleChain()), CellStrokeSetting(StrokeSides{})));
    EXPECT_EQ(stroke_field().get_with_styles(g, StyleChain())->dict().size(), 0u);
}

// The chain gives left 1pt and the element gives top 2pt. Neither hides the other, so the result
// has both, and its dictionary has two entries because the untouched right and bottom are left
// out.
TEST(GridStroke, SingleSettingsFoldSideBySide) {
    const Styles outer = set_stroke(sides(dict({{"left", pt(1)}})));
    const StyleChain chain(outer, nullptr);
    const Content g = grid(CellStrokeSetting(sides(dict({{"top", pt(2)}}))));
    const CellStrokeSetting got = grid_stroke_resolve(content_fields<GridElem>(g).stroke, chain);
    const StrokeSides& s = std::get<StrokeSides>(got);
    // Each side is tested at two levels: first that it was set at all, then that what it was set
    // to is not empty.
    EXPECT_TRUE(s.left && *s.left);
    EXPECT_TRUE(s.top && *s.top);
    EXPECT_FALSE(s.right);
    EXPECT_FALSE(s.bottom);
    const Value v = *stroke_field().get_with_styles(g, chain);
    EXPECT_EQ(v.dict().size(), 2u);
}

// Folding needs sides in both settings. A function has none, so the left stroke from the chain is
// dropped, not merged into it.
TEST(GridStroke, OwnFunctionReplacesTheChain) {
    const Styles outer = set_stroke(sides(dict({{"left", pt(1)}})));
    const StyleChain chain(outer, nullptr);
    const Content g = grid(CellStrokeSetting(none_func()));
    const CellStrokeSetting got = grid_stroke_resolve(content_fields<GridElem>(g).stroke, chain);
    ASSERT_TRUE(std::holds_alternative<Func>(got));
    EXPECT_TRUE(stroke_field().get_with_styles(g, chain)->is(ValueKind::Func));
    // And a chain array under an own single value is replaced the same way.
    const Styles arrays = set_stroke(CowVec<StrokeSides>{StrokeSides{}});
    const CellStrokeSetting over = grid_stroke_resolve(CellStrokeSetting(sides(pt(1))), StyleChain(arrays, nullptr));
    EXPECT_TRUE(std::holds_alternative<StrokeSides>(over));
}

// The empty slot receives the left stroke from the chain. The filled one is left alone: its own
// top stroke is not completed with the chain's left, so materialising does not fold.
TEST(GridStroke, MaterialiseFillsOnlyAnUnsetSlot) {
    const Styles outer = set_stroke(sides(dict({{"left", pt(1)}})));
    const StyleChain chain(outer, nullptr);

    const Content shared = grid(std::nullopt);
    // Both handles start on one block, so materialising has to detach `unset` before writing or
    // `shared` would change as well.
    Content unset = shared;
    stroke_field().materialize(unset, chain);
    ASSERT_TRUE(stroke_field().has(unset));
    EXPECT_TRUE(std::get<StrokeSides>(*content_fields<GridElem>(unset).stroke).left);
    EXPECT_FALSE(stroke_field().has(shared));  // written into a copy

    Content set = grid(CellStrokeSetting(sides(dict({{"top", pt(2)}}))));
    // The second handle makes the block shared, so a write through `set` would have to move it to
    // a new block. Finding the block still shared therefore proves that nothing was written.
    const Content before = set;
    stroke_field().materialize(set, chain);
    EXPECT_TRUE(set.shares_block_with(before));
}

// Settings match only when they hold the same kind and equal contents. A single 1pt setting
// differs from an array with one 1pt entry, although both describe the same stroke, and arrays of
// one and two equal entries differ by length.
TEST(GridStroke, EqualityByKindOfSetting) {
    const CellStrokeSetting one = sides(pt(1));
    struct Case {
        std::optional<CellStrokeSetting> a, b;
        bool equal;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true},
        {std::nullopt, one, false},
        {one, CellStrokeSetting(sides(pt(1))), true},
        {one, CellStrokeSetting(sides(pt(2))), false},
        {one, CellStrokeSetting(CowVec<StrokeSides>{sides(pt(1))}), false},
        {CellStrokeSetting(none_func()), CellStrokeSetting(none_func()), true},
        {CellStrokeSetting(CowVec<StrokeSides>{sides(pt(1))}),
         CellStrokeSetting(CowVec<StrokeSides>{sides(pt(1)), sides(pt(1))}), false},
    };
    // Each setting is wrapped in a newly built element, so a true result cannot come from two
    // handles on one element.
    for (const Case& c : cases) EXPECT_EQ(stroke_field().eq(grid(c.a), grid(c.b)), c.equal);
}

// The threads race to ask for the default first. A default built per thread or per call would show
// up as differing addresses.
TEST(GridStroke, DefaultBuiltOnceForAllThreads) {
    std::array<const CellStrokeSetting*, 8> seen{};
    std::vector<std::thread> threads;
    // `t` is captured by value because the loop goes on changing it. Each thread writes its own
    // slot, so no lock is needed, and the joins come before the slots are read.
    for (std::size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&seen, t] { seen[t] = &grid_stroke_default(); });
    for (std::thread& t : threads) t.join();
    for (const CellStrokeSetting* s : seen) EXPECT_EQ(s, seen[0]);
}

// Reading the field gives an array with just the content of each child, in order. Equality looks
// further: it also sees the kind of item and the number of children.
TEST(GridChildren, ReadAsContentAndComparedByKind) {
    const Content a = text_content_new(Str("a"));
    const GridChildren cells = {{GridChild::Kind::Header, GridChild::ItemKind::Cell, a},
                                {GridChild::Kind::Item, GridChild::ItemKind::Cell, a}};
    GridChildren lines = cells;
    // Detaches `lines` from `cells` before the change, so `cells` keeps its plain cell at index 1.
    // The two lists then differ in that one tag, with identical content.
    lines.make_mut()[1].item = GridChild::ItemKind::HLine;

    const Content g = grid(std::nullopt, cells);
    EXPECT_TRUE(children_field().has(g));
    const Value v = *children_field().get(g);
    ASSERT_EQ(v.array().size(), 2u);
    EXPECT_TRUE(v.array()[1].content().shares_block_with(a));
    // The chain has no say in children: the answer is no value at all, not an empty array.
    EXPECT_FALSE(children_field().get_from_styles(StyleChain()));

    EXPECT_TRUE(children_field().eq(g, grid(std::nullopt, cells)));
    EXPECT_FALSE(children_field().eq(g, grid(std::nullopt, lines)));
    EXPECT_FALSE(children_field().eq(g, grid(std::nullopt, {cells[0]})));
}

} // namespace glyve::grid_fields_test
