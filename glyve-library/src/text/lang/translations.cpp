/*
 * Finds the translation file for a language and optional region, parses it into a map from key to
 * term, and memoises the result. parse_translations builds the name, such as "pt-PT", looks for it
 * in the active table and hands the text to parse_translation_text. The maps hold views into that
 * text, so it must outlive them. Tests can swap the table, which has to go together with emptying
 * the caches.
 */
#include "glyve-library/src/text/lang/translations.hpp"

#include <atomic>
#include <string>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// `kTranslationFiles`: the files of translations/, generated at build time.
#include "glyve-library/src/text/lang/translations_table.inc"

// Swapped only by tests, before any lookup of theirs.
constinit std::span<const TranslationFile> translations_override{};
std::atomic<std::size_t> translations_parse_runs{0};

// Works on decoded code points, so multi-byte white space is trimmed too. For " a b " begin
// becomes 1 and end 4, which keeps the inner space.
std::string_view translations_trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8(text, pos);
        if (is_white_space(c)) continue;
        if (!seen) begin = at;
        seen = true;
        end = pos;
    }
    return seen ? text.substr(begin, end - begin) : std::string_view();
}

} // namespace

std::span<const TranslationFile> translation_files() noexcept {
    if (!translations_override.empty()) return translations_override;
    return kTranslationFiles;
}

Result<TermMap, std::string_view> parse_translation_text(std::string_view text) {
    TermMap map;
    std::string_view rest = translations_trim(text);
    // Nothing left is no line at all, not one blank line.
    if (rest.empty()) return map;
    while (true) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = translations_trim(line);
        if (!line.starts_with('#')) {
            // The first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
            const std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) return err(std::string_view("malformed translation file: line without \"=\""));
            const std::string_view key = translations_trim(line.substr(0, eq));
            const std::string_view value = translations_trim(line.substr(eq + 1));
            if (value.empty()) return err(std::string_view("malformed translation file: empty translation value"));
            if (!map.emplace(key, value).second) return err(std::string_view("malformed translation file: duplicate key"));
        }
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    return map;
}

Result<TermMapRef, std::string_view> parse_translations(const Lang& lang, std::optional<Region> region) {
    using Parsed = Result<TermMapRef, std::string_view>;
    // Allocated on the first call and never freed, so no destructor runs for it at program exit.
    static auto* cache = new memo::Cache<Parsed>("parse_translations");
    Sip13Hasher128 key;
    key.write_str(lang.view());
    // This byte tells whether a region follows, which keeps the key of a bare language apart from
    // that of a language with a region.
    key.write_u8(region ? 1 : 0);
    if (region) key.write_str(region->view());
    return memo::memoized(*cache, key.finish128(), memo::Handles{}, [&](const memo::Handles&) -> Parsed {
        // Counts runs of this body, which a cache hit skips; a name without a file counts as well.
        translations_parse_runs.fetch_add(1, std::memory_order_relaxed);
        std::string name(lang.view());
        if (region) {
            name += '-';
            name += region->view();
        }
        for (const TranslationFile& file : translation_files()) {
            if (file.name != name) continue;
            Result<TermMap, std::string_view> map = parse_translation_text(file.text);
            if (!map) return err(map.error());
            return TermMapRef(std::make_shared<const TermMap>(std::move(map).value()));
        }
        return TermMapRef(std::make_shared<const TermMap>());
    });
}

void set_translation_files_for_testing(std::span<const TranslationFile> files) {
    translations_override = files;
    // Memoised maps were parsed from the previous table and point into its text, so without this a
    // lookup after the swap could return old terms.
    memo::clear();
}

std::size_t translation_parses_for_testing() noexcept { return translations_parse_runs.load(); }

} // namespace glyve
