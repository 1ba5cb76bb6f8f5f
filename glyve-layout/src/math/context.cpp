/*
 * Lays math items out into fragments, merges runs of fragments onto a line and stacks lines into
 * rows. Item layouters append to `ctx.fragments`; `layout_items_to_fragments` remembers where its
 * part begins and cuts that tail off as a run. The lone-fragment and row-cell functions build on
 * those runs, and `cells_to_line_frame` consumes them by moving their contents into a frame.
 * `layout_multiline` lays out all rows before placing one, because the alignment points depend on
 * the widest cell of a column. Its builder becomes a frame in `math_frame_builder_finish`.
 * `ctx.fonts` works as a stack too: a child's font is pushed for that child's layout and popped
 * after it.
 */
#include "glyve-layout/src/math/context.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include "glyve-layout/src/math/par_bridge.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// Two absent covers are equal, and an absent one differs from a present one. Regexes compare by
// pattern text; other alternatives count as equal once their index matches.
bool same_covers(const std::optional<Covers>& a, const std::optional<Covers>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->index() != b->index()) return false;
    if (const Regex* ra = std::get_if<Regex>(&*a)) return ra->pattern() == std::get<Regex>(*b).pattern();
    return true;
}

// Order counts, since the families are tried in list order: the same names in another order make a
// different list.
bool same_family_list(const FontFamilies& a, const FontFamilies& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].name == b[i].name) || !same_covers(a[i].covers, b[i].covers)) return false;
    }
    return true;
}

// A shallow test that resolves no styles. Chains that fail it can still name the same fonts, which
// `same_family_list` then decides.
bool same_chain(const StyleChain& a, const StyleChain& b) noexcept {
    return a.entries == b.entries && a.len == b.len && a.outer == b.outer;
}

bool is_extended_glyph(const MathFragment& f) {
    const auto* g = std::get_if<GlyphFragment>(&f);
    return g && g->extended_shape;
}

bool is_plain_frame(const MathFragment& f) {
    const auto* fr = std::get_if<FrameFragment>(&f);
    return fr && !fr->text_like;
}

// None is its own flip, so a row that starts with None keeps it for all its cells.
RowAlternation flip(RowAlternation a) noexcept {
    switch (a) {
    case RowAlternation::Right: return RowAlternation::Left;
    case RowAlternation::Left: return RowAlternation::Right;
    case RowAlternation::None: break;
    }
    return RowAlternation::None;
}

Abs run_width(const MathRun& run) {
    double w = 0;
    for (const MathFragment& f : run) w += fragment_width(f).to_raw();
    return math_abs(w);
}

// The first item a cell opens with: a group's first child, tags skipped.
const MathItem* cell_first_item(const MathItem& cell) {
    const MathComponent* c = cell.component();
    // An item that is not a group, or has no component, is its own first item. Only one level is
    // opened: a nested group is returned as it is.
    if (c == nullptr || c->kind() != MathKind::Group) return &cell;
    for (const MathItem& child : c->get<GroupPayload>()->items) {
        if (!child.is_tag()) return &child;
    }
    // An empty group, or one of nothing but tags, has no first item, so callers must check for
    // null.
    return nullptr;
}

} // namespace

SourceResult<Font> math_font_for_styles(Engine& engine, const StyleChain& styles, Span span) {
    const FontVariant variant = resolve_text_props(styles);
    const Abs size = resolve_text_size(styles);
    const FontVariations variations = text_variations_in(styles);
    const FontFamilies families = font_fallback_lazy(styles);
    // The first family that gives a font ends the search, so list order is priority.
    for (std::size_t i = 0; i < families.size(); ++i) {
        if (std::optional<Font> font = math_font_of_family(engine, families[i], variant, variations, size)) {
            return std::move(*font);
        }
    }
    return err(hinted_error_at(span, hinted_from_message("no font could be found")));
}

void check_math_font_flag(uint32_t flags, Engine& engine, Span span) {
    if ((flags & kFontMath) != 0) return;
    memo::tracked_sink_warn(
        engine.sink, diag_with_hint(SourceDiagnostic::warning(span, Str("current font is not designed for math")),
                                    Str("rendering may be poor")));
}

Style math_script_scale_style(const Font& font) {
    const FontMathConstants& c = font.math_constants();
    return equation_style_property(kEquationScriptScaleField,
                                   ScriptScale{c.script_percent_scale_down, c.script_script_percent_scale_down});
}

