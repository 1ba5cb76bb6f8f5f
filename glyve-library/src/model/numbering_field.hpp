#pragma once
// The element-field glue of a numbering and of an optional one (none, a
// pattern or a function), shared by every element whose field table holds one: its hash,
// equality, value form and the input its setter accepts. Include it from an
// element's .cpp only.

#include <optional>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/model/numbering.hpp"

namespace glyve {

inline void field_hash(Sip13Hasher128& h, const Numbering& v) { v.hash(h); }
inline bool field_eq(const Numbering& a, const Numbering& b) { return a == b; }
// A numbering that cannot be none (lists, footnotes).
inline Value field_into_value(const Numbering& v) { return numbering_into_value(v); }
template <>
struct FieldInput<Numbering> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Func)); }
};
// Its style-property glue (enum.cpp).
void property_debug(DebugFormatter& f, const Numbering& v);
void property_hash(Sip13Hasher128& h, const Numbering& v);
inline Value field_into_value(const std::optional<Numbering>& v) {
    return v ? numbering_into_value(*v) : Value::none();
}
template <>
struct FieldInput<std::optional<Numbering>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str),
                                CastInfo::of_kind(ValueKind::Func)});
    }
};

} // namespace glyve
