#pragma once
// The tabular math elements and what they share: `VecElem` ("vec",
// "Vector"), `CasesElem` ("cases", "Cases") and `MatElem` ("mat",
// "Matrix"), the delimiter pair drawn around each, and a matrix's
// augmentation lines.
//
// A `delim` argument is either an array of exactly two delimiters or one
// delimiter whose partner is inferred. The matrix's `gap` is a shorthand
// read by the constructor and the set rule only: it fills `row-gap` and
// `column-gap` where they are not given and is never a field of its own.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/math/elem_fields.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

class DebugFormatter;

// The characters drawn left and right of the element; either may be absent.
struct DelimiterPair {
    std::optional<char32_t> open;
    std::optional<char32_t> close;
    friend bool operator==(const DelimiterPair&, const DelimiterPair&) = default;
};

void property_debug(DebugFormatter& f, const DelimiterPair& v);
void property_hash(Sip13Hasher128& h, const DelimiterPair& v);
// Defined beside the raw element's alignment, shared by every element
// whose style property is a horizontal alignment.
void property_debug(DebugFormatter& f, HAlignment v);
void property_hash(Sip13Hasher128& h, HAlignment v);

// One delimiter: none, or a symbol or one-character string of math class
// opening, closing or fence.
HintedResult<std::optional<char32_t>> delimiter_from_value(Value value);
// An array of two delimiters, or one with its partner inferred.
HintedResult<DelimiterPair> delimiter_pair_from_value(Value value);
// An array of two entries, each a one-character string or none.
Value delimiter_pair_into_value(const DelimiterPair& pair);
// Every named `delim`, in order: the first failing cast ends the call at
// its value's span, otherwise the last counts.
SourceResult<std::optional<DelimiterPair>> args_named_delim(Args& args);

// Rows (horizontal lines) or columns (vertical lines) after which a line is
// drawn; a negative offset counts from the end.
using AugmentOffsets = SmallVec<int64_t, 1>;

struct Augment {
    AugmentOffsets hline;
    AugmentOffsets vline;
    Smart<Stroke> stroke = Smart<Stroke>::auto_();
};
bool operator==(const Augment& a, const Augment& b);

// None (no lines) or an augmentation; the field adds the unset state.
using OptAugment = std::optional<Augment>;
using AugmentField = std::optional<OptAugment>;

void property_debug(DebugFormatter& f, const OptAugment& v);
void property_hash(Sip13Hasher128& h, const OptAugment& v);

HintedResult<OptAugment> augment_from_value(Value value);
HintedResult<AugmentOffsets> augment_offsets_from_value(Value value);
// `inner` over `outer`: a none on either side keeps the inner value; two
// augmentations keep the inner lines and fold the strokes part by part.
OptAugment augment_fold(OptAugment inner, const OptAugment& outer);
Value augment_into_value(const OptAugment& v);

template <>
struct Fold<OptAugment> {
    static OptAugment fold(OptAugment inner, const OptAugment& outer) { return augment_fold(std::move(inner), outer); }
};

#define GLYVE_VEC_FIELDS(F)                                                                        \
    F(VecElem, delim, std::optional<DelimiterPair>, kFieldSettable, "The delimiter to use.")        \
    F(VecElem, align, std::optional<HAlignment>, kFieldSettable, "The horizontal alignment that each element should have.") \
    F(VecElem, gap, std::optional<Rel>, kFieldSettable, "The gap between elements.")               \
    F(VecElem, children, ContentList, kFieldPositional | kFieldRequired | kFieldVariadic, "The elements of the vector.")
struct VecElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_VEC_FIELDS)
    static const Element kElement;
};

#define GLYVE_CASES_FIELDS(F)                                                                      \
    F(CasesElem, delim, std::optional<DelimiterPair>, kFieldSettable, "The delimiter to use.")      \
    F(CasesElem, reverse, std::optional<bool>, kFieldSettable, "Whether the direction of cases should be reversed.") \
    F(CasesElem, gap, std::optional<Rel>, kFieldSettable, "The gap between branches.")             \
    F(CasesElem, children, ContentList, kFieldPositional | kFieldRequired | kFieldVariadic, "The branches of the case distinction.")
struct CasesElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_CASES_FIELDS)
    static const Element kElement;
};

using ContentRows = std::vector<ContentList>;

#define GLYVE_MAT_FIELDS(F)                                                                        \
    F(MatElem, delim, std::optional<DelimiterPair>, kFieldSettable, "The delimiter to use.")        \
    F(MatElem, align, std::optional<HAlignment>, kFieldSettable, "The horizontal alignment that each cell should have.") \
    F(MatElem, augment, AugmentField, kFieldSettable, "Draws augmentation lines in a matrix.")     \
    F##_EXTERNAL(MatElem, gap, Rel, 0, "The gap between rows and columns.")                        \
    F(MatElem, row_gap, std::optional<Rel>, kFieldSettable, "The gap between rows.")               \
    F(MatElem, column_gap, std::optional<Rel>, kFieldSettable, "The gap between columns.")         \
    F(MatElem, rows, ContentRows, kFieldPositional | kFieldRequired | kFieldVariadic, "An array of arrays with the rows of the matrix.")
struct MatElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_MAT_FIELDS)
    static const Element kElement;
};

// The fields as read through the chain: own value, set rule, default.
DelimiterPair vec_delim(const Content& vec, const StyleChain& styles);
HAlignment vec_align(const Content& vec, const StyleChain& styles);
Rel vec_gap(const Content& vec, const StyleChain& styles);
DelimiterPair cases_delim(const Content& cases, const StyleChain& styles);
bool cases_reverse(const Content& cases, const StyleChain& styles);
Rel cases_gap(const Content& cases, const StyleChain& styles);
DelimiterPair mat_delim(const Content& mat, const StyleChain& styles);
HAlignment mat_align(const Content& mat, const StyleChain& styles);
OptAugment mat_augment(const Content& mat, const StyleChain& styles);
Rel mat_row_gap(const Content& mat, const StyleChain& styles);
Rel mat_column_gap(const Content& mat, const StyleChain& styles);

} // namespace glyve