SourceResult<MathRun> layout_items_to_fragments(MathContext& ctx, const MathItem& item, const StyleChain& styles) {
    // An index rather than an iterator, because appending can reallocate the vector.
    const std::size_t start = ctx.fragments.size();
    const MathComponent* own = item.component();
    // The item's own chain wins; `styles` counts just for an item without a component.
    const StyleChain outer = own ? own->styles : styles;
    const FontFamilies outer_fonts = font_fallback_lazy(outer);

    const auto lay_child = [&](const MathItem& child) -> SourceResult<std::monostate> {
        const MathComponent* c = child.component();
        const StyleChain child_styles = c ? c->styles : outer;
        // The cheap chain test comes first, so children that share the parent's chain skip
        // resolving a font list.
        if (same_chain(child_styles, outer) || same_family_list(font_fallback_lazy(child_styles), outer_fonts)) {
            return grow_stack([&] { return layout_math_item(ctx, child, child_styles); });
        }
        // The lookup comes before the push, so a failed one leaves the font stack untouched.
        SourceResult<Font> font = math_font_for_styles(ctx.engine, child_styles, c ? c->header.span : Span::detached());
        if (!font) return err(std::move(font).error());
        Styles scale;
        scale.push_back(StyleEntry(math_script_scale_style(font.value())));
        // The script scale-downs of the new font go in front of the child's chain, so scripts
        // below it scale by the font they are set in. The chain links to `child_styles` by address
        // and must not outlive this call.
        const StyleChain scaled(scale, &child_styles);
        ctx.fonts.push_back(std::move(font).value());
        SourceResult<std::monostate> out = grow_stack([&] { return layout_math_item(ctx, child, scaled); });
        // Popped before the result is looked at, so a child that fails also gives the parent its
        // font back.
        ctx.fonts.pop_back();
        return out;
    };

    if (own && own->kind() == MathKind::Group) {
        // The group is opened here and its children land side by side in the run. Given to
        // `layout_math_item` whole, it would come back as one frame fragment.
        for (const MathItem& child : own->get<GroupPayload>()->items) {
            SourceResult<std::monostate> r = lay_child(child);
            if (!r) return err(std::move(r).error());
        }
    } else {
        // The lone item's chain is `outer` itself, so this path keeps the current font.
        SourceResult<std::monostate> r = lay_child(item);
        if (!r) return err(std::move(r).error());
    }
    MathRun out(std::make_move_iterator(ctx.fragments.begin() + static_cast<std::ptrdiff_t>(start)),
                std::make_move_iterator(ctx.fragments.end()));
    // The moved-from slots go last. With 3 fragments before and 2 appended, `start` is 3, the run
    // takes indices 3 and 4, and the size is 3 again.
    ctx.fragments.erase(ctx.fragments.begin() + static_cast<std::ptrdiff_t>(start), ctx.fragments.end());
    return out;
}

SourceResult<MathFragment> layout_item_to_fragment(MathContext& ctx, const MathItem& item, const StyleChain& styles) {
    SourceResult<MathRun> laid = layout_items_to_fragments(ctx, item, styles);
    if (!laid) return err(std::move(laid).error());
    MathRun run = std::move(laid).value();
    // A lone fragment skips the merge and so keeps its kind, with glyph data such as the italics
    // correction.
    if (run.size() == 1) return std::move(run[0]);
    // Must be worked out before `run` is moved into `cells`. Spaces and tags do not count against
    // it, and an empty run is text-like.
    const bool text_like = std::none_of(run.begin(), run.end(), is_extended_glyph) &&
                           std::none_of(run.begin(), run.end(), is_plain_frame);
    const MathComponent* own = item.component();
    const StyleChain merge_styles = own ? own->styles : styles;
    std::vector<MathRun> cells;
    cells.push_back(std::move(run));
    // Without points the single cell starts at 0 and the alternation has no effect.
    Frame frame = cells_to_line_frame(std::move(cells), {}, RowAlternation::Right);
    FrameFragment merged =
        frame_fragment_new(merge_styles, std::move(frame), equation_size_in(merge_styles), std::nullopt);
    merged.text_like = text_like;
    // Index 1 names the frame alternative, so this line depends on the order of the alternatives
    // in `MathFragment`.
    return MathFragment(std::in_place_index<1>, std::move(merged));
}

