/*
 * Carries the inset, align, fill and stroke settings of tables and grids from a script value to
 * the result for one cell. A setting is a variant whose index has a fixed meaning throughout: 0 a
 * single value, 1 a function of the cell position, 2 an array picked by column. Values are cast
 * into it, pushed as style properties, folded along the style chain for inset and stroke, and
 * resolved at (x, y). Strokes need one step more: `resolve_cell_stroke_setting_lengths` has to run
 * before `resolve_cell_stroke_setting`. The templates hold the logic for the three forms, and
 * callers supply what differs per field.
 */
#include "glyve-library/src/layout/grid/cell_setting.hpp"

#include <mutex>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/grid/grid_casts.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"

namespace glyve {

namespace {

CastInfo kind_info(ValueKind k) { return CastInfo::of_kind(k); }

// Builds the info on first use; `call_once` makes concurrent first callers wait, so the slot is
// filled when it is read below. The object is never deleted, which keeps the returned reference
// valid to the end of the program. Each caller needs its own flag and slot.
template <class F>
const CastInfo& cast_info_once(std::once_flag& once, const CastInfo*& slot, F&& build) {
    std::call_once(once, [&] { slot = new CastInfo(build()); });
    return *slot;
}

// A function kept unexamined, an array item by item, a single value by the
// field's own cast, else the field's cast error.
template <class T, class Single, class Accepts>
HintedResult<CellSetting<T>> cell_setting_from(Value value, Single&& single, Accepts&& accepts, const CastInfo& info) {
    // The function is not called here; what it returns is cast only when `resolve_setting_at`
    // calls it for a cell.
    if (value.is(ValueKind::Func)) return CellSetting<T>(std::in_place_index<1>, value.func());
    if (value.is(ValueKind::Array)) {
        CowVec<T> items;
        items.reserve(value.array().size());
        // The first item that fails to cast fails the whole array with its own error. Items skip
        // the `accepts` test and go straight to the single cast.
        for (const Value& item : value.array()) items.push_back(TRY(single(item)));
        return CellSetting<T>(std::in_place_index<2>, std::move(items));
    }
    // The test comes before the cast so that an unsuitable value gets the error below, whose info
    // also lists arrays and functions, which the single cast knows nothing of. The value is moved
    // only once it has been accepted.
    if (accepts(value)) return CellSetting<T>(std::in_place_index<0>, TRY(single(std::move(value))));
    return err(cast_info_error(info, value));
}

// The inverse of the cast: a single value goes out bare, not as an array of one, so the form
// survives the way back.
template <class T, class One>
Value setting_into_value(const CellSetting<T>& setting, One&& one) {
    if (const auto* single = std::get_if<0>(&setting)) return one(*single);
    if (const auto* f = std::get_if<1>(&setting)) return Value(*f);
    const CowVec<T>& entries = std::get<2>(setting);
    Array items;
    items.reserve(entries.size());
    for (const T& entry : entries) items.push_back(one(entry));
    return Value::from_array(std::move(items));
}

// Settings of different forms are unequal even where they would resolve alike: a single value and
// an array holding just that value differ.
template <class T, class Eq>
bool setting_eq(const CellSetting<T>& a, const CellSetting<T>& b, Eq&& eq) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<0>(&a)) return eq(*x, std::get<0>(b));
    if (const auto* x = std::get_if<1>(&a)) return func_eq(*x, std::get<1>(b));
    const CowVec<T>& x = std::get<2>(a);
    const CowVec<T>& y = std::get<2>(b);
    // A shortcut for copies of one array; the entries need no comparison when the storage is the
    // same.
    if (x.shares_storage_with(y)) return true;
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!eq(x[i], y[i])) return false;
    }
    return true;
}

template <class T, class Write>
void setting_debug(DebugFormatter& f, const CellSetting<T>& v, Write&& write) {
    if (const auto* single = std::get_if<0>(&v)) {
        f.tuple("Value").entry([&] { write(*single); }).finish();
    } else if (const auto* fn = std::get_if<1>(&v)) {
        f.tuple("Func").entry([&] { debug_func(*fn, f); }).finish();
    } else {
        f.tuple("Array").entry([&] {
            auto list = f.list();
            for (const T& entry : std::get<2>(v)) list.entry([&] { write(entry); });
            list.finish();
        }).finish();
    }
}

