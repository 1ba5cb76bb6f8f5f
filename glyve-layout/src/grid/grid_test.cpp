#include "glyve-layout/src/grid/layouter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "glyve-layout/src/grid/mod.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve::grid_layout_test {

using grid_test::eval;

const Abs kInf = abs_inf();
Abs pt(double v) { return Abs::pt(v); }
double to_pt(Abs a) { return a.to_pt(); }

// ------------------------------------------------------------ stand-in flow
//
// Cell bodies are words that say what the flow would make of them, so no
// font decides a size: "bWxH" a box of W × H pt; "sH" content H pt tall that
// fills each region and breaks into the next; "lH" the same, except that
// nothing of it fits a region too short for all of it while another region
// follows (its first frame stays empty); "hH" content H pt tall that breaks
// early, filling at most half of every region but the last. Every box is
// drawn as a rectangle.

struct BodyCode {
    // Stays 0 for a body too short to hold a code; the flow then makes one frame with nothing
    // drawn in it.
    char kind = 0;
    double w = 0;
    double h = 0;
};

// Unwraps a grid or table cell element to its body and reads the code from the body's debug text,
// which has brackets around it: in "[b10x20]" the kind is at index 1 and the numbers start at
// index 2. An empty body, "[]", is too short and gives kind 0 with zero sizes. For a kind other
// than 'b' the one number is the height and w stays 0, which is why such bodies show up as shapes
// like "0x80".
BodyCode body_code(const Content& content) {
    Content body = content;
    if (content_is<GridCell>(body)) body = content_fields<GridCell>(body).body;
    else if (content_is<TableCell>(body)) body = content_fields<TableCell>(body).body;
    const std::string repr = content_repr(body).to_string();
    BodyCode code;
    if (repr.size() < 3) return code;
    code.kind = repr[1];
    if (code.kind == 'b') std::sscanf(repr.c_str() + 2, "%lfx%lf", &code.w, &code.h);
    else std::sscanf(repr.c_str() + 2, "%lf", &code.h);
    return code;
}

// region_height is passed apart from r because r.size.height belongs to the first region, while a
// later piece expands to the region it lands in. The frame may expand, but the rectangle keeps the
// size from the code, so tests can read the content's own size from the shape. A size of 0 by 0
// gives a frame without a shape.
Frame boxed(const Regions& r, Abs region_height, double w, double h) {
    // Like the flow, an axis expands only where the region is bounded.
    const Abs width = r.expand.x && abs_finite(r.size.width) ? r.size.width : pt(w);
    const Abs height = r.expand.y && abs_finite(region_height) ? region_height : pt(h);
    Frame f = frame_new(Size{width, height});
    if (w > 0 || h > 0) frame_push(f, Point::zero(), Shape{Size{pt(w), pt(h)}, std::nullopt, {}, std::nullopt, {}});
    return f;
}

// Every call of the stand-in flow as "code WxH+backlog…(+last)", for tests
// that look at the regions a cell was given.
std::vector<std::string>& calls() {
    // One log for the whole test program. lay empties it before a run, but start alone does not,
    // so a test that calls start itself adds to whatever is there.
    static std::vector<std::string> log;
    return log;
}

// Writes the first region as width x height, then "+h" for each backlog height, "(+h)" for the
// height that repeats at the end, and " full h" when the full height differs from the free one. A
// cell laid out in 10pt of a 100pt page thus reads "10x10 full 100"; an unbounded height prints as
// "inf".
std::string regions_text(const Regions& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%gx%g", to_pt(r.size.width), to_pt(r.size.height));
    std::string out = buf;
    for (Abs h : r.backlog) {
        std::snprintf(buf, sizeof buf, "+%g", to_pt(h));
        out += buf;
    }
    if (r.last) {
        std::snprintf(buf, sizeof buf, "(+%g)", to_pt(*r.last));
        out += buf;
    }
    if (!(r.full == r.size.height)) {
        std::snprintf(buf, sizeof buf, " full %g", to_pt(r.full));
        out += buf;
    }
    return out;
}

// The regions each layout of the cell whose body is `code` was given.
std::vector<std::string> calls_of(std::string_view code) {
    std::vector<std::string> out;
    // The space ends the code, so "s15" does not match the calls of "s150". An empty code searches
    // for a lone leading space, which is how an empty body is logged.
    const std::string prefix = std::string(code) + " ";
    for (const std::string& call : calls()) {
        if (call.starts_with(prefix)) out.push_back(call.substr(prefix.size()));
    }
    return out;
}

// Logs the call, then makes frames as the code asks. A box gives one frame whatever the region;
// the breaking kinds walk the first height, the backlog and then the repeating last height until
// nothing is left. The number of frames is therefore the number of regions the body touched, which
// the row measurement relies on to see how a cell breaks.
SourceResult<Fragment> stand_in_flow(Engine&, const Content& content, Locator&, StyleChain, const Regions& r) {
    const BodyCode code = body_code(content);
    {
        Content body = content;
        if (content_is<GridCell>(body)) body = content_fields<GridCell>(body).body;
        else if (content_is<TableCell>(body)) body = content_fields<TableCell>(body).body;
        const std::string repr = content_repr(body).to_string();
        // Drops the brackets around the body, so "[s150]" is logged as "s150" and matches what
        // calls_of is asked for. The log is written before the layout, in the order the layouter
        // makes its calls.
        calls().push_back((repr.size() >= 2 ? repr.substr(1, repr.size() - 2) : repr) + " " + regions_text(r));
    }
    std::vector<Abs> heights{r.size.height};
    heights.insert(heights.end(), r.backlog.begin(), r.backlog.end());
    Fragment out;
    // Kind 0, a plain word or an empty body ends here too, so tests may use cells like [] without
    // a code.
    if (code.kind != 's' && code.kind != 'l' && code.kind != 'h') {
        out.push_back(boxed(r, r.size.height, code.w, code.h));
        return out;
    }
    double left = code.h;
    const bool more = heights.size() > 1 || r.last;
    // Only a body that would fit better later is held back: with no region after this one it stays
    // and overflows. For "l50" in 30pt followed by 100pt regions, the first frame is empty and the
    // 30 is erased, so the loop starts with the next region and places all 50 there.
    if (code.kind == 'l' && more && pt(left).to_raw() > r.size.height.to_raw()) {
        out.push_back(boxed(r, r.size.height, 0, 0));
        heights.erase(heights.begin());
    }
    for (std::size_t i = 0; left > 0; ++i) {
        // Past the listed heights the last one repeats; without it the region counts as unbounded.
        Abs region = i < heights.size() ? heights[i] : (r.last ? *r.last : kInf);
        const bool final_region = i + 1 >= heights.size() && !r.last;
        const double room = code.kind == 'h' ? region.to_pt() / 2 : region.to_pt();
        // The final region takes all that is left, even if it is too short, so the loop ends.
        // "h250" over three regions of 100pt gives 50, 50 and 150, as half a region is filled
        // until the last; "s500" with pages of 200pt gives 200, 200 and 100.
        const double piece = final_region ? left : std::min(left, room);
        out.push_back(boxed(r, region, 0, piece));
        left -= piece;
    }
    // A breaking body of height 0 never enters the loop but still has to give one frame.
    if (out.empty()) out.push_back(boxed(r, r.size.height, 0, 0));
    return out;
}

// ------------------------------------------------------------ running

Regions pages(Abs width, Abs height, std::optional<Abs> last = std::nullopt, std::vector<Abs> backlog = {}) {
    // The full height starts equal to the free height, as on a page where nothing has been placed
    // yet. Only the x axis expands, so heights in the tests come from the rows.
    return Regions{Size{width, height}, height, std::move(backlog), last, Axes<bool>{true, false}};
}

// Keeps together what one run needs. The layouter is built from *grid, so grid is declared before
// g and destroyed after it. g is optional because it can be made only once the grid is resolved,
// and the accessors below must not be called before that.
struct GridRun {
    testing::TestEngine t;
    CellGridRef grid;
    std::optional<GridLayouter> g;
    SourceResult<std::monostate> result = std::monostate{};

    std::vector<double> cols() const {
        std::vector<double> out;
        for (Abs w : g->rcols) out.push_back(to_pt(w));
        return out;
    }
    std::vector<double> heights() const {
        std::vector<double> out;
        for (const Frame& f : g->finished) out.push_back(to_pt(f.size.height));
        return out;
    }
    // "y:h" for every placed row, regions separated by "|".
    std::string rows() const {
        // Rows are numbered with gutter rows counted, so "0:10 | 2:10" says that gutter row 1 was
        // not placed. A region without rows adds an empty part: " | 0:10" is an empty first region
        // followed by row 0. A row broken over regions is listed in each of them, as in "0:200 |
        // 0:200 | 0:100".
        std::string out;
        for (const std::vector<PlacedRow>& region : g->rrows) {
            if (&region != &g->rrows.front()) out += " | ";
            std::string part;
            for (const PlacedRow& row : region) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "%s%zu:%g", part.empty() ? "" : " ", row.y, to_pt(row.height));
                part += buf;
            }
            out += part;
        }
        return out;
    }
    // Gives the first diagnostic's message, or "ok", so that a failed comparison prints the reason
    // for the failure.
    std::string error() const { return result ? "ok" : result.error()[0].message.to_string(); }
};

// The routines are set before the code is resolved, as both resolving and the later run use the
// same engine. When resolving fails, the test is marked as failed and an empty grid is returned,
// so the callers can dereference the result without a check.
CellGridRef resolve(GridRun& run, std::string_view code) {
    run.t.routines = engine_routines();
    const Content elem = eval(code).content();
    SourceResult<CellGridRef> grid = content_is<TableElem>(elem) ? cell_grid_from_table(elem, run.t.engine, StyleChain())
                                                                 : cell_grid_from_grid(elem, run.t.engine, StyleChain());
    EXPECT_TRUE(grid) << code;
    return grid ? grid.value() : cell_grid_new(CellGridParts{});
}

