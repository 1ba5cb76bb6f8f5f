/*
 * Turns the arguments of a call into a container or group element, or into the styles of its set
 * rule, with one set of templates for both families. A constructor and its set rule share one
 * reader for the settable arguments; the constructor then converts the positional arguments to
 * children and packs the element, while the set rule hands the values to a style list. The readers
 * consume the same Args in turn, so their order decides which error the user sees. The last macro
 * gives each family its named functions.
 */
#pragma once
// The glue of the table and the grid as containers, and of their header and
// footer groups, written once over a family's traits (`TableFamily`,
// `GridFamily`: the element types, the family's name, its defaults and
// style pushes). Included by exactly two files, one per family, which
// define their descriptors with it.
//
// Every named reader of a call runs in field order and the first failure
// ends the call; the children are read last and report all their errors
// together, in argument order. A group (header, footer) refuses every
// header and footer among its children; a container takes its own family's
// groups and refuses the other family's with a hint. Items of the other
// family are refused by both; any other content becomes a new cell of the
// family carrying the content's span.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/grid/cells_impl.hpp"
#include "glyve-library/src/layout/grid/containers.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/model/table.hpp"

namespace glyve {

// A group's fields read through the chain: `repeat` true, `level` 1.
#define GLYVE_GROUP_FIELD_STYLES(E)                                                                \
    GLYVE_GRID_FIELD_STYLE(E, repeat, kGroupRepeatField, false, bool, true)
// Headers alone have a level, which is 1 unless an argument or a rule sets it; a footer's field
// list has no such entry, so this macro does not fit footers.
#define GLYVE_HEADER_FIELD_STYLES(E)                                                               \
    GLYVE_GROUP_FIELD_STYLES(E)                                                                    \
    GLYVE_GRID_FIELD_STYLE(E, level, kHeaderLevelField, false, PositiveU32, PositiveU32{1})

// The container's settable fields with the family's defaults, and the
// empty array standing for `gutter`.
#define GLYVE_CONTAINER_FIELD_STYLES(E, inset_default, stroke_default)                             \
    GLYVE_GRID_FIELD_STYLE(E, columns, kGridColumnsField, false, TrackSizings, track_sizings_default()) \
    GLYVE_GRID_FIELD_STYLE(E, rows, kGridRowsField, false, TrackSizings, track_sizings_default())  \
    GLYVE_GRID_FIELD_STYLE(E, column_gutter, kGridColumnGutterField, false, TrackSizings, track_sizings_default()) \
    GLYVE_GRID_FIELD_STYLE(E, row_gutter, kGridRowGutterField, false, TrackSizings, track_sizings_default()) \
    GLYVE_GRID_FIELD_STYLE(E, inset, kGridInsetField, true, CellInsetSetting, inset_default())     \
    GLYVE_GRID_FIELD_STYLE(E, align, kGridAlignField, false, CellAlignSetting, cell_align_default()) \
    GLYVE_GRID_FIELD_STYLE(E, fill, kGridFillField, false, CellFillSetting, cell_fill_default())   \
    GLYVE_GRID_FIELD_STYLE(E, stroke, kGridStrokeField, true, CellStrokeSetting, stroke_default()) \
    template <>                                                                                    \
    struct ExternalDefault<E, TrackSizings> {                                                      \
        static constexpr bool kEnabled = true;                                                     \
        static Value value() { return track_sizings_into_value(track_sizings_default()); }          \
    };

namespace containers_impl {

// Works for exactly two families: a type that is not TableFamily counts as the grid and gets
// TableFamily.
template <class Fam>
using OtherFamily = std::conditional_t<std::is_same_v<Fam, TableFamily>, GridFamily, TableFamily>;

// The hint, if there is one, follows the message as an entry of its own; an empty hint adds no
// entry.
inline HintedString refusal(std::string message, std::string hint = {}) {
    HintedString out = hinted_from_message(Str(message));
    if (!hint.empty()) out.push_back(Str(hint));
    return out;
}

// "cannot use `grid.cell` as a table cell", "use `table.cell` instead".
template <class Fam>
HintedString wrong_family(std::string_view what, std::string_view role) {
    // Here what is the element's name in code and role the word for it in prose; the two differ
    // for lines. For the table family, hline and line refuse grid.hline "as a table line" and hint
    // at table.hline.
    const std::string other(OtherFamily<Fam>::kName);
    const std::string own(Fam::kName);
    return refusal("cannot use `" + other + "." + std::string(what) + "` as a " + own + " " + std::string(role),
                   "use `" + own + "." + std::string(what) + "` instead");
}

// The four groups are refused alike by both families.
inline std::optional<HintedString> group_refusal(const Element* e) {
    // Descriptors are compared by address, since kElement stands once per element type. The
    // family's own groups are refused here too, so a container has to pick out its headers and
    // footers before it comes to this check.
    if (e == &GridHeader::kElement) return refusal("cannot place a grid header within another header or footer");
    if (e == &TableHeader::kElement) return refusal("cannot place a table header within another header or footer");
    if (e == &GridFooter::kElement) return refusal("cannot place a grid footer within another footer or header");
    if (e == &TableFooter::kElement) return refusal("cannot place a table footer within another footer or header");
    return std::nullopt;
}

// Sorts one piece of content into a line or a cell of the family. The refusals must come before
// the last return, which takes whatever is left: without them a grid.cell in a table, or a header
// inside a header, would be wrapped as the body of a new cell. Lines and cells of the family
// itself are passed on as they are, so their own fields are kept.
template <class Fam>
HintedResult<GridChild> cell_or_line_from_content(Content content) {
    using Other = OtherFamily<Fam>;
    const Element* e = content.elem_ptr();
    if (std::optional<HintedString> refused = group_refusal(e)) return err(std::move(*refused));
    if (e == &Other::Cell::kElement) return err(wrong_family<Fam>("cell", "cell"));
    if (e == &Other::HLine::kElement) return err(wrong_family<Fam>("hline", "line"));
    if (e == &Other::VLine::kElement) return err(wrong_family<Fam>("vline", "line"));
    if (e == &Fam::HLine::kElement) return GridChild{GridChild::Kind::Item, GridChild::ItemKind::HLine, std::move(content)};
    if (e == &Fam::VLine::kElement) return GridChild{GridChild::Kind::Item, GridChild::ItemKind::VLine, std::move(content)};
    if (e == &Fam::Cell::kElement) return GridChild{GridChild::Kind::Item, GridChild::ItemKind::Cell, std::move(content)};
    return GridChild{GridChild::Kind::Item, GridChild::ItemKind::Cell, cells_impl::cell_from_content<Fam>(std::move(content))};
}

// Every positional argument through `convert`, all errors in argument order.
template <class Convert>
SourceResult<GridChildren> children_from_positional(Args& args, Convert&& convert) {
    CowVec<Arg> taken = detail::args_take_positional(args);
    GridChildren out;
    out.reserve(taken.size());
    Diagnostics errors;
    // Only the value is moved out of an item, so its span can still be used for the errors below.
    // Mutable access is needed for that move.
    for (Arg& item : taken.make_mut()) {
        HintedResult<Content> content = Cast<Content>::from_value(std::move(item.value));
        if (!content) {
            // A failure is noted and the loop goes on to the next argument: with the first and
            // third of three arguments wrong, the user gets both errors from one call, first
            // before third. Each error points at the value it concerns.
            diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(content).error()));
            continue;
        }
        HintedResult<GridChild> child = convert(std::move(content).value());
        if (!child) {
            diagnostics_extend(errors, hinted_error_at(item.value_span, std::move(child).error()));
            continue;
        }
        // After one error the list can no longer be returned, so further good children are checked
        // but not stored.
        if (errors.empty()) out.push_back(std::move(child).value());
    }
    if (!errors.empty()) return err(std::move(errors));
    return out;
}