// The form's index goes first and an array adds its length, so a single value and an array of one
// hash apart, in step with `setting_eq`.
template <class T, class Words>
void setting_hash(Sip13Hasher128& h, const CellSetting<T>& v, Words&& words) {
    h.write_u64(v.index());
    if (const auto* single = std::get_if<0>(&v)) {
        words(*single);
    } else if (const auto* fn = std::get_if<1>(&v)) {
        func_hash(*fn, h);
    } else {
        const CowVec<T>& entries = std::get<2>(v);
        h.write_len(entries.size());
        for (const T& entry : entries) words(entry);
    }
}

// Appends one property at the end of the list, which a reader walking backwards meets first. T
// must be exactly the setting type, because the typed read in `table_grid_get_folded_stroke` finds
// no other.
template <class T>
void push_property(Styles& styles, const Element& elem, uint8_t field_id, T setting) {
    styles.push_back(
        StyleEntry(Style(Property{&elem, field_id, PropertyValue::of<T>(std::move(setting)), Span::detached()})));
}

// The counterpart of `cast_info_once` for default settings, with the same lifetime. It takes a
// plain function pointer, so the builders must be lambdas without captures, and callers name T
// because it can't be deduced from a lambda.
template <class T>
const T& built_once(std::once_flag& once, const T*& slot, T (*build)()) {
    std::call_once(once, [&] { slot = new T(build()); });
    return *slot;
}

// Judges by kind alone; whether a dictionary has usable entries is left to the cast that follows,
// which may still fail.
bool accepts_inset(const Value& v) {
    return v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative) || v.is(ValueKind::Dict);
}

bool accepts_align(const Value& v) { return v.is(ValueKind::Auto) || Cast<Alignment>::castable(v); }

// None belongs here because it is a fill value of its own, meaning no paint, and not a missing
// setting.
bool accepts_fill(const Value& v) {
    return v.is(ValueKind::None) || v.is(ValueKind::Color) || v.is(ValueKind::Gradient) || v.is(ValueKind::Tiling);
}

bool accepts_stroke(const Value& v) {
    switch (v.kind()) {
    case ValueKind::None:
    case ValueKind::Length:
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling:
    case ValueKind::Dict: return true;
    // A finished stroke value has no case above, so it is recognised by asking `stroke_of` for it.
    default: return stroke_of(v) != nullptr;
    }
}

Value smart_alignment_value(const Smart<Alignment>& a) {
    return a.is_auto() ? Value::auto_() : alignment_into_value(a.get());
}

Value option_paint_value(const std::optional<Paint>& p) { return p ? p->value() : Value::none(); }

void debug_smart_alignment(DebugFormatter& f, const Smart<Alignment>& a) {
    if (a.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { property_debug(f, a.get()); }).finish();
}

// The chain is folded first, default included, and the element's own setting then goes on top as
// the innermost layer. Swapping the two arguments of the last fold would let outer styles win over
// the element.
template <class Fallback>
CellInsetSetting inset_resolve(const std::optional<CellInsetSetting>& own, const StyleChain& chain, const Element& elem,
                               const Fallback& fallback) {
    CellInsetSetting folded = table_grid_get_folded_inset(chain, elem, fallback);
    if (!own) return folded;
    return fold_cell_inset_setting(*own, folded);
}

