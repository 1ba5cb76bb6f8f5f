#pragma once
// The element-field glue of an optional text (none or a string), such as
// the alternative descriptions of equations and figures: its value form and
// the input its setter accepts. Include it from an element's .cpp only.

#include <optional>

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

inline Value field_into_value(const std::optional<Str>& v) { return v ? Value(*v) : Value::none(); }
template <>
struct FieldInput<std::optional<Str>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str)});
    }
};

} // namespace glyve
