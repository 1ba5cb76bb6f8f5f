#pragma once
// `OutlineElem` ("outline"): a table of contents, or any list of one kind of
// element with their numbers and pages; `OutlineEntry` ("entry", reached as
// `outline.entry`): one line of it; `PrefixInfo` ("prefix-info"): what an
// automatically indented entry leaves behind about its prefix's width.
//
// The outline holds only its four settings; its show rules (with the paged
// and HTML targets) list the elements. Its show-set rule puts the outline
// itself into the entries' hidden enclosing-outline property (field 3 of
// `OutlineEntry`, never held by an instance), which is how `indented` finds
// the indentation rule and the outline's location.
//
// Automatic indentation converges over the layout passes: every entry with a
// prefix emits a `PrefixInfo` keyed by its outline's location, and the
// entries of the next pass query them and align each level with the widest
// prefix of the levels above. The table of widest prefixes is sparse (only
// the levels present), so an absurd level such as 10^9 costs no more than
// level 2; it is memoised on the hash of the query's answer.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-utils/src/small_vec.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

class Context;
struct Engine;
struct Outlinable;

// A fixed indent per level (`Rel`), or a function of the level (`Func`).
using OutlineIndentValue = std::variant<Rel, Func>;
using OutlineIndent = Smart<OutlineIndentValue>;
// Auto (the localised "Contents"), none, or content.
using OutlineTitle = Smart<std::optional<Content>>;

using OutlineDepth = std::optional<PositiveUsize>;
using OutlineFill = std::optional<Content>;

#define GLYVE_OUTLINE_FIELDS(F)                                                                    \
    F(OutlineElem, title, std::optional<OutlineTitle>, kFieldSettable, "The title of the outline.") \
    F(OutlineElem, target, std::optional<LocatableSelector>, kFieldSettable,                       \
      "The type of element to include in the outline.")                                            \
    F(OutlineElem, depth, std::optional<OutlineDepth>, kFieldSettable,                             \
      "The maximum level up to which elements are included in the outline.")                       \
    F(OutlineElem, indent, std::optional<OutlineIndent>, kFieldSettable, "How to indent the outline's entries.")
struct OutlineElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_OUTLINE_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kOutlineTitleField = 0;
inline constexpr uint8_t kOutlineTargetField = 1;
inline constexpr uint8_t kOutlineDepthField = 2;
inline constexpr uint8_t kOutlineIndentField = 3;

#define GLYVE_OUTLINE_ENTRY_FIELDS(F)                                                              \
    F(OutlineEntry, level, PositiveUsize, kFieldPositional | kFieldRequired,                       \
      "The nesting level of this outline entry.")                                                  \
    F(OutlineEntry, element, Content, kFieldPositional | kFieldRequired, "The element this entry refers to.") \
    F(OutlineEntry, fill, std::optional<OutlineFill>, kFieldSettable,                              \
      "Content to fill the space between the title and the page number.")
struct OutlineEntry {
    GLYVE_ELEMENT_FIELDS(GLYVE_OUTLINE_ENTRY_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kOutlineEntryFillField = 2;
// The enclosing outline (`std::optional<Content>`): a style property only.
inline constexpr uint8_t kOutlineEntryOutlineProperty = 3;

#define GLYVE_PREFIX_INFO_FIELDS(F)                                                                \
    F(PrefixInfo, key, Location, kFieldPositional | kFieldRequired,                                \
      "The location of the outline this prefix belongs to.")                                       \
    F##_INTERNAL(PrefixInfo, level, PositiveUsize, 0, "The level of the entry.")                   \
    F##_INTERNAL(PrefixInfo, inset, Abs, 0, "The width of the prefix plus the gap.")
struct PrefixInfo {
    GLYVE_ELEMENT_FIELDS(GLYVE_PREFIX_INFO_FIELDS)
    static const Element kElement;
};

// --- Readers of the chain (the instance's own value comes first where the
// caller has one).
OutlineTitle outline_title_get(const StyleChain& styles);
LocatableSelector outline_target_get(const StyleChain& styles);
OutlineIndent outline_indent_get(const StyleChain& styles);
// The innermost `fill` of entries, else the shared leader.
std::optional<Content> outline_entry_fill_get(const StyleChain& styles);
// The shared default fill: a repeat of "." with a gap of 0.15em.
const Content& outline_entry_fill_default();

// --- Entry operations, shared by the methods and the entries' show rules.
// The element's outline capability, or null.
const Outlinable* outlinable_of(const Content& element);
// "cannot outline {}" with the element's markup name.
HintedString outline_cannot_outline(const Content& element);
// `self` of a method: an outline entry, else "expected outline entry".
SourceResult<Content> outline_entry_self_arg(Args& args);
HintedResult<Location> outline_entry_element_location(const Content& entry);
SourceResult<Content> outline_entry_body(const Content& entry, Span span);
SourceResult<std::optional<Content>> outline_entry_prefix(const Content& entry, Engine& engine,
                                                          Tracked<Context> context, Span span);
SourceResult<Content> outline_entry_page(const Content& entry, Engine& engine, Tracked<Context> context, Span span);
SourceResult<Content> outline_entry_inner(const Content& entry, Tracked<Context> context, Span span, Content body,
                                          Content page);
SourceResult<Content> outline_entry_indented(const Content& entry, Engine& engine, Tracked<Context> context,
                                             Span span, std::optional<Content> prefix, Content inner, Length gap);

// --- Prefix widths: for each level present, the largest inset, by level.
using PrefixWidths = SmallVec<std::pair<uint64_t, Abs>, 4>;
// Built from `PrefixInfo` elements in order, memoised on the list's answer
// hash (`element_list_answer_hash`), which the caller may already know.
PrefixWidths prefix_widths_of(const ElementList& infos);
PrefixWidths prefix_widths_of(const ElementList& infos, Hash128 list_hash);
// The sum of the widths of levels 1 to `level` - 1, a level without a width
// counting as `fallback`; costs O(levels present).
Abs prefix_widths_sum_below(const PrefixWidths& widths, uint64_t level, Abs fallback);
// The width of `level`, else `fallback`.
Abs prefix_widths_at(const PrefixWidths& widths, uint64_t level, Abs fallback);

} // namespace glyve
