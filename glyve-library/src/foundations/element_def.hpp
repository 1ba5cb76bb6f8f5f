#pragma once
// Declaring element types. Included by the .cpp that defines an element and
// by the header that declares it (only the first macro there).
//
// An element lists its fields once, each entry naming the element type, the
// field, its C++ type, its flags and its documentation:
//
//     #define GLYVE_SEQUENCE_FIELDS(F)
//         F(SequenceElem, children, ContentList, kFieldPositional | kFieldRequired, "The elements.")
//     (one entry per line, each line continued with a backslash)
//
//     struct SequenceElem {                                  // header
//         GLYVE_ELEMENT_FIELDS(GLYVE_SEQUENCE_FIELDS)
//         static const Element kElement;
//     };
//
//     GLYVE_ELEMENT_IMPL(SequenceElem, GLYVE_SEQUENCE_FIELDS)   // .cpp
//     constinit const Element SequenceElem::kElement = element_descriptor<SequenceElem>({
//         .name = "sequence", .title = "Sequence", ...,  .repr = &sequence_repr});
//
// From the list come the field struct, the `ElementField` table, `field_id`
// and the data hash (every field in declaration order). `element_descriptor`
// fills every operation slot left empty with its default: drop and clone of
// the block (the field struct's destructor and copy constructor), the field
// table's accessors, an empty `set` and `scope`, no capabilities, the generic
// Debug form, field-wise equality and the generic representation.
//
// Define an operation before the descriptor that names it (a declaration is
// not enough): completing the descriptor compares the operation's address
// with null at compile time, which sanitizer builds fold only for functions
// already defined.
//
// An external parameter is read only by the constructor and the set rule
// (the block's `spacing`, which stands for `above` and `below`): it has a
// table entry, so later fields keep their indices, but no member, no field
// id and trivial operations (never held, equal, not hashed). Its entry is
// written `F##_EXTERNAL(...)` in the list, its C++ type giving the accepted
// input; an `ExternalDefault<E, T>` specialisation gives its default:
//
//     F##_EXTERNAL(BlockElem, spacing, Smart<Spacing>, 0, "The spacing around the block.")
//
// A style-only field is settable but never held by an instance (the page's
// fields): its entry, `F##_STYLE(...)`, has the eight operations and an id,
// but no member; "is set" is always false, the own value none, equality
// true, and both styled reads read the chain alone. The element describes
// each such field in a nested struct of `StyleOnlyFields<E>` named after
// it, with `kName` (the markup name, which may hold hyphens), `kId`,
// `kFolded` and `default_value()`:
//
//     template <> struct StyleOnlyFields<PageElem> {
//         struct width { static constexpr uint8_t kId = 1; ... };
//     };
//
// An internal field is written only by the engine (a table cell's kind for
// tagged output): its entry, `F##_INTERNAL(...)`, gives a member but no
// table entry and no name, so markup can neither name nor set it and the
// field dictionary never shows it. Internal fields come last in the list;
// they are hashed after the others, cloned with the block, and compared and
// printed by the operations `GLYVE_ELEMENT_INTERNALS` adds (after the
// element's `GLYVE_ELEMENT_IMPL`), which `element_descriptor` then uses for
// equality and the Debug form unless the element gives its own:
//
//     F##_INTERNAL(TableCell, kind, Smart<CellKind>, 0, "The cell's kind.")
//
// A field's C++ type decides how it is hashed, compared, turned into a value
// and described (`field_hash`, `field_eq`, `field_into_value`,
// `field_input`); a field type that is optional (not required) is a
// `std::optional`, whose absence means the instance holds no value. Types
// with commas need an alias first.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