template <class Fam>
SourceResult<GridChildren> args_all_cells_or_lines(Args& args) {
    // For groups there is no test for headers and footers ahead of the shared conversion, so those
    // of the own family are refused as well.
    return children_from_positional(args, [](Content c) { return cell_or_line_from_content<Fam>(std::move(c)); });
}

template <class Fam>
SourceResult<GridChildren> children_from_args(Args& args) {
    using Other = OtherFamily<Fam>;
    // Four cases have to be settled before the shared conversion, which refuses groups of both
    // families. The container's own groups would not get in, and a foreign one would be told that
    // it cannot be placed within another header or footer, although it stands directly in the
    // container; caught here, a grid.header in a table gets the hint to use table.header.
    return children_from_positional(args, [](Content c) -> HintedResult<GridChild> {
        const Element* e = c.elem_ptr();
        if (e == &Other::Header::kElement) return err(wrong_family<Fam>("header", "header"));
        if (e == &Other::Footer::kElement) return err(wrong_family<Fam>("footer", "footer"));
        // A header or footer carries the item kind Cell as well, so code that reads a child must
        // look at the kind first and at the item kind only for items.
        if (e == &Fam::Header::kElement) return GridChild{GridChild::Kind::Header, GridChild::ItemKind::Cell, std::move(c)};
        if (e == &Fam::Footer::kElement) return GridChild{GridChild::Kind::Footer, GridChild::ItemKind::Cell, std::move(c)};
        return cell_or_line_from_content<Fam>(std::move(c));
    });
}