Frame fragment_to_frame(MathFragment fragment) {
    if (auto* g = std::get_if<GlyphFragment>(&fragment)) {
        GLV_ASSERT(std::isfinite(g->size.width.to_raw()) && std::isfinite(g->size.height.to_raw()),
                   "a glyph fragment of non-finite size");
        Frame frame = frame_new(g->size);
        const Abs ascent = g->ascent();
        frame.baseline = ascent;
        // y grows downward from the frame's top. An ascent of 7 with a shift of 1 and an align of
        // -0.5 puts the glyph at 7.5, while the frame's baseline stays at 7.
        const double y = ascent.to_raw() + g->shift.to_raw() + g->align.to_raw();
        const FrameModifiers link = g->link;
        frame_push(frame, Point{Abs::zero(), math_abs(y)}, FrameItem(std::move(g->item)));
        frame_add_active_link(frame, link);
        return frame;
    }
    if (auto* f = std::get_if<FrameFragment>(&fragment)) return std::move(f->frame);
    if (const auto* s = std::get_if<SpaceFragment>(&fragment)) {
        GLV_ASSERT(std::isfinite(s->width.to_raw()), "a space fragment of non-finite width");
        return frame_new(Size{s->width, Abs::zero()});
    }
    // What is left is a tag. It gets a frame of no size, so it takes no room but keeps its
    // position in the line.
    Frame frame = frame_new(Size{});
    frame_push(frame, Point{}, FrameItem(std::move(std::get<TagFragment>(fragment).tag)));
    return frame;
}

// The two maxima are independent: fragments of 5 over 2 and 3 over 4 give 5 and 4, a row 9 high. A
// row without fragments gives zero for both.
std::pair<Abs, Abs> row_ascent_descent(const std::vector<MathRun>& cells) {
    Abs ascent;
    Abs descent;
    for (const MathRun& cell : cells) {
        for (const MathFragment& f : cell) {
            if (std::holds_alternative<TagFragment>(f)) continue;
            abs_set_max(ascent, fragment_ascent(f));
            abs_set_max(descent, fragment_descent(f));
        }
    }
    return {ascent, descent};
}

Frame cells_to_line_frame(std::vector<MathRun> cells, const std::vector<Abs>& points, RowAlternation alternation,
                          std::optional<std::pair<Abs, Abs>> known) {
    const auto [ascent, descent] = known ? *known : row_ascent_descent(cells);
    const double height = ascent.to_raw() + descent.to_raw();
    GLV_ASSERT(std::isfinite(height), "a math row of non-finite height");
    Frame frame = frame_new(Size{Abs::zero(), Abs::from_raw(height)});
    frame.baseline = ascent;
    double x = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        // With cell widths 10, 20, 30, 40, points 100 to 400 and Right first, cell 0 ends at 100
        // (starts at 90), cell 1 starts at 100, cell 2 ends at 300 (starts at 270) and cell 3
        // starts at 300. Past the last point `x` simply carries on.
        if (k < points.size()) {
            const double previous = k == 0 ? 0.0 : points[k - 1].to_raw();
            switch (alternation) {
            case RowAlternation::Right: x = points[k].to_raw() - run_width(cells[k]).to_raw(); break;
            case RowAlternation::Left:
            case RowAlternation::None: x = previous; break;
            }
        }
        alternation = flip(alternation);
        for (MathFragment& f : cells[k]) {
            // Read before the fragment is moved into its frame below.
            const Abs width = fragment_width(f);
            // Puts all baselines on one line: in a row of ascent 7, a fragment of ascent 5 sits 2
            // down.
            const Abs y = math_abs(ascent.to_raw() - fragment_ascent(f).to_raw());
            frame_push_frame(frame, Point{math_abs(x), y}, fragment_to_frame(std::move(f)));
            x = math_finite(x + width.to_raw());
        }
    }
    // The width is where the last cell ended, not the last point: 340 in the example above, with
    // points up to 400.
    frame.size.width = math_abs(x);
    return frame;
}

SourceResult<std::vector<MathRun>> layout_row_cells(MathContext& ctx, const MathItemList& row,
                                                    const StyleChain& styles) {
    std::vector<MathRun> cells;
    cells.reserve(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        SourceResult<MathRun> run = layout_items_to_fragments(ctx, row[i], styles);
        if (!run) return err(std::move(run).error());
        cells.push_back(std::move(run).value());
        // Even cells lie left of an alignment point and odd ones right of it, so a space can move
        // just from cell i + 1 to an even cell i that has a neighbour.
        if (i % 2 != 0 || i + 1 >= row.size()) continue;
        const MathItem* first = cell_first_item(row[i + 1]);
        const MathComponent* c = first ? first->component() : nullptr;
        if (c && c->header.after_align && c->header.lspace) {
            // The space is in em of the relation's own text size, which may differ from the row's.
            const double width = *c->header.lspace * resolve_text_size(c->styles).to_raw();
            cells.back().emplace_back(SpaceFragment{math_abs(width)});
        }
    }
    return cells;
}