// Replaces the body function before the run, as the layouter otherwise calls the real flow for its
// cells. The span 7 is what the error tests look for in a diagnostic. The outcome stays in
// run.result, so a test checks it before it reads finished regions.
void start(GridRun& run, Regions regions, StyleChain styles = StyleChain()) {
    run.g.emplace(grid_layouter_new(*run.grid, regions, locator_root(), styles, Span::from_raw(7)));
    run.g->layout_body = &stand_in_flow;
    run.result = run.g->run(run.t.engine);
}

// Empties the call log first, so calls_of sees just the latest run. A test that needs the calls of
// one case again has to lay that case out again. The run is created on the heap and filled in
// place, so its address holds when the pointer is returned.
std::unique_ptr<GridRun> lay(std::string_view code, Regions regions, StyleChain styles = StyleChain()) {
    calls().clear();
    auto run = std::make_unique<GridRun>();
    run->grid = resolve(*run, code);
    start(*run, std::move(regions), styles);
    return run;
}

// ------------------------------------------------------------ columns

TEST(GridColumns, WidthsFromSizings) {
    struct Case {
        const char* code;
        Abs width;
        std::vector<double> cols;
    };
    // In the third case the columns want 30 and 100 of 100pt: the first fair share is 50, the 30
    // stays, and the other gets the remaining 70. With 200pt twice in 300pt the room is negative,
    // so the auto column stays at 0 although its cell is 10pt wide. In the unbounded region the
    // spanning cell of 200pt widens the auto column to 200, and the fractional one gets no share
    // of an infinite rest.
    const Case cases[] = {
        {"grid(columns: (1fr, 2fr), [], [])", pt(300), {100, 200}},
        {"grid(columns: (auto,), [b80x20])", pt(60), {60}},
        {"grid(columns: (auto, auto), [b30x10], [b100x10])", pt(100), {30, 70}},
        // A cell over an auto and a fractional column leaves the auto column
        // to its own cells on a page; in an unbounded region it widens it.
        {"grid(columns: (auto, 1fr), [b10x10], [], grid.cell(colspan: 2)[b200x10])", pt(300), {10, 290}},
        {"grid(columns: (auto, 1fr), [b10x10], [], grid.cell(colspan: 2)[b200x10])", kInf, {200, 0}},
        {"grid(columns: (200pt, 200pt, auto, 1fr), [], [], [b10x10], [])", pt(300), {200, 200, 0, 0}},
        {"grid(columns: (50%,), [])", pt(200), {100}},
        // A spanning cell widens its last auto column by what the columns it
        // spans (gutter included) do not already cover.
        {"grid(columns: (auto, 50pt), [], [], grid.cell(colspan: 2)[b80x10])", pt(300), {30, 50}},
        {"grid(columns: (auto, 50pt), column-gutter: 10pt, [], [], grid.cell(colspan: 2)[b80x10])", pt(300),
         {20, 10, 50}},
        {"grid(columns: 2, column-gutter: auto, [b10x10], [b20x10])", pt(300), {10, 0, 20}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, pages(c.width, pt(400)));
        ASSERT_EQ(run->error(), "ok") << c.code;
        EXPECT_EQ(run->cols(), c.cols) << c.code;
    }
    // Relative columns wider than the region make the grid wider; its frame
    // is clipped to the region's width.
    const auto wide = lay("grid(columns: (200pt, 200pt), [], [])", pages(pt(300), pt(400)));
    // The layouter's own width keeps the full sum of the columns; the limit applies to the frame
    // alone.
    EXPECT_DOUBLE_EQ(to_pt(wide->g->width), 400);
    EXPECT_DOUBLE_EQ(to_pt(wide->g->finished[0].size.width), 300);
}

// ------------------------------------------------------------ rows

TEST(GridRows, RegionsAndBreaks) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::string rows;
        std::vector<double> heights;
    };
    // Three fixed and fractional rows of 100pt, 1fr and 3fr on 400pt leave 300, shared as 75 and
    // 225. The 10pt row and its 5pt gutter fill a 15pt page exactly, but finish_region takes the
    // gutter row off again, so that page is 10pt tall. In the case without room the first region
    // has height 0 and ends with no rows.
    const Case cases[] = {
        {"no rows", "grid(columns: (100pt,))", pages(pt(50), pt(400)), "", {0}},
        {"no room left at the start", "grid([b10x10])", pages(pt(50), pt(0), pt(400)), " | 0:10", {0, 10}},
        {"a relative gutter row that does not fit is dropped after the break",
         "grid(rows: 100pt, row-gutter: 10pt, [], [])", pages(pt(50), pt(100), pt(100)), "0:100 | 2:100",
         {100, 100}},
        {"a trailing gutter row is removed", "grid(rows: 10pt, row-gutter: 5pt, [], [])",
         pages(pt(50), pt(15), pt(100)), "0:10 | 2:10", {10, 10}},
        {"an auto row whose cell fits nowhere here moves whole", "grid([b10x10], [l50])",
         pages(pt(50), pt(30), pt(100)), "0:10 | 1:50", {10, 50}},
        {"an auto row taller than two pages breaks into pieces", "grid(columns: 2, [s500], [b10x10])",
         pages(pt(50), pt(200), pt(200)), "0:200 | 0:200 | 0:100", {200, 200, 100}},
        {"fractional rows share what the fixed rows leave", "grid(rows: (100pt, 1fr, 3fr), [], [], [])",
         pages(pt(50), pt(400)), "0:100 1:75 2:225", {400}},
        {"fractional rows in an unbounded region", "grid(rows: (1fr, 2fr), [], [])", pages(pt(50), kInf),
         "0:0 1:0", {0}},
        // The cell breaks early, after 50 pt in each region but the last.
        {"after a fractional row the first piece is not raised: the fraction takes the rest",
         "grid(columns: 30pt, rows: (1fr, auto), [], [h250])", pages(pt(50), pt(100), std::nullopt, {pt(100), pt(100)}),
         "0:50 1:50 | 1:100 | 1:150", {100, 100, 100}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_EQ(run->error(), "ok") << c.what;
        EXPECT_EQ(run->rows(), c.rows) << c.what;
        // In the last case the final piece is 150pt in a region of 100pt, yet its frame is 100pt
        // tall, since finish_region limits a frame to the region's initial height. The first
        // region is 100pt because a fractional row makes it take its whole height.
        EXPECT_EQ(run->heights(), c.heights) << c.what;
    }
}

TEST(GridRows, PiecesAreRaisedToTheUsableHeight) {
    // Pieces of 75, 100 and 75 pt: all but the last take their region's
    // whole usable height.
    const auto run = lay("grid([b10x50], [h250])", pages(pt(50), pt(200), pt(200)));
    ASSERT_EQ(run->error(), "ok");
    // Row 0 takes 50 of the first 200pt. Half of the 150 left is the 75pt piece, which is raised
    // to 150; the next piece, 100 of 200, is raised to 200; the last keeps its own 75.
    EXPECT_EQ(run->rows(), "0:50 1:150 | 1:200 | 1:75");
    EXPECT_EQ(run->heights(), (std::vector<double>{200, 200, 75}));
}

TEST(GridRows, SixtyRowsBreakAfterEveryTwentieth) {
    const auto run = lay("grid(rows: 20pt, ..range(60).map(_ => []))", pages(pt(100), pt(400), pt(400)));
    ASSERT_EQ(run->error(), "ok");
    ASSERT_EQ(run->heights(), (std::vector<double>{400, 400, 400}));
    // Twenty rows of 20pt fill 400pt exactly, so a row that just fits has to stay on its page.
    // Counted from 0, the second page then starts with row 20.
    for (const std::vector<PlacedRow>& region : run->g->rrows) EXPECT_EQ(region.size(), 20u);
    EXPECT_EQ(run->g->rrows[1].front().y, 20u);
}

TEST(GridRows, UnbreakableCellMovesItsRowWhole) {
    const auto run = lay("grid([b10x80], grid.cell(breakable: false)[s50])", pages(pt(50), pt(100), pt(100)));
    ASSERT_EQ(run->error(), "ok");
    // 20pt are left on the first page and "s50" could fill them, but the cell may not break, so
    // its whole row moves.
    EXPECT_EQ(run->rows(), "0:80 | 1:50");
}

TEST(GridRows, FooterThatDoesNotRepeatStaysTogether) {
    const auto run = lay("grid([b10x80], grid.footer(repeat: false, [b1x15], [b1x15]))",
                         pages(pt(50), pt(100), pt(100)));
    ASSERT_EQ(run->error(), "ok");
    // The first footer row of 15pt would fit into the 20pt left, the second would not. Both move,
    // as the rows of a footer are kept in one region even when it does not repeat.
    EXPECT_EQ(run->rows(), "0:80 | 1:15 2:15");
}

TEST(GridRows, RegionsEachPassGivesACell) {
    // In order: the column measurement (auto columns only), the row
    // measurement (auto rows only) and the layout.
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::vector<std::string> calls;
    };
    // The first case shows the three passes: 50x100 to find the column width, then 10pt wide with
    // the pages as they are, then the final 10x10. A fixed column skips the first pass and a fixed
    // row the second, which leaves the single call "30x20". For "s250" the measurement offers
    // three heights of 100, and the layout gets the pieces that came out of it: 100, 100 and 50.
    const Case cases[] = {
        {"an auto row's cell keeps the page's full height", "grid([b10x10])", pages(pt(50), pt(100), pt(100)),
         {"50x100", "10x100(+100)", "10x10 full 100"}},
        {"a fixed row's cell has the row as its full height", "grid(columns: 30pt, rows: 20pt, [b5x5])",
         pages(pt(50), pt(100), pt(100)), {"30x20"}},
        {"relative rows are the measuring height of an auto column", "grid(rows: (20pt, 15pt), grid.cell(rowspan: 2)[b5x5])",
         pages(pt(50), pt(100)), {"50x35", "5x35"}},
        {"an unbreakable cell is measured without a bound, in the group and in its row",
         "grid(grid.cell(breakable: false)[b5x5])", pages(pt(50), pt(100), pt(100)),
         {"50x100", "5xinf", "5xinf", "5x5"}},
        {"a row over three pages gives its cell the pieces' heights", "grid(columns: 30pt, [s250])",
         pages(pt(50), pt(100), std::nullopt, {pt(100), pt(100)}), {"30x100+100+100", "30x100+100+50"}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_EQ(run->error(), "ok") << c.what;
        // The cell's body is the code's last bracket.
        const std::string_view code = c.code;
        // rfind takes the last bracket pair, so a case must end with the body whose calls it
        // lists; earlier cells are not looked at.
        const std::size_t open = code.rfind('[');
        const std::string body(code.substr(open + 1, code.rfind(']') - open - 1));
        EXPECT_EQ(calls_of(body), c.calls) << c.what;
    }
}