// Groups: `repeat`, then a header's `level`, then the children.
template <class G>
SourceResult<typename G::Fields> group_read_settable(Args& args) {
    typename G::Fields f;
    f.repeat = TRY(args_named_bool(args, "repeat"));
    // The member test tells headers from footers at compile time. For a footer the line vanishes
    // and a level argument is left in args unread.
    if constexpr (requires { f.level; }) f.level = TRY(args_named_u32_level(args));
    return f;
}

template <class Fam, class G>
SourceResult<Content> group_construct(Args& args) {
    typename G::Fields f = TRY(group_read_settable<G>(args));
    // Reached only when the settable arguments were good, so a wrong repeat or level is reported
    // alone, without the errors of the children.
    f.children = TRY(args_all_cells_or_lines<Fam>(args));
    return content_new<G>(std::move(f));
}

template <class G>
SourceResult<Styles> group_set(Args& args) {
    typename G::Fields f = TRY(group_read_settable<G>(args));
    Styles out;
    // An empty optional means the argument was not given, which is not the same as false: repeat:
    // false is a value the rule has to record.
    cells_impl::push_given<G>(out, kGroupRepeatField, f.repeat);
    if constexpr (requires { f.level; }) cells_impl::push_given<G>(out, kHeaderLevelField, f.level);
    return out;
}

// The container's named arguments, steps one to six; the gutter copied
// into each gutter not given.
template <class E>
SourceResult<typename E::Fields> container_read_settable(Args& args) {
    typename E::Fields f;
    f.columns = TRY(named_track_sizings_arg(args, "columns"));
    f.rows = TRY(named_track_sizings_arg(args, "rows"));
    std::optional<TrackSizings> gutter = TRY(named_track_sizings_arg(args, "gutter"));
    f.column_gutter = TRY(named_track_sizings_arg(args, "column-gutter"));
    // The specific argument wins: with gutter 5pt and column-gutter 2pt the columns get 2pt and
    // the rows 5pt. Without gutter an empty optional is copied, and the field stays unset.
    if (!f.column_gutter) f.column_gutter = gutter;
    f.row_gutter = TRY(named_track_sizings_arg(args, "row-gutter"));
    // Last use of gutter, so it can be moved. The column gutter above has to copy it, or the rows
    // would get a moved-from value.
    if (!f.row_gutter) f.row_gutter = std::move(gutter);
    f.inset = TRY(named_cell_inset_arg(args));
    f.align = TRY(named_cell_align_arg(args));
    f.fill = TRY(named_cell_fill_arg(args));
    f.stroke = TRY(named_cell_stroke_arg(args));
    return f;
}

template <class Fam>
SourceResult<Content> container_construct(Args& args) {
    using E = typename Fam::Elem;
    typename E::Fields f = TRY(container_read_settable<E>(args));
    f.children = TRY(children_from_args<Fam>(args));
    return content_new<E>(std::move(f));
}

template <class Fam>
SourceResult<Styles> container_set(Args& args) {
    using E = typename Fam::Elem;
    // A gutter has already been split in two here, so later rules override the halves separately:
    // after gutter: 5pt, an inner rule with column-gutter: 2pt changes the columns and leaves 5pt
    // between the rows.
    typename E::Fields f = TRY(container_read_settable<E>(args));
    Styles out;
    // Eight pushes follow, one per settable field, so the list need not grow on the way. A new
    // settable field needs a push here as well as a read in the reader above, or the set rule
    // would accept it and drop it.
    styles_reserve(out, 8);
    cells_impl::push_given<E>(out, kGridColumnsField, f.columns);
    cells_impl::push_given<E>(out, kGridRowsField, f.rows);
    cells_impl::push_given<E>(out, kGridColumnGutterField, f.column_gutter);
    cells_impl::push_given<E>(out, kGridRowGutterField, f.row_gutter);
    cells_impl::push_given<E>(out, kGridInsetField, f.inset);
    cells_impl::push_given<E>(out, kGridAlignField, f.align);
    cells_impl::push_given<E>(out, kGridFillField, f.fill);
    cells_impl::push_given<E>(out, kGridStrokeField, f.stroke);
    return out;
}

// The cell, the two lines, then the header and the footer.
template <class Fam>
Scope container_scope() {
    Scope scope = cells_impl::early_scope<Fam>();
    // These names are part of the user's language and appear in the hints of wrong_family, such as
    // the one to use table.header; renaming one here would make the hints point to nothing.
    scope_define(scope, "header", Value(Func::element(Fam::Header::kElement)));
    scope_define(scope, "footer", Value(Func::element(Fam::Footer::kElement)));
    return scope;
}

