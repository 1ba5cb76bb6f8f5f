/*
 * Tests the choice of a styled alphabet and the mapping of characters into it from two sides. A
 * table of hand-picked inputs runs through both steps, by way of styled, and is compared with
 * exact code points. A second test hands to_math_alphanumeric an alphabet directly and checks that
 * the Unicode name of the result is the one built from the name of the input. That test reads two
 * Unicode data files at run time from fixed paths and fails where they are absent.
 */
#include "glyve-notation/src/alphabet.hpp"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace glyve {
namespace {

using A = StyledAlphabet;
using V = MathVariant;

// The vector holds exactly len characters, so comparing it with an expected list also checks that
// a variation selector is there or absent.
std::vector<char32_t> styled(char32_t c, std::optional<V> variant, bool bold, std::optional<bool> italic) {
    const StyledChars r = to_math_alphanumeric(c, math_variant_of(c, variant, bold, italic));
    return std::vector<char32_t>(r.cp, r.cp + r.len);
}

// An absent italic is a third case beside true and false: sans-serif a gives 0x1D622 on auto and
// 0x1D5BA on false, while double-struck d gives 0x1D555 on auto and 0x2146 on true.
TEST(MathAlphabet, StyleRulesAndMapping) {
    struct Row {
        char32_t c;
        std::optional<V> variant;
        bool bold;
        std::optional<bool> italic;
        std::vector<char32_t> want;
    };
    const std::optional<V> none;
    const Row rows[] = {
        // Defaults.
        {U'x', none, false, std::nullopt, {0x1D465}},
        {U'h', none, false, std::nullopt, {0x210E}},
        {0x3B1, none, false, std::nullopt, {0x1D6FC}},
        {0x3A9, none, false, std::nullopt, {0x3A9}},
        {U'1', none, false, std::nullopt, {U'1'}},
        {0x2202, none, false, std::nullopt, {0x1D715}},
        {0x131, none, false, std::nullopt, {0x1D6A4}},
        {0x127, none, false, std::nullopt, {0x210F}},
        // Upright and bold.
        {U'x', none, false, false, {U'x'}},
        {U'x', none, true, std::nullopt, {0x1D499}},
        {0x3A9, none, true, std::nullopt, {0x1D6C0}},
        {U'1', none, true, std::nullopt, {0x1D7CF}},
        {0x131, none, true, std::nullopt, {0x131}},
        {0x3DC, none, true, std::nullopt, {0x1D7CA}},
        {0x3A9, none, false, true, {0x1D6FA}},
        // Double-struck.
        {U'R', V::DoubleStruck, false, std::nullopt, {0x211D}},
        {U'1', V::DoubleStruck, false, std::nullopt, {0x1D7D9}},
        {0x3A3, V::DoubleStruck, false, std::nullopt, {0x3A3}},
        {0x2211, V::DoubleStruck, false, std::nullopt, {0x2140}},
        {U'd', V::DoubleStruck, false, true, {0x2146}},
        {U'd', V::DoubleStruck, false, std::nullopt, {0x1D555}},
        // Sans-serif Greek is always bold.
        {0x3B1, V::SansSerif, false, std::nullopt, {0x1D7AA}},
        {0x3B1, V::SansSerif, false, false, {0x1D770}},
        {U'a', V::SansSerif, false, std::nullopt, {0x1D622}},
        {U'a', V::SansSerif, false, false, {0x1D5BA}},
        {U'2', V::SansSerif, true, true, {0x1D7EE}},
        // Script with variation selectors.
        {U'B', V::Chancery, false, std::nullopt, {0x212C, 0xFE00}},
        {U'b', V::Roundhand, true, std::nullopt, {0x1D4EB, 0xFE01}},
        {U'1', V::Chancery, false, std::nullopt, {U'1'}},
        // Fraktur, monospace.
        {U'C', V::Fraktur, false, std::nullopt, {0x212D}},
        {U'a', V::Fraktur, true, std::nullopt, {0x1D586}},
        {0x3B1, V::Fraktur, false, std::nullopt, {0x1D6FC}},
        {U'9', V::Monospace, false, std::nullopt, {0x1D7FF}},
        // Hebrew.
        {0x5D0, none, false, std::nullopt, {0x2135}},
        {0x5D0, none, true, std::nullopt, {0x2135}},
        {0x5D0, none, false, false, {0x5D0}},
        {0x5D0, none, true, false, {0x5D0}},
        // Unassigned capital Greek place, punctuation and operators.
        {0x3A2, none, true, true, {0x3A2}},
        {U'+', none, true, true, {U'+'}},
        {U'+', none, false, std::nullopt, {U'+'}},
        {U',', V::DoubleStruck, true, true, {U','}},
        {0x2211, none, true, std::nullopt, {0x2211}},
        {0x2207, none, false, std::nullopt, {0x2207}},
        {0x2207, none, true, std::nullopt, {0x1D6C1}},
        {0x222B, V::SansSerif, true, true, {0x222B}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(styled(row.c, row.variant, row.bold, row.italic), row.want)
            << "U+" << std::hex << static_cast<uint32_t>(row.c) << " variant "
            << (row.variant ? math_variant_name(*row.variant) : "none") << " bold " << row.bold;
    }
}

// The Unicode data files of the Debian package unicode-data.
constexpr const char* kUnicodeData = "/usr/share/unicode/UnicodeData.txt";
constexpr const char* kVariants = "/usr/share/unicode/StandardizedVariants.txt";

// Maps each code point to the second field of its line. A file that cannot be opened gives an
// empty map, which the caller turns into a test failure.
std::map<char32_t, std::string> read_names() {
    std::map<char32_t, std::string> names;
    std::ifstream in(kUnicodeData);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t semi = line.find(';');
        const std::size_t next = line.find(';', semi + 1);
        // Without a semicolon semi is npos, and npos + 1 wraps to 0, so the second search starts
        // at the front and finds nothing. Such lines are dropped before stoul could throw on them.
        if (semi == std::string::npos || next == std::string::npos) continue;
        names[static_cast<char32_t>(std::stoul(line.substr(0, semi), nullptr, 16))] =
            line.substr(semi + 1, next - semi - 1);
    }
    return names;
}

// The name a character takes in an alphabet: "LATIN CAPITAL LETTER A" is
// "CAPITAL A", "GREEK LUNATE EPSILON SYMBOL" "EPSILON SYMBOL" and so on.
std::string letter_part(const std::string& name) {
    // The first matching prefix wins, so the longer Greek ones must stand before the bare GREEK;
    // with that one first, GREEK SMALL LETTER ALPHA would become SMALL LETTER ALPHA. GREEK LETTER
    // turns into CAPITAL for U+03DC, GREEK LETTER DIGAMMA, whose name leaves out the case that its
    // mathematical bold form spells out.
    static const std::pair<std::string, std::string> kPrefixes[] = {
        {"LATIN CAPITAL LETTER ", "CAPITAL "}, {"LATIN SMALL LETTER ", "SMALL "},
        {"GREEK CAPITAL LETTER ", "CAPITAL "}, {"GREEK SMALL LETTER ", "SMALL "},
        {"GREEK CAPITAL ", "CAPITAL "},        {"GREEK LUNATE ", ""},
        {"GREEK LETTER ", "CAPITAL "},         {"GREEK ", ""},
    };
    for (const auto& [from, to] : kPrefixes) {
        if (name.rfind(from, 0) == 0) return to + name.substr(from.size());
    }
    return name;
}

TEST(MathAlphabet, AgreesWithUnicodeNames) {
    const std::map<char32_t, std::string> names = read_names();
    // Stops the test here, since names.at further down would throw on an empty map.
    ASSERT_GT(names.size(), 30000u) << "unreadable " << kUnicodeData;
    std::set<std::pair<char32_t, char32_t>> variants;
    {
        std::ifstream in(kVariants);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string base, selector;
            fields >> base >> selector;
            if (!selector.empty() && selector.back() == ';') selector.pop_back();
            variants.insert({static_cast<char32_t>(std::stoul(base, nullptr, 16)),
                             static_cast<char32_t>(std::stoul(selector, nullptr, 16))});
        }
    }
    ASSERT_FALSE(variants.empty()) << "unreadable " << kVariants;

