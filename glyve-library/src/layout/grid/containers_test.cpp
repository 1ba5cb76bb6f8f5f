/*
 * Checks the table and grid containers together with their header and footer groups: capabilities,
 * field ids, scopes, set rules, construction and the range of header levels. Inputs reach the code
 * by two routes, either as source text evaluated to content or as hand-built named arguments
 * passed to an element's construct and set callbacks. Table and grid are expected to agree on
 * field ids and scope names, while their capabilities differ. Several expectations pin an order,
 * of properties in a rule, of names in a scope or of errors, so reordering fields can fail them.
 */
#include "glyve-library/src/layout/grid/containers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/table.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::containers_test {

using grid_test::eval;
using grid_test::debug_of;
using grid_test::hash_of;
using grid_test::message_of;
using testing::TestEngine;

Content content_of(std::string_view code) { return eval(code).content(); }

TEST(ContainerElements, CapabilitiesAndLocalName) {
    const Element& table = TableElem::kElement;
    const Element& grid = GridElem::kElement;
    EXPECT_TRUE(element_can(table, capability_id<Locatable>()));
    EXPECT_TRUE(element_can(table, capability_id<FigureContent>()));
    EXPECT_TRUE(element_can(table, capability_id<Tagged>()));
    EXPECT_TRUE(element_can(table, capability_id<Synthesize>()));
    EXPECT_TRUE(element_can(grid, capability_id<Tagged>()));
    EXPECT_FALSE(element_can(grid, capability_id<Locatable>()));
    EXPECT_FALSE(element_can(grid, capability_id<FigureContent>()));
    EXPECT_TRUE(element_can(grid, capability_id<Synthesize>()));
    // Asserted, not just expected, because the next check calls through this pointer and a null
    // one would crash the run.
    ASSERT_TRUE(table.local_name);
    EXPECT_EQ(table.local_name(Lang{}, std::nullopt), "Table");
    EXPECT_FALSE(grid.local_name);
}

TEST(ContainerElements, FieldTableAndScope) {
    for (const Element* elem : {&TableElem::kElement, &GridElem::kElement}) {
        ASSERT_EQ(elem->fields.size(), 10u);
        // The entry at index 2 exists in the field table, yet looking up its name yields no id. It
        // still takes up a place, which is why column-gutter has id 3.
        EXPECT_EQ(elem->fields[2].name, "gutter");
        EXPECT_FALSE(elem->field_id("gutter"));
        EXPECT_FALSE(elem->field_id("summary"));
        EXPECT_EQ(elem->field_id("column-gutter"), 3);
        EXPECT_EQ(elem->field_id("children"), 9);
        EXPECT_EQ(elem->fields[9].input().kind(), CastInfoKind::Type);
        // Compares only from the first colon on, since the part before it may differ between the
        // two elements in this loop.
        EXPECT_EQ(elem->fields[3].qualified_name.substr(elem->fields[3].qualified_name.find(':')),
                  "::column_gutter");
        const Scope scope = elem->scope();
        std::string names;
        // Joining the names in iteration order pins the order of the scope's entries as well as
        // their presence.
        for (const auto& entry : scope) names += std::string(entry.key.view()) + " ";
        EXPECT_EQ(names, "cell hline vline header footer ");
    }
    // The header's children sit one id after the footer's because a header has a level field and a
    // footer has none.
    EXPECT_EQ(TableHeader::kElement.field_id("children"), 2);
    EXPECT_EQ(TableFooter::kElement.field_id("children"), 1);
    EXPECT_FALSE(GridFooter::kElement.field_id("level"));
}

TEST(ContainerElements, SummaryTakesPartInHashAndDebug) {
    const Content a = content_of("table([x])");
    Content b = clone_table_fields(a);
    EXPECT_EQ(hash_of(a), hash_of(b));
    // The field is an optional inside an optional: the outer one tells whether it was set, the
    // inner one whether there is text. Here both are filled, hence Some(Some(...)) in the debug
    // output.
    content_fields_mut<TableElem>(b).summary = std::optional<Str>(Str("numbers"));
    Content c = clone_table_fields(a);
    // Set, but to no text. Assigning std::nullopt instead would clear the outer optional and make
    // c the same as a, and the last hash check would fail.
    content_fields_mut<TableElem>(c).summary = std::optional<Str>();
    EXPECT_NE(hash_of(a), hash_of(b));
    EXPECT_NE(hash_of(b), hash_of(c));
    EXPECT_NE(hash_of(a), hash_of(c));
    EXPECT_FALSE(content_eq(a, b));
    const std::string da = debug_of(a);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(da.rfind("TableElem", 0), 0u) << da;
    EXPECT_NE(da.find("summary: None"), std::string::npos) << da;
    EXPECT_NE(debug_of(b).find("summary: Some(Some(\"numbers\"))"), std::string::npos) << debug_of(b);
    EXPECT_EQ(debug_of(content_of("grid()")).rfind("GridElem", 0), 0u);
}

