/*
 * Tests how table and grid elements turn into cell grids, from track lists and slots up to whole
 * compiled documents. The first tests build grids by hand with grid_of and query them. Most of the
 * others pass markup to compile, which collects a text dump of each grid shown, and then places,
 * extras or slot_of cuts that dump down to the part a case compares. When compilation fails, those
 * helpers return the first error instead, so one expected string can stand for either result. The
 * remaining tests call the resolving functions on evaluated elements, to watch calls to a fill
 * function and the replacing or sharing of grids. Those that count fill calls share one global
 * list and must clear it first.
 */
#include "glyve-library/src/layout/grid/resolve.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/src/span_byte_range.hpp"
#include "glyve/testing/compile_realized.hpp"
#include "glyve/testing/memory_world.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::resolve_test {

using grid_test::eval;

// ------------------------------------------------------------ the record

Cell plain_cell(std::size_t colspan = 1) {
    Cell cell;
    // An empty body is enough here, since the tests on hand-built grids look at slots, spans and
    // tracks and not at content.
    cell.body = table_cell_from_content(content_empty_static());
    cell.colspan = colspan;
    return cell;
}

// Builds a grid without compiling a document. Each entry of `tracks` is a setting written
// "name=value"; the value is evaluated as code and converted to track sizes. Slots must come in
// row order and include the Merged entries that a span covers, because nothing here adds them.
CellGridRef grid_of(std::vector<GridSlot> entries, std::initializer_list<std::string_view> tracks) {
    CellGridParts parts;
    for (std::string_view code : tracks) {
        // Splits at the first '=' alone: "columns=(1pt, 2fr)" gives the name "columns" and the
        // code "(1pt, 2fr)".
        const std::size_t eq = code.find('=');
        TrackSizings* list = nullptr;
        const std::string_view name = code.substr(0, eq);
        // A name that matches none of the three tested here selects the row gutter. So
        // "gutter=(1pt,)" sets row_gutter and leaves column_gutter empty.
        if (name == "columns") list = &parts.columns;
        else if (name == "rows") list = &parts.rows;
        else if (name == "column-gutter") list = &parts.column_gutter;
        else list = &parts.row_gutter;
        *list = track_sizings_from_value(eval(code.substr(eq + 1))).value();
    }
    parts.entries = std::move(entries);
    return cell_grid_new(std::move(parts));
}

// Joins the sizes as their printed values with single spaces. A plain length prints with its
// relative part, so 1pt reads "0% + 1pt", while auto and fractions print bare.
std::string tracks_of(const std::vector<Sizing>& list) {
    std::string out;
    for (const Sizing& s : list) out += (out.empty() ? "" : " ") + grid_test::repr(sizing_into_value(s));
    return out;
}

// Runs `f` and turns an EngineFault into its text. Other exceptions pass through and fail the
// test, and a normal return gives "no fault", which matches none of the expected texts.
std::string fault_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const EngineFault& fault) {
        return std::string(fault.text());
    }
    return "no fault";
}

TEST(CellGridRecord, TracksFromSizesSlotsAndGutters) {
    // No children, no row sizes: no slots, no rows, a column per size.
    CellGridRef empty = grid_of({}, {});
    // With no column size given there is still one auto column, whereas the row list stays empty
    // until there are slots or row sizes.
    EXPECT_EQ(tracks_of(empty->cols), "auto");
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_EQ(tracks_of(grid_of({}, {"columns=(1pt, 2fr)"})->cols), "0% + 1pt 2fr");

    // Seven cells in two columns and three row sizes: four rows, the last
    // repeating the third size.
    std::vector<GridSlot> eight;
    // Eight slots over two columns need four rows, one more than the three sizes given.
    for (int i = 0; i < 8; ++i) eight.emplace_back(plain_cell());
    CellGridRef four = grid_of(std::move(eight), {"columns=2", "rows=(1pt, 2pt, 3pt)"});
    EXPECT_EQ(tracks_of(four->rows), "0% + 1pt 0% + 2pt 0% + 3pt 0% + 3pt");
    EXPECT_FALSE(four->has_gutter);

    // A column gutter alone: gutter rows of zero length.
    std::vector<GridSlot> two{plain_cell(), plain_cell(), plain_cell(), plain_cell()};
    // Two columns and two rows become three tracks each way once gutters are interleaved. Even
    // indices are then cell tracks and odd indices gutter tracks, so (2, 2) below is the second
    // cell of the second row.
    CellGridRef gutter = grid_of(std::move(two), {"columns=2", "column-gutter=(4pt,)"});
    EXPECT_TRUE(gutter->has_gutter);
    EXPECT_EQ(tracks_of(gutter->cols), "auto 0% + 4pt auto");
    EXPECT_EQ(tracks_of(gutter->rows), "auto 0% + 0pt auto");
    // A position on a gutter column or a gutter row holds no cell, so the lookup answers null for
    // it and raises no fault.
    EXPECT_EQ(cell_grid_cell(*gutter, 1, 0), nullptr);
    EXPECT_EQ(cell_grid_cell(*gutter, 0, 1), nullptr);
    EXPECT_NE(cell_grid_cell(*gutter, 2, 2), nullptr);
}

