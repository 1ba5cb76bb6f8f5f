/*
 * Checks the packed hyphenator in three ways: the language table against the codes that resolve,
 * chosen words against fixed points, and sample words against a slow matcher that reads the
 * pattern text files. The table rows drive the first and last checks, giving the files and minima
 * for each code. Points are compared as character counts; one case looks at byte offsets.
 */
#include "glyve-layout/src/inline/hyphenate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-utils/src/unicode.hpp"

namespace glyve::hyphenate_test {

const std::string kPatterns = GLYVE_HYPHENATION_DIR;
const std::string kSamples = std::string(GLYVE_SHAPING_TESTDATA) + "/hyphenation";

// Keeps the character counts and drops the byte offsets, so results compare directly with
// Reference::hyphenate.
std::vector<std::size_t> points(std::string_view word, HyphLang lang) {
    std::vector<std::size_t> out;
    for_each_hyphen_point(word, lang, [&](std::size_t, std::size_t chars) { out.push_back(chars); });
    return out;
}

// A file that cannot be opened reads as empty text; for a sample list this shows up as a word
// count other than 500.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t pos = 0; pos < s.size();) out.push_back(decode_utf8(s, pos));
    return out;
}

// A plain Liang hyphenator over the text files, with nothing shared with
// the packed one: every substring of ".word." is looked up in a map.
struct Reference {
    // Each value has one more level than its key has letters, because the places before the first
    // and after the last letter count too.
    std::map<std::u32string, std::vector<int>> patterns; // letters -> levels between them
    std::map<std::u32string, std::set<std::size_t>> exceptions;
    std::size_t left = 0;
    std::size_t right = 0;

    // A digit sets the level at the current place and a letter opens a new place at 0. So "a1b"
    // gives the letters "ab" and the levels 0, 1, 0.
    void add_patterns(const std::string& path) {
        std::istringstream in(read(path));
        std::string token;
        while (in >> token) {
            std::u32string letters;
            std::vector<int> levels{0};
            for (char32_t c : decode(token)) {
                if (c >= '0' && c <= '9') {
                    levels.back() = static_cast<int>(c - '0');
                } else {
                    letters.push_back(c);
                    levels.push_back(0);
                }
            }
            // Tokens that differ only in their digits share one key, and the higher level wins at
            // each place. The vector is empty only when the key is new.
            std::vector<int>& at = patterns[letters];
            if (at.empty()) at.assign(levels.size(), 0);
            for (std::size_t i = 0; i < levels.size(); ++i) at[i] = std::max(at[i], levels[i]);
        }
    }
    void add_exceptions(const std::string& path) {
        std::istringstream in(read(path));
        std::string token;
        while (in >> token) {
            std::u32string word;
            std::set<std::size_t> hyphens;
            for (char32_t c : decode(token)) {
                if (c == '-') {
                    // The number of letters so far is the point itself: "as-so-ciate" stores
                    // "associate" with 2 and 4.
                    hyphens.insert(word.size());
                } else {
                    word.push_back(c);
                }
            }
            exceptions[word] = hyphens;
        }
    }

    // Returns the points as ascending character counts. Lower-casing replaces characters one for
    // one, so the counts also hold for the word as written.
    std::vector<std::size_t> hyphenate(std::string_view utf8) const {
        std::u32string word = decode(utf8);
        for (char32_t& c : word) c = simple_lowercase(c);
        const std::size_t n = word.size();
        // The dotted word has n + 2 characters and therefore n + 3 places, counting both ends. A
        // pattern that ends on the closing dot writes to the last of them.
        std::vector<int> levels(n + 3, 0); // index i: before character i of ".word."
        // A listed word takes its points from the list alone and the patterns are not consulted.
        // The + 1 steps over the leading dot that the level indices include.
        if (auto it = exceptions.find(word); it != exceptions.end()) {
            for (std::size_t h : it->second) levels[h + 1] = 1;
        } else {
            const std::u32string dotted = U"." + word + U".";
            for (std::size_t i = 0; i < dotted.size(); ++i) {
                for (std::size_t j = i + 1; j <= dotted.size(); ++j) {
                    auto it2 = patterns.find(dotted.substr(i, j - i));
                    if (it2 == patterns.end()) continue;
                    for (std::size_t k = 0; k < it2->second.size(); ++k)
                        levels[i + k] = std::max(levels[i + k], it2->second[k]);
                }
            }
        }
        std::vector<std::size_t> out;
        // Both minima are at least 1, so no point falls at either end of the word. With left 2,
        // right 3 and five characters, only c = 2 is tried.
        for (std::size_t c = std::max<std::size_t>(left, 1); c + std::max<std::size_t>(right, 1) <= n; ++c)
            if (levels[c + 1] % 2 == 1) out.push_back(c);
        return out;
    }
};

struct Row {
    std::string code;
    std::vector<std::string> files;
    std::size_t left = 0;
    std::size_t right = 0;
};

