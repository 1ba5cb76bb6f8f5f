/*
 * Turns cell and line field names into the numbers that style properties carry, and supplies the
 * hash, equality, value and debug functions of the types stored in those fields. The functions are
 * overloads picked by argument type, so generic element code can call one name for whatever a
 * field holds. Hashing has to follow equality: two values that compare equal must feed the hasher
 * the same words. The folded stroke reads and the inset cast at the top are what the table and
 * grid glue calls when it resolves or parses a cell or line.
 */
#include "glyve-library/src/layout/grid/cells.hpp"

#include <array>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/layout/fold.hpp"

namespace glyve {

namespace {

// The position in the array is the result, so the order of the names is the numbering. A linear
// scan is enough for at most ten names, and the index fits a uint8_t. An unknown name gives
// nullopt.
template <std::size_t N>
std::optional<uint8_t> cells_index_of(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<uint8_t>(i);
    }
    return std::nullopt;
}

// Must keep the order of GLYVE_CELL_FIELDS and agree with the field constants: "inset" stands at
// index 5 and "stroke" at 8, the values of kCellInsetField and kCellStrokeField. Moving a name
// would make a lookup by name answer with another field's number.
constexpr std::array<std::string_view, 10> kCellFieldNames = {"body",  "x",     "y",    "colspan", "rowspan",
                                                              "inset", "align", "fill", "stroke",  "breakable"};
// The two line lists differ just in their first name, so "stroke" is 3 in both and
// kGridLineStrokeField serves either kind of line.
constexpr std::array<std::string_view, 5> kHLineFieldNames = {"y", "start", "end", "stroke", "position"};
constexpr std::array<std::string_view, 5> kVLineFieldNames = {"x", "start", "end", "stroke", "position"};

// Indexed by the number of the HeaderScope enumerator, so the order must stay that of the enum.
constexpr std::string_view kHeaderScopeDebug[] = {"Both", "Column", "Row"};

// Auto is absent because cast_smart_sides_rel settles it before asking here.
bool cells_accepts_inset(const Value& v) {
    return v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative) || v.is(ValueKind::Dict);
}

} // namespace

std::optional<uint8_t> cell_field_id(std::string_view name) { return cells_index_of(kCellFieldNames, name); }
std::optional<uint8_t> hline_field_id(std::string_view name) { return cells_index_of(kHLineFieldNames, name); }
std::optional<uint8_t> vline_field_id(std::string_view name) { return cells_index_of(kVLineFieldNames, name); }

const StrokeSides& cell_stroke_default() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const StrokeSides value{};
    return value;
}

StrokeSides style_get_folded_cell_stroke(const StyleChain& chain, const Element& cell, const StrokeSides& fallback) {
    // The number and the type must match what cell_set pushes: field 8 holding a StrokeSides.
    return style_get_folded<StrokeSides>(chain, cell, kCellStrokeField, fallback);
}

OptSharedStroke<Stroke> style_get_folded_line_stroke(const StyleChain& chain, const Element& line,
                                                     const OptSharedStroke<Stroke>& fallback) {
    return style_get_folded<OptSharedStroke<Stroke>>(chain, line, kGridLineStrokeField, fallback);
}

// Auto is taken first, since the kind check below would refuse it. A kind outside the accepted
// four fails with an error that lists the expected input; the rest goes to cast_sides_rel, whose
// own failure TRY hands to the caller. Passing the kind check therefore does not yet mean success.
HintedResult<CellInset> cast_smart_sides_rel(Value value) {
    if (value.is(ValueKind::Auto)) return CellInset::auto_();
    if (!cells_accepts_inset(value)) return err(cast_info_error(FieldInput<CellInset>::input(), value));
    return CellInset::custom(TRY(cast_sides_rel(std::move(value))));
}

void field_hash(Sip13Hasher128& h, Usize v) { h.write_u64(v.value); }
bool field_eq(Usize a, Usize b) { return a.value == b.value; }
Value field_into_value(Usize v) { return Value::integer(static_cast<int64_t>(v.value)); }
void property_debug(DebugFormatter& f, Usize v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, Usize v) { h.write_u64(v.value); }
void field_hash(Sip13Hasher128& h, PositiveUsize v) { h.write_u64(v.value); }
bool field_eq(PositiveUsize a, PositiveUsize b) { return a.value == b.value; }
Value field_into_value(PositiveUsize v) { return Value::integer(static_cast<int64_t>(v.value)); }

// A marker word comes before the number, so auto and a custom zero stay apart: auto feeds 0,
// custom 0 feeds 1 then 0, custom 3 feeds 1 then 3.
void field_hash(Sip13Hasher128& h, const Smart<std::size_t>& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) h.write_u64(v.get());
}
bool field_eq(const Smart<std::size_t>& a, const Smart<std::size_t>& b) { return a == b; }
Value field_into_value(const Smart<std::size_t>& v) {
    return v.is_auto() ? Value::auto_() : Value::integer(static_cast<int64_t>(v.get()));
}
void property_debug(DebugFormatter& f, const Smart<std::size_t>& v) {
    debug_smart(v, f, [&](std::size_t n) { f.write(std::to_string(n)); });
}
void property_hash(Sip13Hasher128& h, const Smart<std::size_t>& v) { field_hash(h, v); }