TEST(CellGridRecord, ParentsAcrossSpansAndGutters) {
    // The spanning cell owns slot 0, and Merged{0} in slot 1 points back to it by slot index, not
    // by track position.
    std::vector<GridSlot> spanning{plain_cell(2), Merged{0}};
    CellGridRef joined = grid_of(std::move(spanning), {"columns=2", "gutter=(1pt,)"});
    // With gutters, x = 2 is the second cell column and x = 1 the gutter between. The merged slot
    // at 2 leads back to the anchor at (0, 0).
    EXPECT_EQ(cell_grid_parent_position(*joined, 2, 0), (GridPos{0, 0}));
    // The two lookups differ on gutter tracks: parent_of finds the cell whose span runs across the
    // gutter, while parent_position has no answer there.
    EXPECT_EQ(cell_grid_parent_of(*joined, 1, 0), (GridPos{0, 0}));
    EXPECT_EQ(cell_grid_parent_position(*joined, 1, 0), std::nullopt);
    EXPECT_EQ(cell_grid_cell(*joined, 2, 0), nullptr);

    std::vector<GridSlot> apart{plain_cell(), plain_cell()};
    CellGridRef separate = grid_of(std::move(apart), {"columns=2", "gutter=(1pt,)"});
    // The same gutter track between two separate cells belongs to neither of them, so there is no
    // parent.
    EXPECT_EQ(cell_grid_parent_of(*separate, 1, 0), std::nullopt);
    EXPECT_EQ(cell_grid_parent_of(*separate, 2, 0), (GridPos{2, 0}));

    // Without gutter, a merged slot answers its anchor.
    std::vector<GridSlot> plain{plain_cell(), plain_cell(2), Merged{1}};
    CellGridRef three = grid_of(std::move(plain), {"columns=3"});
    EXPECT_EQ(cell_grid_cell(*three, 2, 0), nullptr);
    // Merged{1} names slot 1, which in this single row of three columns is position (1, 0).
    EXPECT_EQ(cell_grid_parent_position(*three, 2, 0), (GridPos{1, 0}));
    EXPECT_EQ(cell_grid_parent_of(*three, 2, 0), (GridPos{1, 0}));

    // The column test comes first, even when the row is out of range too.
    for (auto call : {+[](const CellGrid& g) { (void)cell_grid_cell(g, 3, 9); },
                      +[](const CellGrid& g) { (void)cell_grid_parent_position(g, 3, 9); },
                      +[](const CellGrid& g) { (void)cell_grid_parent_of(g, 3, 9); }}) {
        // The grid is three columns by one row, so x = 3 and y = 9 are both out of range and the
        // text shows which test ran first. The unary plus turns each lambda into a plain function
        // pointer, giving the braced list one element type.
        EXPECT_EQ(fault_of([&] { call(*three); }), "assertion failed: x < self.cols.len()");
    }
    EXPECT_EQ(fault_of([&] { (void)cell_grid_cell(*three, 0, 1); }), "assertion failed: y < self.rows.len()");
}

// ------------------------------------------------------------ compiled documents

struct Compiled {
    // One dump for each grid found among the realized pairs, in their order; empty when
    // compilation failed.
    std::vector<std::string> dumps;
    Diagnostics errors;
    // The source text, kept so that error_span_text can later resolve spans against it.
    std::string main;
};

Compiled compile(std::string_view main) {
    const testing::MemoryWorld world(main);
    Compiled out;
    out.main = std::string(main);
    const testing::RealizedCompile compiled = testing::compile_realized(world);
    // On failure this returns before the realized pairs are read, so a Compiled has either errors
    // or dumps to look at, and the helpers test `errors` first.
    if (!compiled.warned.ok()) {
        out.errors = compiled.warned.errors();
        return out;
    }
    for (const Pair& pair : compiled.realized.pairs) {
        // Pairs that show no cell grid answer null and are passed over, so text around a table
        // adds no dump.
        if (const CellGrid* grid = shown_cell_grid(*pair.content)) out.dumps.push_back(cell_grid_dump(*grid));
    }
    return out;
}

// The first error with its hints, "message | hint", or the dumps.
std::string outcome(const Compiled& c) {
    if (!c.errors.empty()) {
        std::string out = c.errors[0].message.to_string();
        for (const Hint& h : c.errors[0].hints) out += " | " + h.text.to_string();
        return out;
    }
    std::string out;
    for (const std::string& d : c.dumps) out += d;
    return out;
}

// Every line of the dumps, in order.
std::vector<std::string> dump_lines(const Compiled& c) {
    std::vector<std::string> out;
    for (const std::string& dump : c.dumps) {
        for (std::size_t at = 0; at < dump.size();) {
            // Each dump has to end with a newline: the loop moves to the character after the one
            // found and stops when that reaches the dump's size.
            const std::size_t end = dump.find('\n', at);
            out.push_back(dump.substr(at, end - at));
            at = end + 1;
        }
    }
    return out;
}

