#pragma once
// Localised terms: the word an element prints in the document's language
// ("Equation", "Figure", "Contents"), looked up by language, region and
// term key in the built-in translation files (text/lang/translations.hpp):
// the (language, region) file first, then the language's own file, then
// English, which holds every key. Lookups are memoised process-wide; a term
// is a view into the built-in text, valid for the whole process.
//
// Also the synthesis that fixes an equation's supplement and locale before
// layout, so that references and outlines read explicit content in the
// language in force where the equation stands.
//
// Compiled into `glyve_foundations`: the equation element is built there and
// its descriptor answers the synthesis capability and the local name.
// A malformed built-in file or a key English lacks is a program fault
// (`glyve_fault`); the shipped files reach neither.

#include <optional>
#include <string_view>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

struct Engine;

std::string_view local_name_lookup(const Lang& lang, std::optional<Region> region, std::string_view key);

// The text element's `lang` (default "en") and `region` (default none).
Locale style_get_lang_region(const StyleChain& styles);

// The equation's supplement resolved to content (auto: the localised word
// "equation" as text; none: the shared empty content; content or a function:
// `supplement_resolve`) and stored as its custom supplement, then the locale;
// each write on a unique copy with the hash cleared. A failing supplement
// function's errors are the result and leave the equation as it was.
SourceResult<std::monostate> equation_synthesize(Content& elem, Engine& engine, StyleChain styles);

} // namespace glyve
