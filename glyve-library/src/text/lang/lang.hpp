#pragma once
// The language, region, writing script and direction of text: the casts of
// the text setter with their messages, and the base direction a language
// implies. `Lang`, `Region` and `Dir` themselves live with the foundations.
//
// Codes are checked for their shape only (length, ASCII), never against a
// registry: an unknown but well-formed code passes and falls back wherever
// it is used.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Args;

// An OpenType script code of three or four ASCII bytes, lowered and padded
// with spaces; "math" selects the mathematical features.
struct WritingScript {
    char code[4] = {' ', ' ', ' ', ' '};
    uint8_t len = 0;

    std::string_view view() const noexcept { return {code, len}; }
    friend bool operator==(const WritingScript& a, const WritingScript& b) noexcept { return a.view() == b.view(); }
};

// Auto (taken from the language) or a horizontal direction.
struct TextDir {
    std::optional<Dir> dir;
    friend bool operator==(const TextDir&, const TextDir&) = default;
};

// The text element stores `lang` as a `Lang` and `region` as an optional
// `Region` (none clears a region set further out).
inline constexpr std::string_view kLangCodeMessage = "expected two or three letter language code (ISO 639-1/2/3)";
inline constexpr std::string_view kRegionCodeMessage = "expected two letter region code (ISO 3166-1 alpha-2)";
inline constexpr std::string_view kScriptCodeMessage = "expected three or four letter script code (ISO 15924 or 'math')";
inline constexpr std::string_view kTextDirHorizontalMessage = "text direction must be horizontal";

GLYVE_DECLARE_CAST(Lang)
GLYVE_DECLARE_CAST(Region)
GLYVE_DECLARE_CAST(WritingScript)
GLYVE_DECLARE_CAST(TextDir)

// Right to left for ar, dv, fa, he, ks, pa, ps, sd, ug, ur and yi.
Dir lang_text_direction(Lang lang) noexcept;

// The setter steps; every occurrence is taken and the last one counts. The
// region's inner none is an explicit none (it clears a region set further
// out); the script's is auto.
SourceResult<std::optional<Lang>> args_named_lang(Args& args);
SourceResult<std::optional<std::optional<Region>>> args_named_region(Args& args);
SourceResult<std::optional<Smart<WritingScript>>> args_named_script(Args& args);
SourceResult<std::optional<TextDir>> args_named_text_dir(Args& args);

Value lang_into_value(Lang lang);
Value region_into_value(Region region);
Value writing_script_into_value(WritingScript script);
Value text_dir_into_value(TextDir dir);

void property_debug(DebugFormatter& f, Lang v);
void property_hash(Sip13Hasher128& h, Lang v);
void property_debug(DebugFormatter& f, Region v);
void property_hash(Sip13Hasher128& h, Region v);
void property_debug(DebugFormatter& f, const std::optional<Region>& v);
void property_hash(Sip13Hasher128& h, const std::optional<Region>& v);
void property_debug(DebugFormatter& f, WritingScript v);
void property_hash(Sip13Hasher128& h, WritingScript v);
void property_debug(DebugFormatter& f, const Smart<WritingScript>& v);
void property_hash(Sip13Hasher128& h, const Smart<WritingScript>& v);
void property_debug(DebugFormatter& f, TextDir v);
void property_hash(Sip13Hasher128& h, TextDir v);

// The locale an element's synthesis fixed, after its fields: an element's
// field hash extended by whether there is one, then its language and
// region; its Debug form "Locale { lang: .., region: .. }".
Hash128 hash_with_locale(Hash128 fields, const std::optional<Locale>& locale);
void locale_debug(DebugFormatter& f, const Locale& locale);

} // namespace glyve