// The one shape of the four resolutions: only the function form's cast
// differs, and the array form's default.
template <class T, class Cast>
SourceResult<T> resolve_setting_at(const CellSetting<T>& setting, Engine& engine, const StyleChain& chain,
                                   std::size_t x, std::size_t y, Cast&& cast, T empty) {
    if (const T* single = std::get_if<0>(&setting)) return T(*single);
    if (const Func* func = std::get_if<1>(&setting)) {
        // The function runs in a context made from this chain, so it sees the styles given by the
        // caller.
        const Context context(std::nullopt, chain);
        // An error raised inside the function is passed on as it is; only a result of the wrong
        // type gets its position from the function, below.
        Value out = TRY(call_cell_setting_func(*func, engine, Tracked<Context>(context), x, y));
        HintedResult<T> cast_out = cast(std::move(out));
        if (!cast_out) return err(hinted_error_at(func->span(), std::move(cast_out).error()));
        return std::move(cast_out).value();
    }
    const CowVec<T>& entries = std::get<2>(setting);
    // An empty array gives the caller's default, and returning here also avoids taking a remainder
    // by zero.
    if (entries.empty()) return empty;
    // Entries repeat across the columns and the row plays no part: with three entries, column 4
    // takes entry 4 % 3 = 1 in every row.
    return T(entries[x % entries.size()]);
}

// Sides sharing one stroke share its resolution too.
AbsStrokeSides resolve_stroke_sides_once(StrokeSides sides, const StyleChain& chain) {
    AbsStrokeSides out;
    // The last stroke seen and its result. Four sides sharing one stroke resolve it once and share
    // one result, while strokes A, A, B, A resolve three times, since only the latest is
    // remembered.
    const StrokeBox<Stroke>* last_in = nullptr;
    OptSharedStroke<AbsStroke> last_out;
    auto side = [&](StrokeSide& in, AbsStrokeSide& slot) {
        // Three states are kept apart: an absent side stays absent, a present null stays the
        // stroke none, and an actual stroke is resolved.
        if (!in) return;
        if (!*in) {
            slot = OptSharedStroke<AbsStroke>();
            return;
        }
        // Comparing addresses is sound because `sides` is held by value, so no stroke in it is
        // released and its address reused during the call.
        if (in->get() != last_in) {
            last_in = in->get();
            last_out = resolve_shared_stroke(*in, chain);
        }
        slot = last_out;
    };
    side(sides.left, out.left);
    side(sides.top, out.top);
    side(sides.right, out.right);
    side(sides.bottom, out.bottom);
    return out;
}

// Same order as `inset_resolve`: chain and default first, the element's own setting innermost.
CellStrokeSetting stroke_resolve(const std::optional<CellStrokeSetting>& own, const StyleChain& chain,
                                 const Element& elem, const CellStrokeSetting& fallback) {
    CellStrokeSetting folded = table_grid_get_folded_stroke(chain, elem, fallback);
    if (!own) return folded;
    return fold_cell_stroke_setting(*own, folded);
}

} // namespace

// The union feeds the error message of the cast. Relative stands for lengths and ratios too, all
// of which `accepts_inset` takes.
const CastInfo& cell_inset_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    return cast_info_once(once, info, [] {
        return cast_info_union({kind_info(ValueKind::Relative), kind_info(ValueKind::Dict), kind_info(ValueKind::Array),
                                kind_info(ValueKind::Func)});
    });
}

// The info must follow the forms taken by `accepts_align` plus array and function, or the error
// would list the wrong choices.
const CastInfo& cell_align_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    return cast_info_once(once, info, [] {
        return cast_info_union({Cast<Alignment>::info(), kind_info(ValueKind::Auto), kind_info(ValueKind::Array),
                                kind_info(ValueKind::Func)});
    });
}

const CastInfo& cell_fill_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    return cast_info_once(once, info, [] {
        return cast_info_union({kind_info(ValueKind::Color), kind_info(ValueKind::Gradient), kind_info(ValueKind::Tiling),
                                kind_info(ValueKind::None), kind_info(ValueKind::Array), kind_info(ValueKind::Func)});
    });
}

const CastInfo& cell_stroke_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    return cast_info_once(once, info, [] {
        // Extends what a plain stroke input accepts by the two forms that only a cell setting has.
        return cast_info_union({stroke_input_cast_info(), kind_info(ValueKind::Array), kind_info(ValueKind::Func)});
    });
}