// ------------------------------------------------------------ rowspans

// The shapes of a region frame as "x,y wxh", in drawing order.
void collect_shapes(const Frame& frame, Point at, std::vector<std::string>& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        // Positions are summed on the way down, so the strings are relative to the region frame
        // and not to the group a shape sits in.
        const Point pos{abs_add(at.x, item.first.x), abs_add(at.y, item.first.y)};
        if (const Shape* shape = std::get_if<Shape>(&item.second)) {
            const Size* size = std::get_if<Size>(&shape->geometry);
            if (!size) continue;
            char buf[80];
            std::snprintf(buf, sizeof buf, "%g,%g %gx%g", to_pt(pos.x), to_pt(pos.y), to_pt(size->width),
                          to_pt(size->height));
            out.push_back(buf);
        } else if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
            // Only the translation of a group is applied. That is enough for cells, which the
            // tests place without scaling or turning them; a rotated group would be reported at a
            // wrong place.
            const Transform& t = group->transform;
            collect_shapes(group->frame, Point{abs_add(pos.x, t.tx), abs_add(pos.y, t.ty)}, out);
        }
    }
}

std::vector<std::string> shapes(const Frame& frame) {
    std::vector<std::string> out;
    collect_shapes(frame, Point::zero(), out);
    return out;
}

// Whether the region frame draws a shape at `where` ("x,y wxh").
bool draws(const Frame& frame, std::string_view where) {
    // The comparison is on the printed text, with the six digits of %g, so tiny rounding
    // differences in the layout do not matter.
    const std::vector<std::string> all = shapes(frame);
    return std::find(all.begin(), all.end(), where) != all.end();
}

TEST(GridRowspans, LaidOutOverTheirRows) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::string rows;
        // The rowspan's body, the regions it was laid out in (its last
        // layout), and where each region frame draws it.
        const char* body;
        std::string laid_in;
        std::vector<std::string> drawn;
    };
    // In the split case two rows of 40pt fit the 100pt page, so the body gets 80 and then 40,
    // which is all of "s120". In the case after it the body has 60pt in the first region and needs
    // 90 more, so its auto row grows from 60 to 90. In the last case the 150pt cell must stay in
    // one frame: it skips the 100pt page, row 0 takes 1pt and row 1 grows to 149.
    const Case cases[] = {
        {"three fixed rows in one region: once, at its first row's offset",
         "grid(columns: (50pt, 30pt), rows: 20pt, [b2x2], [b2x2], [b1x1], grid.cell(rowspan: 3)[b5x7], [b1x1], [b1x1])",
         pages(pt(80), pt(400)), "0:20 1:20 2:20 3:20", "b5x7", "30x60", {"50,20 5x7"}},
        {"split over two regions: one height per region",
         "grid(columns: (50pt, 30pt), rows: 40pt, grid.cell(rowspan: 3, breakable: true)[s120], [b1x1], [b1x1], [b1x1])",
         pages(pt(80), pt(100), pt(100)), "0:40 1:40 | 2:40", "s120", "50x80+40", {"0,0 0x80", "0,0 0x40"}},
        {"its earlier part in a finished region measures its auto row in the next",
         "grid(columns: (50pt, 30pt), [b1x60], grid.cell(rowspan: 2)[s150], [l60])", pages(pt(80), pt(100), pt(400)),
         "0:60 | 1:90", "s150", "30x60+90 full 100", {"50,0 0x60", "50,0 0x90"}},
        {"a breakable cell whose rows an unbreakable group holds is laid out as unbreakable",
         "grid(columns: (20pt, 20pt, 20pt), grid.cell(rowspan: 3, breakable: false)[b1x1], grid.cell(rowspan: 2)[b5x7],"
         " [b1x10], [b1x10], [b1x10], [b1x10])",
         pages(pt(60), pt(400)), "0:10 1:10 2:10", "b5x7", "20x20", {"20,0 5x7"}},
        {"rows removed from the layout: laid out at the end of the run over what was placed",
         "grid(columns: (30pt,), rows: (20pt, auto), grid.cell(rowspan: 2)[b5x7])", pages(pt(80), pt(400)), "0:20",
         "b5x7", "30x20 full 400", {"0,0 5x7"}},
        {"a cell that cannot break keeps its rows together on the next page",
         "grid(columns: (50pt, 30pt), rows: 30pt, [b1x1], [b1x1], [b1x1], grid.cell(rowspan: 3, breakable: false)[b5x5], "
         "[b1x1], [b1x1])",
         pages(pt(80), pt(100), pt(400)), "0:30 | 1:30 2:30 3:30", "b5x5", "30x90", {"", "50,0 5x5"}},
        {"a cell that cannot break is measured with no end and stays in one frame",
         "grid(columns: (50pt, 30pt), [b1x1], grid.cell(rowspan: 2, breakable: false)[s150], [b1x1])",
         pages(pt(80), pt(100), pt(400)), " | 0:1 1:149", "s150", "30x150", {"", "50,0 0x150"}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_EQ(run->error(), "ok") << c.what;
        EXPECT_EQ(run->rows(), c.rows) << c.what;
        const std::vector<std::string> laid = calls_of(c.body);
        ASSERT_FALSE(laid.empty()) << c.what;
        // Measurements come before the layout in the log, so the last entry is the call whose
        // frames were placed.
        EXPECT_EQ(laid.back(), c.laid_in) << c.what;
        // A rowspan still pending after the run would mean that its content was never placed.
        EXPECT_TRUE(run->g->rowspans.empty()) << c.what;
        ASSERT_EQ(run->g->finished.size(), c.drawn.size()) << c.what;
        for (std::size_t i = 0; i < c.drawn.size(); ++i) {
            // An empty string stands for a region whose drawing is not checked, though it still
            // counts as a region above.
            if (c.drawn[i].empty()) continue;
            EXPECT_TRUE(draws(run->g->finished[i], c.drawn[i])) << c.what << ": region " << i;
        }
    }
    // Laid out once: the fixed rows need no measuring.
    const auto once = lay(cases[0].code, cases[0].regions);
    // lay has emptied the log, so this counts the calls of this run alone. Here and below a case
    // is picked by its index, so new cases belong at the end of the table.
    EXPECT_EQ(calls_of("b5x7").size(), 1u);
    // Measured without an end: every measurement of the unbreakable cell.
    const auto fixed = lay(cases[6].code, cases[6].regions);
    const std::vector<std::string> measured = calls_of("s150");
    ASSERT_GE(measured.size(), 2u);
    // The last entry is the layout itself and is left out. In the others the height is infinite,
    // although the repeating page height of 400pt is still passed along.
    for (std::size_t i = 0; i + 1 < measured.size(); ++i) EXPECT_EQ(measured[i], "30xinf(+400)") << i;
}

TEST(GridRowspans, RowsWithNothingPlacedDrawNothing) {
    const auto run = lay("grid(columns: (30pt,), grid.cell(rowspan: 2)[])", pages(pt(80), pt(400)));
    ASSERT_EQ(run->error(), "ok");
    EXPECT_EQ(run->rows(), "");
    EXPECT_TRUE(run->g->rowspans.empty());
    // The empty body is found through its empty code. The column is fixed at 30pt and needs no
    // measuring, so the single call comes from measuring the rows.
    EXPECT_EQ(calls_of("").size(), 1u) << "measured once, never laid out";
}

TEST(GridRowspans, LaterPartsStartBelowTheRepeatedHeader) {
    // Sets up by hand the state the layouter would be in on its third page, so that layout_rowspan
    // can be called directly. run is not used for this; widths, finished frames and header heights
    // have to agree with each other for the call to make sense.
    GridRun run;
    run.grid = resolve(run, "grid(columns: (50pt, 30pt), grid.cell(rowspan: 2)[s150], [], [])");
    run.g.emplace(grid_layouter_new(*run.grid, pages(pt(80), pt(100), pt(100)), locator_root(), StyleChain(),
                                    Span::detached()));
    GridLayouter& g = *run.g;
    g.layout_body = &stand_in_flow;
    g.rcols = {pt(50), pt(30)};
    g.width = pt(80);
    for (int i = 0; i < 2; ++i) g.finished.push_back(frame_new(Size{pt(80), pt(100)}));
    // Each finished region says that its repeated header is 30pt tall; that is where a later part
    // of the rowspan has to start.
    g.finished_header_rows = {RegionHeaderInfo{1, 1, pt(30)}, RegionHeaderInfo{1, 1, pt(30)}};
    PendingRowspan rowspan;
    rowspan.x = 0;
    rowspan.rowspan = 2;
    rowspan.first_region = 0;
    rowspan.dy = pt(30);
    // One height per region, 70, 40 and 40, adding up to the 150pt of the body.
    rowspan.heights.push_back(pt(70));
    rowspan.heights.push_back(pt(40));
    rowspan.heights.push_back(pt(40));
    Frame current = frame_new(Size{pt(80), pt(100)});
    // The third region is not finished yet, so its frame and its header height are passed in. The
    // height of 25 differs from the 30 of the finished regions, so the checks tell which of them
    // placed a part: the first part sits at dy, the second below the 30, the third below the 25.
    ASSERT_TRUE(g.layout_rowspan(rowspan, &current, pt(25), run.t.engine));
    EXPECT_TRUE(draws(g.finished[0], "0,30 0x70"));
    EXPECT_TRUE(draws(g.finished[1], "0,30 0x40"));
    EXPECT_TRUE(draws(current, "0,25 0x40"));

    // Without the current region the third part has nowhere to go.
    g.finished = {frame_new(Size{pt(80), pt(100)}), frame_new(Size{pt(80), pt(100)})};
    // The finished frames have just been replaced by empty ones; otherwise the shapes drawn by the
    // first call would satisfy the check below.
    ASSERT_TRUE(g.layout_rowspan(rowspan, nullptr, pt(25), run.t.engine));
    EXPECT_TRUE(draws(g.finished[1], "0,30 0x40"));
}