// Only the slots' places and spans: "(0,0) 1x1 (1,0) merged".
std::string places(const Compiled& c) {
    if (!c.errors.empty()) return outcome(c);
    std::string out;
    for (const std::string& line : dump_lines(c)) {
        // Slot lines are the ones that open with a parenthesis; the head line, body lines, lines
        // and headers do not.
        if (!line.starts_with("(")) continue;
        // "(0,0) cell 1x1 fill none ..." is cut to "(0,0) cell 1x1" and then, with \" cell\"
        // erased, to "(0,0) 1x1". A merged slot has no fill, so the search finds nothing and the
        // whole line is kept.
        std::string slot = line.substr(0, line.find(" fill"));
        if (const std::size_t cell = slot.find(" cell"); cell != std::string::npos) slot.erase(cell, 5);
        out += (out.empty() ? "" : " ") + slot;
    }
    return out;
}

// The text `markup` covers in the source of the error's trace point.
std::string error_span_text(const Compiled& c, Span span) {
    // A span means nothing without its source, so a world is built again from the same text that
    // was compiled. With different text the range could point at the wrong characters.
    const testing::MemoryWorld world(c.main);
    const std::optional<ByteRange> range = span_byte_range(world, span, SpanDetail::none());
    if (!range) return "<no range>";
    return c.main.substr(range->start, range->end - range->start);
}

// Compares slot positions and spans, or the error and its hints, for cells placed automatically,
// by explicit x or y, and by span.
TEST(CellPlacement, PositionsSpansAndErrors) {
    struct Case {
        std::string_view markup;
        std::string_view expected;
    };
    // Automatic cells take the next free slot, and slots left over are filled with 1x1 cells:
    // three cells in two columns give a fourth at (1,1). A 2x2 cell in two columns pushes the next
    // cell to (0,2). At x = 1 a colspan of 2 would end at column 3, past the two available, so it
    // is an error and is not clipped.
    const Case cases[] = {
        {"#table(columns: 2, [a], [b], [c])", "(0,0) 1x1 (1,0) 1x1 (0,1) 1x1 (1,1) 1x1"},
        {"#table(columns: 2, table.cell(x: 1)[a], [b])", "(0,0) 1x1 (1,0) 1x1"},
        {"#table(columns: 2, table.cell(colspan: 2, rowspan: 2)[a], [b])",
         "(0,0) 2x2 (1,0) merged (0,0) (0,1) merged (0,0) (1,1) merged (0,0) (0,2) 1x1 (1,2) 1x1"},
        {"#table(columns: 2, table.cell(colspan: 3)[a])",
         "cell's colspan would cause it to exceed the available column(s) | try placing the cell in another position "
         "or reducing its colspan"},
        {"#table(columns: 2, table.cell(x: 1, colspan: 2)[a])",
         "cell's colspan would cause it to exceed the available column(s) | try placing the cell in another position "
         "or reducing its colspan"},
        {"#table(columns: 2, table.cell(x: 2)[a])", "cell could not be placed at invalid column 2"},
        {"#table(columns: 2, [a], [b], table.cell(y: 0)[c])",
         "cell could not be placed in row 0 because it was full | try specifying your cells in a different order"},
        {"#table(table.cell(x: 0, y: 0)[a], table.cell(x: 0, y: 0)[b])",
         "attempted to place a second cell at column 0, row 0 | try specifying your cells in a different order"},
        {"#table(table.cell(x: 0, y: 0, rowspan: 2)[a], table.cell(x: 0, y: 1)[b])",
         "attempted to place a second cell at column 0, row 1 | try specifying your cells in a different order"},
        {"#table(table.cell(x: 0, y: 1)[b], table.cell(x: 0, y: 0, rowspan: 2)[a])",
         "cell would span a previously placed cell at column 0, row 1 | try specifying your cells in a different "
         "order or reducing the cell's rowspan or colspan"},
        {"#table(rows: (1pt, 2pt, 3pt), [a], [b])", "(0,0) 1x1 (0,1) 1x1 (0,2) 1x1"},
        {"#table(columns: 3, table.cell(rowspan: 9223372036854775807)[a])",
         "cell would span an exceedingly large position | try reducing the cell's rowspan or colspan"},
        {"#table(columns: 4, table.cell(y: 4611686018427387904)[a])", "cell position too large"},
        {"#table(columns: 1000, rows: 2000)", "table would exceed the size limit of 1048576 cells"},
        {"#table(table.cell(y: 2000000)[a])", "table would exceed the size limit of 1048576 cells"},
        {"#grid(columns: 2, grid.cell(x: 5)[a])", "cell could not be placed at invalid column 5"},
        {"#grid(columns: 2, rows: 2)", "(0,0) 1x1 (1,0) 1x1 (0,1) 1x1 (1,1) 1x1"},
    };
    // The large numbers reach three separate checks. Row 4611686018427387904 times 4 columns is 2
    // to the 64th, which does not fit in 64 bits, and is refused as a position. 1000 columns by
    // 2000 rows do fit as a number, but 2000000 cells exceed the limit of 1048576.
    for (const Case& c : cases) EXPECT_EQ(places(compile(c.markup)), c.expected) << c.markup;
}

// The size error points at whatever asked for the size: the whole table when its track counts are
// too large, the single cell when its y is.
TEST(CellPlacement, SizeLimitAtTheAskingSpan) {
    const Compiled rows = compile("#table(columns: 1000, rows: 2000)");
    ASSERT_EQ(rows.errors.size(), 1u);
    EXPECT_EQ(error_span_text(rows, rows.errors[0].span), "table(columns: 1000, rows: 2000)");
    const Compiled cell = compile("#table(table.cell(y: 2000000)[a])");
    ASSERT_EQ(cell.errors.size(), 1u);
    EXPECT_EQ(error_span_text(cell, cell.errors[0].span), "table.cell(y: 2000000)[a]");
}