HintedResult<CellInsetSetting> cell_inset_setting_from_value(Value value) {
    return cell_setting_from<Sides<Rel>>(std::move(value), cast_sides_rel, accepts_inset, cell_inset_cast_info());
}
HintedResult<CellAlignSetting> cell_align_setting_from_value(Value value) {
    return cell_setting_from<Smart<Alignment>>(std::move(value), cast_smart_alignment, accepts_align,
                                               cell_align_cast_info());
}
HintedResult<CellFillSetting> cell_fill_setting_from_value(Value value) {
    return cell_setting_from<std::optional<Paint>>(std::move(value), cast_option_paint, accepts_fill,
                                                   cell_fill_cast_info());
}
// The element type here is a whole set of sides, so each array item describes all four sides of
// the cells in its column, not one side.
HintedResult<CellStrokeSetting> cell_stroke_setting_from_value(Value value) {
    return cell_setting_from<StrokeSides>(std::move(value), stroke_sides_from_value, accepts_stroke,
                                          cell_stroke_cast_info());
}

SourceResult<std::optional<CellInsetSetting>> named_cell_inset_arg(Args& args) {
    return args_named_with<CellInsetSetting>(args, "inset", cell_inset_setting_from_value);
}
SourceResult<std::optional<CellAlignSetting>> named_cell_align_arg(Args& args) {
    return args_named_with<CellAlignSetting>(args, "align", cell_align_setting_from_value);
}
SourceResult<std::optional<CellFillSetting>> named_cell_fill_arg(Args& args) {
    return args_named_with<CellFillSetting>(args, "fill", cell_fill_setting_from_value);
}
SourceResult<std::optional<CellStrokeSetting>> named_cell_stroke_arg(Args& args) {
    return args_named_with<CellStrokeSetting>(args, "stroke", cell_stroke_setting_from_value);
}

Value cell_inset_setting_into_value(const CellInsetSetting& setting) {
    return setting_into_value(setting, sides_rel_into_value);
}
Value cell_align_setting_into_value(const CellAlignSetting& setting) {
    return setting_into_value(setting, smart_alignment_value);
}
Value cell_fill_setting_into_value(const CellFillSetting& setting) {
    return setting_into_value(setting, option_paint_value);
}
// Taken by value so that a single set of sides can be moved into its conversion; array entries are
// reached through a const reference and go through the general path.
Value cell_stroke_setting_into_value(CellStrokeSetting setting) {
    if (auto* single = std::get_if<0>(&setting)) return stroke_sides_into_value(std::move(*single));
    return setting_into_value(setting, [](const StrokeSides& sides) { return stroke_sides_into_value(sides); });
}

CellStrokeSetting clone_cell_stroke_setting(const CellStrokeSetting& setting) { return setting; }

bool cell_inset_setting_eq(const CellInsetSetting& a, const CellInsetSetting& b) {
    return setting_eq(a, b, [](const Sides<Rel>& x, const Sides<Rel>& y) { return x == y; });
}
bool cell_align_setting_eq(const CellAlignSetting& a, const CellAlignSetting& b) {
    return setting_eq(a, b, [](const Smart<Alignment>& x, const Smart<Alignment>& y) { return x == y; });
}
bool cell_fill_setting_eq(const CellFillSetting& a, const CellFillSetting& b) {
    return setting_eq(a, b, [](const std::optional<Paint>& x, const std::optional<Paint>& y) {
        // Two absent paints are equal and an absent one differs from any present one; `paint_eq`
        // is reached only with both there.
        if (!x || !y) return x.has_value() == y.has_value();
        return paint_eq(*x, *y);
    });
}
bool cell_stroke_setting_eq(const CellStrokeSetting& a, const CellStrokeSetting& b) {
    return setting_eq(a, b, [](const StrokeSides& x, const StrokeSides& y) { return stroke_sides_eq(x, y); });
}