TEST(GridRowspans, LastAutoRowGrows) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::string rows;
    };
    // The first row grows to 100 - 20 - 20 = 60. With gutter rows of 10pt all in one region, 40 is
    // enough; when the break after row 0 drops one gutter row, it has to be 50. In the case that
    // never settles, the growth is taken against the first page: 389 less 79% of 77pt is 328.17.
    // The rows after it land on the 91pt page and take 49%, 14% and 16% of that, 44.59, 12.74 and
    // 14.56.
    const Case cases[] = {
        {"by what the fixed rows after it leave",
         "grid(columns: (50pt, 30pt), rows: (auto, 20pt, 20pt), [b1x1], grid.cell(rowspan: 3)[b5x100], [b1x1], [b1x1])",
         pages(pt(80), pt(400)), "0:60 1:20 2:20"},
        {"only the last auto row it spans",
         "grid(columns: (50pt, 30pt), rows: (auto, auto, 20pt), [b1x10], grid.cell(rowspan: 3)[b5x100], [b1x1], [b1x1])",
         pages(pt(80), pt(400)), "0:10 1:70 2:20"},
        {"with gutter rows, all in one region",
         "grid(columns: (50pt, 30pt), rows: (auto, 20pt, 20pt), row-gutter: 10pt, [b1x1], grid.cell(rowspan: 3)[b5x100], "
         "[b1x1], [b1x1])",
         pages(pt(80), pt(400)), "0:40 1:10 2:20 3:10 4:20"},
        {"by the gutter row lost at a break",
         "grid(columns: (50pt, 30pt), rows: (auto, 20pt, 20pt), row-gutter: 10pt, [b1x1], grid.cell(rowspan: 3)[b5x100], "
         "[b1x1], [b1x1])",
         pages(pt(80), pt(65), pt(400)), "0:50 | 2:20 3:10 4:20"},
        // The rows after it resolve against the pages they land on, which
        // each try moves them to: it never settles, so every gutter row is
        // taken as lost.
        {"as if every gutter row were lost when the growth never settles",
         "grid(columns: (50pt, 30pt), rows: (auto, 49%, 14%, 16%), row-gutter: 0pt, [b1x1], grid.cell(rowspan: 4)[b5x389],"
         " [b1x1], [b1x1], [b1x1])",
         pages(pt(80), pt(77), pt(57), {pt(91), pt(57), pt(99), pt(36), pt(23), pt(19), pt(96), pt(74)}),
         "0:328.17 | 2:44.59 3:0 4:12.74 5:0 6:14.56"},
        {"not at all when its content fits",
         "grid(columns: (50pt, 30pt), rows: (auto, 20pt, 20pt), row-gutter: 10pt, [b1x30], grid.cell(rowspan: 3)[b5x50], "
         "[b1x1], [b1x1])",
         pages(pt(80), pt(400)), "0:30 1:10 2:20 3:10 4:20"},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_EQ(run->error(), "ok") << c.what;
        EXPECT_EQ(run->rows(), c.rows) << c.what;
    }
}

TEST(GridRowspans, TrimSizesFromEnd) {
    struct Case {
        std::vector<double> sizes;
        double amount;
        std::vector<double> out;
    };
    // Taking 35 off 10, 20, 30 removes the 30 and cuts the 20 to 15. An entry used up exactly is
    // removed and not left as 0, and an amount larger than the sum empties the list.
    const Case cases[] = {
        {{10, 20, 30}, 35, {10, 15}}, {{10, 20}, 20, {10}}, {{10, 20}, 50, {}},
        {{10, 20}, 0, {10, 20}},      {{}, 5, {}},
    };
    for (const Case& c : cases) {
        std::vector<Abs> sizes;
        for (double v : c.sizes) sizes.push_back(pt(v));
        trim_sizes_from_end(sizes, pt(c.amount));
        std::vector<double> out;
        for (Abs a : sizes) out.push_back(to_pt(a));
        EXPECT_EQ(out, c.out) << c.amount;
    }
}

// ------------------------------------------------------------ errors

Cell plain(Content body = content_empty_static()) {
    Cell cell;
    cell.body = std::move(body);
    return cell;
}

// A grid of one cell with the given track sizes, made without markup so that a test can pass sizes
// such as an infinite length. The body is a proper cell element, so it is laid out like a cell
// from markup.
CellGridRef manual_grid(Sizing col, Sizing row) {
    CellGridParts parts;
    parts.columns.push_back(col);
    parts.rows.push_back(row);
    parts.entries.emplace_back(plain(grid_cell_from_content(content_empty_static())));
    return cell_grid_new(std::move(parts));
}

TEST(GridRows, AutoRowWithoutCellsIsNotPlaced) {
    GridRun run;
    CellGridParts parts;
    parts.rows.push_back(Sizing::auto_());
    parts.rows.push_back(Sizing::auto_());
    // Two rows are declared but one entry is given, so no cell starts in row 1 and nothing can
    // give it a height.
    parts.entries.emplace_back(plain(grid_cell_from_content(eval("[b1x1]").content())));
    run.grid = cell_grid_new(std::move(parts));
    start(run, pages(pt(50), pt(400)));
    ASSERT_EQ(run.error(), "ok");
    EXPECT_EQ(run.rows(), "0:1");
}

// Runs single-cell grids through tracks that are infinite or resolve against an infinite region.
// An infinite length has to be refused, while a fraction or ratio of an unbounded region is a
// valid input and collapses to 0.
TEST(GridErrors, InfiniteTracks) {
    const Sizing inf_rel = Sizing::of_rel(Rel{Ratio::zero(), Length{kInf, Em::zero()}});
    const Sizing fr = Sizing::of_fr(Fraction::of(1));
    const Sizing half = Sizing::of_rel(Rel{Ratio::of(0.5), Length{}});
    struct Case {
        Sizing col;
        Sizing row;
        Regions regions;
        std::string error;
        double width;
        double height;
    };
    const Case cases[] = {
        {inf_rel, Sizing::auto_(), pages(pt(100), pt(100)), "cannot create grid with infinite width", 0, 0},
        {Sizing::auto_(), inf_rel, pages(pt(100), pt(100)), "cannot create grid with infinite height", 0, 0},
        // A share or ratio product that is not finite counts as 0.
        {fr, Sizing::auto_(), pages(kInf, pt(100)), "ok", 0, 0},
        {Sizing::auto_(), half, pages(pt(100), kInf), "ok", 0, 0},
    };
    for (const Case& c : cases) {
        GridRun run;
        run.grid = manual_grid(c.col, c.row);
        start(run, c.regions);
        EXPECT_EQ(run.error(), c.error);
        if (!run.result) {
            // The error has to point at the grid, through the span that start hands in, and carry
            // no hints. The loop goes on after this, as a failed run need not have a finished
            // region to measure.
            EXPECT_EQ(run.result.error()[0].span, Span::from_raw(7));
            EXPECT_EQ(run.result.error()[0].hints.size(), 0u);
            continue;
        }
        EXPECT_DOUBLE_EQ(to_pt(run.g->finished[0].size.width), c.width);
        EXPECT_DOUBLE_EQ(to_pt(run.g->finished[0].size.height), c.height);
    }
}

TEST(GridErrors, InfiniteWidthWithoutRows) {
    // No row ever checks the width, so finishing the region does.
    GridRun run;
    CellGridParts parts;
    parts.columns.push_back(Sizing::of_rel(Rel{Ratio::zero(), Length{kInf, Em::zero()}}));
    run.grid = cell_grid_new(std::move(parts));
    // The region has to be unbounded as well: finish_region takes the smaller of the grid's width
    // and the region's, so on a 100pt page the infinite column would not show and no error would
    // come.
    start(run, pages(kInf, pt(100)));
    EXPECT_EQ(run.error(), "cannot create grid with infinite width");
}

// ------------------------------------------------------------ direction and tags

struct Found {
    // The x of each shape relative to the region frame, in drawing order and not sorted.
    std::vector<double> rect_x;
    std::vector<std::string> items; // "start", "end", "group@flag" in order, depth first
    // One location per "group@" entry, in the same order.
    std::vector<Location> parents;
};

// Goes through a frame depth first and adds up x offsets only, as the tests ask about columns and
// the order of tags. Nested items are appended to the same result, so their order is the drawing
// order of the whole region.
void walk(const Frame& frame, Abs dx, Found& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        const Abs x = abs_add(dx, item.first.x);
        if (const Shape* shape = std::get_if<Shape>(&item.second)) {
            (void)shape;
            out.rect_x.push_back(to_pt(x));
        } else if (const Tag* tag = std::get_if<Tag>(&item.second)) {
            out.items.push_back(tag->kind == Tag::Kind::Start ? "start" : "end");
        } else if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
            // A group without a parent is not listed itself, but its content is still visited
            // below. The entry is made before the descent, so a group comes ahead of what it
            // holds.
            if (group->parent) {
                out.items.push_back(group->parent->flag ? "group@1" : "group@0");
                out.parents.push_back(group->parent->location);
            }
            walk(group->frame, abs_add(x, group->transform.get().tx), out);
        }
    }
}

