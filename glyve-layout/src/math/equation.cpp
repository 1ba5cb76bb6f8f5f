/*
 * Lays out whole equations, either as inline pieces that a paragraph can break between or as block
 * frames spread over regions. Both paths first pick the math font and resolve the equation into a
 * math item. The inline path then cuts the fragment run after operators and trims each piece
 * towards the line's text edges. The block path builds rows, distributes them over the regions
 * and, if a number can be shown, places a copy of it in the parts that hold rows. The resolved
 * item depends on the starting state, which has to live until layout ends.
 */
#include "glyve-layout/src/math/equation.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include "glyve-layout/src/math/par_bridge.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/math/ir/resolve/resolver.hpp"
#include "glyve-library/src/text/edges.hpp"
#include "glyve-realize/src/arenas.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// Lets a row exceed the region height by this much and still count as fitting, so rounding in the
// sums doesn't push it to the next region.
constexpr double kFitTolerance = 0.0001;

// What both layouters start from: the math font, the chain with its script
// scale-downs and the resolved IR. The arenas keep the IR's chains alive.
struct EquationStart {
    std::optional<Font> font;
    Styles scale;
    StyleChain styles;
    Arenas arenas;
    std::optional<MathItem> item;
};

SourceResult<std::monostate> equation_start(EquationStart& start, const Content& equation, Engine& engine,
                                            const Locator& locator, const StyleChain& styles) {
    SourceResult<Font> font = math_font_for_styles(engine, styles, equation.span());
    if (!font) return err(std::move(font).error());
    start.font = std::move(font).value();
    check_math_font_flag(start.font->info().flags, engine, equation.span());
    start.scale.push_back(StyleEntry(math_script_scale_style(*start.font)));
    start.styles = StyleChain(start.scale, &styles);
    SourceResult<MathItem> item = math_ir_resolve_equation(equation, engine, locator, start.styles, start.arenas);
    if (!item) return err(std::move(item).error());
    start.item.emplace(std::move(item).value());
    return std::monostate{};
}

bool is_rows(const MathItem& item) {
    const MathComponent* c = item.component();
    return c && c->kind() == MathKind::Rows;
}

// The class line splitting sees: none for spaces and tags.
std::optional<MathClass> split_class(const MathFragment& f) {
    if (const auto* g = std::get_if<GlyphFragment>(&f)) return g->math_class;
    if (const auto* fr = std::get_if<FrameFragment>(&f)) return fr->math_class;
    return std::nullopt;
}

// Allows a break after a binary operator or a relation, but not before a closing fragment, and not
// between two relations, which stay together. Spaces and tags have no class, so they compare
// unequal to these and allow the break: in a + b the line may break after the plus, whether or not
// a space follows it.
bool breaks_between(const MathFragment& f, const MathFragment& next) {
    const std::optional<MathClass> c = split_class(f);
    const std::optional<MathClass> n = split_class(next);
    if (c == MathClass::Binary) return n != MathClass::Closing;
    if (c == MathClass::Relation) return n != MathClass::Closing && n != MathClass::Relation;
    return false;
}

// One line piece being filled.
struct PendingPiece {
    std::vector<std::pair<double, Frame>> frames; // x, frame (with the fragment's ascent)
    std::vector<double> ascents;
    double x = 0;
    double ascent = 0;
    double descent = 0;
    bool empty = true;

    // Lines the fragments up on a common baseline by lowering each one by the difference in
    // ascent: with ascents of 8 and 5 the second frame starts 3 below the top. The piece is then
    // reset, so the caller can go on filling it.
    Frame finish() {
        Frame out = frame_new(Size{math_abs(x), math_abs(ascent + descent)});
        out.baseline = math_abs(ascent);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frame_push_frame(out, Point{math_abs(frames[i].first), math_abs(ascent - ascents[i])},
                             std::move(frames[i].second));
        }
        *this = PendingPiece{};
        return out;
    }
};

