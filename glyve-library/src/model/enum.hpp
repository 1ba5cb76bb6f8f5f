#pragma once
// Numbered lists: `EnumElem` ("enum", "Numbered List") and its items
// `EnumItem` (`enum.item`, "Numbered List Item").
//
// Items come from markup (the marker's digits give the number; realization
// gathers them into a list with `tight` set on it) or from an `enum` call.
// A call still accepts two-entry arrays as items: each array argument warns
// first, before any item is cast, so the warnings stand even when the call
// then fails; the errors of every bad item come back together.
//
// Field numbers of the list: tight 0, numbering 1, start 2, full 3,
// reversed 4, indent 5, body-indent 6, spacing 7, number-align 8, children
// 9 (not settable). The numbers of the enclosing items are style property
// 10 and no field: the list layout sets each item's number around its body,
// and a read concatenates every level, outermost first.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

struct Engine;
class Context;

// Auto or a non-negative integer: "number must be at least zero" below 0,
// the cast error naming integer and auto for other kinds.
HintedResult<Smart<uint64_t>> cast_smart_u64(Value value);
// Every named `name` removed, the last counting, through `cast_smart_u64`.
SourceResult<std::optional<Smart<uint64_t>>> args_named_smart_u64(Args& args, std::string_view name);
// The first positional integer or auto, wherever it stands, removed and
// cast; none when there is none.
SourceResult<std::optional<Smart<uint64_t>>> args_find_smart_u64(Args& args);
// Auto, an integer, or a float above 2^63 - 1.
Value smart_u64_into_value(const Smart<uint64_t>& v);

#define GLYVE_ENUM_FIELDS(F)                                                                       \
    F(EnumElem, tight, std::optional<bool>, kFieldSettable, "Whether the items are spaced tightly.") \
    F(EnumElem, numbering, std::optional<Numbering>, kFieldSettable, "How to number the items.")   \
    F(EnumElem, start, std::optional<Smart<uint64_t>>, kFieldSettable, "Which number to start the enumeration with.") \
    F(EnumElem, full, std::optional<bool>, kFieldSettable,                                         \
      "Whether to display the full numbering, including the numbers of all parent items.")         \
    F(EnumElem, reversed, std::optional<bool>, kFieldSettable, "Whether to reverse the numbering.") \
    F(EnumElem, indent, std::optional<Length>, kFieldSettable, "The indentation of each item.")    \
    F(EnumElem, body_indent, std::optional<Length>, kFieldSettable,                                \
      "The space between the numbering and the body of each item.")                                \
    F(EnumElem, spacing, std::optional<TermsSpacing>, kFieldSettable, "The spacing between the items.") \
    F(EnumElem, number_align, std::optional<Alignment>, kFieldSettable, "The alignment of the numbers.") \
    F(EnumElem, children, ContentList, kFieldPositional | kFieldVariadic | kFieldRequired, "The numbered list's items.")
struct EnumElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ENUM_FIELDS)
    static const Element kElement;
};

#define GLYVE_ENUM_ITEM_FIELDS(F)                                                                  \
    F(EnumItem, number, std::optional<Smart<uint64_t>>, kFieldPositional | kFieldSettable, "The item's number.") \
    F(EnumItem, body, Content, kFieldPositional | kFieldRequired, "The item's content.")
struct EnumItem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ENUM_ITEM_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kEnumTightField = 0;
inline constexpr uint8_t kEnumNumberingField = 1;
inline constexpr uint8_t kEnumStartField = 2;
inline constexpr uint8_t kEnumFullField = 3;
inline constexpr uint8_t kEnumReversedField = 4;
inline constexpr uint8_t kEnumIndentField = 5;
inline constexpr uint8_t kEnumBodyIndentField = 6;
inline constexpr uint8_t kEnumSpacingField = 7;
inline constexpr uint8_t kEnumNumberAlignField = 8;
inline constexpr uint8_t kEnumParentNumbersProperty = 10;
inline constexpr uint8_t kEnumItemNumberField = 0;

// The numbers of the enclosing items, outermost first, in a shared box so
// that folding and copies of the property share one list.
struct EnumParentNumbers {
    std::shared_ptr<const SmallVec<uint64_t, 4>> numbers;
    std::span<const uint64_t> view() const noexcept {
        return numbers ? std::span<const uint64_t>(numbers->data(), numbers->size()) : std::span<const uint64_t>();
    }
    friend bool operator==(const EnumParentNumbers& a, const EnumParentNumbers& b) {
        return std::ranges::equal(a.view(), b.view());
    }
};
template <>
struct Fold<EnumParentNumbers> {
    static EnumParentNumbers fold(EnumParentNumbers inner, const EnumParentNumbers& outer);
};
void property_debug(DebugFormatter& f, const EnumParentNumbers& v);
void property_hash(Sip13Hasher128& h, const EnumParentNumbers& v);

// The folded numbers of the enclosing items (empty at the top level).
EnumParentNumbers enum_nesting_in(const StyleChain& chain);
// Appends the property with the single number `n`, for an item's body.
void enum_parent_number_push(Styles& out, uint64_t n);

// The shared default numbering "1.".
const Numbering& enum_default_numbering();

// Each item's number: its own or the chain's (`explicit_numbers[i]`, none
// when auto), else the running count, which starts at `start` (auto: 1, or
// the item count when reversed) and continues from each item's number,
// saturating at the largest number and at 0.
std::vector<uint64_t> enum_item_numbers(const Smart<uint64_t>& start, bool reversed,
                                        std::span<const std::optional<uint64_t>> explicit_numbers);

// How number `n` is shown: with `full`, the numbering over the parents then
// n; else a function gets n alone, and a pattern writes its first piece's
// prefix, n in the system of piece d (the parents' count; the last piece
// past the end), then its suffix, an unwritable number in digits with a
// warning.
SourceResult<Value> enum_number_display(Engine& engine, Tracked<Context> context, const Numbering& numbering, bool full,
                                        std::span<const uint64_t> parents, uint64_t n, Span span);

} // namespace glyve