// Field value traits for the field types of the elements defined so far;
// later element types add overloads beside their own types.
inline void field_hash(Sip13Hasher128& h, const Str& v) { h.write_str(v.view()); }
inline void field_hash(Sip13Hasher128& h, const Content& v) { content_hash(v, h); }
inline void field_hash(Sip13Hasher128& h, const ContentList& v) {
    h.write_len(v.size());
    if (v.size() >= kLongContentList) {
        content_hash_long_list(v.as_span(), h);
        return;
    }
    for (const Content& c : v) content_hash(c, h);
}
inline void field_hash(Sip13Hasher128& h, const Styles& v) { styles_hash(v, h); }
inline void field_hash(Sip13Hasher128& h, const Rel& v) { v.hash(h); }
inline void field_hash(Sip13Hasher128& h, int64_t v) { h.write_u64(static_cast<uint64_t>(v)); }
inline void field_hash(Sip13Hasher128& h, Label v) { h.write_u64(v.raw()); }
inline void field_hash(Sip13Hasher128& h, bool v) { h.write_bool(v); }
inline void field_hash(Sip13Hasher128& h, Usize v) { h.write_u64(v.value); }
inline void field_hash(Sip13Hasher128& h, PositiveUsize v) { h.write_u64(v.value); }
template <class T>
void field_hash(Sip13Hasher128& h, const std::optional<T>& v) {
    h.write_u64(v ? 1 : 0);
    if (v) field_hash(h, *v);
}

inline bool field_eq(const Str& a, const Str& b) { return a == b; }
inline bool field_eq(const Content& a, const Content& b) { return content_eq(a, b); }
inline bool field_eq(const ContentList& a, const ContentList& b) {
    if (a.shares_storage_with(b)) return true;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!content_eq(a[i], b[i])) return false;
    }
    return true;
}
inline bool field_eq(const Styles& a, const Styles& b) { return styles_eq(a, b); }
inline bool field_eq(const Rel& a, const Rel& b) { return a == b; }
inline bool field_eq(bool a, bool b) { return a == b; }
inline bool field_eq(int64_t a, int64_t b) { return a == b; }
inline bool field_eq(Label a, Label b) { return a == b; }
inline bool field_eq(Usize a, Usize b) { return a.value == b.value; }
inline bool field_eq(PositiveUsize a, PositiveUsize b) { return a.value == b.value; }
template <class T>
bool field_eq(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || field_eq(*a, *b);
}

inline Value field_into_value(const Str& v) { return Value(v); }
inline Value field_into_value(const Content& v) { return Value(v); }
inline Value field_into_value(const ContentList& v) {
    Array items;
    items.reserve(v.size());
    for (const Content& c : v) items.push_back(Value(c));
    return Value::from_array(std::move(items));
}
inline Value field_into_value(const Styles& v) { return Value::from_styles(v); }
inline Value field_into_value(const Rel& v) { return Value(v); }
inline Value field_into_value(bool v) { return Value::boolean(v); }
inline Value field_into_value(int64_t v) { return Value::integer(v); }
inline Value field_into_value(Label v) { return Value(v); }
inline Value field_into_value(Usize v) { return Value::integer(static_cast<int64_t>(v.value)); }
inline Value field_into_value(PositiveUsize v) { return Value::integer(static_cast<int64_t>(v.value)); }

template <class T>
struct FieldInput;
template <>
struct FieldInput<Str> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Str)); }
};
template <>
struct FieldInput<Content> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Content)); }
};
template <>
struct FieldInput<ContentList> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Array)); }
};
template <>
struct FieldInput<Styles> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Styles)); }
};
template <>
struct FieldInput<Rel> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Relative)); }
};
template <>
struct FieldInput<bool> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Bool)); }
};
template <>
struct FieldInput<int64_t> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Int)); }
};
template <>
struct FieldInput<Label> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Label)); }
};
template <>
struct FieldInput<Usize> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};
template <>
struct FieldInput<PositiveUsize> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};
template <class T>
struct FieldInput<std::optional<T>> {
    static CastInfo input() { return FieldInput<T>::input(); }
};

// The constructor of an element whose construction the casting layer has
// not built yet: the ordinary error "{name} constructor: not available yet".
SourceResult<Content> element_construct_pending(const Element& elem, Args& args);
// The generic Debug form of an element (its name and fields).
void content_debug_fields(const Content& content, DebugFormatter& f);
// The same form under the element's type name ("ParElem { .. }").
void content_debug_type_fields(const Content& content, DebugFormatter& f);
// Its fields from the table, written into an open struct shape.
void content_debug_table_fields(const Content& content, DebugFormatter::Shape& s, DebugFormatter& f);