TEST(GridDirection, RightToLeftDrawsColumnZeroRightmost) {
    Styles hebrew;
    hebrew.push_back(StyleEntry(Style(
        Property{&TextElem::kElement, kTextLangField, PropertyValue::of(Lang{{'h', 'e', 0}, 2}), Span::detached()})));
    const StyleChain chain(hebrew, nullptr);
    const auto run = lay("grid(columns: (50pt, 30pt), [b1x1], [b2x2])", pages(pt(100), pt(100)), chain);
    ASSERT_EQ(run->error(), "ok");
    Found found;
    walk(run->g->finished[0], Abs::zero(), found);
    // Column 1 is 30pt wide and takes x 0, so column 0 starts at 30. The cells are still drawn in
    // their logical order, which is why 30 comes first.
    EXPECT_EQ(found.rect_x, (std::vector<double>{30, 0}));

    // A row broken over two pages is mirrored in both.
    const auto broken = lay("grid(columns: (50pt, 30pt), [s150], [b2x2])", pages(pt(100), pt(100), pt(100)), chain);
    ASSERT_EQ(broken->error(), "ok");
    ASSERT_EQ(broken->g->finished.size(), 2u);
    Found first_page;
    Found second_page;
    walk(broken->g->finished[0], Abs::zero(), first_page);
    walk(broken->g->finished[1], Abs::zero(), second_page);
    EXPECT_EQ(first_page.rect_x, (std::vector<double>{30, 0}));
    // The second page holds only the rest of the 150pt cell. It stays at x 30, as the columns keep
    // their places even where the neighbour has no content left.
    EXPECT_EQ(second_page.rect_x, (std::vector<double>{30}));

    const auto ltr = lay("grid(columns: (50pt, 30pt), [b1x1], [b2x2])", pages(pt(100), pt(100)));
    Found plain_found;
    walk(ltr->g->finished[0], Abs::zero(), plain_found);
    EXPECT_EQ(plain_found.rect_x, (std::vector<double>{0, 50}));
}

TEST(GridTags, CellOverThreeRegions) {
    const auto run = lay("grid([s500])", pages(pt(50), pt(200), pt(200)));
    ASSERT_EQ(run->error(), "ok");
    ASSERT_EQ(run->g->finished.size(), 3u);
    std::optional<Location> location;
    for (std::size_t i = 0; i < 3; ++i) {
        Found found;
        walk(run->g->finished[i], Abs::zero(), found);
        // The tags that mark the cell go into its first frame only, both of them, so that the cell
        // is found once. The content of each piece sits in a group that names the cell as its
        // parent.
        const std::vector<std::string> expected =
            i == 0 ? std::vector<std::string>{"start", "end", "group@0"} : std::vector<std::string>{"group@0"};
        EXPECT_EQ(found.items, expected);
        ASSERT_EQ(found.parents.size(), 1u);
        if (location) {
            // From the second region on, the parent has to be the one seen before: the pieces
            // belong to one cell and not to three.
            EXPECT_EQ(found.parents[0], *location);
        }
        location = found.parents[0];
    }
}

TEST(GridTags, OneFrameCellAndPlainContent) {
    const auto run = lay("grid([b5x5])", pages(pt(50), pt(200)));
    Found found;
    walk(run->g->finished[0], Abs::zero(), found);
    // With a single frame no parent group is needed, as the tags and the content stand in the same
    // frame.
    EXPECT_EQ(found.items, (std::vector<std::string>{"start", "end"}));

    // Content placed in a grid without a cell element gets no tags.
    GridRun bare;
    CellGridParts parts;
    // The content is passed as it is, without grid_cell_from_content, so there is no cell element
    // a tag could refer to.
    parts.entries.emplace_back(plain(eval("[b5x5]").content()));
    bare.grid = cell_grid_new(std::move(parts));
    start(bare, pages(pt(50), pt(200)));
    ASSERT_EQ(bare.error(), "ok");
    Found none;
    walk(bare.g->finished[0], Abs::zero(), none);
    EXPECT_TRUE(none.items.empty());
    // The box is still drawn, so the missing tags are not due to missing content.
    EXPECT_EQ(none.rect_x.size(), 1u);
}

TEST(GridTags, RepeatedFlagAndDisambiguatedLocators) {
    testing::TestEngine t;
    const Cell cell = plain(grid_cell_from_content(eval("[b5x5]").content()));
    const Regions one = Regions::one(Size{pt(10), pt(10)}, Axes<bool>{false, false});
    // The two calls differ in the repeated flag alone and both begin at a root locator. The flag
    // has to show in the cell's fields and has to be enough to give the copy a location of its
    // own; the start tag is the first item of each frame.
    const Fragment first = grid_layout_cell(cell, t.engine, locator_root(), StyleChain(), one, false, &stand_in_flow).value();
    const Fragment again = grid_layout_cell(cell, t.engine, locator_root(), StyleChain(), one, true, &stand_in_flow).value();
    const Tag& a = std::get<Tag>(frame_items(first[0])[0].second);
    const Tag& b = std::get<Tag>(frame_items(again[0])[0].second);
    EXPECT_EQ(content_fields<GridCell>(*a.element).is_repeated, std::optional<bool>(false));
    EXPECT_EQ(content_fields<GridCell>(*b.element).is_repeated, std::optional<bool>(true));
    EXPECT_FALSE(a.element->header().location == b.element->header().location);

    GridRun run;
    run.grid = resolve(run, "grid([], [])");
    run.g.emplace(grid_layouter_new(*run.grid, pages(pt(10), pt(10)), locator_root(), StyleChain(), Span::detached()));
    // The arguments are column, row and a number that tells instances of a cell apart. Changing
    // the row or the number has to change the locator, while equal arguments have to give an equal
    // one, since a cell is measured and laid out in separate calls that must agree.
    EXPECT_FALSE(run.g->cell_locator(0, 0, 0).local == run.g->cell_locator(0, 1, 0).local);
    EXPECT_FALSE(run.g->cell_locator(0, 0, 0).local == run.g->cell_locator(0, 0, 2).local);
    EXPECT_TRUE(run.g->cell_locator(0, 0, 2).local == run.g->cell_locator(0, 0, 2).local);
}

// ------------------------------------------------------------ callbacks

// The frames' debug form with locations numbered by first appearance: a
// table's cells are other elements than a grid's, so they are located apart.
std::string dump(const Fragment& fragment) {
    std::string text;
    for (const Frame& frame : fragment) {
        DebugFormatter f;
        frame_debug(frame, f);
        text += f.take() + "\n";
    }
    std::string out;
    std::vector<std::string> seen;
    const std::string mark = "Location(";
    std::size_t at = 0;
    // Replaces each "Location(...)" by L and a number in order of first appearance: locations 9,
    // 4, 9 become L0, L1, L0. Two dumps are then equal when the frames match and share locations
    // in the same pattern, whatever the hashes are. id leaves out the closing bracket, and at
    // steps over it.
    for (std::size_t found; (found = text.find(mark, at)) != std::string::npos;) {
        const std::size_t close = text.find(')', found);
        const std::string id = text.substr(found, close - found);
        std::size_t index = std::find(seen.begin(), seen.end(), id) - seen.begin();
        if (index == seen.size()) seen.push_back(id);
        out += text.substr(at, found - at) + "L" + std::to_string(index);
        at = close + 1;
    }
    return out + text.substr(at);
}

TEST(GridCallbacks, TableAndGridLayAlike) {
    // A table draws its 1pt lines by default, a grid none.
    const char* cells = "columns: (auto, 1fr), stroke: none, [b10x10], [s30], [b20x5], []";
    // The same arguments and cells go into both elements. On pages of 20pt the 30pt cell breaks,
    // so the comparison covers a second region with its parent groups as well.
    const auto grid = lay(std::string("grid(").append(cells).append(")"), pages(pt(100), pt(20), pt(20)));
    const auto table = lay(std::string("table(").append(cells).append(")"), pages(pt(100), pt(20), pt(20)));
    ASSERT_EQ(grid->error(), "ok");
    ASSERT_EQ(table->error(), "ok");
    EXPECT_EQ(dump(grid->g->finished), dump(table->g->finished));

    // Through the callbacks, on elements carrying their resolved grids.
    testing::TestEngine t;
    t.routines = engine_routines();
    Content g = eval("grid(columns: (10pt, 20pt))").content();
    Content tb = eval("table(columns: (10pt, 20pt))").content();
    // The layout callbacks read the resolved grid from the element, so resolving has to come first
    // and has to succeed.
    ASSERT_TRUE(resolve_grid_cell_grid(g, t.engine, StyleChain()));
    ASSERT_TRUE(resolve_table_cell_grid(tb, t.engine, StyleChain()));
    Locator locator = locator_root();
    const SourceResult<Fragment> a = layout_grid_elem(g, t.engine, locator, StyleChain(), pages(pt(100), pt(50)));
    const SourceResult<Fragment> b = layout_table_elem(tb, t.engine, locator, StyleChain(), pages(pt(100), pt(50)));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dump(a.value()), dump(b.value()));
    // The frame is as wide as its columns, 10 and 20, and not as wide as the page of 100pt.
    EXPECT_DOUBLE_EQ(to_pt(a.value()[0].size.width), 30);
}

// ------------------------------------------------------------ headers and footers