// Tables and grids use the same field numbers, so the element alone tells their properties apart.
// Pushing with the wrong `kElement` would style the other element without any error.
void table_style_push_inset(Styles& styles, CellInsetSetting setting) {
    push_property(styles, TableElem::kElement, kGridInsetField, std::move(setting));
}
void table_style_push_align(Styles& styles, CellAlignSetting setting) {
    push_property(styles, TableElem::kElement, kGridAlignField, std::move(setting));
}
void table_style_push_fill(Styles& styles, CellFillSetting setting) {
    push_property(styles, TableElem::kElement, kGridFillField, std::move(setting));
}
void table_style_push_stroke(Styles& styles, CellStrokeSetting setting) {
    push_property(styles, TableElem::kElement, kGridStrokeField, std::move(setting));
}
void grid_style_push_inset(Styles& styles, CellInsetSetting setting) {
    push_property(styles, GridElem::kElement, kGridInsetField, std::move(setting));
}
void grid_style_push_align(Styles& styles, CellAlignSetting setting) {
    push_property(styles, GridElem::kElement, kGridAlignField, std::move(setting));
}
void grid_style_push_fill(Styles& styles, CellFillSetting setting) {
    push_property(styles, GridElem::kElement, kGridFillField, std::move(setting));
}
void grid_style_push_stroke(Styles& styles, CellStrokeSetting setting) {
    push_property(styles, GridElem::kElement, kGridStrokeField, std::move(setting));
}

CellInsetSetting fold_cell_inset_setting(CellInsetSetting inner, const CellInsetSetting& outer) {
    auto* in = std::get_if<0>(&inner);
    const auto* out = std::get_if<0>(&outer);
    // Only two single values combine side by side. If either is a function or an array, the inner
    // setting stands whole: an inset function inside a 5pt style stays just the function.
    if (in && out) *in = Fold<Sides<Rel>>::fold(*in, *out);
    return inner;
}

// Follows the same rule as the inset fold, but merges the outer sides into the inner ones in
// place.
CellStrokeSetting fold_cell_stroke_setting(CellStrokeSetting inner, const CellStrokeSetting& outer) {
    auto* in = std::get_if<0>(&inner);
    const auto* out = std::get_if<0>(&outer);
    if (in && out) fold_cell_stroke_sides_in_place(*in, *out);
    return inner;
}

CellInsetSetting table_grid_get_folded_inset(const StyleChain& chain, const Element& elem,
                                             const CellInsetSetting& fallback) {
    return style_get_folded<CellInsetSetting>(chain, elem, kGridInsetField, fallback);
}

// The fold of `style_get_folded` over `Fold<CellStrokeSetting>`, walked
// with one accumulator of sides folded in place: every table read passes
// here, and moving whole settings from fold to fold cost more than the
// folds. Once the innermost match is a function or an array nothing outside
// it counts, so the walk ends there.
CellStrokeSetting table_grid_get_folded_stroke(const StyleChain& chain, const Element& elem,
                                               const CellStrokeSetting& fallback) {
    std::optional<StrokeSides> acc;
    for (const StyleChain* link = &chain; link; link = link->outer) {
        // Within a link the later entry is the inner one, hence the walk from the back. Testing
        // before decrementing keeps the unsigned index from wrapping and skips an empty link.
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            // Elements are compared by address, so this works only with the one `kElement` object
            // the property was pushed with.
            if (p.element != &elem || p.field_id != kGridStrokeField) continue;
            const CellStrokeSetting* typed = p.value.get_if<CellStrokeSetting>();
            // This call must not come back for a mismatched value, as the lines below rely on
            // `typed` not being null.
            if (!typed) detail::property_type_mismatch(elem, kGridStrokeField, p.value);
            const StrokeSides* sides = std::get_if<0>(typed);
            // The first match found is the innermost and decides the form. A function or an array
            // is returned at once; sides start the accumulator, and from then on a function or
            // array further out adds nothing while the walk goes on.
            if (!acc) {
                if (!sides) return *typed;
                acc = *sides;
            } else if (sides) {
                fold_cell_stroke_sides_in_place(*acc, *sides);
            }
        }
    }
    // Nothing in the chain set the field, so the default is returned whole, whatever its form.
    if (!acc) return fallback;
    // The default takes part as the outermost layer, so it must be folded after the walk and not
    // before it.
    if (const StrokeSides* sides = std::get_if<0>(&fallback)) fold_cell_stroke_sides_in_place(*acc, *sides);
    return CellStrokeSetting(std::in_place_index<0>, std::move(*acc));
}