// How a settable field reads the style chain. An element opts a field in
// by specialising this for the field's member, before its
// `GLYVE_ELEMENT_IMPL`:
//
//     template <>
//     struct FieldStyle<&AlignElem::Fields::alignment> {
//         static constexpr bool kEnabled = true;
//         static constexpr uint8_t kId = 0;        // the field's index
//         static constexpr bool kFolded = true;    // through Fold<T>
//         static Alignment default_value() { ... }
//     };
//
// Its reads are then the real ones: the instance's own value (folded onto
// the chain's for a folded field), else the innermost property of the
// field's type (every level folded for a folded field), else the default;
// materialisation writes the chain's value into an instance that holds none,
// on a unique copy with its hash cleared. Fields not opted in keep the
// stand-ins: own value only, nothing from styles, no materialisation.
template <auto Member>
struct FieldStyle {
    static constexpr bool kEnabled = false;
};

template <class E>
struct StyleOnlyFields;

// The default of an element's external parameters of type T, when it has
// one: `static Value value()`.
template <class E, class T>
struct ExternalDefault {
    static constexpr bool kEnabled = false;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The chain's value of an opted-in field.
template <class E, class U, class Spec>
U field_from_styles(const StyleChain& chain) {
    if constexpr (Spec::kFolded) return style_get_folded<U>(chain, E::kElement, Spec::kId, Spec::default_value());
    else return style_get<U>(chain, E::kElement, Spec::kId, Spec::default_value());
}

// The accessors of one settable field read through the chain.
template <class E, class U, std::optional<U> E::Fields::*Member>
struct StyledFieldOps {
    using Spec = FieldStyle<Member>;
    static const std::optional<U>& of(const Content& c) { return content_fields<E>(c).*Member; }
    static Value default_value() { return field_into_value(Spec::default_value()); }
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain& chain) {
        const std::optional<U>& own = of(c);
        if (!own) return field_into_value(field_from_styles<E, U, Spec>(chain));
        if constexpr (Spec::kFolded) return field_into_value(Fold<U>::fold(*own, field_from_styles<E, U, Spec>(chain)));
        else return field_into_value(*own);
    }
    static std::optional<Value> get_from_styles(const StyleChain& chain) {
        return field_into_value(field_from_styles<E, U, Spec>(chain));
    }
    static void materialize(Content& c, const StyleChain& chain) {
        if (of(c)) return;
        content_fields_mut<E>(c).*Member = field_from_styles<E, U, Spec>(chain);
    }
};

// The accessors of one stored field.
template <class E, class T, T E::Fields::*Member>
struct FieldOps {
    static const T& of(const Content& c) { return content_fields<E>(c).*Member; }
    static bool has(const Content& c) {
        if constexpr (IsOptional<T>::value) return of(c).has_value();
        else return true;
    }
    static std::optional<Value> get(const Content& c) {
        if constexpr (IsOptional<T>::value) {
            const T& v = of(c);
            if (!v) return std::nullopt;
            return field_into_value(*v);
        } else {
            return field_into_value(of(c));
        }
    }
    static std::optional<Value> get_with_styles(const Content& c, const StyleChain&) { return get(c); }
    static std::optional<Value> get_from_styles(const StyleChain&) { return std::nullopt; }
    static void materialize(Content&, const StyleChain&) {}
    static bool eq(const Content& a, const Content& b) { return field_eq(of(a), of(b)); }
    static CastInfo input() { return FieldInput<T>::input(); }
};

// The parts every kind of field entry shares: its names, whether it is
// positional, and the operations of `Ops`.
template <class Ops>
constexpr ElementField field_entry_with(std::string_view name, std::string_view docs, std::string_view qualified,
                                        unsigned flags, std::string_view path) {
    ElementField f;
    f.name = name;
    f.docs = docs;
    f.definition_path = path;
    f.qualified_name = qualified;
    f.positional = (flags & kFieldPositional) != 0;
    f.input = &Ops::input;
    f.has = &Ops::has;
    f.get = &Ops::get;
    f.get_with_styles = &Ops::get_with_styles;
    f.get_from_styles = &Ops::get_from_styles;
    f.materialize = &Ops::materialize;
    f.eq = &Ops::eq;
    return f;
}