TEST(GridRepeated, HeadersAndFooters) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::string rows;
    };
    // In the first case the header ends at 60 of 70pt and the next row needs 20; finish_region
    // withdraws the header, and it starts the next page. In the case with levels a page holds
    // three rows: header 3 replaces header 1 beside the level-1 header 0, and header 6 replaces
    // both, so the last page starts with it alone. With gutter, 10 + 5 + 10 + 5 + 10 fills the
    // first 40pt, and the repeated header brings its gutter row 1 with it.
    const Case cases[] = {
        {"a header whose next row does not fit moves on with it",
         "grid([b1x50], grid.header([b1x10]), [l20], [l20])", pages(pt(50), pt(70), pt(100)),
         "0:50 | 1:10 2:20 3:20"},
        {"in the last region the header stays", "grid([b1x50], grid.header([b1x10]), [l20], [l20])",
         pages(pt(50), pt(70)), "0:50 1:10 2:20 3:20"},
        {"levels: a level-2 header replaces the level-2 one, a level-1 header both",
         "grid(rows: 10pt, grid.header(level: 1, []), grid.header(level: 2, []), [], grid.header(level: 2, []),"
         " [], [], grid.header(level: 1, []), [], [])",
         pages(pt(50), pt(30), pt(30)), "0:10 1:10 2:10 | 0:10 3:10 4:10 | 0:10 3:10 5:10 | 6:10 7:10 8:10"},
        {"a short-lived header is placed once, unprotected, and still cuts",
         "grid(rows: 10pt, grid.header([]), [], grid.header([]), grid.header([]), [], [], [], [])",
         pages(pt(50), pt(30), pt(30)), "0:10 1:10 2:10 | 3:10 4:10 5:10 | 3:10 6:10 7:10"},
        {"a header taller than every region overflows after the regions that could progress",
         "grid(grid.header([b1x50]), [b1x10])", pages(pt(50), pt(30), pt(40)), " | 0:50 | 0:50 1:10"},
        {"a repeated footer too tall for the first region's space skips it",
         "grid([b1x10], grid.footer([b1x50]))", pages(pt(50), pt(30), pt(60)), " | 0:10 1:50"},
        {"a repeated footer too tall for any region overflows", "grid([b1x10], grid.footer([b1x50]))",
         pages(pt(50), pt(30)), "0:10 1:50"},
        {"a header and a footer over three regions",
         "grid(rows: 10pt, grid.header([]), [], [], [], [], [], grid.footer([]))", pages(pt(50), pt(40), pt(40)),
         "0:10 1:10 2:10 6:10 | 0:10 3:10 4:10 6:10 | 0:10 5:10 6:10"},
        {"a region emptied by an orphaned header gets no footer",
         "grid(grid.header([b1x10]), [l10], grid.footer([b1x10]))", pages(pt(50), pt(25), pt(40)),
         " | 0:10 1:10 2:10"},
        // Orphaned at the bottom of the first region, the level-2 header moves
        // on; below the repeated header it is usable space, as it will not
        // come back, so the row that does not fit after it moves on.
        {"a non-repeating header moved to a new region counts as its content",
         "grid(rows: (10pt, 10pt, 10pt, 20pt), grid.header([]), [], grid.header(level: 2, repeat: false, []), [])",
         pages(pt(50), pt(30), pt(30)), "0:10 1:10 | 0:10 2:10 | 0:10 3:20"},
        {"with gutter the header takes its gutter row along",
         "grid(rows: 10pt, row-gutter: 5pt, grid.header([]), [], [], [])", pages(pt(50), pt(40), pt(40)),
         "0:10 1:5 2:10 3:5 4:10 | 0:10 1:5 6:10"},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_EQ(run->error(), "ok") << c.what;
        // A repeated row keeps its index, so header row 0 and footer row 6 can appear in several
        // regions while the rows between them appear once. In the case of the emptied region, 25pt
        // hold the 10pt header and the 10pt kept for the footer; the 5pt left are too few for the
        // row, so the header goes and no footer is placed under nothing.
        EXPECT_EQ(run->rows(), c.rows) << c.what;
    }
}

// The cells' tag elements of a region, in order: "r" for a repeated copy,
// "-" for one laid out in place.
std::string repeated_flags(const Frame& frame, std::vector<Location>* locations = nullptr) {
    std::string out;
    for (const PositionedItem& item : frame_items(frame)) {
        // Looks at start tags alone, so that a cell with both tags counts once. A cell without a
        // flag counts as laid out in place.
        if (const Tag* tag = std::get_if<Tag>(&item.second); tag && tag->kind == Tag::Kind::Start) {
            out += content_fields<GridCell>(*tag->element).is_repeated.value_or(false) ? "r" : "-";
            if (locations) locations->push_back(tag->element->header().location);
        } else if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
            out += repeated_flags(group->frame, locations);
        }
    }
    return out;
}

TEST(GridRepeated, OnlyRepeatedInstancesAreMarked) {
    const auto run = lay("grid(rows: 10pt, grid.header([]), [], [], [], [], [], grid.footer([]))",
                         pages(pt(50), pt(40), pt(40)));
    ASSERT_EQ(run->error(), "ok");
    ASSERT_EQ(run->g->finished.size(), 3u);
    std::vector<std::string> flags;
    std::vector<Location> header;
    for (const Frame& frame : run->g->finished) {
        std::vector<Location> locations;
        flags.push_back(repeated_flags(frame, &locations));
        // Row 0 is drawn first in each region, so the first location belongs to the header cell.
        header.push_back(locations.front());
    }
    // Pages of 40pt hold the header, two rows and the footer. On the first page the header is the
    // original and the footer a copy, "---r"; on the second both are copies; on the last page the
    // header is a copy, followed by row 5 and the footer itself.
    EXPECT_EQ(flags, (std::vector<std::string>{"---r", "r--r", "r--"}));
    // Every instance of the header cell is located apart.
    EXPECT_FALSE(header[0] == header[1]);
    EXPECT_FALSE(header[1] == header[2]);
    EXPECT_FALSE(header[0] == header[2]);
}

// The keys of the cells' end tags in a region, depth first.
void end_tag_keys(const Frame& frame, std::vector<Hash128>& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        // The key is carried by the end tag; start tags are passed over and groups are searched in
        // place, so the order is that of the cells.
        if (const Tag* tag = std::get_if<Tag>(&item.second); tag && tag->kind == Tag::Kind::End) out.push_back(tag->key);
        else if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) end_tag_keys(group->frame, out);
    }
}

TEST(GridRepeated, TagKeysFollowTheRepeatedFlag) {
    // The header cell is measured and laid out on every page; its copy's key
    // is kept from call to call, once in place and once repeated.
    const auto run = lay("grid(rows: 10pt, grid.header([]), [], [], [], [], [])", pages(pt(50), pt(30), pt(30)));
    ASSERT_EQ(run->error(), "ok");
    ASSERT_EQ(run->g->finished.size(), 3u);
    std::vector<Hash128> header;
    for (const Frame& frame : run->g->finished) {
        std::vector<Hash128> keys;
        end_tag_keys(frame, keys);
        ASSERT_FALSE(keys.empty());
        // The header is the first cell of its page, so its end tag is the first one found, also
        // when it is a copy.
        header.push_back(keys.front());
    }
    // The expected keys are the hashes of the cell body with the flag set as it was for the
    // layout. The body is cloned before the flag is changed, so the grid's own cell is left as it
    // is. A key kept from the layout in place must not be used for a copy, or the second and third
    // page would show the first hash.
    Content in_place = grid_cell_clone(cell_grid_cell(*run->grid, 0, 0)->body);
    content_fields_mut<GridCell>(in_place).is_repeated = false;
    Content repeated = grid_cell_clone(cell_grid_cell(*run->grid, 0, 0)->body);
    content_fields_mut<GridCell>(repeated).is_repeated = true;
    EXPECT_EQ(header[0], content_data_hash(in_place));
    EXPECT_EQ(header[1], content_data_hash(repeated));
    EXPECT_EQ(header[2], content_data_hash(repeated));
}

// ------------------------------------------------------------ lines and fills

// A region's fills and lines, in drawing order: "fill x,y wxh paint",
// vertical lines "v x: y +length thickness paint", horizontal ones
// "h y: x +length thickness paint" (all in pt). Cell contents are left out.
std::vector<std::string> drawn(const Frame& frame) {
    std::vector<std::string> out;
    const auto paint = [](const Paint& p) {
        Str s;
        paint_repr(p, s);
        return s.to_string();
    };
    char buf[160];
    for (const PositionedItem& item : frame_items(frame)) {
        const Shape* shape = std::get_if<Shape>(&item.second);
        if (!shape) continue;
        const Point at = item.first;
        if (const LineGeometry* line = std::get_if<LineGeometry>(&shape->geometry)) {
            // The end point of a line is relative to its position, so an x of 0 there means a
            // vertical line. A vertical line is named by its x and starts at its y, a horizontal
            // one the other way round: "v20: 9.5 +11" is at x 20, from y 9.5 to 20.5.
            const bool vertical = line->to.x.to_raw() == 0.0;
            std::snprintf(buf, sizeof buf, "%c%g: %g +%g %gpt %s", vertical ? 'v' : 'h',
                          to_pt(vertical ? at.x : at.y), to_pt(vertical ? at.y : at.x),
                          to_pt(vertical ? line->to.y : line->to.x), to_pt(shape->stroke->thickness),
                          paint(shape->stroke->paint).c_str());
        } else if (shape->fill) {
            const Size size = std::get<Size>(shape->geometry);
            std::snprintf(buf, sizeof buf, "fill %g,%g %gx%g %s", to_pt(at.x), to_pt(at.y), to_pt(size.width),
                          to_pt(size.height), paint(*shape->fill).c_str());
        } else {
            continue;
        }
        out.emplace_back(buf);
    }
    return out;
}