TEST(ContainerElements, ExportPreambleRuleAndTable) {
    TestEngine t;
    Args args = grid_test::named_args({{"stroke", "0.5pt + luma(190)"}, {"inset", "6pt"}});
    SourceResult<Styles> rule = TableElem::kElement.set(t.engine, args);
    ASSERT_TRUE(rule);
    ASSERT_EQ(rule->size(), 2u);
    // The arguments name stroke before inset, but the rule lists inset first: properties follow
    // field order, not argument order.
    EXPECT_EQ((*rule)[0].style.property().field_id, kGridInsetField);
    EXPECT_EQ((*rule)[1].style.property().field_id, kGridStrokeField);
    EXPECT_EQ((*rule)[1].style.property().element, &TableElem::kElement);

    const Content table = content_of("table(columns: 2, align: (left, right,), table.header([A], [B]), [1], [2])");
    const TableElem::Fields& f = content_fields<TableElem>(table);
    ASSERT_EQ(f.children.size(), 3u);
    EXPECT_EQ(f.children[0].kind, GridChild::Kind::Header);
    EXPECT_EQ(content_fields<TableHeader>(f.children[0].content).children.size(), 2u);
    // The loose [1] and [2] were plain content; each has been wrapped in a table cell, so later
    // code meets cells and not bare content.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(f.children[i].kind, GridChild::Kind::Item);
        EXPECT_EQ(f.children[i].item, GridChild::ItemKind::Cell);
        EXPECT_EQ(f.children[i].content.elem_ptr(), &TableCell::kElement);
    }
    ASSERT_TRUE(f.columns);
    EXPECT_EQ(f.columns->size(), 2u);
    ASSERT_TRUE(f.align);
    EXPECT_EQ(f.align->index(), 2u);
    // A field not given on the element stays empty rather than being filled with its default.
    EXPECT_FALSE(f.inset);
    // A clone shares the children.
    const Content copy = clone_table_fields(table);
    EXPECT_TRUE(content_fields<TableElem>(copy).children.shares_storage_with(f.children));
}

TEST(ContainerElements, GutterFillsOnlyAbsentGuttersInRules) {
    TestEngine t;
    Args args = grid_test::named_args({{"gutter", "5pt"}});
    SourceResult<Styles> rule = GridElem::kElement.set(t.engine, args);
    ASSERT_TRUE(rule);
    ASSERT_EQ(rule->size(), 2u);
    // One gutter argument becomes two properties, for columns and then rows, and none for gutter
    // itself.
    EXPECT_EQ((*rule)[0].style.property().field_id, kGridColumnGutterField);
    EXPECT_EQ((*rule)[1].style.property().field_id, kGridRowGutterField);
    // Both values have the wrong type. The message expected is the one for the track sizes, not
    // the one for the fill.
    Args bad = grid_test::named_args({{"columns", "\"a\""}, {"fill", "1pt"}});
    EXPECT_EQ(message_of(GridElem::kElement.set(t.engine, bad)).rfind("expected auto, relative length", 0), 0u);
}

TEST(GroupElements, LastRepeatCountsAndBadLevelStopsBeforeChildren) {
    TestEngine t;
    // With repeat given twice the later true wins, and the earlier false raises no error.
    Args args = grid_test::named_args({{"repeat", "false"}, {"repeat", "true"}, {"level", "3"}});
    args.items.push_back(arg_positional(eval("[a]")));
    SourceResult<Content> header = TableHeader::kElement.construct(t.engine, args);
    ASSERT_TRUE(header);
    const TableHeader::Fields& f = content_fields<TableHeader>(*header);
    EXPECT_EQ(f.repeat, std::optional<bool>(true));
    EXPECT_EQ(f.level->value, 3u);
    ASSERT_EQ(f.children.size(), 1u);
    EXPECT_EQ(f.children[0].item, GridChild::ItemKind::Cell);

    Args set = grid_test::named_args({{"level", "2"}, {"repeat", "false"}});
    SourceResult<Styles> rule = GridHeader::kElement.set(t.engine, set);
    ASSERT_TRUE(rule);
    ASSERT_EQ(rule->size(), 2u);
    // Again field order: level was passed first, yet repeat leads the rule.
    EXPECT_EQ((*rule)[0].style.property().field_id, kGroupRepeatField);
    EXPECT_EQ((*rule)[1].style.property().field_id, kHeaderLevelField);

    Args bad = grid_test::named_args({{"level", "0"}});
    // A grid cell inside a table header would be an error of its own. Exactly one error below
    // therefore shows that construction stopped at the bad level and never read the children.
    bad.items.push_back(arg_positional(eval("grid.cell[a]")));
    SourceResult<Content> refused = TableHeader::kElement.construct(t.engine, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().size(), 1u);
    EXPECT_EQ(message_of(refused), "number must be positive");
}

TEST(HeaderLevel, RangeAndMessages) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // The accepted range is 1 to 4294967295, the largest 32-bit unsigned value. One more is too
    // large, zero and negatives share a message, and the string "1" is refused, not parsed.
    for (const Case& c : {Case{"1", "ok"}, Case{"4294967295", "ok"}, Case{"0", "number must be positive"},
                          Case{"-1", "number must be positive"}, Case{"4294967296", "number too large"},
                          Case{"\"1\"", "expected integer, found string"}}) {
        EXPECT_EQ(message_of(header_level_from_value(eval(c.code))), c.expected) << c.code;
    }
}

} // namespace glyve::containers_test