template <class E, class T, T E::Fields::*Member>
constexpr ElementField field_entry(std::string_view name, std::string_view docs, std::string_view qualified,
                                   unsigned flags, std::string_view path) {
    ElementField f = field_entry_with<FieldOps<E, T, Member>>(name, docs, qualified, flags, path);
    f.variadic = (flags & kFieldVariadic) != 0;
    f.required = (flags & kFieldRequired) != 0;
    f.settable = (flags & kFieldSettable) != 0;
    f.synthesized = (flags & kFieldSynthesized) != 0;
    if constexpr (FieldStyle<Member>::kEnabled) {
        using Styled = StyledFieldOps<E, typename T::value_type, Member>;
        f.default_value = &Styled::default_value;
        f.get_with_styles = &Styled::get_with_styles;
        f.get_from_styles = &Styled::get_from_styles;
        f.materialize = &Styled::materialize;
    }
    return f;
}

// The trivial operations of an external parameter.
template <class E, class T>
struct ExternalFieldOps {
    static bool has(const Content&) { return false; }
    static std::optional<Value> get(const Content&) { return std::nullopt; }
    static std::optional<Value> get_with_styles(const Content&, const StyleChain&) { return std::nullopt; }
    static std::optional<Value> get_from_styles(const StyleChain&) { return std::nullopt; }
    static void materialize(Content&, const StyleChain&) {}
    static bool eq(const Content&, const Content&) { return true; }
    static CastInfo input() { return FieldInput<T>::input(); }
};

template <class E, class T>
constexpr ElementField external_field_entry(std::string_view name, std::string_view docs, std::string_view qualified,
                                            unsigned flags, std::string_view path) {
    ElementField f = field_entry_with<ExternalFieldOps<E, T>>(name, docs, qualified, flags, path);
    if constexpr (ExternalDefault<E, T>::kEnabled) f.default_value = &ExternalDefault<E, T>::value;
    return f;
}

// The operations of a style-only field of type T described by `Spec`.
template <class E, class T, class Spec>
struct StyleOnlyFieldOps {
    static T from_styles(const StyleChain& chain) {
        if constexpr (Spec::kFolded) return style_get_folded<T>(chain, E::kElement, Spec::kId, Spec::default_value());
        else return style_get<T>(chain, E::kElement, Spec::kId, Spec::default_value());
    }
    static Value default_value() { return field_into_value(Spec::default_value()); }
    static bool has(const Content&) { return false; }
    static std::optional<Value> get(const Content&) { return std::nullopt; }
    static std::optional<Value> get_with_styles(const Content&, const StyleChain& chain) {
        return field_into_value(from_styles(chain));
    }
    static std::optional<Value> get_from_styles(const StyleChain& chain) { return field_into_value(from_styles(chain)); }
    static void materialize(Content&, const StyleChain&) {}
    static bool eq(const Content&, const Content&) { return true; }
    static CastInfo input() { return FieldInput<T>::input(); }
};

template <class E, class T, class Spec>
constexpr ElementField style_field_entry(std::string_view name, std::string_view docs, std::string_view qualified,
                                         unsigned flags, std::string_view path) {
    using Ops = StyleOnlyFieldOps<E, T, Spec>;
    ElementField f = field_entry_with<Ops>(name, docs, qualified, flags, path);
    f.settable = true;
    f.default_value = &Ops::default_value;
    return f;
}

// Default operations, instantiated once per element type.
template <class E>
struct ElementDefaults {
    using Fields = typename E::Fields;

    static void drop(BlockHeader* block) noexcept { delete static_cast<Block<Fields>*>(block); }
    static Content clone(const Content& c) {
        const auto* block = static_cast<const Block<Fields>*>(c.block_for_element());
        return Content(new Block<Fields>(*block), c.elem_ptr(), c.span());
    }
    static SourceResult<Content> construct(Engine&, Args& args) { return element_construct_pending(E::kElement, args); }
    static SourceResult<Styles> set(Engine&, Args&) { return Styles(); }
    static Scope scope() { return Scope(); }
    static const void* capability(CapabilityId) { return nullptr; }
    static ElementStore& store() {
        static ElementStore s;
        return s;
    }
};

} // namespace detail

