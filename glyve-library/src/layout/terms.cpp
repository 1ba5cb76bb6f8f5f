/*
 * Finds the printed word for a term key and uses it to fix an equation's supplement and locale
 * before layout. A lookup hashes language, region and key into one memo key and, on a miss, walks
 * up to three translation maps, the most specific first. Equation synthesis reads the locale from
 * the style chain, resolves the supplement and only then writes to the element, so an early error
 * return changes nothing.
 */
#include "glyve-library/src/layout/terms.hpp"

#include <string>

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/lang/translations.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// The map of one file; a built-in file that does not parse is a fault of
// the program, not of the document.
TermMapRef terms_map(const Lang& lang, std::optional<Region> region) {
    Result<TermMapRef, std::string_view> parsed = parse_translations(lang, region);
    if (!parsed) glyve_fault(std::string(parsed.error()) + " (" + std::string(lang.view()) + ")");
    return std::move(parsed).value();
}

std::optional<std::string_view> terms_find(const TermMap& map, std::string_view key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

} // namespace

std::string_view local_name_lookup(const Lang& lang, std::optional<Region> region, std::string_view key) {
    static auto* cache = new memo::Cache<std::string_view>("local_name_lookup");
    Sip13Hasher128 h;
    // The presence byte keeps a call without a region distinct from one with a region, so the two
    // never share an entry by layout alone.
    h.write_str(lang.view());
    h.write_u8(region ? 1 : 0);
    if (region) h.write_str(region->view());
    h.write_str(key);
    return memo::memoized(*cache, h.finish128(), memo::Handles{}, [&](const memo::Handles&) -> std::string_view {
        // Without a region the first two steps would ask for the same map.
        if (region) {
            // The map reference ends with this condition; the returned view stays valid because it
            // points into the file text and not into the map.
            if (auto term = terms_find(*terms_map(lang, region), key)) return *term;
        }
        if (auto term = terms_find(*terms_map(lang, std::nullopt), key)) return *term;
        // `Lang{}` is English. For key "c" held by English alone, "xx" with region "YY" reaches
        // this step after two misses.
        if (auto term = terms_find(*terms_map(Lang{}, std::nullopt), key)) return *term;
        glyve_fault("the English translations lack the term " + std::string(key));
    });
}

Locale style_get_lang_region(const StyleChain& styles) {
    return Locale{style_get<Lang>(styles, TextElem::kElement, kTextLangField, Lang{}),
                  style_get<std::optional<Region>>(styles, TextElem::kElement, kTextRegionField, std::nullopt)};
}

SourceResult<std::monostate> equation_synthesize(Content& elem, Engine& engine, StyleChain styles) {
    const SupplementSetting setting = equation_supplement_get(elem, styles);
    const Locale locale = style_get_lang_region(styles);
    // Stays as it is when the setting is custom but none, the case neither branch below handles.
    Content resolved = content_empty_static();
    if (setting.is_auto()) {
        resolved = text_content_new(Str(local_name_lookup(locale.lang, locale.region, "equation")));
    } else if (setting.get()) {
        resolved = TRY(supplement_resolve(*setting.get(), engine, styles, elem));
    }
    content_fields_mut<EquationElem>(elem).supplement =
        SupplementSetting::custom(std::optional<Supplement>(Supplement(std::move(resolved))));
    content_fields_mut<EquationElem>(elem).locale = locale;
    return std::monostate{};
}

} // namespace glyve
