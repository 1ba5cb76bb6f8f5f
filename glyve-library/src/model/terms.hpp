#pragma once
// Term lists: `TermsElem` ("terms", "Term List") and its items `TermItem`
// (`terms.item`, "Term List Item").
//
// Items come from markup (`/ term: description`, which evaluation turns
// into a `TermItem` and realization gathers into a list, `tight` set on
// the list itself) or from a `terms` call. A call still accepts two-entry
// arrays as items: each array argument warns first, before any child is
// converted, so the warnings stand even when the call then fails. Every
// positional argument is converted, and all their errors come back
// together in argument order.
//
// Field numbers of the list: tight 0, separator 1, indent 2,
// hanging-indent 3, spacing 4, children 5 (not settable). The default
// separator, a weak `h(0.6em)`, is built once and shared by every read.

#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

// The spacing between items: auto (the paragraph's leading when tight,
// its spacing when not) or a length.
struct TermsSpacing {
    Smart<Length> value;
    friend bool operator==(const TermsSpacing&, const TermsSpacing&) = default;
};

#define GLYVE_TERMS_FIELDS(F)                                                                      \
    F(TermsElem, tight, std::optional<bool>, kFieldSettable, "Whether the items are spaced tightly.") \
    F(TermsElem, separator, std::optional<Content>, kFieldSettable,                                \
      "The separator between the term and its description.")                                       \
    F(TermsElem, indent, std::optional<Length>, kFieldSettable, "The indentation of each item.")   \
    F(TermsElem, hanging_indent, std::optional<Length>, kFieldSettable,                            \
      "The hanging indent of the description, on top of the indent.")                             \
    F(TermsElem, spacing, std::optional<TermsSpacing>, kFieldSettable, "The spacing between the items.") \
    F(TermsElem, children, ContentList, kFieldPositional | kFieldVariadic | kFieldRequired, "The term list's items.")
struct TermsElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TERMS_FIELDS)
    static const Element kElement;
};

#define GLYVE_TERM_ITEM_FIELDS(F)                                                                  \
    F(TermItem, term, Content, kFieldPositional | kFieldRequired, "The term described by the list item.") \
    F(TermItem, description, Content, kFieldPositional | kFieldRequired, "The description of the term.")
struct TermItem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TERM_ITEM_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kTermsTightField = 0;
inline constexpr uint8_t kTermsSeparatorField = 1;
inline constexpr uint8_t kTermsIndentField = 2;
inline constexpr uint8_t kTermsHangingIndentField = 3;
inline constexpr uint8_t kTermsSpacingField = 4;
// Internal, after `children`: set to true on the content the term-list
// rule produces.
inline constexpr uint8_t kTermsWithinProperty = 6;

// The shared default separator: `h(0.6em, weak: true)`.
const Content& terms_default_separator();

// Field traits of the spacing, shared with the bullet and numbered lists,
// whose `spacing` has the same meaning.
void field_hash(Sip13Hasher128& h, const TermsSpacing& v);
bool field_eq(const TermsSpacing& a, const TermsSpacing& b);
Value field_into_value(const TermsSpacing& v);
template <>
struct FieldInput<TermsSpacing> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto)); }
};
void property_debug(DebugFormatter& f, const TermsSpacing& v);

// The item rules the three lists share. Every positional argument is taken
// out and made an item by `cast`; the errors of all that fail come back
// together, in argument order.
SourceResult<ContentList> args_all_list_items(Args& args, HintedResult<Content> (*cast)(Value));
// Warns at every positional array, before any is cast: `message`, with the
// replacement hint and the phase-out one.
void warn_array_items(Engine& engine, const Args& args, std::string_view message, std::string_view replacement);
void property_hash(Sip13Hasher128& h, const TermsSpacing& v);

} // namespace glyve