// A failing fill function gets a trace point for the table only when the failure lies outside the
// table's own source. Here `f` is declared on the line above, so the trace has to lead back to the
// call that used it.
TEST(CellPlacement, TracePointsOutsideTheElement) {
    const Compiled outside = compile("#let f(x, y) = panic(\"no\")\n#table(fill: f, [a])");
    ASSERT_FALSE(outside.errors.empty());
    // The checks inside the loop would also pass if no point matched, so the flag proves that at
    // least one did.
    bool found = false;
    for (const Tracepoint& t : outside.errors[0].trace) {
        if (t.text.view() != "table") continue;
        found = true;
        EXPECT_EQ(t.kind, TracepointKind::Call);
        EXPECT_EQ(error_span_text(outside, t.span), "table(fill: f, [a])");
    }
    EXPECT_TRUE(found);

    const Compiled inside = compile("#table(fill: (x, y) => panic(\"no\"), [a])");
    ASSERT_FALSE(inside.errors.empty());
    // The closure is written inside the table's own arguments, so the error already lies within
    // the element and no "table" point is expected.
    for (const Tracepoint& t : inside.errors[0].trace) EXPECT_NE(t.text.view(), "table");

    const Compiled grid = compile("#let f(x, y) = panic(\"no\")\n#grid(fill: f, [a])");
    ASSERT_FALSE(grid.errors.empty());
    bool named = false;
    for (const Tracepoint& t : grid.errors[0].trace) named = named || t.text.view() == "grid";
    EXPECT_TRUE(named);
}

// The slot line of the cell at `place` ("(0,1)"), with its body line.
std::string slot_of(const Compiled& c, std::string_view place) {
    if (!c.errors.empty()) return outcome(c);
    for (const std::string& dump : c.dumps) {
        // The leading newline ties the match to the start of a line, so the "(0,0)" at the end of
        // "(1,0) merged (0,0)" is not taken for the slot itself. The first slot is found too,
        // because the head line comes before it.
        const std::size_t at = dump.find("\n" + std::string(place) + " ");
        if (at == std::string::npos) continue;
        // The slot runs on to the next line that opens with a parenthesis, which takes in its
        // indented body line. For the last slot there is no such line, and the rest of the dump is
        // returned.
        const std::size_t end = dump.find("\n(", at + 1);
        return dump.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }
    return "<no slot " + std::string(place) + ">";
}

// The lines, headers and footer of the dumps, " | " between them.
std::string extras(const Compiled& c) {
    if (!c.errors.empty()) return outcome(c);
    std::string out;
    for (const std::string& line : dump_lines(c)) {
        // Drops slot lines, indented body lines and the head line, leaving the lines, headers and
        // footer.
        if (line.starts_with("(") || line.starts_with(" ") || line.starts_with("grid ")) continue;
        out += (out.empty() ? "" : " | ") + line;
    }
    return out;
}

// Checks which track index and which side a line ends up with, both when placed automatically and
// when given a position.
TEST(LinePlacement, AutomaticPositionsAndChecks) {
    struct Case {
        std::string_view markup;
        std::string_view expected;
    };
    // Without gutters, the bottom of row 0 is the same edge as the top of row 1, so that line is
    // stored as "hline 1 before". With a row gutter the two edges are apart and it stays "hline 0
    // after", unless row 0 is the last row and no gutter follows. In right-to-left text the left
    // side of a column is its end, hence "after" for the same vline that gives "before" otherwise.
    const Case cases[] = {
        {"#table(columns: 2, [a], [b], [c], table.hline())", "hline 2: start 0 end none before stroke 1pt + black"},
        {"#table(columns: 2, [a], [b], [c], [d], table.hline())", "hline 2: start 0 end none before stroke 1pt + black"},
        {"#table(columns: 3, [a], [b], table.vline(), [c], table.vline(stroke: none))",
         "vline 2: start 0 end none before stroke 1pt + black | vline 3: start 0 end none before stroke none"},
        {"#table(columns: 3, table.vline(end: 2), [a])", "vline 0: start 0 end 2 before stroke 1pt + black"},
        {"#table(rows: 2, table.hline(y: 2, position: bottom))",
         "cannot place horizontal line at the 'bottom' position of the bottom border (y = 2) | set the line's "
         "position to 'top' or place it at a smaller 'y' index"},
        {"#table(rows: 2, table.hline(y: 2, stroke: red))", "hline 2: start 0 end none before stroke rgb(\"#ff4136\")"},
        {"#table(rows: 2, table.hline(y: 0, position: bottom))", "hline 1: start 0 end none before stroke 1pt + black"},
        {"#table(rows: 2, row-gutter: 2pt, table.hline(y: 0, position: bottom))",
         "hline 0: start 0 end none after stroke 1pt + black"},
        {"#table(rows: 1, row-gutter: 2pt, table.hline(y: 0, position: bottom))",
         "hline 1: start 0 end none before stroke 1pt + black"},
        {"#set text(dir: rtl)\n#table(columns: 2, gutter: 2pt, table.vline(x: 0, position: left))",
         "vline 0: start 0 end none after stroke 1pt + black"},
        {"#table(columns: 2, gutter: 2pt, table.vline(x: 0, position: left))",
         "vline 0: start 0 end none before stroke 1pt + black"},
        {"#table(table.hline(start: 2, end: 1))", "line cannot end before it starts"},
        {"#table(columns: 3, table.hline(start: 2))", "hline 0: start 2 end none before stroke 1pt + black"},
        {"#table(rows: 2, table.hline(y: 3))", "cannot place horizontal line at invalid row 3"},
        {"#table(rows: 2, table.hline(y: 3), table.cell(x: 4)[a])", "cell could not be placed at invalid column 4"},
        {"#table(columns: 2, table.vline(x: 3))", "cannot place vertical line at invalid column 3"},
        {"#table(columns: 2, table.vline(x: 2, position: end))",
         "cannot place vertical line at the 'end' position of the end border (x = 2) | set the line's position to "
         "'start' or place it at a smaller 'x' index"},
        {"#grid(rows: 1, grid.hline(), grid.hline(y: 1))",
         "hline 0: start 0 end none before stroke 1pt + black | hline 1: start 0 end none before stroke 1pt + black"},
    };
    // A table of two rows has borders 0 to 2, so y = 2 is valid and y = 3 is not. Where a bad line
    // and a bad cell occur together, the cell's error is the one reported, although the line comes
    // first in the markup.
    for (const Case& c : cases) EXPECT_EQ(extras(compile(c.markup)), c.expected) << c.markup;

    // Rows covered from above are passed over and the auto index moves on.
    const Compiled spans =
        compile("#table(columns: 2, table.cell(rowspan: 2)[a], table.cell(rowspan: 2)[b], table.hline(), [c])");
    // Both columns of rows 0 and 1 are taken by the two spans, so the line after them lands at
    // index 2, where [c] is placed as well.
    EXPECT_EQ(extras(spans), "hline 2: start 0 end none before stroke 1pt + black");
    EXPECT_NE(places(spans).find("(0,2) 1x1"), std::string::npos) << places(spans);
}