// Takes up to 0.7 of the leading off the ascent and the descent so that slightly tall math doesn't
// spread the lines, but goes no lower than the text edges. With an ascent of 12, slack of 4 and a
// top edge of 7, the new ascent is 8. With an ascent of 6 it becomes 7, so short math grows to the
// edge instead.
void fit_to_line(Frame& frame, const Font& font, const StyleChain& styles) {
    const Abs size = resolve_text_size(styles);
    const double slack = 0.7 * math_par_leading(styles).to_raw();
    const TopEdge top_edge = style_get<TopEdge>(styles, TextElem::kElement, kTextTopEdgeField, kDefaultTopEdge);
    const BottomEdge bottom_edge =
        style_get<BottomEdge>(styles, TextElem::kElement, kTextBottomEdgeField, kDefaultBottomEdge);
    // The bounds point at the frame itself, so the edges have to be resolved before its content or
    // height changes.
    EdgeBounds bounds = static_cast<const Frame*>(&frame);
    const auto [top, bottom] = text_edge_resolve(font, top_edge, bottom_edge, bounds, size);
    const double height = frame.size.height.to_raw();
    const double ascent = frame.baseline ? frame.baseline->to_raw() : height;
    const double descent = height - ascent;
    const double new_ascent = std::max(top.to_raw(), ascent - slack);
    const double new_descent = std::max(bottom.to_raw(), descent - slack);
    if (new_ascent != ascent) {
        const double dy = math_finite(new_ascent - ascent);
        // Content moves by the change in ascent, here upwards when the ascent shrinks. Ink may
        // then reach outside the frame, as only the size is reduced and nothing is scaled.
        frame_translate(frame, Point{Abs::zero(), Abs::from_raw(dy)});
    }
    frame.size.height = math_abs(new_ascent + new_descent);
}

struct RowGeometry {
    double height = 0;
    double y = 0;
    double baseline = 0;
};

// A row without a baseline is treated as standing on its bottom edge, so its whole height counts
// as ascent.
RowGeometry row_geometry(const std::pair<Frame, Point>& row) {
    const Frame& f = row.first;
    const double h = f.size.height.to_raw();
    return RowGeometry{h, row.second.y.to_raw(), f.baseline ? f.baseline->to_raw() : h};
}

double frame_baseline_raw(const Frame& f) { return f.baseline ? f.baseline->to_raw() : f.size.height.to_raw(); }

SourceResult<std::optional<Frame>> equation_number_frame(const Content& equation, Engine& engine, Locator& locator,
                                                         const StyleChain& styles, const Numbering& numbering,
                                                         const Regions& regions) {
    // Realization locates every numbered equation; one laid out without a
    // location has no counter to show.
    if (!equation.header().location_present) return std::optional<Frame>();
    const CounterKey key{Selector::elem(EquationElem::kElement)};
    SourceResult<Content> shown =
        counter_display_at_location(key, engine, equation.header().location, styles, numbering, equation.span());
    if (!shown) return err(std::move(shown).error());
    Content number = std::move(shown).value();
    // Gives number content without a source position that of the equation, so messages about it
    // can point somewhere useful.
    if (number.span().is_detached()) number.set_span(equation.span());
    // The number is laid out under its own child locator, which keeps its identity apart from that
    // of the equation body.
    SplitLocator split(locator);
    Locator child = split.child(Hash128{0x65716e756d626572ull, 0x6571756174696f6eull}); // "eqnumber", "equation"
    // The number gets the full region height and no forced expansion, so its frame can take its
    // natural size.
    SourceResult<Frame> frame = layout_frame(engine, number, child, styles,
                                             LayoutRegion{Size{regions.size.width, regions.full}, {false, false}});
    if (!frame) return err(std::move(frame).error());
    return std::optional<Frame>(std::move(frame).value());
}

} // namespace

