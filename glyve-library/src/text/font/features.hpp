#pragma once
// The OpenType and line-breaking settings of text as style values: the
// four-byte tag, raw feature and variation lists, stylistic sets,
// alternates, number type and width, the costs of line breaking and the
// CJK–Latin spacing switch, with the setter steps that cast them.
//
// Lists of up to two entries (the common `features: ("frac",)`) stay
// inline; duplicates are kept in the order given, and the shaper lets later
// entries win.

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

class Args;

// An OpenType tag: its text padded with spaces to four bytes.
struct FontTag {
    std::array<char, 4> bytes{' ', ' ', ' ', ' '};

    // The big-endian number the font tables use.
    uint32_t be() const noexcept {
        return (uint32_t{static_cast<unsigned char>(bytes[0])} << 24) |
               (uint32_t{static_cast<unsigned char>(bytes[1])} << 16) |
               (uint32_t{static_cast<unsigned char>(bytes[2])} << 8) | uint32_t{static_cast<unsigned char>(bytes[3])};
    }
    std::string_view view() const noexcept { return {bytes.data(), 4}; }
    friend bool operator==(const FontTag&, const FontTag&) = default;
};

struct FontFeature {
    FontTag tag;
    uint32_t value = 0;
    friend bool operator==(const FontFeature&, const FontFeature&) = default;
};
struct FontVariation {
    FontTag tag;
    float value = 0; // the axis value
    friend bool operator==(const FontVariation&, const FontVariation&) = default;
};

struct FontFeatures {
    SmallVec<FontFeature, 2> items;
    friend bool operator==(const FontFeatures&, const FontFeatures&) = default;
};
struct FontVariations {
    SmallVec<FontVariation, 2> items;
    friend bool operator==(const FontVariations&, const FontVariations&) = default;
};

// Bit n (1 to 20) switches on the feature ss01 ... ss20.
struct StylisticSets {
    uint32_t bits = 0;
    friend bool operator==(StylisticSets, StylisticSets) = default;
};
// 0 is off; n is the value given to `salt`.
struct Alternates {
    uint32_t value = 0;
    friend bool operator==(Alternates, Alternates) = default;
};

enum class NumberType : uint8_t { Lining = 0, OldStyle = 1 };
enum class NumberWidth : uint8_t { Proportional = 0, Tabular = 1 };

// Each unset cost is the default, 100%.
struct Costs {
    std::optional<Ratio> hyphenation;
    std::optional<Ratio> runt;
    std::optional<Ratio> widow;
    std::optional<Ratio> orphan;
    friend bool operator==(const Costs&, const Costs&) = default;
};

enum class CjkLatinSpacing : uint8_t { Auto = 0, None = 1 };

inline constexpr std::string_view kTagAsciiMessage = "tag may contain only printable ASCII characters";
inline constexpr std::string_view kTagLengthMessage = "tag must be one to four characters in length";
inline constexpr std::string_view kTagSpacesMessage = "spaces may only appear as padding following a tag";
inline constexpr std::string_view kFeatureDictHint = "to set features with custom values, consider supplying a dictionary";
inline constexpr std::string_view kStylisticSetMessage = "stylistic set must be between 1 and 20";

// A string or a symbol's text as a tag.
HintedResult<FontTag> font_tag_from_value(Value value);

GLYVE_DECLARE_CAST(FontFeatures)
GLYVE_DECLARE_CAST(FontVariations)
GLYVE_DECLARE_CAST(StylisticSets)
GLYVE_DECLARE_CAST(Alternates)
GLYVE_DECLARE_CAST(Smart<NumberType>)
GLYVE_DECLARE_CAST(Smart<NumberWidth>)
GLYVE_DECLARE_CAST(Costs)
GLYVE_DECLARE_CAST(CjkLatinSpacing)

// The setter steps: every occurrence taken, the last one counts, the first
// failing cast ends the setter at that argument's value.
SourceResult<std::optional<FontFeatures>> args_named_features(Args& args);
SourceResult<std::optional<FontVariations>> args_named_variations(Args& args);
SourceResult<std::optional<StylisticSets>> args_named_stylistic_set(Args& args);
SourceResult<std::optional<Alternates>> args_named_alternates(Args& args);
SourceResult<std::optional<Smart<NumberType>>> args_named_number_type(Args& args);
SourceResult<std::optional<Smart<NumberWidth>>> args_named_number_width(Args& args);
SourceResult<std::optional<Costs>> args_named_costs(Args& args);
SourceResult<std::optional<CjkLatinSpacing>> args_named_cjk_latin_spacing(Args& args);

void property_debug(DebugFormatter& f, const FontTag& v);
void property_debug(DebugFormatter& f, const FontFeatures& v);
void property_hash(Sip13Hasher128& h, const FontFeatures& v);
void property_debug(DebugFormatter& f, const FontVariations& v);
void property_hash(Sip13Hasher128& h, const FontVariations& v);
void property_debug(DebugFormatter& f, StylisticSets v);
void property_hash(Sip13Hasher128& h, StylisticSets v);
void property_debug(DebugFormatter& f, Alternates v);
void property_hash(Sip13Hasher128& h, Alternates v);
void property_debug(DebugFormatter& f, const Smart<NumberType>& v);
void property_hash(Sip13Hasher128& h, const Smart<NumberType>& v);
void property_debug(DebugFormatter& f, const Smart<NumberWidth>& v);
void property_hash(Sip13Hasher128& h, const Smart<NumberWidth>& v);
void property_debug(DebugFormatter& f, const Costs& v);
void property_hash(Sip13Hasher128& h, const Costs& v);
// The hyphenation switch (`hyphenate`): auto or a boolean.
void property_debug(DebugFormatter& f, const Smart<bool>& v);
void property_hash(Sip13Hasher128& h, const Smart<bool>& v);
void property_debug(DebugFormatter& f, CjkLatinSpacing v);
void property_hash(Sip13Hasher128& h, CjkLatinSpacing v);

} // namespace glyve
