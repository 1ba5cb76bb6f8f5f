// Table tagging over table contexts filled by hand: sections, cell tags and
// the header identifiers that data cells name.

#include <gtest/gtest.h>

#include <string>

#include "glyve-pdf/src/tags/table.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"

namespace glyve::tags {
namespace {

using namespace tags_test;

// One cell to place: x and y are the column and row of its top-left position, counted from zero. A
// spec that gives only x and y is a data cell of one position with no strokes.
struct CellSpec {
    uint32_t x = 0, y = 0;
    CellKind kind = CellKind::data();
    uint32_t rowspan = 1, colspan = 1;
    AbsStrokeSides strokes = {};
};

// A table of `cols` columns whose rows have the given kinds; `cells` are
// placed (the rest stay empty).
struct Fixture {
    TagBuilder b;
    GroupId table;
    // In the order of the specs, so cell(i) and the numbers that shape() prints mean the i-th spec
    // and not a grid position.
    std::vector<GroupId> cells;

    // Fills in by hand the state that build_table_tags reads and then runs it, so a test only
    // looks at the result. The number of kinds gives the number of rows. Each spec with its spans
    // has to fit inside cols by rows, because its position becomes an index into the entries.
    Fixture(uint32_t cols, std::vector<CellKind> rows, std::vector<CellSpec> specs,
            Content elem = content_empty_static()) {
        const BBoxId box = b.bboxes.push({});
        TableContext ctx;
        ctx.cols = cols;
        ctx.rows = static_cast<uint32_t>(rows.size());
        ctx.row_kinds = rows;
        ctx.table = elem;
        ctx.entries.resize(std::size_t{ctx.cols} * ctx.rows);
        // The table group holds the context's id and the context holds the group's id, so the
        // context goes in first and its group is filled in once that exists.
        const TableCtxId id = b.tables.push(std::move(ctx));
        Group g;
        g.kind = kinds::Table{id, box};
        table = b.groups.list.push(std::move(g));
        push_group_child(b.groups, GroupId{}, table);
        TableContext& t = b.tables[id];
        t.group = table;
        for (const CellSpec& s : specs) {
            // Each cell starts as a plain TD without an id. The TH type, id and attributes that
            // the tests read later are written into this slot by build_table_tags.
            const TagId tag = b.groups.tags.push(TagRecord{StructType::TD, 0, Str()});
            Group cell;
            cell.kind = kinds::TableCell{content_empty_static(), tag};
            // Only the upward link is set here. The cell shows up in shape() because
            // build_table_tags puts it below a row.
            cell.parent = table;
            const GroupId cg = b.groups.list.push(std::move(cell));
            cells.push_back(cg);
            const PlacedCell p{s.rowspan, s.colspan, s.x, s.y, cg};
            // Entries are stored row by row. With 3 columns, a cell at (0, 1) with a row span of 2
            // has its anchor at 1 * 3 + 0 = 3 and also covers entry 6, which then only points back
            // to 3.
            const uint32_t anchor = s.y * cols + s.x;
            t.entries[anchor] = TableCellEntry{s.kind, s.strokes, {}, {}, tag, p};
            for (uint32_t y = s.y; y < s.y + s.rowspan; ++y)
                for (uint32_t x = s.x; x < s.x + s.colspan; ++x)
                    if (y * cols + x != anchor) t.entries[y * cols + x] = SpannedEntry{anchor};
        }
        build_table_tags(b);
    }

    // Goes from the spec's index to its group, from there to the tag id in the group's kind, and
    // then to the record in that slot.
    const TagRecord& cell(std::size_t i) { return *b.groups.tags[std::get<kinds::TableCell>(b.groups[cells[i]].kind).tag]; }