// A value set on the equation wins over the style chain, and with neither the equation is inline.
bool equation_block_in(const Content& equation, const StyleChain& styles) {
    const std::optional<bool>& own = content_fields<EquationElem>(equation).block;
    return own ? *own : style_get<bool>(styles, EquationElem::kElement, kEquationBlockField, false);
}

// Fills one piece until a break is allowed, then puts spacing between it and the next. For a, +, b
// this gives a frame with "a +", a zero-width spacing and a frame with b; if a space of width 3
// follows the plus, the spacing is 3 wide instead.
std::vector<InlinePiece> split_equation_fragments(MathRun fragments, const Font& font, const StyleChain& styles) {
    std::vector<InlinePiece> out;
    PendingPiece piece;
    bool space_visible = false;
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        MathFragment& f = fragments[i];
        // Directly after a break, spaces become spacing between pieces and not part of a frame, so
        // the paragraph can deal with them at a line end. The flag stays set over several spaces
        // in a row, and elsewhere a space is just width inside the piece.
        if (space_visible) {
            if (const auto* s = std::get_if<SpaceFragment>(&f)) {
                out.emplace_back(InlineSpacing{s->width, true});
                continue;
            }
        }
        piece.ascent = std::max(piece.ascent, fragment_ascent(f).to_raw());
        piece.descent = std::max(piece.descent, fragment_descent(f).to_raw());
        const double width = fragment_width(f).to_raw();
        const double ascent = fragment_ascent(f).to_raw();
        // The break is decided while f is still intact, because the next line moves it into the
        // frame. The last fragment has no successor and so never breaks.
        const bool breaks = i + 1 < fragments.size() && breaks_between(f, fragments[i + 1]);
        piece.frames.emplace_back(piece.x, fragment_to_frame(std::move(f)));
        piece.ascents.push_back(ascent);
        piece.x = math_finite(piece.x + width);
        piece.empty = false;
        if (breaks) {
            out.emplace_back(piece.finish());
            space_visible = true;
            // Without a space fragment to follow, a zero-width spacing marks the place where the
            // line may break.
            if (!std::holds_alternative<SpaceFragment>(fragments[i + 1]))
                out.emplace_back(InlineSpacing{Abs::zero(), true});
        } else {
            space_visible = false;
        }
    }
    if (!piece.empty) out.emplace_back(piece.finish());
    // An empty run still gives one zero-sized frame, so the caller gets at least one piece.
    if (out.empty()) out.emplace_back(frame_new(Size{}));
    for (InlinePiece& p : out) {
        if (Frame* frame = std::get_if<Frame>(&p)) fit_to_line(*frame, font, styles);
    }
    return out;
}

SourceResult<std::vector<InlinePiece>> layout_equation_inline(const Content& equation, Engine& engine,
                                                              Locator& locator, const StyleChain& styles,
                                                              Size region) {
    GLV_ASSERT(!equation_block_in(equation, styles), "an inline equation laid out as a block");
    EquationStart start;
    SourceResult<std::monostate> begun = equation_start(start, equation, engine, locator, styles);
    if (!begun) return err(std::move(begun).error());
    MathContext ctx{engine, LayoutRegion{region, {false, false}}, {*start.font}, {}};
    const MathItem& item = *start.item;
    // An equation with several rows can't be broken across a line, so it is returned as one frame
    // and skips both the splitting and the trimming to text edges.
    if (is_rows(item)) {
        SourceResult<MathFragment> one = layout_item_to_fragment(ctx, item, start.styles);
        if (!one) return err(std::move(one).error());
        std::vector<InlinePiece> out;
        out.emplace_back(fragment_to_frame(std::move(one).value()));
        return out;
    }
    SourceResult<MathRun> run = layout_items_to_fragments(ctx, item, start.styles);
    if (!run) return err(std::move(run).error());
    return split_equation_fragments(std::move(run).value(), *start.font, start.styles);
}