template <class E>
struct ElementImpl;

namespace detail {
// A field's markup name: its C++ name with each underscore written as a
// hyphen (`number_align` is "number-align"), kept in static storage.
template <std::size_t N>
struct FieldMarkupName {
    char text[N] = {};
    constexpr FieldMarkupName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i] == '_' ? '-' : name[i];
    }
};
template <FieldMarkupName Name>
inline constexpr FieldMarkupName kFieldMarkupName = Name;
} // namespace detail

#define GLYVE_FIELD_MARKUP_NAME(name)                                                              \
    std::string_view(::glyve::detail::kFieldMarkupName<::glyve::detail::FieldMarkupName(#name)>.text, sizeof(#name) - 1)
#define GLYVE_FIELD_ENTRY(E, name, type, flags, docs)                                              \
    ::glyve::detail::field_entry<E, type, &E::Fields::name>(GLYVE_FIELD_MARKUP_NAME(name), docs, #E "::" #name, \
                                                            flags, __FILE__),
#define GLYVE_FIELD_NAME(E, name, type, flags, docs) GLYVE_FIELD_MARKUP_NAME(name),
#define GLYVE_FIELD_HASH(E, name, type, flags, docs) field_hash(h, f.name);
#define GLYVE_FIELD_ENTRY_EXTERNAL(E, name, type, flags, docs)                                     \
    ::glyve::detail::external_field_entry<E, type>(#name, docs, #E "::" #name, flags, __FILE__),
// No id: the empty name is never looked up.
#define GLYVE_FIELD_NAME_EXTERNAL(E, name, type, flags, docs) std::string_view(),
#define GLYVE_FIELD_HASH_EXTERNAL(E, name, type, flags, docs)
#define GLYVE_FIELD_ENTRY_STYLE(E, name, type, flags, docs)                                        \
    ::glyve::detail::style_field_entry<E, type, typename ::glyve::StyleOnlyFields<E>::name>(       \
        ::glyve::StyleOnlyFields<E>::name::kName, docs, #E "::" #name, flags, __FILE__),
#define GLYVE_FIELD_NAME_STYLE(E, name, type, flags, docs) ::glyve::StyleOnlyFields<E>::name::kName,
#define GLYVE_FIELD_HASH_STYLE(E, name, type, flags, docs)
#define GLYVE_FIELD_ENTRY_INTERNAL(E, name, type, flags, docs)
#define GLYVE_FIELD_NAME_INTERNAL(E, name, type, flags, docs)
#define GLYVE_FIELD_HASH_INTERNAL(E, name, type, flags, docs) field_hash(h, f.name);
// What `GLYVE_ELEMENT_INTERNALS` expands per entry: only internal fields
// take part.
#define GLYVE_FIELD_INTERNAL_EQ(E, name, type, flags, docs)
#define GLYVE_FIELD_INTERNAL_EQ_EXTERNAL(E, name, type, flags, docs)
#define GLYVE_FIELD_INTERNAL_EQ_STYLE(E, name, type, flags, docs)
#define GLYVE_FIELD_INTERNAL_EQ_INTERNAL(E, name, type, flags, docs)                               \
    if (!field_eq(x.name, y.name)) return false;
#define GLYVE_FIELD_INTERNAL_DEBUG(E, name, type, flags, docs)
#define GLYVE_FIELD_INTERNAL_DEBUG_EXTERNAL(E, name, type, flags, docs)
#define GLYVE_FIELD_INTERNAL_DEBUG_STYLE(E, name, type, flags, docs)
#define GLYVE_FIELD_INTERNAL_DEBUG_INTERNAL(E, name, type, flags, docs)                            \
    s.field(#name, [&] { field_debug(f, x.name); });

#define GLYVE_ELEMENT_IMPL(E, LIST)                                                                \
    template <>                                                                                    \
    struct ElementImpl<E> {                                                                        \
        static constexpr ElementField kTable[] = {LIST(GLYVE_FIELD_ENTRY) ElementField{}};         \
        static constexpr std::string_view kNames[] = {LIST(GLYVE_FIELD_NAME) std::string_view()};  \
        static constexpr std::span<const ElementField> fields() {                                  \
            return std::span<const ElementField>(kTable, std::size(kTable) - 1);                   \
        }                                                                                          \
        static std::optional<uint8_t> field_id(std::string_view name) {                            \
            for (std::size_t i = 0; i + 1 < std::size(kNames); ++i) {                              \
                if (!kNames[i].empty() && kNames[i] == name) return static_cast<uint8_t>(i);       \
            }                                                                                      \
            return std::nullopt;                                                                   \
        }                                                                                          \
        static Hash128 hash(const Content& c) {                                                    \
            Sip13Hasher128 h;                                                                      \
            [[maybe_unused]] const E::Fields& f = content_fields<E>(c);                            \
            LIST(GLYVE_FIELD_HASH)                                                                 \
            return h.finish128();                                                                  \
        }                                                                                          \
    };

// The equality and Debug form of an element with internal fields: the
// table's fields as the generic operations treat them, then the internal
// ones.
template <class E>
struct ElementInternals {
    static constexpr bool kEnabled = false;
};

#define GLYVE_ELEMENT_INTERNALS(E, LIST)                                                           \
    template <>                                                                                    \
    struct ElementInternals<E> {                                                                   \
        static constexpr bool kEnabled = true;                                                     \
        static bool eq(const Content& a, const Content& b) {                                       \
            for (const ElementField& field : ElementImpl<E>::fields()) {                           \
                if (!field.eq(a, b)) return false;                                                 \
            }                                                                                      \
            [[maybe_unused]] const E::Fields& x = content_fields<E>(a);                            \
            [[maybe_unused]] const E::Fields& y = content_fields<E>(b);                            \
            LIST(GLYVE_FIELD_INTERNAL_EQ)                                                          \
            return true;                                                                           \
        }                                                                                          \
        static void debug(const Content& c, DebugFormatter& f) {                                   \
            auto s = f.struct_(c.elem().title);                                                    \
            content_debug_table_fields(c, s, f);                                                   \
            [[maybe_unused]] const E::Fields& x = content_fields<E>(c);                            \
            LIST(GLYVE_FIELD_INTERNAL_DEBUG)                                                       \
            s.finish();                                                                            \
        }                                                                                          \
    };

// Completes a descriptor: the field table and every empty slot.
template <class E>
constexpr Element element_descriptor(Element e) {
    using Impl = ElementImpl<E>;
    using D = detail::ElementDefaults<E>;
    // The internals' Debug form is set in its own branch: a null check on a
    // template's address is not a constant expression in sanitizer builds.
    if constexpr (ElementInternals<E>::kEnabled) {
        if (!e.eq) e.eq = &ElementInternals<E>::eq;
        if (!e.debug) e.debug = &ElementInternals<E>::debug;
    } else {
        if (!e.debug) e.debug = &content_debug_fields;
    }
    e.fields = Impl::fields();
    if (!e.field_id) e.field_id = &Impl::field_id;
    if (!e.construct) e.construct = &D::construct;
    if (!e.set) e.set = &D::set;
    if (!e.scope) e.scope = &D::scope;
    if (!e.capability) e.capability = &D::capability;
    if (!e.drop) e.drop = &D::drop;
    if (!e.clone) e.clone = &D::clone;
    if (!e.hash) e.hash = &Impl::hash;
    if (!e.store) e.store = &D::store;
    return e;
}

// An element whose fields exist before its own work: markup can neither build
// nor set it ("not available yet"). The two entries are set after the
// defaults instead of being handed to `element_descriptor`, whose null checks
// on a template's address are not constant expressions under every set of
// flags (the sanitizer builds refuse them).
template <class E>
constexpr Element placeholder_element_descriptor(Element e) {
    e = element_descriptor<E>(e);
    e.construct = &detail::PlaceholderElemOps<E>::construct;
    e.set = &detail::PlaceholderElemOps<E>::set;
    return e;
}

// An element that only built-in rules make: its constructor is the shared
// refusal (`element_construct_internal`), set after the defaults for the
// same reason as above (its address is another file's).
template <class E>
constexpr Element internal_element_descriptor(Element e) {
    e = element_descriptor<E>(e);
    e.construct = &element_construct_internal;
    return e;
}

} // namespace glyve