    std::vector<char32_t> latin, digits, greek;
    for (char32_t c = U'A'; c <= U'Z'; ++c) latin.push_back(c);
    for (char32_t c = U'a'; c <= U'z'; ++c) latin.push_back(c);
    for (char32_t c = U'0'; c <= U'9'; ++c) digits.push_back(c);
    for (char32_t c = 0x391; c <= 0x3A9; ++c) {
        // U+03A2 is unassigned and has no name, so names.at would throw for it.
        if (c != 0x3A2) greek.push_back(c);
    }
    for (char32_t c = 0x3B1; c <= 0x3C9; ++c) greek.push_back(c);
    for (char32_t c : {0x3F4, 0x2207, 0x2202, 0x3F5, 0x3D1, 0x3F0, 0x3D5, 0x3F1, 0x3D6}) greek.push_back(c);

    // The style holds the words that stand between MATHEMATICAL and the letter in a Unicode name.
    // The two flags add the Greek letters and the digits for the alphabets that have them.
    struct Alphabet {
        A alphabet;
        const char* style;
        bool greek;
        bool digits;
    };
    // Chancery and roundhand share a style name because they use the same script letters and
    // differ in the selector alone.
    const Alphabet alphabets[] = {
        {A::Bold, "BOLD", true, true},
        {A::Italic, "ITALIC", true, false},
        {A::BoldItalic, "BOLD ITALIC", true, false},
        {A::Fraktur, "FRAKTUR", false, false},
        {A::BoldFraktur, "BOLD FRAKTUR", false, false},
        {A::SansSerif, "SANS-SERIF", false, true},
        {A::SansSerifBold, "SANS-SERIF BOLD", true, true},
        {A::SansSerifItalic, "SANS-SERIF ITALIC", false, false},
        {A::SansSerifBoldItalic, "SANS-SERIF BOLD ITALIC", true, false},
        {A::Monospace, "MONOSPACE", false, true},
        {A::DoubleStruck, "DOUBLE-STRUCK", false, true},
        {A::Chancery, "SCRIPT", false, false},
        {A::BoldChancery, "BOLD SCRIPT", false, false},
        {A::Roundhand, "SCRIPT", false, false},
        {A::BoldRoundhand, "BOLD SCRIPT", false, false},
    };
    // What a reserved place of the block is called in Letterlike Symbols.
    const auto letterlike = [](std::string style, const std::string& letter) {
        // Italic h is U+210E, whose name PLANCK CONSTANT follows no pattern.
        if (style == "ITALIC" && letter == "SMALL H") return std::string("PLANCK CONSTANT");
        // Letterlike Symbols say BLACK-LETTER for Fraktur, so C maps to U+212D, BLACK-LETTER
        // CAPITAL C.
        if (style == "FRAKTUR") style = "BLACK-LETTER";
        return style + " " + letter;
    };
    int checked = 0;
    for (const Alphabet& a : alphabets) {
        std::vector<char32_t> covered = latin;
        if (a.greek) covered.insert(covered.end(), greek.begin(), greek.end());
        if (a.digits) covered.insert(covered.end(), digits.begin(), digits.end());
        // The two digammas have mathematical forms in bold alone.
        if (a.alphabet == A::Bold) covered.insert(covered.end(), {0x3DC, 0x3DD});
        for (char32_t c : covered) {
            const StyledChars r = to_math_alphanumeric(c, a.alphabet);
            const std::string letter = letter_part(names.at(c));
            const std::string want = std::string("MATHEMATICAL ") + a.style + " " + letter;
            const auto found = names.find(r.cp[0]);
            ASSERT_NE(found, names.end()) << want;
            // Inside the block the name must have the MATHEMATICAL form, outside it the letterlike
            // one. A character returned unchanged lands in the second case and fails, because
            // LATIN SMALL LETTER A is not BOLD SMALL A.
            if (r.cp[0] >= 0x1D400 && r.cp[0] <= 0x1D7FF) {
                EXPECT_EQ(found->second, want) << "U+" << std::hex << static_cast<uint32_t>(c);
            } else {
                EXPECT_EQ(found->second, letterlike(a.style, letter)) << want;
            }
            // Relies on the four script alphabets standing next to each other in the enum, from
            // Chancery to BoldRoundhand.
            const bool script = a.alphabet >= A::Chancery && a.alphabet <= A::BoldRoundhand;
            ASSERT_EQ(r.len, script ? 2 : 1) << want;
            if (script) {
                const bool roundhand = a.alphabet == A::Roundhand || a.alphabet == A::BoldRoundhand;
                EXPECT_EQ(r.cp[1], roundhand ? 0xFE01u : 0xFE00u);
                const bool bold = a.alphabet == A::BoldChancery || a.alphabet == A::BoldRoundhand;
                // Unicode's list of standardized variants has the selectors for the regular script
                // capitals, so small and bold letters are checked for the selector value but not
                // looked up.
                if (!bold && c >= U'A' && c <= U'Z') {
                    EXPECT_TRUE(variants.contains({r.cp[0], r.cp[1]})) << want;
                }
            }
            ++checked;
        }
    }
    // A complete run makes 1122 checks, so a loop that silently covered too little is caught here.
    EXPECT_GT(checked, 1000);
}

} // namespace
} // namespace glyve