SourceResult<MathFrameBuilder> layout_multiline(MathContext& ctx, const std::vector<MathItemList>& rows,
                                                const StyleChain& styles) {
    if (rows.empty() || rows[0].empty()) return MathFrameBuilder{};
    std::vector<std::vector<MathRun>> laid;
    laid.reserve(rows.size());
    for (const MathItemList& row : rows) {
        SourceResult<std::vector<MathRun>> cells = layout_row_cells(ctx, row, styles);
        if (!cells) return err(std::move(cells).error());
        laid.push_back(std::move(cells).value());
    }
    // The first row sets the number of columns. Shorter rows are fine; extra cells of a longer row
    // widen no column and follow on after the cell before them.
    const std::size_t columns = rows[0].size();
    std::vector<double> widths(columns, 0.0);
    for (const std::vector<MathRun>& row : laid) {
        for (std::size_t k = 0; k < columns && k < row.size(); ++k) {
            widths[k] = std::max(widths[k], run_width(row[k]).to_raw());
        }
    }
    std::vector<Abs> points;
    double content_width = 0;
    // One column gives no points, which later lets the text alignment place each row as a whole.
    if (columns == 1) {
        content_width = widths[0];
    } else {
        // Points are running sums: column widths 30 and 40 give points 30 and 70, so cell 0 ends
        // at 30 and cell 1 starts there.
        for (double w : widths) {
            content_width = math_finite(content_width + w);
            points.push_back(Abs::from_raw(content_width));
        }
    }
    const Abs font_size = resolve_text_size(styles);
    const MathSize size = equation_size_in(styles);
    // Sizes up to Script in the enum's order take a quarter of the font size, 1.75pt at 7pt;
    // larger ones take the paragraph leading.
    const double leading = size <= MathSize::Script ? math_finite(0.25 * font_size.to_raw())
                                                    : math_par_leading(styles).to_raw();
    const ResolvedAlignment align =
        alignment_resolve(style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment),
                          styles)
            .x;

    MathFrameBuilder builder;
    double y = 0;
    double widest = 0;
    for (std::size_t r = 0; r < laid.size(); ++r) {
        if (r > 0) y = math_finite(y + leading);
        // Measured before the row is moved away, and passed on so the line need not measure it
        // again.
        const std::pair<Abs, Abs> extent = row_ascent_descent(laid[r]);
        Frame line = cells_to_line_frame(std::move(laid[r]), points, RowAlternation::Right, extent);
        const double w = line.size.width.to_raw();
        double x = 0;
        // Rows with points already share x coordinates, and shifting one would break the columns.
        // Otherwise a row 10 wide in 30 starts at 10 when centred and at 20 when aligned to the
        // end.
        if (points.empty()) {
            if (align == ResolvedAlignment::Center) x = (content_width - w) / 2;
            else if (align == ResolvedAlignment::End) x = content_width - w;
        }
        const double baseline = line.baseline ? line.baseline->to_raw() : line.size.height.to_raw();
        // Lands the row's baseline at `y` plus its ascent. The line's baseline is that same
        // ascent, so the two cancel and the row sits at `y`.
        const Point pos{math_abs(x), math_abs(y + extent.first.to_raw() - baseline)};
        widest = std::max(widest, w);
        builder.rows.emplace_back(std::move(line), pos);
        y = math_finite(y + extent.first.to_raw() + extent.second.to_raw());
    }
    builder.size = Size{Abs::from_raw(widest), Abs::from_raw(y)};
    return builder;
}

Frame math_frame_builder_finish(MathFrameBuilder builder, bool take_first_baseline) {
    Frame frame = frame_new(builder.size);
    // The first row sits at y 0, so its own baseline also holds for the whole frame without an
    // offset.
    if (take_first_baseline && !builder.rows.empty() && builder.rows[0].first.baseline) {
        frame.baseline = *builder.rows[0].first.baseline;
    }
    for (auto& [row, pos] : builder.rows) frame_push_frame(frame, pos, std::move(row));
    return frame;
}

} // namespace glyve
