// The built-in translation files: their order, their shape, the counts of
// translated terms, and the lookups that fall back from region to language
// to English.

#include "glyve-library/src/text/lang/translations.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "glyve-library/src/layout/terms.hpp"

namespace glyve::translations_test {

// Order and count both matter here. ShapeAndCounts joins these keys and compares them with the
// line order of a file, and it treats a file as complete when its map holds std::size(kKeys)
// entries, eleven as listed.
constexpr std::string_view kKeys[] = {"figure", "table", "equation", "bibliography", "heading", "outline",
                                      "raw",    "page",  "footnote", "email",        "telephone"};

// Copies the code byte by byte and records its length. The loop does not check the size, so the
// code must fit in `Lang::code`.
Lang lang(std::string_view code) {
    Lang l;
    for (std::size_t i = 0; i < code.size(); ++i) l.code[i] = code[i];
    l.len = static_cast<uint8_t>(code.size());
    return l;
}
// Reads exactly two bytes, so an empty code has to be turned away before the call, as Lookups does
// by passing nullopt instead.
Region region(std::string_view code) { return Region{{code[0], code[1]}}; }

// A parse failure is recorded under the file's name and yields an empty map, so the calling loop
// still goes on to the remaining files. The error is read only when the result holds no value.
TermMap parsed(const TranslationFile& file) {
    Result<TermMap, std::string_view> map = parse_translation_text(file.text);
    EXPECT_TRUE(map) << file.name << ": " << (map ? "" : map.error());
    return map ? std::move(*map) : TermMap{};
}

TEST(BuiltInTranslations, NamesInOrder) {
    // A file with a region comes right after its base language: fr-CA after fr, pt-PT after pt,
    // zh-TW after zh.
    const std::string expected =
        "af alt am ar as ast az be bg bn bo br bs bua ca ckb cs cu cy da de dsb el en eo es et eu fa fi fil fr "
        "fr-CA fur ga gd gl grc gu ha he hi hr hsb hu hy ia id is isv it ja ka km kmr kn ko ku la lb lo lt lv mk "
        "ml mr ms nb nl nn no oc or pa pl pms pt pt-PT rm ro ru se si sk sl sq sr sv ta te th tk tl tr ug uk ur vi "
        "zh zh-TW";
    std::string names;
    for (const TranslationFile& file : translation_files()) {
        if (!names.empty()) names += ' ';
        names += file.name;
    }
    EXPECT_EQ(names, expected);
}

TEST(BuiltInTranslations, ShapeAndCounts) {
    std::map<std::string_view, std::size_t> per_key;
    std::size_t entries = 0;
    std::vector<std::string_view> complete;
    for (const TranslationFile& file : translation_files()) {
        const TermMap map = parsed(file);
        for (const auto& [key, value] : map) {
            EXPECT_NE(std::find(std::begin(kKeys), std::end(kKeys), key), std::end(kKeys)) << file.name << " " << key;
            ++per_key[key];
        }
        entries += map.size();
        // Files are visited in their built-in order, so `complete` comes out in that order and can
        // be compared as a plain list.
        if (map.size() == std::size(kKeys)) complete.push_back(file.name);
        EXPECT_TRUE(file.text.ends_with("\n")) << file.name;
        // These two hold a few overriding terms instead of the full list, so the order check would
        // fail on them. zh-TW is not skipped, because it is complete.
        if (file.name == "fr-CA" || file.name == "pt-PT") continue;
        // Every other file lists the eleven keys in order, untranslated ones as comments.
        std::string expected_keys, keys;
        for (std::string_view k : kKeys) expected_keys += std::string(k) + ",";
        std::string_view rest = file.text;
        while (!rest.empty()) {
            std::string_view line = rest.substr(0, rest.find('\n'));
            // The extra one drops the newline. The min keeps a last line without a newline from
            // removing more than is left.
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
            if (line == "# may be wrong") continue;
            // Makes an untranslated line count like a translated one: both "# raw = X" and "raw =
            // X" end up as "raw,". A blank line would add a lone "," and fail the comparison.
            if (line.starts_with("# ")) line.remove_prefix(2);
            keys += std::string(line.substr(0, line.find(" ="))) + ",";
        }
        EXPECT_EQ(keys, expected_keys) << file.name;
    }
    // The counts hang together. They add up to the 689 entries below, and the 22 telephone terms
    // belong to the 22 complete files, so no other file has one. The 24 email terms are those 22
    // plus fr-CA and pt-PT. Adding a term to a file changes its key's count and the total.
    const std::map<std::string_view, std::size_t> expected = {
        {"outline", 98}, {"figure", 97},  {"table", 97},    {"bibliography", 94}, {"page", 94},     {"heading", 47},
        {"equation", 46}, {"raw", 45},    {"footnote", 25}, {"email", 24},        {"telephone", 22}};
    EXPECT_EQ(per_key, expected);
    EXPECT_EQ(entries, 689u);
    EXPECT_EQ(complete, (std::vector<std::string_view>{"cs", "cy", "da", "de", "en", "es", "fi", "fr", "ga", "gl", "it",
                                                       "lv", "nl", "pl", "pt", "ru", "sk", "sl", "sv", "vi", "zh",
                                                       "zh-TW"}));
}

TEST(BuiltInTranslations, EnglishAndOverlays) {
    const std::map<std::string_view, std::string_view> english = {
        {"figure", "Figure"},   {"table", "Table"},     {"equation", "Equation"}, {"bibliography", "Bibliography"},
        {"heading", "Section"}, {"outline", "Contents"}, {"raw", "Listing"},      {"page", "page"},
        {"footnote", "Footnote"}, {"email", "Email"},   {"telephone", "Telephone"}};
    for (const TranslationFile& file : translation_files()) {
        const TermMap map = parsed(file);
        std::set<std::string_view> keys;
        for (const auto& entry : map) keys.insert(entry.first);
        if (file.name == "en") {
            const std::map<std::string_view, std::string_view> got(map.begin(), map.end());
            EXPECT_EQ(got, english);
        } else if (file.name == "fr-CA") {
            EXPECT_EQ(keys, (std::set<std::string_view>{"email"}));
        } else if (file.name == "pt-PT") {
            EXPECT_EQ(keys, (std::set<std::string_view>{"heading", "outline", "email"}));
        } else if (file.name == "ro" || file.name == "vi") {
            // The newline before "raw" is part of the pattern, so this finds a term that is
            // flagged as doubtful yet active; a commented "# raw = " line would not match.
            EXPECT_NE(file.text.find("# may be wrong\nraw = "), std::string_view::npos) << file.name;
        }
    }
}

TEST(BuiltInTranslations, Lookups) {
    struct Case {
        std::string_view lang, region, key, term;
    };
    // The steps of the fallback: pt-PT has its own heading, "Secção", but takes "Figura" from pt.
    // There is no de-AT file, so de answers. af has no equation term and qq has no file, so
    // English answers for both.
    const Case cases[] = {
        {"pt", "PT", "heading", "Secção"}, {"pt", "PT", "figure", "Figura"}, {"pt", "", "heading", "Seção"},
        {"fr", "CA", "email", "Courriel"}, {"fr", "CA", "figure", "Fig."},   {"fr", "", "heading", "Chapitre"},
        {"af", "", "figure", "Figuur"},    {"af", "", "equation", "Equation"}, {"qq", "", "table", "Table"},
        {"de", "AT", "figure", "Abbildung"}, {"de", "", "outline", "Inhaltsverzeichnis"},
        {"de", "", "footnote", "Fußnote"}, {"ru", "", "figure", "Рис."},     {"ru", "", "page", "с."},
        {"zh", "", "figure", "图"},        {"zh", "TW", "figure", "圖"},     {"en", "", "page", "page"},
    };
    for (const Case& c : cases) {
        const std::optional<Region> r = c.region.empty() ? std::nullopt : std::optional<Region>(region(c.region));
        EXPECT_EQ(local_name_lookup(lang(c.lang), r, c.key), c.term) << c.lang << "-" << c.region << " " << c.key;
    }
    // A name without a file is an empty map, not an error.
    Result<TermMapRef, std::string_view> none = parse_translations(lang("qq"), region("ZZ"));
    // Stops the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(none);
    EXPECT_TRUE((*none)->empty());
}

} // namespace glyve::translations_test
