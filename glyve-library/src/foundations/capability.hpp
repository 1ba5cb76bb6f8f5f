#pragma once
// Element capabilities: engine interfaces an element type may implement,
// asked through the descriptor's `capability` operation with the interface's
// 128-bit identity. The marker capabilities have no operations: an element
// that has one answers a non-null pointer (`kCapabilityMarker`).
//
//   Locatable    the element gets a location during realization and can be
//                found by queries
//   QueryExempt  the element is located but never found by queries
//   LabelTransparent
//                a label written after the element passes over it to the
//                content before it
//   MathOnly     the element belongs in formulas only (realization wraps it
//                in an equation; math layout recognises it)
//   AlwaysTagged the element gets a location although it is not locatable,
//                and its start tag carries the tagged mark
//   Figurable    a figure whose kind is automatic recognises the element as
//                its body's kind
//
//   Tagged       the name realization uses for AlwaysTagged
//
// Four have operations: `PlainTextSource` appends the element's own text to
// a plain-text extraction; `Synthesize` computes an element's derived fields
// from the styles (realization runs it on a copy before matching show rules
// and for real when it prepares the element); `ShowSet` gives the element's
// built-in show-set styles, which user show-set rules override; `Outlinable`
// is what an outline lists an element by.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

struct Locatable;
struct QueryExempt;
struct LabelTransparent;
struct MathOnly;
struct AlwaysTagged;
struct Figurable;

using Tagged = AlwaysTagged;

struct PlainTextSource {
    void (*plain_text)(const Content& elem, Str& out);
};

struct StyleChain;
struct Engine;

struct Synthesize {
    // Writes the derived fields into `elem` (unique by then).
    SourceResult<std::monostate> (*synthesize)(Content& elem, Engine& engine, StyleChain styles);
};

struct ShowSet {
    Styles (*show_set)(const Content& elem, StyleChain styles);
};

class Numbering;
struct CounterKey;

// An element an outline can list. It extends the reference capability
// (model/reference.hpp), whose three operations come first in the same
// order; then whether this instance is listed, its level (at least 1), the
// prefix shown before its entry given the displayed number, and the body
// the entry shows.
struct Outlinable {
    Content (*supplement)(const Content& elem);
    CounterKey (*counter)(const Content& elem);
    std::optional<Numbering> (*numbering)(const Content& elem);
    bool (*outlined)(const Content& elem);
    uint64_t (*level)(const Content& elem);
    Content (*prefix)(const Content& elem, Content number);
    Content (*body)(const Content& elem);
};

template <class C>
constexpr CapabilityId capability_id() noexcept {
    return type_id_of<C>();
}

// What a descriptor answers for a marker capability it has.
inline constexpr char kCapabilityMarker = 0;

inline bool element_can(const Element& elem, CapabilityId id) { return elem.capability(id) != nullptr; }

} // namespace glyve
