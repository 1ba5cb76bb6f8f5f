/*
 * Reads cell and line arguments into field structs, then turns these into either an element or a
 * list of style properties, and later resolves strokes, fills and insets through a style chain.
 * Construct and set share one reader each for cells and for lines, so both accept the same
 * settable arguments. A field stays an optional from parsing on: unset means nothing was given,
 * and then no property is pushed and the chain or the default decides. The field numbers tie it
 * together, since the number a set rule pushes must be the one the matching read asks for.
 */
#pragma once
// The glue of the table's and the grid's cells and lines, written once over
// a family's traits (`TableFamily`, `GridFamily`: the element types, the
// family's name, whether its cell has a `kind`). Included by exactly two
// files, one per family, which define their descriptors with it.
//
// Construct and set read the same named arguments in field order and stop
// at the first failure, so a later bad argument is never looked at. Each
// field given to a set rule becomes one property of the family's own
// element: a rule on `table.cell` never reaches grid cells.

#include <optional>
#include <string_view>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/layout/grid/grid_casts.hpp"
#include "glyve-library/src/layout/page.hpp"

namespace glyve {

// One settable field read through the chain (element_def.hpp's FieldStyle).
#define GLYVE_GRID_FIELD_STYLE(E, name, id, folded, U, def)                                        \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::name> {                                                          \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static U default_value() { return def; }                                                   \
    };

// The body, field 0, has no entry because it is not settable. The numbers repeat those pushed by
// cell_set, and the types are the stored ones without their outer optional. The stroke alone is
// marked as folded; the others take a single value. A cell with no span given anywhere covers one
// column and one row.
#define GLYVE_CELL_FIELD_STYLES(E)                                                                 \
    GLYVE_GRID_FIELD_STYLE(E, x, 1, false, Smart<std::size_t>, Smart<std::size_t>::auto_())        \
    GLYVE_GRID_FIELD_STYLE(E, y, 2, false, Smart<std::size_t>, Smart<std::size_t>::auto_())        \
    GLYVE_GRID_FIELD_STYLE(E, colspan, 3, false, PositiveUsize, PositiveUsize{1})                                   \
    GLYVE_GRID_FIELD_STYLE(E, rowspan, 4, false, PositiveUsize, PositiveUsize{1})                                   \
    GLYVE_GRID_FIELD_STYLE(E, inset, kCellInsetField, false, CellInset, CellInset::auto_())        \
    GLYVE_GRID_FIELD_STYLE(E, align, 6, false, Smart<Alignment>, Smart<Alignment>::auto_())        \
    GLYVE_GRID_FIELD_STYLE(E, fill, kCellFillField, false, CellFill, CellFill::auto_())            \
    GLYVE_GRID_FIELD_STYLE(E, stroke, kCellStrokeField, true, StrokeSides, cell_stroke_default())  \
    GLYVE_GRID_FIELD_STYLE(E, breakable, 9, false, Smart<bool>, Smart<bool>::auto_())

// The same numbers serve both kinds of line; the coordinate is field 0 whether it is called x or
// y. The default of `end` is an empty optional, which means the line runs to the last track. The
// default position differs by direction, so the user of the macro passes it in.
#define GLYVE_GRID_LINE_FIELD_STYLES(E, coord, Pos, pos_default)                                        \
    GLYVE_GRID_FIELD_STYLE(E, coord, 0, false, Smart<std::size_t>, Smart<std::size_t>::auto_())    \
    GLYVE_GRID_FIELD_STYLE(E, start, 1, false, Usize, Usize{0})                                     \
    GLYVE_GRID_FIELD_STYLE(E, end, 2, false, std::optional<PositiveUsize>, std::nullopt)             \
    GLYVE_GRID_FIELD_STYLE(E, stroke, kGridLineStrokeField, true, OptSharedStroke<Stroke>,             \
                           cells_impl::line_stroke_default<E>())                                   \
    GLYVE_GRID_FIELD_STYLE(E, position, 4, false, Pos, pos_default)