    // The sections and rows: "THead(TR(0 1)) TBody(…)", cells by their index.
    std::string shape() {
        std::string out;
        for (GroupId section : child_groups(b.groups, table)) {
            out += (out.empty() ? "" : " ") + std::string(record_of(b, section).type == StructType::THead ? "THead"
                                                          : record_of(b, section).type == StructType::TFoot ? "TFoot"
                                                                                                              : "TBody");
            out += "(";
            bool first_row = true;
            for (GroupId row : child_groups(b.groups, section)) {
                out += first_row ? "TR(" : " TR(";
                first_row = false;
                bool first = true;
                for (GroupId c : child_groups(b.groups, row)) {
                    // The group's position in cells is the index of its spec, which keeps the
                    // expected strings independent of group ids.
                    const auto at = std::find(cells.begin(), cells.end(), c) - cells.begin();
                    out += (first ? "" : " ") + std::to_string(at);
                    first = false;
                }
                out += ")";
            }
            out += ")";
        }
        return out;
    }
};

const CellKind kHead = CellKind::header(1, HeaderScope::Column);
const CellKind kFoot = CellKind::footer();
const CellKind kData = CellKind::data();

// One column with one cell per row, so the cell numbers are also row numbers. Neighbouring footer
// rows share a section, and data rows after a later header join that header's body, as rows 2 and
// 3 do in the third case.
TEST(TableTagTest, SectionsFollowTheRowKinds) {
    const std::pair<std::vector<CellKind>, std::string> cases[] = {
        {{kHead, kData, kFoot, kData}, "THead(TR(0)) TBody(TR(1)) TFoot(TR(2)) TBody(TR(3))"},
        {{kHead, kHead, kData, kData}, "THead(TR(0) TR(1)) TBody(TR(2) TR(3))"},
        // A header further down is a body of its own.
        {{kHead, kData, kHead, kData}, "THead(TR(0)) TBody(TR(1)) TBody(TR(2) TR(3))"},
        {{kData, kFoot, kFoot}, "TBody(TR(0)) TFoot(TR(1) TR(2))"},
        {{kFoot, kHead}, "TFoot(TR(0)) TBody(TR(1))"},
    };
    for (const auto& [rows, shape] : cases) {
        std::vector<CellSpec> specs;
        for (uint32_t y = 0; y < rows.size(); ++y) specs.push_back({0, y, rows[y]});
        Fixture f(1, rows, specs);
        EXPECT_EQ(f.shape(), shape);
    }
}

TEST(TableTagTest, CellTagsCarryIdsScopesAndSpans) {
    // Row 0 holds cells 0 to 2 and row 1 cells 3 to 5. Row 2 holds only cells 6 and 7, at columns
    // 1 and 2, because cell 3 reaches down into its column 0.
    Fixture f(3, {kHead, kData, kData},
              {{0, 0, kHead}, {1, 0, kHead}, {2, 0, CellKind::header(1, HeaderScope::Row)}, {0, 1, kData, 2, 1},
               {1, 1, CellKind::header(1, HeaderScope::Both)}, {2, 1, kData}, {1, 2, kData}, {2, 2, kData}});
    // The covered position (0, 2) gives no cell.
    EXPECT_EQ(f.shape(), "THead(TR(0 1 2)) TBody(TR(3 4 5) TR(6 7))");
    const TagRecord& th = f.cell(2);
    EXPECT_EQ(th.type, StructType::TH);
    EXPECT_EQ(th.id->view(), "U1x2y0");
    EXPECT_EQ(th.attrs.scope, pdfw::TableScope::Row);
    EXPECT_EQ(f.cell(0).attrs.scope, pdfw::TableScope::Column);
    EXPECT_EQ(f.cell(4).attrs.scope, pdfw::TableScope::Both);
    const TagRecord& spanning = f.cell(3);
    EXPECT_EQ(spanning.type, StructType::TD);
    EXPECT_EQ(spanning.attrs.row_span, 2u);
    // A span of one is left unset, so this cell carries its row span alone.
    EXPECT_FALSE(spanning.attrs.col_span);
    EXPECT_FALSE(spanning.id);
    EXPECT_EQ(spanning.attrs.headers, std::vector<std::string>{"U1x0y0"});
    // A row header labels the later cells of its row only; one of scope
    // both at the same level ends the column header above it.
    EXPECT_EQ(f.cell(5).attrs.headers, std::vector<std::string>{"U1x1y1"});
    // Cell 6 lies at (1, 2). The level 1 header U1x1y0 was active in its column until U1x1y1, also
    // level 1, replaced it one row up.
    EXPECT_EQ(f.cell(6).attrs.headers, std::vector<std::string>{"U1x1y1"});
    // Above cell 7 in column 2 stands a header of scope row, which labels nothing below it, and
    // the header of scope both covers row 1 only.
    EXPECT_TRUE(f.cell(7).attrs.headers.empty());
    EXPECT_EQ(f.cell(1).attrs.headers, std::vector<std::string>{});
    // A header cell names the headers over it, not itself.
    EXPECT_EQ(f.cell(4).attrs.headers, std::vector<std::string>{"U1x1y0"});
    EXPECT_EQ(header_cell_id(11, 0, 30), "U12x0y30");
}

TEST(TableTagTest, MultiLevelHeadersEndAtTheirLevel) {
    const CellKind l1 = CellKind::header(1, HeaderScope::Column);
    const CellKind l2 = CellKind::header(2, HeaderScope::Column);
    // After row 1 both headers are active in the column. The level 2 header in row 3 ends U1x0y1
    // but leaves the level 1 header U1x0y0, so the last cell names U1x0y0 and U1x0y3.
    Fixture f(1, {l1, l2, kData, l2, kData}, {{0, 0, l1}, {0, 1, l2}, {0, 2, kData}, {0, 3, l2}, {0, 4, kData}});
    EXPECT_EQ(f.cell(2).attrs.headers, (std::vector<std::string>{"U1x0y0", "U1x0y1"}));
    EXPECT_EQ(f.cell(4).attrs.headers, (std::vector<std::string>{"U1x0y0", "U1x0y3"}));
    // A new level-1 header ends both.
    Fixture g(1, {l1, l2, l1, kData}, {{0, 0, l1}, {0, 1, l2}, {0, 2, l1}, {0, 3, kData}});
    EXPECT_EQ(g.cell(3).attrs.headers, std::vector<std::string>{"U1x0y2"});
}

OptSharedStroke<AbsStroke> line(double pt, std::optional<Paint> paint = std::nullopt, bool dashed = false) {
    AbsStroke s;
    s.thickness = Abs::pt(pt);
    s.paint = std::move(paint);
    // A default pattern is enough here, since the border test expects a stroke with a dash set to
    // give the Dashed style.
    if (dashed) s.dash = std::optional<DashPatternT<Abs>>(DashPatternT<Abs>{});
    return share_stroke(std::move(s));
}

TEST(TableTagTest, BordersAgainstTheTableDefaults) {
    const auto one = line(1);
    {
        // Every side the same 1 pt black line: the table carries it.
        Fixture f(2, {kData}, {{0, 0, kData, 1, 1, AbsStrokeSides::splat(one)}, {1, 0, kData, 1, 1, AbsStrokeSides::splat(one)}});
        // The line style stays on the cell even when all sides agree. Only thickness and colour
        // move up to the table.
        const TagRecord& c = f.cell(0);
        EXPECT_EQ(c.attrs.border_style, (std::array<pdfw::BorderStyle, 4>{pdfw::BorderStyle::Solid, pdfw::BorderStyle::Solid,
                                                                         pdfw::BorderStyle::Solid, pdfw::BorderStyle::Solid}));
        EXPECT_FALSE(c.attrs.border_thickness);
        EXPECT_FALSE(c.attrs.border_color);
        const pdfw::StructAttrs t = table_attrs(f.b.tables[TableCtxId{}]);
        EXPECT_EQ(t.border_thickness, (std::array<float, 4>{1, 1, 1, 1}));
        EXPECT_EQ(t.border_color, (std::array<pdfw::Rgb8, 4>{}));
    }
    {
        // One thicker red dashed side: thickness and colour on the cell.
        AbsStrokeSides mixed = AbsStrokeSides::splat(one);
        mixed.right = line(2, Paint::solid(Color(ProcessColor::rgb(1, 0, 0))), true);
        mixed.bottom = OptSharedStroke<AbsStroke>();
        Fixture f(2, {kData}, {{0, 0, kData, 1, 1, mixed}, {1, 0, kData, 1, 1, AbsStrokeSides::splat(one)}});
        const TagRecord& c = f.cell(0);
        // The right side is at index 2 and the bottom at index 3. The bottom has no stroke, so it
        // gets style None, thickness 0 and black.
        EXPECT_EQ(c.attrs.border_style, (std::array<pdfw::BorderStyle, 4>{pdfw::BorderStyle::Solid, pdfw::BorderStyle::Solid,
                                                                         pdfw::BorderStyle::Dashed, pdfw::BorderStyle::None}));
        EXPECT_EQ(c.attrs.border_thickness, (std::array<float, 4>{1, 1, 2, 0}));
        EXPECT_EQ(c.attrs.border_color, (std::array<pdfw::Rgb8, 4>{pdfw::Rgb8{0, 0, 0}, pdfw::Rgb8{0, 0, 0},
                                                                   pdfw::Rgb8{255, 0, 0}, pdfw::Rgb8{0, 0, 0}}));
        const pdfw::StructAttrs t = table_attrs(f.b.tables[TableCtxId{}]);
        // The thicknesses differ, so the table has none to offer. Its colour is still black, so
        // cell 1 needs no colour of its own while cell 0 lists all four because of its red side.
        EXPECT_FALSE(t.border_thickness);
        EXPECT_EQ(t.border_color, (std::array<pdfw::Rgb8, 4>{}));
        EXPECT_FALSE(f.cell(1).attrs.border_color);
    }
    // No lines: none of the three.
    Fixture bare(1, {kData}, {{0, 0}});
    EXPECT_FALSE(bare.cell(0).attrs.border_style);
}

TEST(TableTagTest, BackgroundsFromTheCellGrid) {
    // Column 0 gets a solid grey, column 1 a gradient and column 2 nothing. Only the solid fill
    // can be given as one RGB value, and luma(230) becomes 230 in each channel.
    const Content table = resolved(
        "table(columns: 3, fill: (x, y) => (luma(230), gradient.linear(red, blue), none).at(x), [a], [b], [c])");
    Fixture f(3, {kData}, {{0, 0}, {1, 0}, {2, 0}}, table);
    EXPECT_EQ(f.cell(0).attrs.background_color, (pdfw::Rgb8{230, 230, 230}));
    EXPECT_FALSE(f.cell(1).attrs.background_color);
    EXPECT_FALSE(f.cell(2).attrs.background_color);
}

} // namespace
} // namespace glyve::tags