// Covers the rows that headers and footers occupy, their conflicts with other cells, and the
// repeat and short-lived flags.
TEST(GroupPlacement, HeadersAndFooters) {
    struct Case {
        std::string_view markup;
        std::string_view places;
        // Left empty for failing cases: `places` then holds the error text and this member is not
        // compared.
        std::string_view extras;
    };
    // Ranges are half-open and count gutter tracks. With a gutter and three rows the tracks are 0
    // to 4: the header takes its row and the gutter after it, 0..2, and the footer the gutter
    // before it and its row, 3..5. When a header stands directly before the footer it has already
    // claimed that gutter, giving 2..4 and 4..5. A header is short-lived when a footer, the end of
    // the table or a header of the same or a lower level follows it directly.
    const Case cases[] = {
        {"#table(columns: 2, table.header([a], [b]), [c])", "(0,0) 1x1 (1,0) 1x1 (0,1) 1x1 (1,1) 1x1",
         "header 0..1 level 1 short-lived false repeated true"},
        {"#table(columns: 2, table.header(table.cell(y: 2)[h]), [a], [b], [c], [d], [e])",
         "(0,0) 1x1 (1,0) 1x1 (0,1) 1x1 (1,1) 1x1 (0,2) 1x1 (1,2) 1x1 (0,3) 1x1 (1,3) 1x1",
         "header 2..3 level 1 short-lived false repeated true"},
        {"#table(columns: 2, [a], [b], table.header(table.cell(x: 0, y: 0)[h]))",
         "cell would cause header to expand to non-empty row 0 | try moving its cells to available rows", ""},
        {"#table(columns: 2, [a], [b], [c], table.header(table.cell(x: 1, y: 1)[h]))",
         "cell would cause header to expand to non-empty row 1 | try moving its cells to available rows", ""},
        {"#table(columns: 2, table.cell(x: 0, y: 1)[a], table.header(table.cell(x: 1, y: 0, rowspan: 2)[h]))",
         "cell would cause header to expand to non-empty row 1 | try moving its cells to available rows", ""},
        {"#table(columns: 2, table.header(table.hline()), [a])", "(0,0) 1x1 (1,0) 1x1 (0,1) 1x1 (1,1) 1x1",
         "hline 0: start 0 end none before stroke 1pt + black | header 0..1 level 1 short-lived false repeated true"},
        {"#table(table.header(), [a])", "(0,0) 1x1 (0,1) 1x1", "header 0..1 level 1 short-lived false repeated true"},
        {"#table(table.header([h]), table.cell(y: 0)[a])",
         "cell would conflict with header also spanning row 0 | try moving the cell or the header", ""},
        {"#table(table.header([h]), table.cell(x: 0)[a])", "(0,0) 1x1 (0,1) 1x1",
         "header 0..1 level 1 short-lived false repeated true"},
        {"#table(table.footer([f]), [a])", "footer must end at the last row", ""},
        {"#table(rows: 3, table.footer(table.cell(y: 1)[f]))", "footer must end at the last row", ""},
        {"#table([a], table.footer([f]), table.footer([g]))", "cannot have more than one footer", ""},
        {"#table([a], table.footer(repeat: false, [f]))", "(0,0) 1x1 (0,1) 1x1", "footer 1..2 level 1 repeated false"},
        {"#table(table.header([h]), table.footer([f]))", "(0,0) 1x1 (0,1) 1x1",
         "header 0..1 level 1 short-lived true repeated true | footer 1..2 level 1 repeated false"},
        {"#table(table.header([a]), table.header([b]))", "(0,0) 1x1 (0,1) 1x1",
         "header 0..1 level 1 short-lived true repeated true | header 1..2 level 1 short-lived true repeated true"},
        {"#table(table.header(level: 2, [a]), table.header([b]), [c])", "(0,0) 1x1 (0,1) 1x1 (0,2) 1x1",
         "header 0..1 level 2 short-lived true repeated true | header 1..2 level 1 short-lived false repeated true"},
        {"#table(table.header([a]), table.header(level: 2, [b]), [c])", "(0,0) 1x1 (0,1) 1x1 (0,2) 1x1",
         "header 0..1 level 1 short-lived false repeated true | header 1..2 level 2 short-lived false repeated true"},
        {"#table(gutter: 2pt, table.header([h]), [a], table.footer([f]))", "(0,0) 1x1 (0,1) 1x1 (0,2) 1x1",
         "header 0..2 level 1 short-lived false repeated true | footer 3..5 level 1 repeated true"},
        {"#table(gutter: 2pt, table.header([h]), table.footer([f]), [a])", "footer must end at the last row", ""},
        {"#table(gutter: 2pt, [a], table.header([h]), table.footer([f]))", "(0,0) 1x1 (0,1) 1x1 (0,2) 1x1",
         "header 2..4 level 1 short-lived true repeated true | footer 4..5 level 1 repeated true"},
        {"#table(rows: 2, table.hline(), table.vline())", "(0,0) 1x1 (0,1) 1x1",
         "vline 0: start 0 end none before stroke 1pt + black | hline 0: start 0 end none before stroke 1pt + black"},
    };
    for (const Case& c : cases) {
        // With the header fixed at row 2, the cells [a] to [d] fill rows 0 and 1, and [e] passes
        // over the header's row to land at (0,3). An empty header, or one holding just a line,
        // still takes a row of its own.
        const Compiled got = compile(c.markup);
        EXPECT_EQ(places(got), c.places) << c.markup;
        if (got.errors.empty()) {
            EXPECT_EQ(extras(got), c.extras) << c.markup;
        }
    }

    // Header cells carry the header's level; a cell's own kind stays.
    const Compiled kinds = compile("#table(columns: 2, table.header(level: 2, [a], [b]), [c], table.footer([f]))");
    EXPECT_NE(slot_of(kinds, "(0,0)").find("kind header(2, column)"), std::string::npos) << outcome(kinds);
    EXPECT_NE(slot_of(kinds, "(0,1)").find("kind data"), std::string::npos) << outcome(kinds);
    EXPECT_NE(slot_of(kinds, "(0,2)").find("kind footer"), std::string::npos) << outcome(kinds);
    // The header has no cell of its own, so slot (0,0) is a filler. Its kind shows level 1, not
    // the 3 given to the header.
    const Compiled empty = compile("#table(table.header(level: 3), [a])");
    EXPECT_NE(slot_of(empty, "(0,0)").find("kind header(1, column)"), std::string::npos) << outcome(empty);
}