// This and the next three differ only in element and default; the two must belong together, since
// table and grid defaults are not the same.
CellInsetSetting table_inset_resolve(const std::optional<CellInsetSetting>& own, const StyleChain& chain) {
    return inset_resolve(own, chain, TableElem::kElement, table_inset_default());
}
CellInsetSetting grid_inset_resolve(const std::optional<CellInsetSetting>& own, const StyleChain& chain) {
    return inset_resolve(own, chain, GridElem::kElement, grid_inset_default());
}
CellStrokeSetting table_stroke_resolve(const std::optional<CellStrokeSetting>& own, const StyleChain& chain) {
    return stroke_resolve(own, chain, TableElem::kElement, table_stroke_default());
}
CellStrokeSetting grid_stroke_resolve(const std::optional<CellStrokeSetting>& own, const StyleChain& chain) {
    return stroke_resolve(own, chain, GridElem::kElement, grid_stroke_default());
}

// Passes the position as two positional integers, column first. The arguments carry the function's
// own span, because they have no place in the source themselves.
SourceResult<Value> call_cell_setting_func(const Func& func, Engine& engine, Tracked<Context> context, std::size_t x,
                                           std::size_t y) {
    const Span span = func.span();
    Args args;
    args.span = span;
    args.items.push_back(Arg{std::nullopt, Value::integer(static_cast<int64_t>(x)), span, span});
    args.items.push_back(Arg{std::nullopt, Value::integer(static_cast<int64_t>(y)), span, span});
    return func_call(func, engine, context, std::move(args));
}

// Turns relative stroke lengths into absolute ones ahead of the cells, so a single value or an
// array is resolved once and not again for every cell.
ResolvedCellStrokeSetting resolve_cell_stroke_setting_lengths(CellStrokeSetting setting, const StyleChain& chain) {
    if (StrokeSides* sides = std::get_if<0>(&setting)) {
        return ResolvedCellStrokeSetting(std::in_place_index<0>, resolve_stroke_sides_once(std::move(*sides), chain));
    }
    // A function has nothing to resolve yet; its results are resolved one by one in
    // `resolve_cell_stroke_setting`.
    if (Func* func = std::get_if<1>(&setting)) return ResolvedCellStrokeSetting(std::in_place_index<1>, std::move(*func));
    CowVec<AbsStrokeSides> entries;
    const CowVec<StrokeSides>& given = std::get<2>(setting);
    entries.reserve(given.size());
    // Order and count of the entries must be kept, as the later pick by column depends on both.
    for (const StrokeSides& sides : given) entries.push_back(resolve_stroke_sides_once(sides, chain));
    return ResolvedCellStrokeSetting(std::in_place_index<2>, std::move(entries));
}

// An empty array gives no paint, the same result as the single value none.
SourceResult<std::optional<Paint>> resolve_cell_fill_setting(const CellFillSetting& setting, Engine& engine,
                                                             const StyleChain& chain, std::size_t x, std::size_t y) {
    return resolve_setting_at(setting, engine, chain, x, y, cast_option_paint, std::optional<Paint>());
}
SourceResult<Smart<Alignment>> resolve_cell_align_setting(const CellAlignSetting& setting, Engine& engine,
                                                          const StyleChain& chain, std::size_t x, std::size_t y) {
    // An empty array leaves the alignment on auto.
    return resolve_setting_at(setting, engine, chain, x, y, cast_smart_alignment, Smart<Alignment>::auto_());
}
SourceResult<Sides<Rel>> resolve_cell_inset_setting(const CellInsetSetting& setting, Engine& engine,
                                                    const StyleChain& chain, std::size_t x, std::size_t y) {
    return resolve_setting_at(setting, engine, chain, x, y, cast_sides_rel, Sides<Rel>{});
}
SourceResult<AbsStrokeSides> resolve_cell_stroke_setting(const ResolvedCellStrokeSetting& setting, Engine& engine,
                                                         const StyleChain& chain, std::size_t x, std::size_t y) {
    // Only the function form runs this cast. Its result is fresh from the script, so it is cast to
    // sides and then resolved against the chain, to match the absolute strokes the other two forms
    // already hold.
    return resolve_setting_at(setting, engine, chain, x, y, [&](Value v) -> HintedResult<AbsStrokeSides> {
        return resolve_stroke_sides_once(TRY(stroke_sides_from_value(std::move(v))), chain);
    }, AbsStrokeSides{});
}

