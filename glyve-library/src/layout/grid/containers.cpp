/*
 * Checks header levels given by the user and defines how the stored values of tables and grids are
 * hashed, compared, turned into values and printed, as element fields and as style properties.
 */
#include "glyve-library/src/layout/grid/containers.hpp"

#include "glyve-library/src/foundations/debug.hpp"

namespace glyve {

HintedResult<PositiveU32> header_level_from_value(Value value) {
    if (!value.is(ValueKind::Int)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Int), value));
    const int64_t i = value.as_int();
    // Both bounds are checked on the 64-bit value before it is narrowed: 4294967296 cast first
    // would wrap to 0, a level the type rules out.
    if (i < 1) return err(hinted_from_message("number must be positive"));
    if (i > int64_t{UINT32_MAX}) return err(hinted_from_message("number too large"));
    return PositiveU32{static_cast<uint32_t>(i)};
}

SourceResult<std::optional<PositiveU32>> args_named_u32_level(Args& args) {
    return args_named_with<PositiveU32>(args, "level", header_level_from_value);
}

void field_hash(Sip13Hasher128& h, PositiveU32 v) { h.write_u32(v.value); }
Value field_into_value(PositiveU32 v) { return Value::integer(v.value); }
void property_debug(DebugFormatter& f, PositiveU32 v) { f.write(std::to_string(v.value)); }
void property_hash(Sip13Hasher128& h, PositiveU32 v) { h.write_u32(v.value); }

// Fields and properties share one hash, so a list of sizes hashes alike whether an element or a
// style rule holds it.
void field_hash(Sip13Hasher128& h, const TrackSizings& v) { property_hash(h, v); }
bool field_eq(const TrackSizings& a, const TrackSizings& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

void field_hash(Sip13Hasher128& h, const CellInsetSetting& v) { property_hash(h, v); }
void field_hash(Sip13Hasher128& h, const CellAlignSetting& v) { property_hash(h, v); }
void field_hash(Sip13Hasher128& h, const CellFillSetting& v) { property_hash(h, v); }
void field_hash(Sip13Hasher128& h, const CellStrokeSetting& v) { property_hash(h, v); }

void field_debug(DebugFormatter& f, const std::optional<std::optional<Str>>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    // The outer optional tells whether the field was set, the inner one whether its value is none;
    // a text a prints Some(Some("a")).
    f.tuple("Some")
        .entry([&] {
            if (!*v) f.write("None");
            else f.tuple("Some").entry([&] { f.write_quoted(v->value().view()); }).finish();
        })
        .finish();
}

} // namespace glyve