namespace cells_impl {

// One all-auto stroke per line element, shared by every read.
template <class L>
const OptSharedStroke<Stroke>& line_stroke_default() {
    // A static inside a template function exists once for each line type, so the stroke is
    // allocated on the first read of that type and later reads get the same one.
    static const OptSharedStroke<Stroke> value = share_stroke(Stroke{});
    return value;
}

// An unset field pushes nothing, so an outer rule or the default still shows through. T is the
// field type without its outer optional and has to be the type the style read asks for. The value
// is moved out, so the struct it came from should not be read afterwards.
template <class E, class T>
void push_given(Styles& out, uint8_t id, std::optional<T>& v) {
    if (v) style_push<T>(out, E::kElement, id, std::move(*v));
}

// Construct steps 2 to 8: every field but the body, in field order, into
// a cell holding `body`.
template <class Fam>
SourceResult<typename Fam::Cell::Fields> cell_read_settable(Args& args, Content body) {
    // The body is the first member of Fields; the members after it start out unset.
    typename Fam::Cell::Fields f{std::move(body)};
    // From here on the order of the lines is the order in which errors surface: with both a bad
    // "x" and a bad "fill", the caller hears about "x".
    f.x = TRY(named_smart_usize_arg(args, "x"));
    f.y = TRY(named_smart_usize_arg(args, "y"));
    f.colspan = TRY(args_named<PositiveUsize>(args, "colspan"));
    f.rowspan = TRY(args_named<PositiveUsize>(args, "rowspan"));
    // A named cast is passed in where the argument needs its own conversion; here it accepts auto
    // beside the four sides.
    f.inset = TRY(args_named_with<CellInset>(args, "inset", cast_smart_sides_rel));
    f.align = TRY(args_named_with<Smart<Alignment>>(args, "align", cast_smart_alignment));
    f.fill = TRY(args_named_smart_fill(args));
    f.stroke = TRY(args_named_with<StrokeSides>(args, "stroke", stroke_sides_from_value));
    f.breakable = TRY(args_named_smart_bool(args, "breakable"));
    return f;
}

// The body is taken before the named arguments, so a missing body is reported ahead of a bad named
// one. The result carries no explicit span, unlike that of cell_from_content.
template <class Fam>
SourceResult<Content> cell_construct(Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    typename Fam::Cell::Fields f = TRY(cell_read_settable<Fam>(args, std::move(body)));
    // Must be `if constexpr`: a family whose cell has no `kind` member would not compile with a
    // plain `if`.
    if constexpr (Fam::kHasKind) f.kind = Smart<CellKind>::auto_();
    // Stored as a set value, whereas cell_from_content leaves the field unset. As the field takes
    // part in comparison, a constructed cell and one made from plain content differ even with the
    // same body.
    f.is_repeated = false;
    return content_new<typename Fam::Cell>(std::move(f));
}

// Runs the reader that construct uses and converts what was given into properties. A rule that
// gives colspan 2 and nothing else yields one property, field 3 holding 2.
template <class Fam>
SourceResult<Styles> cell_set(Args& args) {
    using Cell = typename Fam::Cell;
    // A set rule has no body, so the empty content just fills the slot the reader demands; it is
    // never pushed.
    typename Cell::Fields f = TRY(cell_read_settable<Fam>(args, content_empty_static()));
    Styles out;
    // Each number must equal the field's index in GLYVE_CELL_FIELDS. A wrong one would store a
    // value under a field whose reads may expect another type.
    push_given<Cell>(out, 1, f.x);
    push_given<Cell>(out, 2, f.y);
    push_given<Cell>(out, 3, f.colspan);
    push_given<Cell>(out, 4, f.rowspan);
    push_given<Cell>(out, kCellInsetField, f.inset);
    push_given<Cell>(out, 6, f.align);
    push_given<Cell>(out, kCellFillField, f.fill);
    push_given<Cell>(out, kCellStrokeField, f.stroke);
    push_given<Cell>(out, 9, f.breakable);
    return out;
}

// A child of the container that is plain content: its body and span, every
// other field unset.
template <class Fam>
Content cell_from_content(Content body) {
    // Read before the move on the next line, which leaves `body` without its content.
    const Span span = body.span();
    return content_new<typename Fam::Cell>(typename Fam::Cell::Fields{std::move(body)}, span);
}

// The chain's part of the stroke, without any cell's own value. With no matching property in the
// chain the result is the default of four unspecified sides.
template <class Fam>
StrokeSides cell_stroke_from_styles(const StyleChain& chain) {
    return style_get_folded_cell_stroke(chain, Fam::Cell::kElement, cell_stroke_default());
}

// The own stroke is folded last, on top of the chain's result, so what it specifies wins and what
// it leaves open comes from the styles. If it sets just the top side, the other sides keep their
// styled values. The default is already folded into `styled`, so an unset own stroke can return it
// as it is.
template <class Fam>
StrokeSides cell_stroke_get(const std::optional<StrokeSides>& own, const StyleChain& chain) {
    StrokeSides styled = cell_stroke_from_styles<Fam>(chain);
    if (!own) return styled;
    return Fold<StrokeSides>::fold(*own, styled);
}

// A plain read: the innermost property wins whole, and auto comes back if there is none. A cell's
// own fill is not looked at here, so a caller that has one must check it first.
template <class Fam>
CellFill cell_fill_from_styles(const StyleChain& chain) {
    return style_get<CellFill>(chain, Fam::Cell::kElement, kCellFillField, CellFill::auto_());
}

// As for the fill, the cell's own inset is left to the caller. Auto means that no rule in the
// chain gave a value, or that the innermost one gave auto.
template <class Fam>
CellInset cell_inset_from_styles(const StyleChain& chain) {
    return style_get<CellInset>(chain, Fam::Cell::kElement, kCellInsetField, CellInset::auto_());
}

// The line's coordinate field (`y` of a horizontal line, `x` of a vertical
// one) and its position type differ; the rest is the same.
template <class L, class Pos, std::optional<Smart<std::size_t>> L::Fields::*Coord>
struct LineOps {
    using Fields = typename L::Fields;