// Fills regions greedily from the top and returns one part per region used. Take rows of height 30
// at y 0, 40 and 80 with regions 75 high: the first two end at 70 and fit, the third would end at
// 110 and opens a second part, where it starts at y 0. The gap before a row that opens a part is
// dropped.
std::vector<MathFrameBuilder> equation_parts(MathFrameBuilder builder, const Regions& regions, bool breakable) {
    std::vector<MathFrameBuilder> parts;
    if (!breakable) {
        parts.push_back(std::move(builder));
        return parts;
    }
    double height = regions.size.height.to_raw();
    std::size_t backlog = 0;
    const auto further_region = [&] { return backlog < regions.backlog.size() || regions.last.has_value(); };
    // Asks whether moving on could give a different height. Once the backlog is used up and the
    // repeated last region is as high as the current one, the answer is no, which is what ends the
    // loop for a row too tall for any region.
    const auto other_height = [&] {
        return backlog < regions.backlog.size() || (regions.last && regions.last->to_raw() != height);
    };
    const auto advance = [&] {
        if (backlog < regions.backlog.size()) height = regions.backlog[backlog++].to_raw();
        else if (regions.last) height = regions.last->to_raw();
    };
    MathFrameBuilder part;
    double top = 0;
    double bottom = 0;
    // Closes the part even if it has no rows. Such an empty part stands for a skipped region, so
    // later parts still line up with their regions.
    const auto close = [&] {
        part.size = Size{builder.size.width, math_abs(bottom)};
        parts.push_back(std::move(part));
        part = MathFrameBuilder{};
        bottom = 0;
        advance();
    };
    // A row is tried again after each close until it is placed. It leaves an empty region only for
    // one that may be of another height, while a part with rows can be closed whenever a further
    // region exists. If neither applies, the row is placed here and overflows.
    for (auto& row : builder.rows) {
        for (;;) {
            const double rel = part.rows.empty() ? 0.0 : row.second.y.to_raw() - top;
            const double row_bottom = rel + row.first.size.height.to_raw();
            const bool fits = row_bottom <= height + kFitTolerance;
            if (!fits && part.rows.empty() && other_height()) {
                close();
                continue;
            }
            if (!fits && !part.rows.empty() && further_region()) {
                close();
                continue;
            }
            // The first row sets the origin of the part, and later rows are stored relative to it.
            if (part.rows.empty()) top = row.second.y.to_raw();
            bottom = std::max(bottom, row_bottom);
            part.rows.emplace_back(std::move(row.first), Point{row.second.x, math_abs(rel)});
            break;
        }
    }
    if (!part.rows.empty()) {
        part.size = Size{builder.size.width, math_abs(bottom)};
        parts.push_back(std::move(part));
    }
    // A builder without rows still yields one part, so a numbered equation with an empty body has
    // a frame to carry its number.
    if (parts.empty()) parts.emplace_back();
    return parts;
}

EquationNumberPlacement equation_number_placement(const Content& equation, const StyleChain& styles,
                                                  Abs number_width, Abs region_width) {
    // The equation's own setting comes before the style chain, and the default is the end side,
    // vertically centred. A setting for one axis leaves the other at that default.
    const NumberAlign set = content_fields<EquationElem>(equation).number_align.value_or(style_get<NumberAlign>(
        styles, EquationElem::kElement, kEquationNumberAlignField,
        NumberAlign{std::pair(OuterHAlignment::End, VAlignment::Horizon)}));
    OuterHAlignment h = OuterHAlignment::End;
    VAlignment v = VAlignment::Horizon;
    if (const auto* only_h = std::get_if<OuterHAlignment>(&set)) h = *only_h;
    else if (const auto* only_v = std::get_if<VAlignment>(&set)) v = *only_v;
    else std::tie(h, v) = std::get<std::pair<OuterHAlignment, VAlignment>>(set);

    EquationNumberPlacement p;
    p.vertical = v;
    // The side is resolved through the styles, so a start or end setting follows the text
    // direction.
    p.number_left = halignment_resolve(halignment_of(h), styles) == ResolvedAlignment::Start;
    p.align = alignment_resolve(
                  style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment), styles)
                  .x;
    // Reserves half the text size as a gap beside the number: a number 20 wide at size 10 needs
    // 25.
    p.full_width = math_abs(number_width.to_raw() + 0.5 * resolve_text_size(styles).to_raw());
    p.region_width = region_width;
    return p;
}

