#include "glyve-library/src/math/ir/resolve/matrix.hpp"

#include <string>
#include <utility>

#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/math/ir/multiline/cells.hpp"
#include "glyve-library/src/math/ir/resolve/fraction.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-library/src/math/ir/stretch.hpp"
#include "glyve-library/src/math/matrix.hpp"

namespace glyve {

using Done = SourceResult<std::monostate>;

namespace {

// The ratio passed on; the absolute part plus the em part at the text size
// in effect (a non-finite product counting as zero).
RelAbs rel_abs(const StyleChain& styles, const Rel& rel) { return RelAbs{rel.rel, math_absolute_part(styles, rel.abs)}; }

uint8_t alignment_byte(ResolvedAlignment a) {
    switch (a) {
    case ResolvedAlignment::Start: return 0;
    case ResolvedAlignment::Center: return 1;
    case ResolvedAlignment::End: return 2;
    }
    return 1;
}

// The stroke's lengths made absolute; the parts not given are left for
// layout, which completes them from its defaults.
FixedStroke augment_stroke(const StyleChain& styles, const Smart<Stroke>& stroke) {
    FixedStroke out;
    if (stroke.is_auto()) return out;
    const Stroke& s = stroke.get();
    if (s.paint) out.paint = *s.paint;
    if (s.thickness) out.thickness = math_absolute_part(styles, *s.thickness);
    if (s.cap) out.cap = *s.cap;
    if (s.join) out.join = *s.join;
    if (s.dash && *s.dash) out.dash = dash_pattern_resolve(**s.dash, styles);
    if (s.miter_limit) out.miter_limit = *s.miter_limit;
    return out;
}

// Each offset o must satisfy -n <= o <= n; compared as signed integers so
// the smallest offset needs no negation.
Done check_offsets(const AugmentOffsets& offsets, std::size_t count, std::string_view line, std::string_view what,
                   Span span) {
    const int64_t n = static_cast<int64_t>(count);
    for (int64_t o : offsets) {
        if (-n <= o && o <= n) continue;
        std::string message = "cannot draw a " + std::string(line) + " line at offset " + std::to_string(o) +
                              " in a matrix with " + std::to_string(count) + " " + std::string(what);
        return err(hinted_error_at(span, hinted_from_message(Str(message))));
    }
    return std::monostate{};
}

std::vector<int64_t> offsets_vector(const AugmentOffsets& offsets) {
    return std::vector<int64_t>(offsets.begin(), offsets.end());
}

Done resolve_table(MathResolver& r, const StyleChain& styles, TableCellsInput input, const DelimiterPair& delim) {
    const Span span = input.span;
    MathItem table = TRY(resolve_table_cells(r, styles, std::move(input)));
    return resolve_delimited(r, styles, std::move(table), delim.open, delim.close, span);
}

} // namespace

Done resolve_delimited(MathResolver& r, const StyleChain& styles, MathItem body, std::optional<char32_t> open,
                       std::optional<char32_t> close, Span span) {
    DelimitedPayload delimited;
    if (open) delimited.open = math_item_box(TRY(math_resolve_stretched_sign(r, *open, span, styles, matrix_delimiter_request())));
    if (close) delimited.close = math_item_box(TRY(math_resolve_stretched_sign(r, *close, span, styles, matrix_delimiter_request())));
    delimited.body = math_item_box(std::move(body));
    delimited.from_lr = false;
    r.working.emplace_back(math_component(math_header_new(styles, kMathClassNone, span), std::move(delimited), styles));
    return std::monostate{};
}

Done resolve_matrix(MathResolver& r, const Content& elem, StyleChain styles) {
    const MatElem::Fields& f = content_fields<MatElem>(elem);
    TableCellsInput input;
    input.span = elem.span();
    const std::size_t columns = f.rows.empty() ? 0 : f.rows.front().size();
    if (const OptAugment augment = mat_augment(elem, styles)) {
        TRY(check_offsets(augment->hline, f.rows.size(), "horizontal", "rows", elem.span()));
        TRY(check_offsets(augment->vline, columns, "vertical", "columns", elem.span()));
        input.augment = MathAugment{offsets_vector(augment->hline), offsets_vector(augment->vline),
                                    augment_stroke(styles, augment->stroke)};
    }
    input.rows.reserve(f.rows.size());
    for (const ContentList& row : f.rows) {
        std::vector<const Content*>& cells = input.rows.emplace_back();
        cells.reserve(row.size());
        for (const Content& cell : row) cells.push_back(&cell);
    }
    input.align = alignment_byte(halignment_resolve(mat_align(elem, styles), styles));
    input.alternation = 2;
    input.column_gap = rel_abs(styles, mat_column_gap(elem, styles));
    input.row_gap = rel_abs(styles, mat_row_gap(elem, styles));
    input.noun = "cells";
    return resolve_table(r, styles, std::move(input), mat_delim(elem, styles));
}

namespace {

// A vector or cases element: one cell per child, stacked with a row gap.
Done resolve_column(MathResolver& r, const Content& elem, const StyleChain& styles, const ContentList& children,
                    uint8_t align, uint8_t alternation, const Rel& gap, std::string_view noun,
                    const DelimiterPair& delim) {
    TableCellsInput input;
    input.span = elem.span();
    input.rows.reserve(children.size());
    for (const Content& child : children) input.rows.push_back({&child});
    input.align = align;
    input.alternation = alternation;
    input.row_gap = rel_abs(styles, gap);
    input.noun = noun;
    return resolve_table(r, styles, std::move(input), delim);
}

} // namespace

Done resolve_vector(MathResolver& r, const Content& elem, StyleChain styles) {
    const uint8_t align = alignment_byte(halignment_resolve(vec_align(elem, styles), styles));
    return resolve_column(r, elem, styles, content_fields<VecElem>(elem).children, align, 2, vec_gap(elem, styles),
                          "elements", vec_delim(elem, styles));
}

// Cases keep one side: the opening delimiter, or the closing one when
// reversed.
Done resolve_cases(MathResolver& r, const Content& elem, StyleChain styles) {
    DelimiterPair delim = cases_delim(elem, styles);
    if (cases_reverse(elem, styles)) delim.open.reset();
    else delim.close.reset();
    return resolve_column(r, elem, styles, content_fields<CasesElem>(elem).children, 0, 0, cases_gap(elem, styles),
                          "branches", delim);
}

} // namespace glyve