TEST(GridLines, SegmentsStrokesAndPriorities) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::size_t region;
        // Only the entries starting with this.
        const char* prefix;
        std::vector<std::string> expected;
    };
    const Regions one = pages(pt(100), pt(100));
    // A stroke of 1pt over a 20pt side starts at -0.5 and is 21 long; one of 2pt starts at -1 and
    // is 22 long. Under a cell over two columns the inner line begins only at the second row, 10 -
    // 0.5 = 9.5. Strokes are merged part by part: 3pt red from the cell above and blue from the
    // cell below give a blue line of 3pt, as the lower cell sets no thickness.
    const Case cases[] = {
        {"the default stroke: segments reach half a stroke past their ends",
         "table(columns: (20pt, 30pt), rows: 10pt, [], [], [], [])", one, 0, "",
         {"v0: -0.5 +21 1pt luma(0%)", "v20: -0.5 +21 1pt luma(0%)", "v50: -0.5 +21 1pt luma(0%)",
          "h0: -0.5 +51 1pt luma(0%)", "h10: -0.5 +51 1pt luma(0%)", "h20: -0.5 +51 1pt luma(0%)"}},
        {"a cell over two columns interrupts the line between them along its rows",
         "table(columns: (20pt, 30pt), rows: 10pt, table.cell(colspan: 2)[], [], [])", one, 0, "v20",
         {"v20: 9.5 +11 1pt luma(0%)"}},
        {"an explicit none removes the line over the columns it covers",
         "table(columns: (20pt, 30pt), rows: 10pt, stroke: 2pt, [], [], table.hline(start: 1, stroke: none), [], [])",
         one, 0, "h10", {"h10: -1 +22 2pt luma(0%)"}},
        {"a cell's own bottom stroke wins over the default top below it",
         "table(columns: (10pt,), rows: 10pt, table.cell(stroke: (bottom: red))[], [])", one, 0, "h10",
         {"h10: -0.5 +11 1pt rgb(\"#ff4136\")"}},
        {"where both cells set a part, the lower one wins",
         "table(columns: (10pt,), rows: 10pt, stroke: black, table.cell(stroke: (bottom: 3pt + red))[],"
         " table.cell(stroke: (top: blue))[])",
         one, 0, "h10", {"h10: -1.5 +13 3pt rgb(\"#0074d9\")"}},
        {"an explicit line is folded over the cells' strokes",
         "table(columns: (10pt,), rows: 10pt, stroke: 2pt, [], table.hline(stroke: red), [])", one, 0, "h10",
         {"h10: -1 +12 2pt rgb(\"#ff4136\")"}},
        {"with gutter, cells draw their sides at both edges of a gutter track",
         "table(columns: (20pt, 30pt), column-gutter: 10pt, rows: 10pt, [], [])", one, 0, "",
         {"v0: -0.5 +11 1pt luma(0%)", "v20: -0.5 +11 1pt luma(0%)", "v30: -0.5 +11 1pt luma(0%)",
          "v60: -0.5 +11 1pt luma(0%)", "h0: -0.5 +21 1pt luma(0%)", "h0: 29.5 +31 1pt luma(0%)",
          "h10: -0.5 +21 1pt luma(0%)", "h10: 29.5 +31 1pt luma(0%)"}},
        {"below a repeated header its bottom wins over the first body row's top",
         "table(columns: (10pt,), rows: 10pt, table.header(table.cell(stroke: (bottom: 2pt))[]), [], [],"
         " table.cell(stroke: (top: 3pt))[])",
         pages(pt(100), pt(30), pt(30)), 1, "h10", {"h10: -1 +12 2pt luma(0%)"}},
        {"a line under the header is drawn again under its repeated copy",
         "table(columns: (10pt,), rows: 10pt, stroke: none, table.header([]), table.hline(y: 1, stroke: 2pt),"
         " [], [], [])",
         pages(pt(100), pt(30), pt(30)), 1, "h", {"h10: -1 +12 2pt luma(0%)"}},
        {"the bottom of a region that is not the last takes the last row's bottom",
         "table(columns: (10pt,), rows: 10pt, [], [], [], table.cell(stroke: (bottom: 2pt))[])",
         pages(pt(100), pt(20), pt(20)), 0, "h20", {"h20: -1 +12 2pt luma(0%)"}},
        {"the top of a later region takes the first row's top",
         "table(columns: (10pt,), rows: 10pt, table.cell(stroke: (top: 2pt))[], [], [], [])",
         pages(pt(100), pt(20), pt(20)), 1, "h0", {"h0: -1 +12 2pt luma(0%)"}},
        {"above a repeated footer the footer's top wins",
         "table(columns: (10pt,), rows: 10pt, stroke: 1pt, [], table.cell(stroke: (bottom: 3pt))[], [],"
         " table.footer([]))",
         pages(pt(100), pt(30), pt(30)), 0, "h20", {"h20: -0.5 +11 1pt luma(0%)"}},
        {"fills: one rectangle per cell and region, over all the columns it spans",
         "table(columns: (20pt, 30pt), rows: 10pt, stroke: none, table.cell(colspan: 2, fill: red)[],"
         " table.cell(fill: blue)[], [], [], [])",
         pages(pt(100), pt(20), pt(20)), 0, "fill",
         {"fill 0,0 50x10 rgb(\"#ff4136\")", "fill 0,10 20x10 rgb(\"#0074d9\")"}},
        {"a filled cell broken over regions is filled in each of them",
         "table(columns: (10pt,), stroke: none, fill: red, [s500])", pages(pt(100), pt(200), pt(200)), 1, "",
         {"fill 0,0 10x200 rgb(\"#ff4136\")"}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_EQ(run->error(), "ok") << c.what;
        // The region is picked by its index in the case, so this has to hold before finished is
        // read.
        ASSERT_LT(c.region, run->g->finished.size()) << c.what;
        std::vector<std::string> got;
        for (std::string& entry : drawn(run->g->finished[c.region])) {
            // Keeps the entries that begin with the prefix; an empty prefix keeps them all, which
            // also checks that nothing else is drawn. "h" takes in all horizontal lines, "h10"
            // those at y 10.
            if (entry.rfind(c.prefix, 0) == 0) got.push_back(std::move(entry));
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(GridLines, DrawingOrder) {
    // Fills first, then lines by (thickness, priority) with horizontal ones
    // after vertical ones otherwise; the cells' own items come last.
    const auto run = lay("table(columns: (20pt, 20pt), rows: 10pt, stroke: 2pt, fill: red,"
                         " table.vline(x: 1, stroke: 2pt), table.cell(stroke: (bottom: 1pt))[b5x5], [b5x5])",
                         pages(pt(40), pt(100)));
    ASSERT_EQ(run->error(), "ok");
    const Frame& frame = run->g->finished[0];
    std::vector<std::string> kinds;
    for (const PositionedItem& item : frame_items(frame)) {
        const Shape* shape = std::get_if<Shape>(&item.second);
        // Sorts the items by what they have: a fill, a stroke, or neither, which is the box of a
        // cell. Neighbours of the same kind are merged, so a count of 1 for "fill" and "line"
        // below says that each kind stands in one unbroken run.
        std::string kind = !shape ? "other" : shape->fill ? "fill" : shape->stroke ? "line" : "cell";
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
    }
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 2), (std::vector<std::string>{"fill", "line"}));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "fill"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "line"), 1);
    std::vector<std::string> lines;
    for (const std::string& entry : drawn(frame)) {
        if (entry.rfind("fill", 0) != 0) lines.push_back(entry);
    }
    // The 1pt line comes first although it is horizontal, as thickness decides before direction.
    // Among the 2pt lines the vertical ones at 0 and 40 precede the horizontal ones, and the
    // explicit line at 20 comes last through its higher priority. The second segment at y 10
    // covers column 1 alone: it starts at 20 - 1 = 19 and is 20 + 2 = 22 long.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "h10: -0.5 +21 1pt luma(0%)", "v0: -1 +12 2pt luma(0%)", "v40: -1 +12 2pt luma(0%)",
                         "h0: -1 +42 2pt luma(0%)", "h10: 19 +22 2pt luma(0%)", "v20: -1 +12 2pt luma(0%)"}));
}

TEST(GridLines, RightToLeftMirrorsFillsAndHorizontalSegments) {
    Styles hebrew;
    hebrew.push_back(StyleEntry(Style(
        Property{&TextElem::kElement, kTextLangField, PropertyValue::of(Lang{{'h', 'e', 0}, 2}), Span::detached()})));
    const char* code = "table(columns: (20pt, 30pt), rows: 10pt, stroke: none, table.cell(fill: red)[], [],"
                       " table.hline(y: 1, end: 1), table.vline(x: 1))";
    const auto ltr = lay(code, pages(pt(100), pt(100)));
    const auto rtl = lay(code, pages(pt(100), pt(100)), StyleChain(hebrew, nullptr));
    ASSERT_EQ(ltr->error(), "ok");
    ASSERT_EQ(rtl->error(), "ok");
    EXPECT_EQ(drawn(ltr->g->finished[0]), (std::vector<std::string>{"fill 0,0 20x10 rgb(\"#ff4136\")",
                                                                     "v20: -0.5 +11 1pt luma(0%)",
                                                                     "h10: -0.5 +21 1pt luma(0%)"}));
    // The columns are 50pt wide together, so a span from 0 to 20 is mirrored to 30 to 50. The fill
    // moves to 30, the line after column 0 from 20 to 50 - 20 = 30, and the horizontal segment
    // from -0.5 to 29.5. Lengths stay the same, and so does the order of drawing.
    EXPECT_EQ(drawn(rtl->g->finished[0]), (std::vector<std::string>{"fill 30,0 20x10 rgb(\"#ff4136\")",
                                                                     "v30: -0.5 +11 1pt luma(0%)",
                                                                     "h10: 29.5 +21 1pt luma(0%)"}));
}

// ------------------------------------------------------------ rowspans with headers and lines

// Each layout of the cell whose body is `code` in a region, with its
// repeated flag ("r" or "-") and location.
std::vector<std::pair<std::string, Location>> instances_of(const Frame& frame, std::string_view code) {
    std::vector<std::pair<std::string, Location>> out;
    for (const PositionedItem& item : frame_items(frame)) {
        if (const Tag* tag = std::get_if<Tag>(&item.second); tag && tag->kind == Tag::Kind::Start) {
            const auto& cell = content_fields<GridCell>(*tag->element);
            // The body is compared by its debug text, brackets included. Only start tags are
            // looked at, so each layout of the cell is counted once, and groups are searched for
            // cells nested in them.
            if (content_repr(cell.body).to_string() == "[" + std::string(code) + "]") {
                out.emplace_back(cell.is_repeated.value_or(false) ? "r" : "-", tag->element->header().location);
            }
        } else if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
            for (auto& found : instances_of(group->frame, code)) out.push_back(std::move(found));
        }
    }
    return out;
}