// Reads tab-separated rows, skipping blank lines and those starting with '#'. Fields 0, 2, 3 and 4
// are used, and at() throws on a row too short to have them. A "-" in field 2 leaves the file list
// empty, which marks a code without patterns.
std::vector<Row> table() {
    std::vector<Row> rows;
    std::istringstream in(read(kPatterns + "/languages.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        Row row{fields.at(0), {}, 0, 0};
        if (fields.at(2) != "-") {
            std::istringstream files(fields[2]);
            while (std::getline(files, field, ',')) row.files.push_back(field);
            row.left = std::stoul(fields.at(3));
            row.right = std::stoul(fields.at(4));
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Hyphenate, EveryCodeOfTheTableLoadsSaveThoseWithoutPatterns) {
    const std::vector<Row> rows = table();
    std::set<std::string> codes;
    for (const Row& r : rows) codes.insert(r.code);
    const std::set<std::string> want = {
        "af", "sq", "as", "be", "bn", "bg", "ca", "hr", "cs", "da", "nl", "en", "et", "fi", "fr", "gl", "gu",
        "hi", "hu", "is", "it", "kn", "ku", "la", "lt", "ml", "mr", "mn", "nb", "nn", "no", "or", "ka", "de",
        "el", "pa", "pl", "pt", "ru", "sa", "sr", "sk", "sl", "es", "sv", "ta", "te", "tr", "tk", "uk"};
    EXPECT_EQ(codes, want);
    // A code must resolve exactly when its row names files, so a set missing from the packed data
    // and one too many both fail.
    for (const Row& r : rows) EXPECT_EQ(hyph_lang_for_code(r.code).has_value(), !r.files.empty()) << r.code;
    // No patterns in the source packages, or a licence that keeps them out.
    for (const char* code : {"sq", "cs", "sk"}) EXPECT_FALSE(hyph_lang_for_code(code)) << code;
    // Two languages are equal when they point to the same packed set, so this checks sharing and
    // not just equal content.
    EXPECT_EQ(hyph_lang_for_code("nb"), hyph_lang_for_code("nn"));
    EXPECT_EQ(hyph_lang_for_code("nb"), hyph_lang_for_code("no"));
    EXPECT_NE(hyph_lang_for_code("en"), hyph_lang_for_code("de"));
    // Codes of the wrong length are turned down before the table search. "EN" fails because the
    // bytes are compared without folding case.
    for (const char* code : {"", "e", "eng", "deu", "EN", "xx", "zz"}) EXPECT_FALSE(hyph_lang_for_code(code)) << code;
}

TEST(Hyphenate, WordsExceptionsAndMinima) {
    const HyphLang en = *hyph_lang_for_code("en");
    const struct {
        const char* word;
        std::vector<std::size_t> want;
    } cases[] = {
        {"hyphenation", {2, 6}},
        {"Hyphenation", {2, 6}},       // lower-cased first
        {"associate", {2, 4}},         // an exception word: as-so-ciate
        {"ASSOCIATES", {2, 4}},
        {"table", {2}},                // ta-ble: three characters after the point
        {"hyphen", {2}},
        {"a", {}},
        {"", {}},
    };
    // The expected numbers count characters before the point: "hyphenation" splits as
    // hy-phen-ation, at 2 and 6.
    for (const auto& c : cases) EXPECT_EQ(points(c.word, en), c.want) << c.word;

    // Byte offsets of the points in the word as written.
    std::vector<std::size_t> bytes;
    // The two accented letters take two bytes each, so the point after three characters lies at
    // byte 2 + 1 + 2 = 5.
    for_each_hyphen_point("\u00c9l\u00e9phant", *hyph_lang_for_code("fr"),
                          [&](std::size_t byte, std::size_t) { bytes.push_back(byte); });
    EXPECT_EQ(bytes, (std::vector<std::size_t>{5})); // élé-phant: two characters at least before a point

    // A word beyond the stack buffers agrees with its pieces' shape.
    std::string long_word;
    // Forty times 11 letters is 440 characters, past the 256 that fit on the stack, so the heap
    // buffers are used.
    for (int i = 0; i < 40; ++i) long_word += "hyphenation";
    const std::vector<std::size_t> long_points = points(long_word, en);
    EXPECT_GT(long_points.size(), 40u);
    EXPECT_TRUE(std::is_sorted(long_points.begin(), long_points.end()));
    // The last point must leave three characters before the end, as in "table" above.
    EXPECT_LE(long_points.back() + 3, 440u);
}

TEST(Hyphenate, AgreesWithAPlainLiangHyphenatorOnTheSamples) {
    for (const Row& row : table()) {
        // The comparison is limited to these ten languages, each of which needs a sample file
        // named after its code.
        if (!std::set<std::string>{"en", "de", "fr", "es", "it", "pl", "ru", "nl", "sv", "fi"}.count(row.code)) continue;
        Reference ref;
        for (const std::string& f : row.files) {
            // The kind of file is told from its name: ".pat." holds patterns and ".hyp." exception
            // words.
            if (f.find(".pat.") != std::string::npos) ref.add_patterns(kPatterns + "/" + f);
            if (f.find(".hyp.") != std::string::npos) ref.add_exceptions(kPatterns + "/" + f);
        }
        ref.left = row.left;
        ref.right = row.right;
        const HyphLang lang = *hyph_lang_for_code(row.code);
        std::istringstream words(read(kSamples + "/" + row.code + ".txt"));
        std::string word;
        std::size_t count = 0;
        std::size_t with_points = 0;
        while (std::getline(words, word)) {
            const std::vector<std::size_t> got = points(word, lang);
            // The whole list of points is compared, so a missing, extra or shifted point fails and
            // the message names the language and word.
            EXPECT_EQ(got, ref.hyphenate(word)) << row.code << ": " << word;
            ++count;
            with_points += !got.empty();
        }
        EXPECT_EQ(count, 500u) << row.code;
        // Without this, two hyphenators that found nothing would agree on each word and pass.
        EXPECT_GT(with_points, 250u) << row.code; // the sample does exercise the patterns
    }
}

} // namespace glyve::hyphenate_test
