#pragma once
// Paragraphs: `ParElem` ("par", the paragraph realization groups inline
// content into) with the settings inline and flow layout read, `ParLine`
// ("line" in the scope of `par`: the line-numbering settings) and
// `ParLineMarker`, the internal element inline layout attaches to numbered
// lines. The paragraph break is the foundations' (parbreak.hpp).
//
// `justification-limits` and `first-line-indent` have parts that set rules
// give separately: a read takes each part from the innermost setting that
// has it, the instance's own value in front, the default for the rest. The
// resolved reads hand layout complete structs.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/model/numbering.hpp"

namespace glyve {

template <class T>
struct Limits {
    T min;
    T max;
    friend bool operator==(const Limits&, const Limits&) = default;
};

// Bounds for word spaces (the ratio scales the normal space, the length
// adds to it) and for the extra space between letters. An absent part comes
// from outer settings.
struct JustificationLimits {
    std::optional<Limits<Rel>> spacing;
    std::optional<Limits<Length>> tracking;
    friend bool operator==(const JustificationLimits&, const JustificationLimits&) = default;
};
struct ResolvedJustificationLimits {
    Limits<Rel> spacing;
    Limits<Length> tracking;
};

// The first line's indent, and whether every paragraph gets it (else only
// one that directly follows another paragraph).
struct FirstLineIndent {
    std::optional<Length> amount;
    std::optional<bool> all;
    friend bool operator==(const FirstLineIndent&, const FirstLineIndent&) = default;
};
struct ResolvedFirstLineIndent {
    Length amount;
    bool all = false;
};

// First fit, line by line, or the breaks of the whole paragraph chosen
// together; auto picks optimized for justified paragraphs.
enum class Linebreaks : uint8_t { Simple, Optimized };

// When the line count starts again: never, or on every page.
enum class LineNumberingScope : uint8_t { Document, Page };

#define GLYVE_PAR_FIELDS(F)                                                                        \
    F(ParElem, leading, std::optional<Length>, kFieldSettable, "The spacing between lines.")       \
    F(ParElem, spacing, std::optional<Length>, kFieldSettable, "The spacing between paragraphs.")  \
    F(ParElem, justify, std::optional<bool>, kFieldSettable, "Whether to justify text in its line.") \
    F(ParElem, justification_limits, std::optional<JustificationLimits>, kFieldSettable,           \
      "How much the spacing between words and characters may be adjusted during justification.")  \
    F(ParElem, linebreaks, std::optional<Smart<Linebreaks>>, kFieldSettable, "How to determine line breaks.") \
    F(ParElem, first_line_indent, std::optional<FirstLineIndent>, kFieldSettable,                  \
      "The indent the first line of a paragraph should have.")                                     \
    F(ParElem, hanging_indent, std::optional<Length>, kFieldSettable,                              \
      "The indent that all but the first line of a paragraph should have.")                        \
    F(ParElem, body, Content, kFieldPositional | kFieldRequired, "The paragraph's contents.")
struct ParElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PAR_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kParLeadingField = 0;
inline constexpr uint8_t kParSpacingField = 1;
inline constexpr uint8_t kParJustifyField = 2;
inline constexpr uint8_t kParJustificationLimitsField = 3;
inline constexpr uint8_t kParLinebreaksField = 4;
inline constexpr uint8_t kParFirstLineIndentField = 5;
inline constexpr uint8_t kParHangingIndentField = 6;

using OptNumbering = std::optional<Numbering>;

#define GLYVE_PAR_LINE_FIELDS(F)                                                                   \
    F(ParLine, numbering, std::optional<OptNumbering>, kFieldSettable, "How to number each line.") \
    F(ParLine, number_align, std::optional<Smart<HAlignment>>, kFieldSettable,                     \
      "The alignment of line numbers associated with each line.")                                  \
    F(ParLine, number_margin, std::optional<OuterHAlignment>, kFieldSettable,                      \
      "The margin at which line numbers appear.")                                                  \
    F(ParLine, number_clearance, std::optional<Smart<Length>>, kFieldSettable,                     \
      "The distance between line numbers and text.")                                               \
    F(ParLine, numbering_scope, std::optional<LineNumberingScope>, kFieldSettable,                 \
      "Controls when to reset line numbering.")
struct ParLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_PAR_LINE_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kParLineNumberingField = 0;
inline constexpr uint8_t kParLineNumberAlignField = 1;
inline constexpr uint8_t kParLineNumberMarginField = 2;
inline constexpr uint8_t kParLineNumberClearanceField = 3;
inline constexpr uint8_t kParLineNumberingScopeField = 4;

// The line settings in force for a paragraph, copied onto each numbered
// line; no markup name reaches them.
struct ParLineMarker {
    struct Fields {
        Numbering numbering;
        Smart<HAlignment> number_align;
        OuterHAlignment number_margin = OuterHAlignment::Start;
        Smart<Length> number_clearance;
    };
    static const Element kElement;
};

// The paragraph settings in `chain` (innermost property, else the default).
Length par_leading_in(const StyleChain& chain);
Length par_spacing_in(const StyleChain& chain);
bool par_justify_in(const StyleChain& chain);
ResolvedJustificationLimits par_justification_limits_in(const StyleChain& chain);
Smart<Linebreaks> par_linebreaks_in(const StyleChain& chain);
ResolvedFirstLineIndent par_first_line_indent_in(const StyleChain& chain);
Length par_hanging_indent_in(const StyleChain& chain);
// The paragraph's own parts in front of the chain's.
ResolvedJustificationLimits par_justification_limits_of(const Content& par, const StyleChain& chain);
ResolvedFirstLineIndent par_first_line_indent_of(const Content& par, const StyleChain& chain);

// The line-numbering settings in `chain`.
std::optional<Numbering> par_line_numbering_in(const StyleChain& chain);
Smart<HAlignment> par_line_number_align_in(const StyleChain& chain);
OuterHAlignment par_line_number_margin_in(const StyleChain& chain);
Smart<Length> par_line_number_clearance_in(const StyleChain& chain);
LineNumberingScope par_line_numbering_scope_in(const StyleChain& chain);

// As markup sees them: the parts present, as dictionaries.
Value justification_limits_into_value(const JustificationLimits& limits);
Value first_line_indent_into_value(const FirstLineIndent& indent);

// Property glue of the stored types.
void property_debug(DebugFormatter& f, const JustificationLimits& v);
void property_hash(Sip13Hasher128& h, const JustificationLimits& v);
void property_debug(DebugFormatter& f, const FirstLineIndent& v);
void property_hash(Sip13Hasher128& h, const FirstLineIndent& v);
void property_debug(DebugFormatter& f, const Smart<Linebreaks>& v);
void property_hash(Sip13Hasher128& h, const Smart<Linebreaks>& v);
void property_debug(DebugFormatter& f, LineNumberingScope v);
void property_hash(Sip13Hasher128& h, LineNumberingScope v);

template <class T>
struct Fold;
template <>
struct Fold<JustificationLimits> {
    static JustificationLimits fold(JustificationLimits inner, const JustificationLimits& outer) {
        if (!inner.spacing) inner.spacing = outer.spacing;
        if (!inner.tracking) inner.tracking = outer.tracking;
        return inner;
    }
};
template <>
struct Fold<FirstLineIndent> {
    static FirstLineIndent fold(FirstLineIndent inner, const FirstLineIndent& outer) {
        if (!inner.amount) inner.amount = outer.amount;
        if (!inner.all) inner.all = outer.all;
        return inner;
    }
};

} // namespace glyve
