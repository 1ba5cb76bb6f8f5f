#pragma once
// What the math data elements share: the three-state field type, the
// math-element marker every one of them answers, and the pieces of their
// Debug texts.
//
// A three-state field (an attachment, a root's index, an annotation) is an
// optional of an optional content: no value means unset, so the field reads
// through the style chain; an empty inner optional is an explicit none,
// which hides any set-rule value; otherwise the content. Its style property
// holds the inner `std::optional<Content>`.
//
// The Debug texts name the element's type and list every field in order: a
// required field as its value, an optional one as "None" when unset and
// "Some(..)" around its value otherwise.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/lr.hpp"

namespace glyve {

using OptionContentField = std::optional<std::optional<Content>>;

// What the math data elements answer for a capability: the marker alone.
inline const void* math_only_capability_of(CapabilityId id) {
    if (id == capability_id<MathOnly>()) return &kCapabilityMarker;
    return nullptr;
}

// The Debug text of a list of content: "[a, b]", or in the pretty form one
// item per line, each followed by a comma.
void content_list_debug_fmt(const ContentList& list, DebugFormatter& f);

inline void math_debug_write(DebugFormatter& f, const Content& v) { debug_content(v, f); }
inline void math_debug_write(DebugFormatter& f, const ContentList& v) { content_list_debug_fmt(v, f); }
inline void math_debug_write(DebugFormatter& f, bool v) { f.write(v ? "true" : "false"); }
inline void math_debug_write(DebugFormatter& f, std::size_t v) { f.write(std::to_string(v)); }
inline void math_debug_write(DebugFormatter& f, const Rel& v) { property_debug(f, v); }
template <class T>
void math_debug_write(DebugFormatter& f, const std::optional<T>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { math_debug_write(f, *v); }).finish();
}
template <class T>
void math_debug_field(DebugFormatter::Shape& s, DebugFormatter& f, std::string_view name, const T& v) {
    s.field(name, [&] { math_debug_write(f, v); });
}

} // namespace glyve

// A file's own capability operation `fn` answering the marker: a descriptor
// may name only a function of its own file (an inline one's address is no
// constant under the sanitizers).
#define GLYVE_MATH_ONLY_CAPABILITY(fn)                                                             \
    namespace {                                                                                    \
    const void* fn(CapabilityId id) { return math_only_capability_of(id); }                        \
    }

// The Debug operation `fn` of element E from its field list, for the .cpp
// that defines E.
#define GLYVE_MATH_DEBUG_FIELD(E, name, type, flags, docs) math_debug_field(s, f, #name, x.name);
#define GLYVE_MATH_ELEM_DEBUG(fn, E, LIST)                                                         \
    void fn(const Content& c, DebugFormatter& f) {                                                 \
        [[maybe_unused]] const E::Fields& x = content_fields<E>(c);                                \
        auto s = f.struct_(E::kElement.type_name);                                                 \
        LIST(GLYVE_MATH_DEBUG_FIELD)                                                               \
        s.finish();                                                                                \
    }