// ------------------------------------------------------------ cell resolution

TEST(CellResolution, FinishedCellsAndTheirBodies) {
    struct Case {
        std::string_view markup;
        std::string_view place;
        std::vector<std::string_view> contains;
    };
    // A cell is breakable when its span touches an auto track: a rowspan of 2 over 1cm rows with
    // an auto gutter is, one such row alone is not. Strokes are listed left, top, right, bottom. A
    // red left side keeps the table's 2pt thickness and counts as overridden, while a left side of
    // none is absent and does not. In the last case [a] fills row 0, and the filler below stays
    // 1x1 in spite of the set rule.
    const Case cases[] = {
        {"#table(rows: (auto, 1cm), table.cell(y: 1)[a])", "(0,1)", {"breakable false", "breakable: false"}},
        {"#table(rows: (auto, 1cm), table.cell(rowspan: 2)[a])", "(0,0)", {"1x2", "breakable true"}},
        {"#table([a])", "(0,0)", {"breakable true"}},
        {"#table(rows: (1cm,), row-gutter: (auto,), table.cell(rowspan: 2)[a])", "(0,0)", {"breakable true"}},
        {"#table(rows: (1cm,), row-gutter: (auto,), [a])", "(0,0)", {"breakable false"}},
        {"#table(fill: red, table.cell(fill: none)[a])", "(0,0)", {"fill none", "fill: none"}},
        {"#table(fill: red, [a])", "(0,0)", {"fill rgb(\"#ff4136\")"}},
        {"#table(stroke: 2pt, table.cell(stroke: (left: none))[a])", "(0,0)",
         {"stroke [absent, 2pt, 2pt, 2pt] overridden [0, 0, 0, 0]", "left: none"}},
        {"#table(stroke: 2pt, table.cell(stroke: (left: red))[a])", "(0,0)",
         {"stroke [2pt + rgb(\"#ff4136\"), 2pt, 2pt, 2pt] overridden [1, 0, 0, 0]"}},
        {"#table(columns: 2, align: (left, right), table.cell(align: top)[a], [b])", "(0,0)", {"align: left + top"}},
        {"#table(columns: 2, align: (left, right), table.cell(align: top)[a], [b])", "(1,0)", {"align: right"}},
        {"#table(inset: 6pt, table.cell(inset: (left: 1pt))[a])", "(0,0)",
         {"inset: (left: 0% + 1pt, top: 0% + 6pt, right: 0% + 6pt, bottom: 0% + 6pt)"}},
        {"#grid([a])", "(0,0)", {"x: 0, y: 0", "stroke: none", "stroke [absent, absent, absent, absent]"}},
        {"#table([a])", "(0,0)", {"kind data"}},
        {"#set table.cell(colspan: 2)\n#table(columns: 2, rows: 2, [a])", "(0,1)", {"1x1", "kind auto"}},
    };
    for (const Case& c : cases) {
        const std::string slot = slot_of(compile(c.markup), c.place);
        // Each fragment is searched for on its own, so a case lists only what it cares about and
        // the order within the slot does not matter.
        for (std::string_view want : c.contains) EXPECT_NE(slot.find(want), std::string::npos) << c.markup << "\n" << slot << "\nlacks " << want;
    }
}