// The type name, the fields the table lists, then the internal ones.
template <class E>
void container_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_(c.elem().type_name);
    content_debug_table_fields(c, s, f);
    // Decided at compile time by whether the family's fields have a summary, so the same template
    // compiles for the family without one.
    if constexpr (requires { content_fields<E>(c).summary; }) {
        s.field("summary", [&] { field_debug(f, content_fields<E>(c).summary); });
    }
    s.field("grid", [&] { field_debug(f, content_fields<E>(c).grid); });
    s.finish();
}

// The innermost property's copy, else the default.
template <class E, class T>
T container_get(const StyleChain& chain, uint8_t id, const T& fallback) {
    // Gives the innermost value whole and folds nothing, so it does not suit fields whose nested
    // rules are merged side by side; the getters built on it below leave out inset and stroke. The
    // copy stays valid after the chain is gone.
    return style_get<T>(chain, E::kElement, id, fallback);
}

} // namespace containers_impl

// The family's container and group operations under its own names for its
// descriptors, and the public functions its header declares.
#define GLYVE_GRID_CONTAINER_GLUE(Fam, prefix)                                                     \
    namespace {                                                                                    \
    SourceResult<Content> prefix##_header_construct(Engine&, Args& args) {                         \
        return containers_impl::group_construct<Fam, Fam::Header>(args);                           \
    }                                                                                              \
    SourceResult<Styles> prefix##_header_set(Engine&, Args& args) {                                \
        return containers_impl::group_set<Fam::Header>(args);                                      \
    }                                                                                              \
    SourceResult<Content> prefix##_footer_construct(Engine&, Args& args) {                         \
        return containers_impl::group_construct<Fam, Fam::Footer>(args);                           \
    }                                                                                              \
    SourceResult<Styles> prefix##_footer_set(Engine&, Args& args) {                                \
        return containers_impl::group_set<Fam::Footer>(args);                                      \
    }                                                                                              \
    SourceResult<Content> prefix##_elem_construct(Engine&, Args& args) {                           \
        return containers_impl::container_construct<Fam>(args);                                    \
    }                                                                                              \
    SourceResult<Styles> prefix##_elem_set(Engine&, Args& args) { return containers_impl::container_set<Fam>(args); } \
    Scope prefix##_elem_scope() { return containers_impl::container_scope<Fam>(); }                \
    void prefix##_elem_debug(const Content& c, DebugFormatter& f) {                                \
        containers_impl::container_debug<Fam::Elem>(c, f);                                         \
    }                                                                                              \
    }                                                                                              \
    SourceResult<GridChildren> args_all_##prefix##_cells_or_lines(Args& args) {                    \
        return containers_impl::args_all_cells_or_lines<Fam>(args);                                \
    }                                                                                              \
    HintedResult<GridChild> prefix##_cell_or_line_from_content(Content content) {                  \
        return containers_impl::cell_or_line_from_content<Fam>(std::move(content));                \
    }                                                                                              \
    SourceResult<GridChildren> prefix##_children_from_args(Args& args) {                           \
        return containers_impl::children_from_args<Fam>(args);                                     \
    }                                                                                              \
    Content prefix##_elem_pack(Fam::Elem::Fields fields) { return content_new<Fam::Elem>(std::move(fields)); } \
    TrackSizings prefix##_get_columns(const StyleChain& chain) {                                   \
        return containers_impl::container_get<Fam::Elem>(chain, kGridColumnsField, track_sizings_default()); \
    }                                                                                              \
    TrackSizings prefix##_get_rows(const StyleChain& chain) {                                      \
        return containers_impl::container_get<Fam::Elem>(chain, kGridRowsField, track_sizings_default()); \
    }                                                                                              \
    TrackSizings prefix##_get_column_gutter(const StyleChain& chain) {                             \
        return containers_impl::container_get<Fam::Elem>(chain, kGridColumnGutterField, track_sizings_default()); \
    }                                                                                              \
    TrackSizings prefix##_get_row_gutter(const StyleChain& chain) {                                \
        return containers_impl::container_get<Fam::Elem>(chain, kGridRowGutterField, track_sizings_default()); \
    }                                                                                              \
    CellAlignSetting prefix##_get_align(const StyleChain& chain) {                                 \
        return containers_impl::container_get<Fam::Elem>(chain, kGridAlignField, cell_align_default()); \
    }                                                                                              \
    CellFillSetting prefix##_get_fill(const StyleChain& chain) {                                   \
        return containers_impl::container_get<Fam::Elem>(chain, kGridFillField, cell_fill_default()); \
    }

} // namespace glyve
