#pragma once
// `TextElem` ("text"): a run of text, and the owner of every text property.
// An instance stores only its string (`text`, field 34); the 33 settable
// fields (font, size, fill, ...) live only in styles, as properties of
// `TextElem` under the field ids below, and so do the internal properties
// 35-41 that other elements' rules store. The field table, its reads and
// the typed reads are ../text/text_style.hpp's; the setter and constructor
// ../text/text_args.hpp's.
//
// Every text field id is defined here and only here, so that writers and
// readers in other folders cannot drift apart.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

struct TextElem {
    struct Fields {
        Str text;
    };
    static const Element kElement;
};

// The settable fields, in table order.
inline constexpr uint8_t kTextFontField = 0;
inline constexpr uint8_t kTextFallbackField = 1;
inline constexpr uint8_t kTextStyleField = 2;
inline constexpr uint8_t kTextWeightField = 3;
inline constexpr uint8_t kTextStretchField = 4;
inline constexpr uint8_t kTextSizeField = 5;
inline constexpr uint8_t kTextFillField = 6;
inline constexpr uint8_t kTextStrokeField = 7;
inline constexpr uint8_t kTextTrackingField = 8;
inline constexpr uint8_t kTextSpacingField = 9;
inline constexpr uint8_t kTextCjkLatinSpacingField = 10;
inline constexpr uint8_t kTextBaselineField = 11;
inline constexpr uint8_t kTextOverhangField = 12;
inline constexpr uint8_t kTextTopEdgeField = 13;
inline constexpr uint8_t kTextBottomEdgeField = 14;
inline constexpr uint8_t kTextLangField = 15;
inline constexpr uint8_t kTextRegionField = 16;
inline constexpr uint8_t kTextScriptField = 17;
inline constexpr uint8_t kTextDirField = 18;
inline constexpr uint8_t kTextHyphenateField = 19;
inline constexpr uint8_t kTextCostsField = 20;
inline constexpr uint8_t kTextKerningField = 21;
inline constexpr uint8_t kTextAlternatesField = 22;
inline constexpr uint8_t kTextStylisticSetField = 23;
inline constexpr uint8_t kTextLigaturesField = 24;
inline constexpr uint8_t kTextDiscretionaryLigaturesField = 25;
inline constexpr uint8_t kTextHistoricalLigaturesField = 26;
inline constexpr uint8_t kTextNumberTypeField = 27;
inline constexpr uint8_t kTextNumberWidthField = 28;
inline constexpr uint8_t kTextSlashedZeroField = 29;
inline constexpr uint8_t kTextFractionsField = 30;
inline constexpr uint8_t kTextFeaturesField = 31;
inline constexpr uint8_t kTextVariationsField = 32;
// The constructor's body (never stored) and the instance's own string.
inline constexpr uint8_t kTextBodyField = 33;
inline constexpr uint8_t kTextTextField = 34;
inline constexpr std::size_t kTextFieldCount = 35;
// Internal properties: no name, no table entry, stored by other rules.
inline constexpr uint8_t kTextSpanOffsetField = 35;
inline constexpr uint8_t kTextWeightDeltaField = 36;
inline constexpr uint8_t kTextItalicToggleField = 37;
inline constexpr uint8_t kTextDecoField = 38;
inline constexpr uint8_t kTextCaseField = 39;
inline constexpr uint8_t kTextSmallcapsField = 40;
inline constexpr uint8_t kTextShiftField = 41;

// The stored form of the size property: a length whose em part is relative
// to the size in effect outside it.
struct TextSize {
    Length length;
    friend bool operator==(TextSize a, TextSize b) { return a.length == b.length; }
};

// 11pt.
inline constexpr TextSize kDefaultTextSize{Length{Abs::from_raw(1397), Em::zero()}};

// What the text and the symbol element share, both storing one string: the
// data hash (the bytes, then 0xFF) and the representation ("[" text "]",
// neither quoted nor escaped).
Hash128 text_data_hash(std::string_view text);
Str text_bracket_repr(std::string_view text);

void property_debug(DebugFormatter& f, const TextSize& v);
void property_hash(Sip13Hasher128& h, const TextSize& v);

// Byte offset of a highlighted piece within its span's source text, for
// pieces that do not start their line.
struct TextSpanOffset {
    std::size_t offset = 0;
    friend bool operator==(TextSpanOffset, TextSpanOffset) = default;
};
// A weight offset (strong emphasis); every entry of a chain counts.
struct WeightDelta {
    int64_t delta = 0;
    friend bool operator==(WeightDelta, WeightDelta) = default;
};
// Flips upright and italic (emphasis); entries cancel in pairs.
struct ItalicToggle {
    bool on = false;
    friend bool operator==(ItalicToggle, ItalicToggle) = default;
};

// The sub- and superscript settings the sub and super rules store
// (property 41, an optional `ShiftSettings`). `shift` is the baseline shift
// of synthesised glyphs in em, positive upward; `size` their font size as a
// factor of the text size; auto takes either from the font's metrics.
enum class ScriptKind : uint8_t { Sub = 0, Super = 1 };
struct ShiftSettings {
    bool typographic = true;
    Smart<Em> shift;
    Smart<Em> size;
    ScriptKind kind = ScriptKind::Sub;
    friend bool operator==(const ShiftSettings&, const ShiftSettings&) = default;
};

void property_debug(DebugFormatter& f, const std::optional<ShiftSettings>& v);
void property_hash(Sip13Hasher128& h, const std::optional<ShiftSettings>& v);
// The innermost entry of property 41: none when unset or set to none.
std::optional<ShiftSettings> style_get_shift_settings(const StyleChain& styles);

void property_debug(DebugFormatter& f, TextSpanOffset v);
void property_hash(Sip13Hasher128& h, TextSpanOffset v);
void property_debug(DebugFormatter& f, WeightDelta v);
void property_hash(Sip13Hasher128& h, WeightDelta v);
void property_debug(DebugFormatter& f, ItalicToggle v);
void property_hash(Sip13Hasher128& h, ItalicToggle v);

// An inner size on the one outside it: its em part scales the outer size.
// `Scalar` turns every NaN product or sum (an infinite em times zero) into 0.
template <>
struct Fold<TextSize> {
    static TextSize fold(TextSize inner, const TextSize& outer) {
        return TextSize{Length{Abs{inner.length.abs.raw + inner.length.em.value * outer.length.abs.raw},
                               Em{inner.length.em.value * outer.length.em.value}}};
    }
};

// Deltas add up, saturating rather than overflowing.
template <>
struct Fold<WeightDelta> {
    static WeightDelta fold(WeightDelta inner, const WeightDelta& outer) noexcept {
        int64_t sum = 0;
        if (__builtin_add_overflow(inner.delta, outer.delta, &sum))
            sum = inner.delta < 0 ? INT64_MIN : INT64_MAX;
        return WeightDelta{sum};
    }
};

template <>
struct Fold<ItalicToggle> {
    static ItalicToggle fold(ItalicToggle inner, const ItalicToggle& outer) noexcept {
        return ItalicToggle{inner.on != outer.on};
    }
};

// The text direction in effect (`text_dir_in_chain`, layout/dir.hpp).
Dir text_dir_in_chain(const StyleChain& styles);
inline Dir style_get_text_dir(const StyleChain& styles) { return text_dir_in_chain(styles); }

// The absolute text size: every size property folded, innermost first,
// onto 11pt, so 1.5em with nothing outside is 16.5pt.
Abs style_get_text_size(const StyleChain& styles);

} // namespace glyve