// Records every (x, y) it is called with and answers none.
std::vector<std::pair<int64_t, int64_t>> fill_calls;
SourceResult<Value> fill_recorder(Engine&, Tracked<Context>, Args& args) {
    // Reads x and y from the first two arguments before the list is emptied. The calls go into a
    // global because a native function has no captures, so a test must clear it before counting.
    fill_calls.emplace_back(args.items[0].value.as_int(), args.items[1].value.as_int());
    args.items.clear();
    return Value::none();
}
constinit const NativeFunc kFillRecorder{.name = "fill-recorder", .wrapper = &fill_recorder};

TEST(CellResolution, FillFunctionOncePerCellAndFiller) {
    testing::TestEngine t;
    t.routines = engine_routines();
    Content table = eval("table(columns: 2, table.cell(x: 1, y: 1)[a], [b])").content();
    // Alternative 1 of the setting holds a function, not a fixed value, so the fill has to be
    // worked out per cell.
    content_fields_mut<TableElem>(table).fill = CellFillSetting(std::in_place_index<1>, Func::native(kFillRecorder));
    fill_calls.clear();
    const SourceResult<CellGridRef> grid = cell_grid_from_table(table, t.engine, StyleChain());
    ASSERT_TRUE(grid);
    // The table's own cells are asked first, in the order they are written and at their final
    // positions: [a] at (1,1), then [b] at (0,0). The fillers for (1,0) and (0,1) follow in row
    // order.
    const std::vector<std::pair<int64_t, int64_t>> expected{{1, 1}, {0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(fill_calls, expected);
}

TEST(CellResolution, KindKeptOrGiven) {
    testing::TestEngine t;
    t.routines = engine_routines();
    Content table = eval("table([a], [b])").content();
    Content cell = eval("table.cell[c]").content();
    content_fields_mut<TableCell>(cell).kind = Smart<CellKind>::custom(CellKind::footer());
    // Replaces the second child with a cell whose kind is already set. The first child has none
    // and is expected to become data, while this one has to keep footer although it is in no
    // footer.
    content_fields_mut<TableElem>(table).children.make_mut()[1].content = cell;
    const SourceResult<CellGridRef> grid = cell_grid_from_table(table, t.engine, StyleChain());
    ASSERT_TRUE(grid);
    const std::string dump = cell_grid_dump(*grid.value());
    EXPECT_NE(dump.find("(0,0) cell 1x1 fill none"), std::string::npos);
    EXPECT_NE(dump.find("kind data"), std::string::npos);
    EXPECT_NE(dump.find("kind footer"), std::string::npos);
}

// ------------------------------------------------------------ synthesis

TEST(CellGridSynthesis, ReplacesOnSuccessKeepsOnFailure) {
    testing::TestEngine t;
    t.routines = engine_routines();
    Content table = eval("table(columns: 2, [a], [b], [c])").content();
    // This copy shares its content with `table` until one is changed. Resolving must write to
    // `table` alone, so the copy still has no grid afterwards.
    const Content shared = table;
    ASSERT_TRUE(resolve_table_cell_grid(table, t.engine, StyleChain()));
    EXPECT_EQ(element_cell_grid(shared), nullptr);
    const CellGridRef first = content_fields<TableElem>(table).grid;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->entries.size(), 4u);
    // The grid is part of what is hashed, so a table that already holds one does not count as
    // equal to the same table without it.
    EXPECT_NE(grid_test::hash_of(table), grid_test::hash_of(shared));

    ASSERT_TRUE(resolve_table_cell_grid(table, t.engine, StyleChain()));
    // `first` still holds the old grid, so its address cannot have been reused and different
    // pointers do mean different grids. The old grid's slots are unchanged as well.
    EXPECT_NE(content_fields<TableElem>(table).grid.get(), first.get());
    EXPECT_EQ(first->entries.size(), 4u);

    const CellGridRef second = content_fields<TableElem>(table).grid;
    // Column 5 does not exist in a table of two columns, so the next resolve has to fail while the
    // element still holds the grid kept in `second`.
    content_fields_mut<TableElem>(table).children.make_mut()[0].content = eval("table.cell(x: 5)[a]").content();
    const auto failed = resolve_table_cell_grid(table, t.engine, StyleChain());
    EXPECT_EQ(testing::only_error(failed), "cell could not be placed at invalid column 5");
    EXPECT_EQ(content_fields<TableElem>(table).grid.get(), second.get());

    Content grid = eval("grid([a])").content();
    ASSERT_TRUE(resolve_grid_cell_grid(grid, t.engine, StyleChain()));
    EXPECT_NE(element_cell_grid(grid), nullptr);
    EXPECT_NE(grid_test::debug_of(grid).find("grid: Some(CellGrid { entries: [Cell {"), std::string::npos);
}

TEST(CellGridSynthesis, AnEqualTableRealizedAgainTakesTheSameGrid) {
    // The shared pointer expected below comes from memoisation; with it off, each call would build
    // a grid of its own.
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    testing::TestEngine t;
    t.routines = engine_routines();
    const Content source = eval("table(columns: 2, [a], [b], [c])").content();
    Content first = source;
    Content again = source;
    // The two copies are changed separately but in the same way, so they are equal by content and
    // not the same object.
    content_fields_mut<TableElem>(first).fill = CellFillSetting(std::in_place_index<1>, Func::native(kFillRecorder));
    content_fields_mut<TableElem>(again).fill = CellFillSetting(std::in_place_index<1>, Func::native(kFillRecorder));
    fill_calls.clear();
    ASSERT_TRUE(resolve_table_cell_grid(first, t.engine, StyleChain()));
    ASSERT_TRUE(resolve_table_cell_grid(again, t.engine, StyleChain()));
    // As the next compile pass does: the settings are evaluated once.
    EXPECT_EQ(fill_calls.size(), 4u);
    EXPECT_EQ(content_fields<TableElem>(again).grid.get(), content_fields<TableElem>(first).grid.get());
    // Another cell is another grid.
    Content other = eval("table(columns: 2, [a], [b], [d])").content();
    ASSERT_TRUE(resolve_table_cell_grid(other, t.engine, StyleChain()));
    EXPECT_NE(content_fields<TableElem>(other).grid.get(), content_fields<TableElem>(first).grid.get());
}

// Three elements, three dumps: tables and grids both go through the same lookup in compile.
TEST(CellGridSynthesis, EveryCompiledTableAndGridHoldsAGrid) {
    const Compiled c = compile("#table([a])\n#grid([b], [c])\n#table(columns: 2, [d])");
    ASSERT_TRUE(c.errors.empty()) << outcome(c);
    EXPECT_EQ(c.dumps.size(), 3u);
}

// Runs two complete documents and checks the head line and every slot: a styled table whose values
// come from a set rule, and a bare grid with fractional columns.
TEST(CellGridSynthesis, TheExportRoad) {
    const Compiled table = compile("#set table(stroke: 0.5pt + luma(190), inset: 6pt)\n"
                                   "#table(columns: 2, align: (left, right,), [1], [2], [3], [4])");
    ASSERT_EQ(table.dumps.size(), 1u) << outcome(table);
    const std::string& dump = table.dumps[0];
    EXPECT_TRUE(dump.starts_with("grid 2x2 cols [auto, auto] rows [auto, auto] gutter false\n")) << dump;
    for (std::string_view place : {"(0,0)", "(1,0)", "(0,1)", "(1,1)"}) {
        const std::string slot = slot_of(table, place);
        // luma(190) is printed as a share of 255: 190 / 255 is 74.51%.
        const std::string side = "0.5pt + luma(74.51%)";
        EXPECT_NE(slot.find("cell 1x1 fill none stroke [" + side + ", " + side + ", " + side + ", " + side +
                            "] overridden [0, 0, 0, 0] breakable true kind data"),
                  std::string::npos)
            << slot;
        EXPECT_NE(slot.find("inset: 0% + 6pt"), std::string::npos) << slot;
        // The second character of a place is its column digit, so "(0,1)" is column 0 and expects
        // left. This works as long as columns have one digit.
        EXPECT_NE(slot.find(place[1] == '0' ? "align: left" : "align: right"), std::string::npos) << slot;
    }

    const Compiled header = compile("#grid(columns: (1fr, 1fr, 1fr), align: (left, center, right), [L], [C], [R])");
    ASSERT_EQ(header.dumps.size(), 1u) << outcome(header);
    EXPECT_TRUE(header.dumps[0].starts_with("grid 3x1 cols [1fr, 1fr, 1fr] rows [auto] gutter false\n"))
        << header.dumps[0];
    for (std::string_view place : {"(0,0)", "(1,0)", "(2,0)"}) {
        const std::string slot = slot_of(header, place);
        // Nothing sets a stroke or an inset here, and a grid, unlike a table, draws no lines by
        // default, so all four sides are absent and the inset is an empty dictionary.
        EXPECT_NE(slot.find("fill none stroke [absent, absent, absent, absent]"), std::string::npos) << slot;
        EXPECT_NE(slot.find("inset: (:)"), std::string::npos) << slot;
    }
}

} // namespace glyve::resolve_test