    // Both construct and set go through here. `coord` is the argument's name and must fit the
    // member that Coord points to, "y" for a horizontal line and "x" for a vertical one, since the
    // compiler cannot check the two against each other.
    static SourceResult<Fields> read(Args& args, std::string_view coord) {
        Fields f;
        f.*Coord = TRY(named_smart_usize_arg(args, coord));
        f.start = TRY(args_named<Usize>(args, "start"));
        // Two layers of optional tell three cases apart. With no `end` argument the outer one is
        // empty and the field stays unset; `end: none` gives a set field holding an empty
        // optional; `end: 4` gives a set field holding 4.
        if (auto end = TRY(named_opt_nonzero_arg(args, "end"))) {
            // Both branches name the inner type on purpose. Assigning a bare std::nullopt to f.end
            // would clear the outer optional, and an explicit none would look like no argument at
            // all.
            f.end = *end ? std::optional<PositiveUsize>(PositiveUsize{**end}) : std::optional<PositiveUsize>();
        }
        f.stroke = TRY(args_named_with<OptSharedStroke<Stroke>>(args, "stroke", opt_shared_stroke_from_value));
        f.position = TRY(args_named<Pos>(args, "position"));
        return f;
    }

    // A line has no body, so the named arguments are all there is, and a line built without any
    // has its five fields unset.
    static SourceResult<Content> construct(Args& args, std::string_view coord) {
        return content_new<L>(TRY(read(args, coord)));
    }

    // Follows cell_set, with the numbers of GLYVE_GRID_LINE_FIELDS.
    static SourceResult<Styles> set(Args& args, std::string_view coord) {
        Fields f = TRY(read(args, coord));
        Styles out;
        push_given<L>(out, 0, f.*Coord);
        push_given<L>(out, 1, f.start);
        // An explicit none is pushed as a property holding an empty optional. It thereby overrides
        // an `end` set by an outer rule, which an unset field would let through.
        push_given<L>(out, 2, f.end);
        push_given<L>(out, kGridLineStrokeField, f.stroke);
        push_given<L>(out, 4, f.position);
        return out;
    }

    // The resolver's read: the chain's folded stroke, the own one on top.
    static OptSharedStroke<Stroke> stroke_get(const Content& line, const StyleChain& chain) {
        // Starts from the shared all-auto stroke, so the chain's properties always have something
        // to fold onto.
        OptSharedStroke<Stroke> styled = style_get_folded_line_stroke(chain, L::kElement, line_stroke_default<L>());
        // A reference into the line's fields, not a copy; it is used while `line` is still held by
        // the caller. An own none is a set value here, so it goes on to the fold and not into the
        // early return.
        const std::optional<OptSharedStroke<Stroke>>& own = content_fields<L>(line).stroke;
        if (!own) return styled;
        return Fold<OptSharedStroke<Stroke>>::fold(*own, styled);
    }

    // Wraps the value's own debug form in Some. For `end` both layers show: an unset field prints
    // None, while an explicit none prints that None inside Some.
    template <class Shape, class T>
    static void debug_slot(Shape& s, DebugFormatter& f, std::string_view name, const std::optional<T>& v) {
        s.field(name, [&] {
            if (!v) {
                f.write("None");
                return;
            }
            f.tuple("Some").entry([&] { property_debug(f, *v); }).finish();
        });
    }

