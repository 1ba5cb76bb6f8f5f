#pragma once
// `Element`: the static descriptor of one element type, and `ElementField`,
// one entry of its field table. Descriptors are read-only tables of function
// pointers and live for the whole run; the descriptor's address is the
// element's identity. Element types are declared with the macros of
// element_def.hpp, which generate the field table, `field_id` and the
// default drop, clone, hash, equality and representation operations from
// one list of fields.
//
// Field id 255 never indexes the table: wherever a field id names the label
// of an element, 255 stands for it and its name is "label".

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/lang.hpp"

namespace glyve {

class CastInfo;
class Args;
class Scope;
class DebugFormatter;
struct StyleChain;
struct Engine;

inline constexpr uint8_t kLabelFieldId = 255;

// Field flags, for the field lists of element_def.hpp.
inline constexpr unsigned kFieldPositional = 1;
inline constexpr unsigned kFieldVariadic = 2;
inline constexpr unsigned kFieldRequired = 4;
inline constexpr unsigned kFieldSettable = 8;
inline constexpr unsigned kFieldSynthesized = 16;

using ContentList = CowVec<Content>;

// The field struct of an element, from its field list (element_def.hpp).
#define GLYVE_FIELD_MEMBER(E, name, type, flags, docs) type name;
// An external parameter (element_def.hpp) has no member.
#define GLYVE_FIELD_MEMBER_EXTERNAL(E, name, type, flags, docs)
// Nor has a style-only field (element_def.hpp).
#define GLYVE_FIELD_MEMBER_STYLE(E, name, type, flags, docs)
// An internal field (element_def.hpp) is a member like any other.
#define GLYVE_FIELD_MEMBER_INTERNAL(E, name, type, flags, docs) type name;
#define GLYVE_ELEMENT_FIELDS(LIST)                                                                 \
    struct Fields {                                                                                \
        LIST(GLYVE_FIELD_MEMBER)                                                                   \
    };

// A 128-bit identity of an engine interface an element may implement.
using CapabilityId = Hash128;

struct ElementField {
    std::string_view name;
    std::string_view docs;
    std::string_view definition_path;
    std::string_view qualified_name;
    bool positional = false;
    bool variadic = false;
    bool required = false;
    bool settable = false;
    bool synthesized = false;
    CastInfo (*input)() = nullptr;
    // Present only for settable fields.
    Value (*default_value)() = nullptr;
    bool (*has)(const Content&) = nullptr;
    std::optional<Value> (*get)(const Content&) = nullptr;
    std::optional<Value> (*get_with_styles)(const Content&, const StyleChain&) = nullptr;
    std::optional<Value> (*get_from_styles)(const StyleChain&) = nullptr;
    void (*materialize)(Content&, const StyleChain&) = nullptr;
    bool (*eq)(const Content&, const Content&) = nullptr;
};

// Members of an element computed on first use and kept: the scope built
// from the descriptor's `scope` operation.
struct ElementStore {
    std::once_flag scope_once;
    const Scope* scope = nullptr;
    // `element_identity_hash`'s digest of the names, made on first use.
    HashSlot128 identity;
};

struct Element {
    std::string_view name;
    std::string_view title;
    std::string_view docs;
    std::string_view definition_path;
    std::string_view type_name;
    std::span<const std::string_view> keywords;
    std::span<const ElementField> fields;

    // 1-13: the operations, in slot order.
    std::optional<uint8_t> (*field_id)(std::string_view name) = nullptr;
    SourceResult<Content> (*construct)(Engine& engine, Args& args) = nullptr;
    SourceResult<Styles> (*set)(Engine& engine, Args& args) = nullptr;
    std::string_view (*local_name)(const Lang& lang, std::optional<Region> region) = nullptr; // optional
    Scope (*scope)() = nullptr;
    const void* (*capability)(CapabilityId id) = nullptr;
    void (*drop)(BlockHeader* block) noexcept = nullptr;
    Content (*clone)(const Content& content) = nullptr;
    Hash128 (*hash)(const Content& content) = nullptr;
    void (*debug)(const Content& content, DebugFormatter& f) = nullptr;
    bool (*eq)(const Content& a, const Content& b) = nullptr;   // optional
    Str (*repr)(const Content& content) = nullptr;             // optional
    ElementStore& (*store)() = nullptr;
};

// The constructor of the internal elements that only built-in rules make:
// every call fails with "cannot be constructed manually" at the call's span
// and leaves the arguments in place.
SourceResult<Content> element_construct_internal(Engine& engine, Args& args);

// The name of field `id` ("label" for 255, "internal" past the table).
std::string_view element_field_name(const Element& elem, uint8_t id) noexcept;
// The element's scope, built once.
const Scope& element_scope(const Element& elem);
// Writes the element's identity into a hash: a digest of its markup name
// and its type's name. Equality compares descriptor addresses, but a hash never may: the
// address moves from one run of the process to the next, and locations are
// drawn from these hashes.
void element_identity_hash(const Element& elem, Sip13Hasher128& h) noexcept;

// Typed access for code that knows the element type E (a struct with a
// `Fields` struct and a static descriptor `kElement`).
template <class E>
bool content_is(const Content& c) noexcept {
    return c.elem_ptr() == &E::kElement;
}

template <class E>
const typename E::Fields& content_fields(const Content& c) noexcept {
    GLV_ASSERT(content_is<E>(c), "content read as the wrong element");
    return static_cast<const Block<typename E::Fields>*>(c.block_for_element())->fields;
}

// The fields for writing: makes the block unique and clears its data hash.
template <class E>
typename E::Fields& content_fields_mut(Content& c) {
    GLV_ASSERT(content_is<E>(c), "content written as the wrong element");
    BlockHeader& header = content_make_unique(c);
    header.data_hash.clear();
    return static_cast<Block<typename E::Fields>*>(&header)->fields;
}

// A new instance of E with the given fields.
template <class E>
Content content_new(typename E::Fields fields, Span span = Span::detached()) {
    auto* block = new Block<typename E::Fields>(std::move(fields));
    return Content(block, &E::kElement, span);
}

} // namespace glyve