// Enlarges the part's frame to the region width and to any extra height the number needs, then
// pushes the number in. With a single row the baselines are matched; with several, a centred
// number sits in the middle of the height, and a top or bottom one matches the first or last row.
Frame number_equation_part(MathFrameBuilder part, const Frame& number, const EquationNumberPlacement& p) {
    RowGeometry first{part.size.height.to_raw(), 0, 0};
    RowGeometry last = first;
    // Row geometry is read before the builder is finished, since that call takes the rows away.
    if (!part.rows.empty()) {
        first = row_geometry(part.rows.front());
        last = row_geometry(part.rows.back());
    }
    const bool multi = part.rows.size() >= 2;
    Frame frame = math_frame_builder_finish(std::move(part), true);
    const double full = p.full_width.to_raw();
    // An unbounded region gives no width to align in, so the frame takes its own width plus room
    // for the number on both sides. An equation 100 wide with 25 reserved becomes 150 wide, which
    // leaves a centred equation clear of the number on either side.
    const double width = std::isfinite(p.region_width.to_raw()) ? p.region_width.to_raw()
                                                                 : frame.size.width.to_raw() + 2 * full;
    const double eq_height = frame.size.height.to_raw();
    const double num_height = number.size.height.to_raw();
    const double num_baseline = frame_baseline_raw(number);
    double kept = 0;
    if (multi && p.vertical == VAlignment::Horizon) {
        kept = frame_resize(frame, Size{math_abs(width), math_abs(std::max(eq_height, num_height))},
                            Axes<ResolvedAlignment>{p.align, ResolvedAlignment::Center})
                   .y.to_raw();
    } else {
        const bool single = !multi;
        // Extra height is needed where the number reaches beyond the row it shares a baseline
        // with. With number baseline 8 and row baseline 6, 2 is added above; if the number has 3
        // below its baseline and the row has 2, 1 is added below.
        const double above =
            single || p.vertical == VAlignment::Top ? std::max(0.0, num_baseline - first.baseline) : 0.0;
        const double below = single || p.vertical == VAlignment::Bottom
                                 ? std::max(0.0, (num_height - num_baseline) - (last.height - last.baseline))
                                 : 0.0;
        const Point offset = frame_resize(frame, Size{math_abs(width), math_abs(eq_height + above + below)},
                                          Axes<ResolvedAlignment>{p.align, ResolvedAlignment::Start});
        frame_translate(frame, Point{Abs::zero(), math_abs(above)});
        // Records how far the rows have moved down, which the number's y must include to meet the
        // same baseline.
        kept = offset.y.to_raw() + above;
    }
    double shift = 0;
    // The equation is pushed aside only when it is aligned to the side the number is on. Aligned
    // to the other side or centred, it stays where it is.
    if (p.align == ResolvedAlignment::Start && p.number_left) shift = full;
    if (p.align == ResolvedAlignment::End && !p.number_left) shift = -full;
    if (shift != 0) frame_translate(frame, Point{Abs::from_raw(shift), Abs::zero()});

    const double x = p.number_left ? 0.0 : frame.size.width.to_raw() - number.size.width.to_raw();
    double y = 0;
    if (p.vertical == VAlignment::Top || (p.vertical == VAlignment::Horizon && !multi)) {
        // Puts the number's baseline on that of the first row. With kept 2, row y 0, row baseline
        // 6 and number baseline 8, y is 0, so the added space above is just used up.
        y = kept + first.y + first.baseline - num_baseline;
    } else if (p.vertical == VAlignment::Bottom) {
        y = kept + last.y + last.baseline - num_baseline;
    } else {
        y = (frame.size.height.to_raw() - num_height) / 2;
    }
    frame_push_frame(frame, Point{math_abs(x), math_abs(y)}, number);
    return frame;
}

