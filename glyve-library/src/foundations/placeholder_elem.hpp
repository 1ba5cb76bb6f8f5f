#pragma once
// Placeholders for what a later subsystem builds.
//
// Element descriptors: the markup name and type name of an element whose
// subsystem has not landed, so that tables keyed by element identity (the
// built-in show rules) can name it and the library can bind it. The owning
// work grows the descriptor in place (fields, operations); it never makes a
// second one. No instance of a placeholder element can be made: calling it
// or naming it in a set rule answers "{name}: not available yet"; it has no
// fields, an empty scope and no capabilities, so selectors, `where` and
// field lookups treat it like any element without fields.
//
// Native functions: a descriptor with the function's name whose every call
// answers "{name}: not available yet" at the call's span.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve::detail {

// The operations every placeholder descriptor shares; `E` names the error.
template <class E>
struct PlaceholderElemOps {
    static std::optional<uint8_t> field_id(std::string_view) { return std::nullopt; }
    static SourceResult<Content> construct(Engine&, Args& args) {
        SourceResult<Value> out = native_not_available(E::kElement.name, args);
        return err(std::move(out).error());
    }
    static SourceResult<Styles> set(Engine&, Args& args) {
        SourceResult<Value> out = native_not_available(E::kElement.name, args);
        return err(std::move(out).error());
    }
    static Scope scope() { return Scope(); }
    static const void* capability(CapabilityId) { return nullptr; }
    static ElementStore& store() {
        static ElementStore s;
        return s;
    }
};

} // namespace glyve::detail

#define GLYVE_PLACEHOLDER_ELEM_DECL(E)                                                             \
    struct E {                                                                                     \
        static const ::glyve::Element kElement;                                                    \
    };
// `type_name` is the type's name in Debug forms; two elements of different
// subsystems may share it (the text and the math underline).
#define GLYVE_PLACEHOLDER_ELEM_DEF_FULL(E, markup, type, construct_op, scope_op)                  \
    constinit const ::glyve::Element E::kElement{                                                  \
        .name = markup,                                                                            \
        .type_name = type,                                                                         \
        .field_id = &::glyve::detail::PlaceholderElemOps<E>::field_id,                             \
        .construct = construct_op,                                                                 \
        .set = &::glyve::detail::PlaceholderElemOps<E>::set,                                       \
        .scope = scope_op,                                                                         \
        .capability = &::glyve::detail::PlaceholderElemOps<E>::capability,                         \
        .store = &::glyve::detail::PlaceholderElemOps<E>::store,                                   \
    };
#define GLYVE_PLACEHOLDER_ELEM_DEF_WITH(E, markup, type, construct_op)                             \
    GLYVE_PLACEHOLDER_ELEM_DEF_FULL(E, markup, type, construct_op, &::glyve::detail::PlaceholderElemOps<E>::scope)
// A placeholder whose scope already holds what landed before it.
#define GLYVE_PLACEHOLDER_ELEM_DEF_SCOPED(E, markup, scope_op)                                     \
    GLYVE_PLACEHOLDER_ELEM_DEF_FULL(E, markup, #E, &::glyve::detail::PlaceholderElemOps<E>::construct, scope_op)
#define GLYVE_PLACEHOLDER_ELEM_DEF_NAMED(E, markup, type)                                          \
    GLYVE_PLACEHOLDER_ELEM_DEF_WITH(E, markup, type, &::glyve::detail::PlaceholderElemOps<E>::construct)
#define GLYVE_PLACEHOLDER_ELEM_DEF(E, markup) GLYVE_PLACEHOLDER_ELEM_DEF_NAMED(E, markup, #E)
// An internal element that only built-in rules make: calling it answers the
// shared "cannot be constructed manually" (element.hpp), not "not available".
#define GLYVE_PLACEHOLDER_INTERNAL_ELEM_DEF(E, markup)                                             \
    GLYVE_PLACEHOLDER_ELEM_DEF_WITH(E, markup, #E, &::glyve::element_construct_internal)

// A placeholder native function: `accessor()` gives its descriptor.
#define GLYVE_PLACEHOLDER_FUNC_DECL(accessor) const ::glyve::NativeFunc& accessor();
#define GLYVE_PLACEHOLDER_FUNC_DEF(accessor, markup, func_title)                                   \
    namespace {                                                                                    \
    ::glyve::SourceResult<::glyve::Value> accessor##_pending(::glyve::Engine&,                     \
                                                             ::glyve::Tracked<::glyve::Context>,  \
                                                             ::glyve::Args& args) {               \
        return ::glyve::native_not_available(markup, args);                                       \
    }                                                                                              \
    constinit const ::glyve::NativeFunc accessor##_descriptor{                                     \
        .name = markup, .title = func_title, .wrapper = &accessor##_pending};                     \
    }                                                                                              \
    const ::glyve::NativeFunc& accessor() { return accessor##_descriptor; }