TEST(GridRowspans, UnderRepeatedHeaders) {
    // The second part starts below the repeated header of 30 pt.
    const auto split = lay("grid(columns: (50pt, 30pt), rows: 30pt, grid.header([b1x1], [b1x1]),"
                           " grid.cell(rowspan: 3, breakable: true)[s90], [b1x1], [b1x1], [b1x1])",
                           pages(pt(80), pt(100), pt(100)));
    ASSERT_EQ(split->error(), "ok");
    // The header and two rows take 90 of 100pt, so row 3 goes to the next page, where the header
    // is repeated above it. The 90pt body is split into 60 and 30 to match, and both parts begin
    // at y 30.
    EXPECT_EQ(split->rows(), "0:30 1:30 2:30 | 0:30 3:30");
    EXPECT_TRUE(draws(split->g->finished[0], "0,30 0x60"));
    EXPECT_TRUE(draws(split->g->finished[1], "0,30 0x30"));

    // A rowspan inside a repeated header: a copy of its own on every page,
    // located apart, the copies marked repeated.
    const auto in_header = lay("grid(columns: (50pt, 30pt), rows: 10pt, grid.header(grid.cell(rowspan: 2)[b5x5],"
                               " [b1x1], [b1x1]), [b1x1], [b1x1], [b1x1], [b1x1], [b1x1], [b1x1])",
                               pages(pt(80), pt(40), pt(40)));
    ASSERT_EQ(in_header->error(), "ok");
    ASSERT_EQ(in_header->g->finished.size(), 2u);
    const auto first = instances_of(in_header->g->finished[0], "b5x5");
    const auto again = instances_of(in_header->g->finished[1], "b5x5");
    // One instance per page: the original on the first and a single copy on the second, which
    // starts at the top of the page as part of the header.
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(first[0].first, "-");
    EXPECT_EQ(again[0].first, "r");
    EXPECT_FALSE(first[0].second == again[0].second);
    EXPECT_TRUE(draws(in_header->g->finished[1], "0,0 5x5"));

    // A header withdrawn from the bottom of a page is laid out once more on
    // the next; its rowspan is drawn there once.
    const auto orphan = lay("grid(columns: (50pt, 30pt), rows: 10pt, [b1x1], [b1x1], [b1x1], [b1x1],"
                            " grid.header(grid.cell(rowspan: 2)[b5x5], [b1x1], [b1x1]), [b1x1], [b1x1])",
                            pages(pt(80), pt(45), pt(100)));
    ASSERT_EQ(orphan->error(), "ok");
    // Two rows and the two header rows take 40 of 45pt, and the row after them does not fit. The
    // header rows are withdrawn, and the pending rowspan with them; had it been kept, its body
    // would be drawn on the first page or twice on the second.
    EXPECT_EQ(orphan->rows(), "0:10 1:10 | 2:10 3:10 4:10");
    EXPECT_EQ(instances_of(orphan->g->finished[0], "b5x5").size(), 0u);
    EXPECT_EQ(instances_of(orphan->g->finished[1], "b5x5").size(), 1u);

    // A footer repeated below rows that continue on the next page does not
    // end the rowspan over them.
    const auto footer = lay("grid(columns: (50pt, 30pt), rows: 30pt, grid.cell(rowspan: 3, breakable: true)[s90],"
                            " [b1x1], [b1x1], [b1x1], grid.footer([b1x1], [b1x1]))",
                            pages(pt(80), pt(100), pt(100)));
    ASSERT_EQ(footer->error(), "ok");
    EXPECT_EQ(footer->rows(), "0:30 1:30 3:30 | 2:30 3:30");
    // With 30pt kept for the footer, two rows of 30pt fit on the first page, so the rowspan gets
    // 60 and then 30. The footer is row 3 and is placed before row 2; its higher index must not be
    // taken as a sign that the rows of the span are over.
    EXPECT_EQ(calls_of("s90").back(), "50x60+30");
    EXPECT_TRUE(draws(footer->g->finished[1], "0,0 0x30"));
}

TEST(GridRowspans, LinesAndFillsOverSpannedRows) {
    const auto run = lay("table(columns: (20pt, 30pt), rows: 10pt, table.cell(rowspan: 4, breakable: true, fill: red)[],"
                         " [], [], [], [])",
                         pages(pt(100), pt(20), pt(100)));
    ASSERT_EQ(run->error(), "ok");
    ASSERT_EQ(run->g->finished.size(), 2u);
    // On both pages: one fill over its rows there, a line at the region's
    // top across it, none between its rows.
    for (const Frame& frame : run->g->finished) {
        const std::vector<std::string> got = drawn(frame);
        // Two of the four rows are on each page, so the fill is 20pt wide and 20pt tall on both.
        EXPECT_EQ(std::count(got.begin(), got.end(), "fill 0,0 20x20 rgb(\"#ff4136\")"), 1);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.starts_with("fill"); }), 1);
        EXPECT_EQ(std::count(got.begin(), got.end(), "h0: -0.5 +51 1pt luma(0%)"), 1);
        // Between the rows only column 1 has a line, from 20 - 0.5 = 19.5 and 30 + 1 = 31 long.
        // The count below makes sure that no second segment crosses the spanning cell.
        EXPECT_EQ(std::count(got.begin(), got.end(), "h10: 19.5 +31 1pt luma(0%)"), 1);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& e) { return e.starts_with("h10"); }), 1);
    }
}

} // namespace glyve::grid_layout_test

// ------------------------------------------------------------ through the flow

namespace glyve::grid_layout_test {

// Cell bodies laid out by the flow itself, in the fonts of the inline tests.
struct FlowRun {
    // Owns the engine that the reference below points into, so it has to be declared first.
    testing::ChildList list;
    Engine& engine = list.b.host.engine;
    explicit FlowRun(bool fresh_memo = true) {
        // The memo is shared by the whole process. A single run starts from an empty one; the test
        // with several threads passes false, as a worker must not empty the memo while others use
        // it.
        if (fresh_memo) memo::clear();
        list.b.host.test.routines.realize = &realize;
    }
    StyleChain styles() const { return list.chains.front()->get(); }
    // The natural size of `body` laid out alone.
    Size natural(const Content& body) {
        Locator locator = locator_root();
        // Neither axis expands, so the frame shrinks to its text. The region is wide enough at
        // 300pt that the short words of the tests are not broken.
        const Regions alone = Regions::one(Size{pt(300), pt(100)}, Axes<bool>{false, false});
        return flow_layout_fragment(engine, body, locator, styles(), alone).value().front().size;
    }
};

// The x of every text item, depth first.
void text_xs(const Frame& frame, Abs dx, std::vector<double>& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        const Abs x = abs_add(dx, item.first.x);
        // Texts are recorded at their position in the region frame, with the offsets of the groups
        // around them added.
        if (std::holds_alternative<TextItem>(item.second)) out.push_back(to_pt(x));
        if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
            text_xs(group->frame, abs_add(x, group->transform.get().tx), out);
        }
    }
}

// Auto columns and rows filled with the words in reading order. The number of rows is rounded up,
// so 7 words in 3 columns give 3 rows. columns must not be 0, as it is the divisor.
CellGridRef text_grid(const std::vector<Content>& words, std::size_t columns) {
    CellGridParts parts;
    for (std::size_t i = 0; i < columns; ++i) parts.columns.push_back(Sizing::auto_());
    for (std::size_t i = 0; i < (words.size() + columns - 1) / columns; ++i) parts.rows.push_back(Sizing::auto_());
    for (const Content& word : words) parts.entries.emplace_back(plain(word));
    return cell_grid_new(std::move(parts));
}

TEST(GridThroughTheFlow, AutoColumnsTakeTheirCellsNaturalWidths) {
    FlowRun run;
    const Content narrow = content_new<TextElem>({Str("a")});
    const Content wide = content_new<TextElem>({Str("abcdef")});
    const CellGridRef grid = text_grid({narrow, wide}, 2);

    GridLayouter g = grid_layouter_new(*grid, pages(pt(300), pt(100)), locator_root(), run.styles(), Span::detached());
    ASSERT_EQ(g.layout_body, &flow_layout_fragment);
    ASSERT_TRUE(g.run(run.engine));
    const Size a = run.natural(narrow);
    const Size b = run.natural(wide);
    ASSERT_GT(to_pt(a.width), 0);
    ASSERT_GT(to_pt(b.width), to_pt(a.width));
    // Compared exactly: an auto column has to be as wide as its word laid out alone, with no
    // rounding in between. The checks before make sure that the two widths are neither 0 nor
    // equal.
    EXPECT_EQ(g.rcols, (std::vector<Abs>{a.width, b.width}));
    ASSERT_EQ(g.finished.size(), 1u);
    EXPECT_EQ(g.finished[0].size, (Size{abs_add(a.width, b.width), abs_max(a.height, b.height)}));
    std::vector<double> xs;
    text_xs(g.finished[0], Abs::zero(), xs);
    // The second word starts where the first column ends, which ties the positions drawn to the
    // widths measured.
    EXPECT_EQ(xs, (std::vector<double>{0, to_pt(a.width)}));
}

TEST(GridThroughTheFlow, LayoutsOnSeveralThreadsAgree) {
    // Page workers lay grids out at once, each with its own engine, over
    // the shared memo; every one gets what a lone run gets.
    std::vector<Content> words;
    for (int i = 0; i < 60; ++i) words.push_back(content_new<TextElem>({Str("w" + std::to_string(i * 37))}));
    const CellGridRef grid = text_grid(words, 3);
    // Each call builds its own engine and layouter and shares only the grid and the memo with the
    // others. A failed run returns its error text, so a difference shows up in the comparison.
    const auto lay_out = [&] {
        FlowRun run(false);
        GridLayouter g =
            grid_layouter_new(*grid, pages(pt(120), pt(100), pt(100)), locator_root(), run.styles(), Span::detached());
        const SourceResult<std::monostate> done = g.run(run.engine);
        return done ? dump(g.finished) : testing::only_error(done);
    };
    memo::clear();
    // The lone run starts from an empty memo and leaves its results there, so the workers may be
    // served from it. Their output has to be the same either way.
    const std::string alone = lay_out();
    // Without text in the reference, equal but empty dumps or equal error messages would pass for
    // agreement.
    ASSERT_NE(alone.find("Text"), std::string::npos) << alone;
    // Sized before the threads start: each worker writes to its own string through a reference,
    // which a growing vector would invalidate.
    std::vector<std::string> got(4);
    std::vector<std::thread> workers;
    for (std::string& out : got) workers.emplace_back([&] { out = lay_out(); });
    // The strings may be read only after each worker has been joined.
    for (std::thread& w : workers) w.join();
    for (const std::string& out : got) EXPECT_EQ(out, alone);
}

} // namespace glyve::grid_layout_test