const CellInsetSetting& table_inset_default() {
    static std::once_flag once;
    static const CellInsetSetting* value = nullptr;
    return built_once<CellInsetSetting>(once, value, [] {
        // 5pt on every side, with no ratio and no part that depends on the font size.
        return CellInsetSetting(std::in_place_index<0>,
                                Sides<Rel>::splat(Rel{Ratio::zero(), Length{Abs::pt(5.0), Em::zero()}}));
    });
}
const CellInsetSetting& grid_inset_default() {
    static std::once_flag once;
    static const CellInsetSetting* value = nullptr;
    // Without a value given, the sides are value-initialised, in contrast to the table's 5pt.
    return built_once<CellInsetSetting>(once, value, [] { return CellInsetSetting(std::in_place_index<0>); });
}
const CellAlignSetting& cell_align_default() {
    static std::once_flag once;
    static const CellAlignSetting* value = nullptr;
    return built_once<CellAlignSetting>(once, value,
                                        [] { return CellAlignSetting(std::in_place_index<0>, Smart<Alignment>::auto_()); });
}
const CellFillSetting& cell_fill_default() {
    static std::once_flag once;
    static const CellFillSetting* value = nullptr;
    return built_once<CellFillSetting>(once, value, [] { return CellFillSetting(std::in_place_index<0>); });
}
const CellStrokeSetting& table_stroke_default() {
    static std::once_flag once;
    static const CellStrokeSetting* value = nullptr;
    return built_once<CellStrokeSetting>(once, value, [] {
        // All four sides point to one default stroke, so `resolve_stroke_sides_once` resolves it a
        // single time for the whole set.
        return CellStrokeSetting(std::in_place_index<0>, StrokeSides::splat(share_stroke(Stroke{})));
    });
}
const CellStrokeSetting& grid_stroke_default() {
    static std::once_flag once;
    static const CellStrokeSetting* value = nullptr;
    // No stroke is put into the sides here, so unlike a table, a grid has lines only where a style
    // or the element itself asks for them.
    return built_once<CellStrokeSetting>(once, value, [] { return CellStrokeSetting(std::in_place_index<0>); });
}

void property_debug(DebugFormatter& f, const CellInsetSetting& v) {
    setting_debug(f, v, [&](const Sides<Rel>& s) { debug_sides_rel(s, f); });
}
void property_hash(Sip13Hasher128& h, const CellInsetSetting& v) {
    setting_hash(h, v, [&](const Sides<Rel>& s) { sides_rel_hash(s, h); });
}
void property_debug(DebugFormatter& f, const CellAlignSetting& v) {
    setting_debug(f, v, [&](const Smart<Alignment>& a) { debug_smart_alignment(f, a); });
}
void property_hash(Sip13Hasher128& h, const CellAlignSetting& v) {
    setting_hash(h, v, [&](const Smart<Alignment>& a) {
        // The word in front tells auto from a custom alignment; auto then adds nothing further.
        h.write_u64(a.is_custom() ? 1 : 0);
        if (a.is_custom()) property_hash(h, a.get());
    });
}
void property_debug(DebugFormatter& f, const CellFillSetting& v) {
    setting_debug(f, v, [&](const std::optional<Paint>& p) { property_debug(f, p); });
}
void property_hash(Sip13Hasher128& h, const CellFillSetting& v) {
    setting_hash(h, v, [&](const std::optional<Paint>& p) { property_hash(h, p); });
}
void property_debug(DebugFormatter& f, const CellStrokeSetting& v) {
    setting_debug(f, v, [&](const StrokeSides& s) { debug_stroke_sides(s, f); });
}
// Part of a pair with `cell_stroke_setting_eq`: settings that compare equal there need to hash
// alike here, so a change to one calls for a look at the other.
void property_hash(Sip13Hasher128& h, const CellStrokeSetting& v) {
    setting_hash(h, v, [&](const StrokeSides& s) { stroke_sides_hash(s, h); });
}

} // namespace glyve
