#pragma once
// The field operations of a settable field stored as `std::optional<T>`:
// an instance's own value, else the innermost style property of the same
// element and field, else the field's default. Shared by the text elements
// whose settable fields read through the chain (line break, smart quote,
// small capitals).

#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve::detail {

template <class E, class T, std::optional<T> E::Fields::*Member, uint8_t Id, T (*Default)(),
          Value (*Into)(const T&), CastInfo (*Input)()>
struct SettableFieldOps {
    static const std::optional<T>& of(const Content& c) { return content_fields<E>(c).*Member; }
    static T in(const StyleChain& styles) { return style_get<T>(styles, E::kElement, Id, Default()); }
    static CastInfo input() { return Input(); }
    static Value default_value() { return Into(Default()); }
    static bool has(const Content& c) { return of(c).has_value(); }
    static std::optional<Value> get(const Content& c) {
        if (!of(c)) return std::nullopt;
        return Into(*of(c));
    }
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain& styles) {
        return Into(of(c) ? *of(c) : in(styles));
    }
    static std::optional<Value> get_from_styles(const StyleChain& styles) { return Into(in(styles)); }
    static void materialize(Content& c, const StyleChain& styles) {
        if (!of(c)) content_fields_mut<E>(c).*Member = in(styles);
    }
    static bool eq(const Content& a, const Content& b) { return field_eq(of(a), of(b)); }

    static constexpr ElementField entry(std::string_view name, std::string_view docs, std::string_view qualified,
                                        std::string_view path) {
        ElementField f;
        f.name = name;
        f.docs = docs;
        f.definition_path = path;
        f.qualified_name = qualified;
        f.settable = true;
        f.input = &input;
        f.default_value = &default_value;
        f.has = &has;
        f.get = &get;
        f.get_with_styles = &get_with_styles;
        f.get_from_styles = &get_from_styles;
        f.materialize = &materialize;
        f.eq = &eq;
        return f;
    }
};

inline bool false_default() { return false; }
inline bool true_default() { return true; }
inline Value bool_into_value(const bool& v) { return Value::boolean(v); }
inline CastInfo bool_input() { return CastInfo::of_kind(ValueKind::Bool); }

// Debug of one optional field: None, or Some around `write()`.
template <class T, class F>
void debug_optional_field(DebugFormatter::Shape& s, DebugFormatter& f, std::string_view name,
                          const std::optional<T>& v, F&& write) {
    s.field(name, [&] {
        if (!v) {
            f.write("None");
            return;
        }
        f.tuple("Some").entry([&] { write(*v); }).finish();
    });
}
inline void debug_bool_field(DebugFormatter::Shape& s, DebugFormatter& f, std::string_view name,
                             const std::optional<bool>& v) {
    debug_optional_field(s, f, name, v, [&](bool b) { f.write(b ? "true" : "false"); });
}

// A settable boolean field with its default.
template <class E, std::optional<bool> E::Fields::*Member, uint8_t Id, bool (*Default)()>
using SettableBoolOps = SettableFieldOps<E, bool, Member, Id, Default, &bool_into_value, &bool_input>;

} // namespace glyve::detail