Value field_into_value(const std::optional<PositiveUsize>& v) { return v ? field_into_value(*v) : Value::none(); }
void property_debug(DebugFormatter& f, const std::optional<PositiveUsize>& v) {
    debug_option(v, f, [&](PositiveUsize n) { property_debug(f, n); });
}
void property_hash(Sip13Hasher128& h, const std::optional<PositiveUsize>& v) { field_hash(h, v); }

// The same marker scheme as for Smart<std::size_t>; the sides are hashed just when they exist,
// because get() has nothing to give for auto.
void field_hash(Sip13Hasher128& h, const CellInset& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) sides_rel_hash(v.get(), h);
}
bool field_eq(const CellInset& a, const CellInset& b) { return a == b; }
Value field_into_value(const CellInset& v) { return v.is_auto() ? Value::auto_() : sides_rel_into_value(v.get()); }
// Names the kinds shown when a cast fails. The kind check also lets plain lengths and ratios
// through, besides the relative length and dictionary listed here.
CastInfo FieldInput<CellInset>::input() {
    return cast_info_union(
        {CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Dict), CastInfo::of_kind(ValueKind::Auto)});
}
void property_debug(DebugFormatter& f, const CellInset& v) {
    debug_smart(v, f, [&](const Sides<Rel>& s) { debug_sides_rel(s, f); });
}
void property_hash(Sip13Hasher128& h, const CellInset& v) { field_hash(h, v); }

void field_hash(Sip13Hasher128& h, const StrokeSides& v) { stroke_sides_hash(v, h); }
bool field_eq(const StrokeSides& a, const StrokeSides& b) { return stroke_sides_eq(a, b); }
Value field_into_value(const StrokeSides& v) { return stroke_sides_into_value(v); }

// Here the field hash forwards to the property hash, the reverse of the CellInset pair above.
void field_hash(Sip13Hasher128& h, const OptSharedStroke<Stroke>& v) { property_hash(h, v); }
bool field_eq(const OptSharedStroke<Stroke>& a, const OptSharedStroke<Stroke>& b) { return opt_stroke_eq(a, b); }
Value field_into_value(const OptSharedStroke<Stroke>& v) { return opt_stroke_into_value(v); }

void field_hash(Sip13Hasher128& h, const Smart<bool>& v) { property_hash(h, v); }
bool field_eq(const Smart<bool>& a, const Smart<bool>& b) { return a == b; }
Value field_into_value(const Smart<bool>& v) { return v.is_auto() ? Value::auto_() : Value::boolean(v.get()); }

void field_hash(Sip13Hasher128& h, OuterHAlignment v) { h.write_u8(static_cast<uint8_t>(v)); }
bool field_eq(OuterHAlignment a, OuterHAlignment b) { return a == b; }
Value field_into_value(OuterHAlignment v) {
    // Indexed by the enumerator's number, so it must list the alignments in the order
    // OuterHAlignment declares them: number 2 reads back as Right.
    constexpr HAlignment kAs[] = {HAlignment::Start, HAlignment::Left, HAlignment::Right, HAlignment::End};
    return alignment_into_value(Alignment::h(kAs[static_cast<int>(v)]));
}

void field_hash(Sip13Hasher128& h, OuterVAlignment v) { h.write_u8(static_cast<uint8_t>(v)); }
bool field_eq(OuterVAlignment a, OuterVAlignment b) { return a == b; }
Value field_into_value(OuterVAlignment v) {
    return alignment_into_value(Alignment::v(v == OuterVAlignment::Top ? VAlignment::Top : VAlignment::Bottom));
}

// Level and scope are hashed for a header alone, because CellKind's equality ignores them for the
// other tags. A custom header of level 2 and scope Row feeds 1, tag 0, level 2, scope 2; a data
// cell feeds 1 and tag 2. Hashing the level of a footer could give two equal kinds different
// hashes.
void field_hash(Sip13Hasher128& h, const Smart<CellKind>& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (!v.is_custom()) return;
    const CellKind& k = v.get();
    h.write_u8(static_cast<uint8_t>(k.tag));
    if (k.tag == CellKind::Tag::Header) {
        h.write_u64(k.level);
        h.write_u8(static_cast<uint8_t>(k.scope));
    }
}
bool field_eq(const Smart<CellKind>& a, const Smart<CellKind>& b) { return a == b; }

// Unwraps two layers before the kind itself: unset or set, then auto or custom. An unset field and
// one set to auto therefore take different paths.
void field_debug(DebugFormatter& f, const std::optional<Smart<CellKind>>& v) {
    debug_option(v, f, [&](const Smart<CellKind>& kind) {
        debug_smart(kind, f, [&](const CellKind& k) {
            switch (k.tag) {
            case CellKind::Tag::Header: {
                auto t = f.tuple("Header");
                t.entry([&] { f.write(std::to_string(k.level)); });
                t.entry([&] { f.write(kHeaderScopeDebug[static_cast<int>(k.scope)]); });
                t.finish();
                return;
            }
            case CellKind::Tag::Footer: f.write("Footer"); return;
            case CellKind::Tag::Data: f.write("Data"); return;
            }
        });
    });
}

void field_debug(DebugFormatter& f, const std::optional<bool>& v) {
    debug_option(v, f, [&](bool b) { f.write(b ? "true" : "false"); });
}

} // namespace glyve