    // The type name, then each slot as None or Some(..).
    static void debug(const Content& c, DebugFormatter& f, std::string_view coord) {
        // Expects `c` to be an element of type L, since the fields are read as L's.
        const Fields& x = content_fields<L>(c);
        // The printed name comes from the element, so one function serves both families and both
        // directions.
        auto s = f.struct_(c.elem().type_name);
        debug_slot(s, f, coord, x.*Coord);
        debug_slot(s, f, "start", x.start);
        debug_slot(s, f, "end", x.end);
        debug_slot(s, f, "stroke", x.stroke);
        debug_slot(s, f, "position", x.position);
        s.finish();
    }
};

// Binds the direction once: a horizontal line is placed by its row, `y`, and sits at the top or
// bottom of it.
template <class Fam>
using HLineOps = LineOps<typename Fam::HLine, OuterVAlignment, &Fam::HLine::Fields::y>;
// A vertical line is placed by its column, `x`, and takes a horizontal position. Calls through
// this alias must pass "x" as the coordinate name.
template <class Fam>
using VLineOps = LineOps<typename Fam::VLine, OuterHAlignment, &Fam::VLine::Fields::x>;

// The first three bindings of the container's scope: the cell and the two
// lines, in that order.
template <class Fam>
Scope early_scope() {
    Scope scope;
    // Each binding is the family's element wrapped as a function value, so calling or styling it
    // reaches that family's cell or line. The scope is returned by value, so the caller can add
    // its further bindings after these three.
    scope_define(scope, "cell", Value(Func::element(Fam::Cell::kElement)));
    scope_define(scope, "hline", Value(Func::element(Fam::HLine::kElement)));
    scope_define(scope, "vline", Value(Func::element(Fam::VLine::kElement)));
    return scope;
}

} // namespace cells_impl

// The family's operations under its own names (`table_cell_construct`,
// `grid_hline_set`, ...) for its descriptors, and the public reads its
// header declares. Plain functions, not template addresses, go into a
// descriptor: completing one compares each operation with null at compile
// time.
#define GLYVE_GRID_FAMILY_GLUE(Fam, prefix)                                                        \
    namespace {                                                                                    \
    SourceResult<Content> prefix##_cell_construct(Engine&, Args& args) {                           \
        return cells_impl::cell_construct<Fam>(args);                                              \
    }                                                                                              \
    SourceResult<Styles> prefix##_cell_set(Engine&, Args& args) { return cells_impl::cell_set<Fam>(args); } \
    SourceResult<Content> prefix##_hline_construct(Engine&, Args& args) {                          \
        return cells_impl::HLineOps<Fam>::construct(args, "y");                                    \
    }                                                                                              \
    SourceResult<Styles> prefix##_hline_set(Engine&, Args& args) {                                 \
        return cells_impl::HLineOps<Fam>::set(args, "y");                                          \
    }                                                                                              \
    void prefix##_hline_debug(const Content& c, DebugFormatter& f) { cells_impl::HLineOps<Fam>::debug(c, f, "y"); } \
    SourceResult<Content> prefix##_vline_construct(Engine&, Args& args) {                          \
        return cells_impl::VLineOps<Fam>::construct(args, "x");                                    \
    }                                                                                              \
    SourceResult<Styles> prefix##_vline_set(Engine&, Args& args) {                                 \
        return cells_impl::VLineOps<Fam>::set(args, "x");                                          \
    }                                                                                              \
    void prefix##_vline_debug(const Content& c, DebugFormatter& f) { cells_impl::VLineOps<Fam>::debug(c, f, "x"); } \
    }                                                                                              \
    Content prefix##_cell_from_content(Content body) { return cells_impl::cell_from_content<Fam>(std::move(body)); } \
    Content prefix##_cell_clone(const Content& cell) { return Fam::Cell::kElement.clone(cell); }  \
    StrokeSides prefix##_cell_stroke_from_styles(const StyleChain& chain) {                        \
        return cells_impl::cell_stroke_from_styles<Fam>(chain);                                    \
    }                                                                                              \
    StrokeSides prefix##_cell_stroke_get(const std::optional<StrokeSides>& own, const StyleChain& chain) { \
        return cells_impl::cell_stroke_get<Fam>(own, chain);                                       \
    }                                                                                              \
    CellFill prefix##_cell_fill_from_styles(const StyleChain& chain) {                             \
        return cells_impl::cell_fill_from_styles<Fam>(chain);                                      \
    }                                                                                              \
    CellInset prefix##_cell_inset_from_styles(const StyleChain& chain) {                           \
        return cells_impl::cell_inset_from_styles<Fam>(chain);                                     \
    }                                                                                              \
    OptSharedStroke<Stroke> prefix##_hline_stroke_get(const Content& line, const StyleChain& chain) { \
        return cells_impl::HLineOps<Fam>::stroke_get(line, chain);                                 \
    }                                                                                              \
    OptSharedStroke<Stroke> prefix##_vline_stroke_get(const Content& line, const StyleChain& chain) { \
        return cells_impl::VLineOps<Fam>::stroke_get(line, chain);                                 \
    }

} // namespace glyve