// Brings single-line and multi-row equations into the same builder form, so that splitting and
// numbering treat both alike. Rows are split before the number is laid out, so the number's height
// has no influence on which region a row lands in.
SourceResult<Fragment> layout_equation_block(const Content& equation, Engine& engine, Locator& locator,
                                             const StyleChain& styles, const Regions& regions) {
    GLV_ASSERT(equation_block_in(equation, styles), "a block equation laid out inline");
    EquationStart start;
    SourceResult<std::monostate> begun = equation_start(start, equation, engine, locator, styles);
    if (!begun) return err(std::move(begun).error());
    MathContext ctx{engine, LayoutRegion{Size{regions.size.width, regions.full}, {false, false}}, {*start.font}, {}};
    const MathItem& item = *start.item;

    MathFrameBuilder builder;
    if (const MathComponent* c = item.component(); c && c->kind() == MathKind::Rows) {
        SourceResult<MathFrameBuilder> rows = layout_multiline(ctx, c->get<RowsPayload>()->rows, start.styles);
        if (!rows) return err(std::move(rows).error());
        builder = std::move(rows).value();
    } else {
        // A body that is not rows becomes a builder with one row at the origin, made from a single
        // cell without alignment points.
        SourceResult<MathRun> run = layout_items_to_fragments(ctx, item, start.styles);
        if (!run) return err(std::move(run).error());
        std::vector<MathRun> cells;
        cells.push_back(std::move(run).value());
        Frame line = cells_to_line_frame(std::move(cells), {}, RowAlternation::Right);
        builder.size = line.size;
        builder.rows.emplace_back(std::move(line), Point{});
    }
    const bool breakable = style_get<bool>(styles, BlockElem::kElement, kBlockBreakableField, true);
    std::vector<MathFrameBuilder> parts = equation_parts(std::move(builder), regions, breakable);

    const std::optional<Numbering> numbering =
        content_fields<EquationElem>(equation).numbering.value_or(equation_numbering_in(styles));
    std::optional<Frame> number;
    if (numbering) {
        // The number uses the caller's styles, not start.styles, so the script scaling added for
        // the math font is not applied to it.
        SourceResult<std::optional<Frame>> laid =
            equation_number_frame(equation, engine, locator, styles, *numbering, regions);
        if (!laid) return err(std::move(laid).error());
        number = std::move(laid).value();
    }
    // There is no number either when numbering is off or when the equation has no location. The
    // parts are then finished as they are, one frame per part.
    if (!number) {
        Fragment out;
        out.reserve(parts.size());
        for (MathFrameBuilder& part : parts) out.push_back(math_frame_builder_finish(std::move(part), true));
        return out;
    }
    return number_equation_parts(std::move(parts), *number,
                                 equation_number_placement(equation, styles, number->size.width, regions.size.width));
}

// Each part with rows gets its own copy of the number. Among several parts, one without rows
// stands for a skipped region and stays bare, whereas a sole part is numbered even if empty.
Fragment number_equation_parts(std::vector<MathFrameBuilder> parts, const Frame& number,
                               const EquationNumberPlacement& placement) {
    Fragment out;
    out.reserve(parts.size());
    const bool only = parts.size() == 1;
    for (MathFrameBuilder& part : parts) {
        if (part.rows.empty() && !only) out.push_back(math_frame_builder_finish(std::move(part), true));
        else out.push_back(number_equation_part(std::move(part), number, placement));
    }
    return out;
}

} // namespace glyve
