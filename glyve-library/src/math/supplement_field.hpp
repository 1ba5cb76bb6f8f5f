#pragma once
// The element-field glue of a supplement setting (auto, none, content or a
// function), shared by every element whose field table holds one: its hash,
// equality (content by value, functions by identity), value form and the
// input its setter accepts. Include it from an element's .cpp only.

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/model/supplement.hpp"

namespace glyve {

inline void field_hash(Sip13Hasher128& h, const SupplementSetting& v) { property_hash(h, v); }
inline bool field_eq(const SupplementSetting& a, const SupplementSetting& b) {
    if (a.is_auto() || b.is_auto()) return a.is_auto() == b.is_auto();
    const std::optional<Supplement>& x = a.get();
    const std::optional<Supplement>& y = b.get();
    if (!x || !y) return x.has_value() == y.has_value();
    if (x->index() != y->index()) return false;
    if (const Content* c = std::get_if<Content>(&*x)) return content_eq(*c, std::get<Content>(*y));
    return func_eq(std::get<Func>(*x), std::get<Func>(*y));
}
inline Value field_into_value(const SupplementSetting& v) { return supplement_setting_into_value(v); }
template <>
struct FieldInput<SupplementSetting> {
    static CastInfo input() { return supplement_setting_input(); }
};

} // namespace glyve
