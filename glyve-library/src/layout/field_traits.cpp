/*
 * Gives alignments, paints, angles, lengths and directions the hash, equality, value and debug
 * forms that element fields and style properties need, mostly by forwarding to the value's own
 * functions. The auto and none layers are handled here: hashing writes a tag first, and a payload
 * is read only once it is known to be there. Each property hash feeds the hasher the same input as
 * the field hash of its type.
 */
#include "glyve-library/src/layout/field_traits.hpp"

#include <string>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/fold.hpp"

namespace glyve {

void field_hash(Sip13Hasher128& h, Alignment v) { alignment_hash(v, h); }
bool field_eq(Alignment a, Alignment b) { return a == b; }
Value field_into_value(Alignment v) { return alignment_into_value(v); }

void field_hash(Sip13Hasher128& h, const Smart<Alignment>& v) {
    // The tag goes in before the payload: auto writes 0 and stops, a custom alignment writes 1 and
    // then its own hash.
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) alignment_hash(v.get(), h);
}
bool field_eq(const Smart<Alignment>& a, const Smart<Alignment>& b) { return a == b; }
Value field_into_value(const Smart<Alignment>& v) {
    return v.is_auto() ? Value::auto_() : alignment_into_value(v.get());
}
void property_debug(DebugFormatter& f, const Smart<Alignment>& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    auto t = f.tuple("Custom");
    t.entry([&] { alignment_debug(v.get(), f); });
    t.finish();
}
void property_hash(Sip13Hasher128& h, const Smart<Alignment>& v) { field_hash(h, v); }

void field_hash(Sip13Hasher128& h, const Smart<std::optional<Paint>>& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    // The optional adds its own presence word, so the three states stay apart: auto is 0, none is
    // 1 then 0, a paint is 1, 1 and the paint's hash.
    if (v.is_custom()) property_hash(h, v.get());
}
bool field_eq(const Smart<std::optional<Paint>>& a, const Smart<std::optional<Paint>>& b) {
    // Settles each case with an auto side before get() is called: two autos are equal, auto
    // against none or a paint is not.
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    const std::optional<Paint>& x = a.get();
    const std::optional<Paint>& y = b.get();
    // The same test one level down: two nones are equal, none against a paint is not, and past
    // this line both can be dereferenced.
    if (!x || !y) return x.has_value() == y.has_value();
    return paint_eq(*x, *y);
}
Value field_into_value(const Smart<std::optional<Paint>>& v) {
    if (v.is_auto()) return Value::auto_();
    // The arrow goes through the optional to the paint's own value(); a dot would call
    // std::optional's and yield the paint itself.
    return v.get() ? v.get()->value() : Value::none();
}
CastInfo FieldInput<Smart<std::optional<Paint>>>::input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Color), CastInfo::of_kind(ValueKind::Gradient),
                            CastInfo::of_kind(ValueKind::Tiling), CastInfo::of_kind(ValueKind::None),
                            CastInfo::of_kind(ValueKind::Auto)});
}
void property_debug(DebugFormatter& f, const Smart<std::optional<Paint>>& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    // Writes the optional's own form inside, so an explicit none shows as None within Custom and
    // stays distinct from Auto.
    f.tuple("Custom").entry([&] { property_debug(f, v.get()); }).finish();
}
void property_hash(Sip13Hasher128& h, const Smart<std::optional<Paint>>& v) { field_hash(h, v); }

void field_hash(Sip13Hasher128& h, Angle v) { v.hash(h); }
bool field_eq(Angle a, Angle b) { return a == b; }
Value field_into_value(Angle v) { return Value(v); }
void property_debug(DebugFormatter& f, Angle v) { debug_angle(v, f); }
void property_hash(Sip13Hasher128& h, Angle v) { v.hash(h); }

void field_hash(Sip13Hasher128& h, const Length& v) { v.hash(h); }
bool field_eq(const Length& a, const Length& b) { return a == b; }
Value field_into_value(const Length& v) { return Value(v); }

void field_hash(Sip13Hasher128& h, const Smart<Length>& v) {
    h.write_u8(v.is_auto() ? 0 : 1);
    if (v.is_custom()) v.get().hash(h);
}
bool field_eq(const Smart<Length>& a, const Smart<Length>& b) {
    // get() runs only when both sides are custom, as the first test has already ruled out a mixed
    // pair.
    return a.is_auto() == b.is_auto() && (a.is_auto() || a.get() == b.get());
}

// Hashes the numeric value of the direction, so renumbering the directions would change the
// hashes.
void field_hash(Sip13Hasher128& h, Dir v) { h.write_u8(static_cast<uint8_t>(v)); }
bool field_eq(Dir a, Dir b) { return a == b; }
Value field_into_value(Dir v) { return dir_value(v); }
void property_debug(DebugFormatter& f, Dir v) { f.write(dir_debug_name(v)); }
void property_hash(Sip13Hasher128& h, Dir v) { h.write_u8(static_cast<uint8_t>(v)); }

} // namespace glyve
