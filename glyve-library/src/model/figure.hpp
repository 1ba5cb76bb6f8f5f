#pragma once
// `FigureElem` ("figure") and its caption `FigureCaption` ("caption",
// reached as `figure.caption`). A figure's kind picks the counter that
// numbers it, so images, tables and listings count apart; synthesis detects
// an automatic kind from the body, resolves the supplement in the text
// language, builds the per-kind counter and completes the caption with all
// of it, so that a caption shown anywhere can write "Figure 2: ..." alone.
//
// Internal fields: the figure's `locale` and the caption's
// `figure_location` (no field id, not in the field dictionary, but in the
// Debug form and the hash).

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/supplement.hpp"

namespace glyve {

class Args;

// An element's kind ("Elem") or a name of the user's ("Name").
using FigureKind = std::variant<const Element*, Str>;
using FigureKindSetting = Smart<FigureKind>;
// Auto or top, horizon, bottom; absent is none (kept in the flow).
using FigurePlacement = std::optional<Smart<VAlignment>>;
using FigureCaptionSetting = std::optional<Content>;
using CaptionSeparator = Smart<Content>;

// A counter as a field holds it: its key.
struct Counter {
    CounterKey key;
};

#define GLYVE_FIGURE_FIELDS(F)                                                                     \
    F(FigureElem, body, Content, kFieldPositional | kFieldRequired, "The content of the figure.")  \
    F(FigureElem, alt, std::optional<std::optional<Str>>, kFieldSettable,                          \
      "An alternative description of the figure.")                                                 \
    F(FigureElem, placement, std::optional<FigurePlacement>, kFieldSettable,                       \
      "The figure's floating placement on the page.")                                              \
    F(FigureElem, scope, std::optional<PlacementScope>, kFieldSettable,                            \
      "Relative to which containing scope the figure is placed.")                                  \
    F(FigureElem, caption, std::optional<FigureCaptionSetting>, kFieldSettable, "The figure's caption.") \
    F(FigureElem, kind, std::optional<FigureKindSetting>, kFieldSettable, "The kind of figure.")   \
    F(FigureElem, supplement, std::optional<SupplementSetting>, kFieldSettable,                    \
      "The figure's supplement.")                                                                  \
    F(FigureElem, numbering, std::optional<std::optional<Numbering>>, kFieldSettable,              \
      "How to number the figure.")                                                                 \
    F(FigureElem, gap, std::optional<Length>, kFieldSettable, "The vertical gap between the body and caption.") \
    F(FigureElem, outlined, std::optional<bool>, kFieldSettable, "Whether the figure should appear in an outline of figures.") \
    F(FigureElem, counter, std::optional<Counter>, kFieldSynthesized, "The figure's counter.")  \
    F##_INTERNAL(FigureElem, locale, std::optional<Locale>, 0, "The language and region in effect.")
struct FigureElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_FIGURE_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kFigureAltField = 1;
inline constexpr uint8_t kFigurePlacementField = 2;
inline constexpr uint8_t kFigureScopeField = 3;
inline constexpr uint8_t kFigureCaptionField = 4;
inline constexpr uint8_t kFigureKindField = 5;
inline constexpr uint8_t kFigureSupplementField = 6;
inline constexpr uint8_t kFigureNumberingField = 7;
inline constexpr uint8_t kFigureGapField = 8;
inline constexpr uint8_t kFigureOutlinedField = 9;

#define GLYVE_FIGURE_CAPTION_FIELDS(F)                                                             \
    F(FigureCaption, position, std::optional<OuterVAlignment>, kFieldSettable,                     \
      "The caption's position in the figure.")                                                     \
    F(FigureCaption, separator, std::optional<CaptionSeparator>, kFieldSettable,                   \
      "The separator between the number and the caption's body.")                                  \
    F(FigureCaption, body, Content, kFieldPositional | kFieldRequired, "The caption's body.")      \
    F(FigureCaption, kind, std::optional<FigureKind>, kFieldSynthesized, "The figure's kind.")     \
    F(FigureCaption, supplement, std::optional<std::optional<Content>>, kFieldSynthesized,         \
      "The figure's supplement.")                                                                  \
    F(FigureCaption, numbering, std::optional<std::optional<Numbering>>, kFieldSynthesized,        \
      "The figure's numbering.")                                                                   \
    F(FigureCaption, counter, std::optional<Counter>, kFieldSynthesized, "The figure's counter.") \
    F##_INTERNAL(FigureCaption, figure_location, std::optional<std::optional<Location>>, 0,        \
                 "The location of the caption's figure.")
struct FigureCaption {
    GLYVE_ELEMENT_FIELDS(GLYVE_FIGURE_CAPTION_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kFigureCaptionPositionField = 0;
inline constexpr uint8_t kFigureCaptionSeparatorField = 1;

// The kind as a markup value: the element's function or the string; what
// `figure.where(kind: ..)` and the per-kind counter compare.
Value figure_kind_into_value(const FigureKind& kind);
// The counter of one kind's figures.
CounterKey figure_kind_counter(const FigureKind& kind);

// The innermost `separator` of captions in the chain, else auto.
CaptionSeparator figure_caption_separator_in(const StyleChain& styles);
// The chain's separator when it is content, else the text language's:
// "zh" an em space, "fr" full stop, no-break space, en dash, space, "ru"
// full stop and space, any other colon and space.
Content figure_caption_separator_resolve(const StyleChain& styles);

// The show-set styles: a block that does not break, centered.
Styles figure_show_set(const Content& figure, StyleChain styles);

} // namespace glyve
