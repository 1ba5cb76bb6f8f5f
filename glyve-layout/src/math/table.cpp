/*
 * Lays out a math table as one frame: cells in rows and columns, with optional augment lines drawn
 * in the gaps. A first pass lays out every cell and finds the height of each row, which fixes the
 * total height. A second pass walks the columns from left to right, measuring, aligning and
 * placing their cells and drawing vertical lines. Horizontal lines come last because they need the
 * final width. The baseline is then set so that the table is centred on the math axis.
 */
#include <algorithm>

#include "glyve-layout/src/math/construct.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"

namespace glyve {

namespace {

// One cell before placement. A cell with more than one piece contains alignment points, and the
// pieces are the runs between them.
struct TableCell {
    std::vector<MathRun> pieces;
    double ascent = 0, descent = 0;
};

double table_gap(const RelAbs& gap, Abs whole) {
    // The product goes through math_finite by itself because whole may be unbounded, and zero
    // percent of infinity is not a number.
    return math_finite(gap.abs.to_raw() + math_finite(gap.rel.get() * whole.to_raw()));
}

// The IR leaves an auto stroke as the plain default; that one draws in the
// text colour at 0.05em with square caps.
FixedStroke table_augment_stroke(const FixedStroke& given, const StyleChain& styles) {
    if (!(given == FixedStroke{})) return clone_fixed_stroke(given);
    FixedStroke stroke;
    stroke.paint = math_text_fill(styles);
    // At a text size of 10pt this gives a 0.5pt line.
    stroke.thickness = math_abs(0.05 * resolve_text_size(styles).to_raw());
    stroke.cap = LineCap::Square;
    stroke.join = LineJoin::Miter;
    stroke.miter_limit = Scalar(4.0);
    return stroke;
}

void table_line(Frame& frame, Point at, Point delta, const FixedStroke& stroke, Span span) {
    Shape shape;
    shape.geometry = LineGeometry{delta};
    shape.stroke = clone_fixed_stroke(stroke);
    shape.span = span;
    frame_push(frame, at, FrameItem(std::move(shape)));
}

// Turns negative offsets into counts from the end: with three rows, -1 becomes 2, the gap before
// the last row. Offset 0 is the leading edge and count the trailing edge.
std::vector<int64_t> table_offsets(const std::vector<int64_t>& given, std::size_t count) {
    std::vector<int64_t> out;
    out.reserve(given.size());
    for (int64_t o : given) out.push_back(o < 0 ? static_cast<int64_t>(count) + o : o);
    return out;
}

bool table_has(const std::vector<int64_t>& offsets, std::size_t at) {
    return std::find(offsets.begin(), offsets.end(), static_cast<int64_t>(at)) != offsets.end();
}

} // namespace

SourceResult<std::monostate> layout_math_table(const TablePayload& table, MathContext& ctx, const StyleChain& styles,
                                               const MathComponent& item) {
    const double gx = table_gap(table.column_gap, ctx.region.size.width);
    const double gy = table_gap(table.row_gap, ctx.region.size.height);
    const double hx = gx / 2, hy = gy / 2;
    const std::size_t nrows = table.rows.size();
    // The first row sets the number of columns, and cells beyond it in later rows are not laid
    // out.
    const std::size_t ncols = nrows == 0 ? 0 : table.rows[0].size();
    // An empty table still pushes a fragment, of zero size. Returning here also keeps nrows - 1
    // below from wrapping around.
    if (ncols == 0) {
        push_frame_fragment(ctx, frame_fragment_new(styles, frame_new(Size{}), item.header.size,
                                                    math_header_class(item.header)));
        return std::monostate{};
    }
    const FixedStroke stroke =
        table_augment_stroke(table.augment ? table.augment->stroke : FixedStroke{}, styles);
    const std::vector<int64_t> hlines =
        table.augment ? table_offsets(table.augment->hline, nrows) : std::vector<int64_t>{};
    const std::vector<int64_t> vlines =
        table.augment ? table_offsets(table.augment->vline, ncols) : std::vector<int64_t>{};

    // Every row is padded to a parenthesis of the denominator style, so
    // small digits make as tall a matrix as tall letters.
    Styles denominator{math_size_smaller_style(styles), math_cramped_style()};
    const StyleChain paren_styles(denominator, &styles);
    double pa = 0, pd = 0;
    if (std::optional<GlyphFragment> paren = glyph_fragment_from_char(ctx.engine, paren_styles, U'(', item.header.span)) {
        pa = paren->ascent().to_raw();
        pd = paren->descent().to_raw();
    }

    // Rows start from the parenthesis measures and can only grow from there; if the glyph was not
    // found, the padding is zero.
    std::vector<std::pair<double, double>> row_metrics(nrows, {pa, pd});
    std::vector<std::vector<TableCell>> columns(ncols);
    for (std::size_t r = 0; r < nrows; ++r) {
        for (std::size_t c = 0; c < ncols && c < table.rows[r].size(); ++c) {
            SourceResult<std::vector<MathRun>> pieces = layout_row_cells(ctx, table.rows[r][c], styles);
            if (!pieces) return err(std::move(pieces).error());
            TableCell cell;
            cell.pieces = std::move(pieces).value();
            const auto [asc, desc] = row_ascent_descent(cell.pieces);
            cell.ascent = asc.to_raw();
            cell.descent = desc.to_raw();
            row_metrics[r].first = std::max(row_metrics[r].first, cell.ascent);
            row_metrics[r].second = std::max(row_metrics[r].second, cell.descent);
            columns[c].push_back(std::move(cell));
        }
    }

    const bool top_line = table_has(hlines, 0);
    // A line on the top or bottom edge needs a gap of its own. Two rows 10 high with gy 4 make 24,
    // and lines on both edges bring that to 32.
    double height = gy * static_cast<double>(nrows - 1);
    for (const auto& [a, d] : row_metrics) height += a + d;
    if (top_line) height += gy;
    if (table_has(hlines, nrows)) height += gy;
    // The width is zero for now and is filled in once the columns have been placed.
    Frame frame = frame_new(Size{Abs::zero(), math_abs(height)});

    const Point down{Abs::zero(), math_abs(height)};
    double x = 0;
    if (table_has(vlines, 0)) {
        table_line(frame, Point{math_abs(hx), Abs::zero()}, down, stroke, item.header.span);
        // The line stands in the middle of an extra leading gap, so the first column starts one
        // full gap in.
        x = gx;
    }
    // Values above 2 are treated as 2 before the cast.
    const auto alternation = static_cast<RowAlternation>(std::min<uint8_t>(table.alternation, 2));
    for (std::size_t c = 0; c < ncols; ++c) {
        std::vector<double> widths;
        bool pointed = false;
        for (const TableCell& cell : columns[c]) {
            if (cell.pieces.size() > 1) pointed = true;
            // widths holds the widest run at each piece position, over all cells of the column.
            if (widths.size() < cell.pieces.size()) widths.resize(cell.pieces.size(), 0.0);
            for (std::size_t i = 0; i < cell.pieces.size(); ++i) {
                double w = 0;
                for (const MathFragment& f : cell.pieces[i]) w += fragment_width(f).to_raw();
                widths[i] = std::max(widths[i], w);
            }
        }
        std::vector<Abs> points;
        double natural = widths.empty() ? 0.0 : widths[0];
        if (pointed) {
            double sum = 0;
            for (double w : widths) {
                sum += w;
                // points holds running right edges: piece widths of 5 and 3 give 5 and 8. Passing
                // the same points to every cell is what lines the column up.
                points.push_back(math_abs(sum));
            }
            natural = sum;
        }
        double column_width = 0;
        double top = top_line ? gy : 0.0;
        for (std::size_t r = 0; r < columns[c].size(); ++r) {
            TableCell& cell = columns[c][r];
            // The pieces are moved out here, so the width pass above must have finished with the
            // whole column.
            Frame line = cells_to_line_frame(std::move(cell.pieces), points, alternation,
                                             std::make_pair(math_abs(cell.ascent), math_abs(cell.descent)));
            const double line_ascent = line.baseline ? line.baseline->to_raw() : line.size.height.to_raw();
            // Lowers the line until its baseline meets the row's, which lies row_metrics[r].first
            // below the row top.
            const double y = top + row_metrics[r].first - line_ascent;
            const double lw = line.size.width.to_raw();
            double offset = 0;
            if (!pointed) offset = (natural - lw) * (table.align == 0 ? 0.0 : table.align == 1 ? 0.5 : 1.0);
            column_width = std::max(column_width, lw);
            frame_push_frame(frame, Point{math_abs(x + offset), math_abs(y)}, std::move(line));
            top += row_metrics[r].first + row_metrics[r].second + gy;
        }
        if (table_has(vlines, c + 1)) {
            table_line(frame, Point{math_abs(x + column_width + hx), Abs::zero()}, down, stroke, item.header.span);
        }
        x += column_width + gx;
    }
    // The gap after the last column stays only when a line stands in it. Two columns 10 wide with
    // gx 4 end at 24, or at 28 with that line.
    if (!table_has(vlines, ncols)) x -= gx;
    frame.size.width = math_abs(x);

    // With a line at the top edge the rows start one gap lower, and every
    // other line moves down with them.
    for (int64_t k : hlines) {
        double y = hy;
        if (k > 0) {
            // Adds the k rows and k - 1 gaps above the line, then half a gap. With rows 10 high,
            // gy 4 and no top line, k = 1 gives 12, the middle of the gap from 10 to 14.
            y = hy + gy * static_cast<double>(k - 1) + (top_line ? gy : 0.0);
            for (int64_t r = 0; r < k && r < static_cast<int64_t>(nrows); ++r) {
                y += row_metrics[r].first + row_metrics[r].second;
            }
        }
        table_line(frame, Point{Abs::zero(), math_abs(y)}, Point{frame.size.width, Abs::zero()}, stroke,
                   item.header.span);
    }

    const double axis = math_metrics_here(ctx, styles, false).raw(&FontMathConstants::axis_height);
    // Puts the middle of the table one axis height above the baseline: with height 24 and axis 2.5
    // the baseline is 14.5 from the top.
    frame.baseline = math_abs(height / 2 + axis);
    push_frame_fragment(ctx, frame_fragment_new(styles, std::move(frame), item.header.size,
                                                math_header_class(item.header)));
    return std::monostate{};
}

} // namespace glyve
