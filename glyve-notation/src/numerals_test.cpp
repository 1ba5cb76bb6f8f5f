// The numeral systems: every kind of representation, the limits a number
// must keep to (zero, the fixed ranges and the symbol cap) and the Chinese
// ten-thousand method.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "glyve-notation/src/numerals.hpp"

namespace glyve {
namespace numerals_test {

// Folds both outcomes into one string, so one table can hold numerals or refusals alike. A refusal
// starts with "error: ", the prefix the tests below look for. `numeral_write` would not do here,
// as it falls back to digits and would hide a refusal.
std::string write(NumeralSystem system, uint64_t n) {
    Result<NumeralRepresentation, Str> form = numeral_prepare(system, n);
    if (!form) return "error: " + form.error().to_string();
    std::string out;
    format_in_numeral_system(*form, out);
    return out;
}

// The whole range Roman numerals write without overlines, against the table
// made from ICU's `romanlow` (glyve-library/tools/gen_roman_table.cpp).
TEST(NumeralSystems, LowerRomanMatchesTheCommittedTable) {
    std::ifstream in(std::string(GLYVE_NOTATION_TESTDATA) + "/roman_lower.txt");
    ASSERT_TRUE(in) << "roman_lower.txt";
    std::string line;
    uint64_t rows = 0;
    while (std::getline(in, line)) {
        // A row is the number, a tab and the numeral. All that follows the first tab is the
        // expected text.
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const uint64_t n = std::stoull(line.substr(0, tab));
        EXPECT_EQ(write(NumeralSystem::LowerRoman, n), line.substr(tab + 1)) << n;
        ++rows;
    }
    // Without this count an empty or shortened table would pass, since the loop checks only the
    // rows it finds.
    EXPECT_EQ(rows, 3999u);
}

TEST(NumeralSystems, Forms) {
    struct Case {
        NumeralSystem system;
        uint64_t n;
        std::string_view text;
    };
    // The letter systems have no zero digit: 52 is 1 * 26 + 26, hence "az", and 703 is 676 + 26 +
    // 1, hence "aaa". Symbols take entry (n - 1) % 6 and repeat it (n - 1) / 6 + 1 times, so 13 is
    // the first symbol three times. Additive systems take the largest values first: Roman 9000 is
    // an overlined 5000 and then 4000, and Hebrew 800 is 400 twice.
    const Case cases[] = {
        {NumeralSystem::Arabic, 0, "0"},
        {NumeralSystem::Arabic, 1907, "1907"},
        {NumeralSystem::CircledArabic, 0, "⓪"},
        {NumeralSystem::CircledArabic, 50, "㊿"},
        {NumeralSystem::DoubleCircledArabic, 1, "⓵"},
        {NumeralSystem::DoubleCircledArabic, 10, "⓾"},
        {NumeralSystem::LowerLatin, 1, "a"},
        {NumeralSystem::LowerLatin, 26, "z"},
        {NumeralSystem::LowerLatin, 27, "aa"},
        {NumeralSystem::LowerLatin, 52, "az"},
        {NumeralSystem::LowerLatin, 53, "ba"},
        {NumeralSystem::LowerLatin, 702, "zz"},
        {NumeralSystem::LowerLatin, 703, "aaa"},
        {NumeralSystem::UpperLatin, 28, "AB"},
        {NumeralSystem::LowerRoman, 0, "n"},
        {NumeralSystem::LowerRoman, 4, "iv"},
        {NumeralSystem::LowerRoman, 1994, "mcmxciv"},
        {NumeralSystem::LowerRoman, 3999, "mmmcmxcix"},
        {NumeralSystem::LowerRoman, 9000, "v̅i̅v̅"},
        {NumeralSystem::LowerRoman, 4000, "i̅v̅"},
        {NumeralSystem::LowerRoman, 5000, "v̅"},
        {NumeralSystem::LowerRoman, 2000001, "m̅m̅i"},
        {NumeralSystem::UpperRoman, 4000, "I̅V̅"},
        {NumeralSystem::LowerGreek, 0, "𐆊"},
        {NumeralSystem::LowerGreek, 6, "στ"},
        {NumeralSystem::LowerGreek, 1000, "͵α"},
        {NumeralSystem::UpperGreek, 1999, "͵ΑϠϞΘ"},
        {NumeralSystem::LowerArmenian, 1994, "ռջղդ"},
        {NumeralSystem::LowerArmenian, 10000, "քռ"},
        {NumeralSystem::Hebrew, 15, "טו"},
        {NumeralSystem::Hebrew, 16, "טז"},
        {NumeralSystem::Hebrew, 115, "קטו"},
        {NumeralSystem::Hebrew, 800, "תת"},
        {NumeralSystem::HiraganaIroha, 48, "いい"},
        {NumeralSystem::KoreanJamo, 15, "ㄱㄱ"},
        {NumeralSystem::EasternArabic, 2024, "٢٠٢٤"},
        {NumeralSystem::Devanagari, 90, "९०"},
        {NumeralSystem::ArabicAbjad, 5, "ه\u200d"},
        {NumeralSystem::Symbols, 1, "*"},
        {NumeralSystem::Symbols, 6, "‖"},
        {NumeralSystem::Symbols, 7, "**"},
        {NumeralSystem::Symbols, 8, "††"},
        {NumeralSystem::Symbols, 12, "‖‖"},
        {NumeralSystem::Symbols, 13, "***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write(c.system, c.n), c.text) << numeral_system_name(c.system) << " " << c.n;
    }
}

TEST(NumeralSystems, Limits) {
    struct Case {
        NumeralSystem system;
        uint64_t n;
        std::string_view message;
    };
    // Zero is refused system by system, not by kind: Roman and Greek write a sign for it in the
    // test above, while Hebrew and Armenian, additive too, refuse it. The fixed sets end at 50 for
    // `arabic.o` and 10 for `arabic.oo`. Hebrew 400401 would need 1001 letters worth 400 and one
    // worth 1.
    const Case cases[] = {
        {NumeralSystem::LowerLatin, 0, "the numeral system `latin` cannot represent zero"},
        {NumeralSystem::Hebrew, 0, "the numeral system `hebrew` cannot represent zero"},
        {NumeralSystem::LowerArmenian, 0, "the numeral system `armenian` cannot represent zero"},
        {NumeralSystem::Symbols, 0, "the numeral system `symbol` cannot represent zero"},
        {NumeralSystem::DoubleCircledArabic, 0, "the numeral system `arabic.oo` cannot represent zero"},
        {NumeralSystem::DoubleCircledArabic, 11, "the number 11 is too large to be represented with the `arabic.oo` numeral system"},
        {NumeralSystem::CircledArabic, 51, "the number 51 is too large to be represented with the `arabic.o` numeral system"},
        // Without a bound these would write billions of symbols.
        {NumeralSystem::UpperRoman, 1000000000000, "the number 1000000000000 is too large to be represented with the `Roman` numeral system"},
        {NumeralSystem::Symbols, 10000000000, "the number 10000000000 is too large to be represented with the `symbol` numeral system"},
        {NumeralSystem::Hebrew, 400401, "the number 400401 is too large to be represented with the `hebrew` numeral system"},
    };
    for (const Case& c : cases) EXPECT_EQ(write(c.system, c.n), "error: " + std::string(c.message));
    // The bound itself: 1000 symbols are written, 1001 are not.
    EXPECT_EQ(write(NumeralSystem::Symbols, 5995), std::string(1000, '*'));
    // 6001 is the first number past the bound: (6001 - 1) / 6 + 1 is 1001, while 6000 still
    // repeats its symbol 1000 times.
    EXPECT_TRUE(write(NumeralSystem::Symbols, 6001).starts_with("error: "));
    EXPECT_EQ(write(NumeralSystem::Hebrew, 400000).size(), 2000u);  // 1000 two-byte letters
    // Positional and Chinese systems take any number.
    EXPECT_EQ(write(NumeralSystem::Arabic, UINT64_MAX), "18446744073709551615");
    EXPECT_FALSE(write(NumeralSystem::LowerSimplifiedChinese, UINT64_MAX).starts_with("error"));
}

TEST(NumeralSystems, Chinese) {
    struct Row {
        uint64_t n;
        std::string_view simple, simple_upper, trad, trad_upper;
    };
    // Digits are grouped by four, so 100010000 splits into 1, 0001 and 0000. The skipped places
    // before the middle group's one are written as a single zero sign, and the empty last group
    // writes nothing. A leading ten drops its one in the lower forms but keeps it in the upper
    // ones.
    const Row rows[] = {
        {0, "零", "零", "零", "零"},
        {10, "十", "壹拾", "十", "壹拾"},
        {11, "十一", "壹拾壹", "十一", "壹拾壹"},
        {101, "一百零一", "壹佰零壹", "一百零一", "壹佰零壹"},
        {1010, "一千零一十", "壹仟零壹拾", "一千零一十", "壹仟零壹拾"},
        {10000, "一万", "壹万", "一萬", "壹萬"},
        {10001, "一万零一", "壹万零壹", "一萬零一", "壹萬零壹"},
        {100010000, "一亿零一万", "壹亿零壹万", "一億零一萬", "壹億零壹萬"},
        {10000000000000000, "一京", "壹京", "一京", "壹京"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(write(NumeralSystem::LowerSimplifiedChinese, r.n), r.simple) << r.n;
        EXPECT_EQ(write(NumeralSystem::UpperSimplifiedChinese, r.n), r.simple_upper) << r.n;
        EXPECT_EQ(write(NumeralSystem::LowerTraditionalChinese, r.n), r.trad) << r.n;
        EXPECT_EQ(write(NumeralSystem::UpperTraditionalChinese, r.n), r.trad_upper) << r.n;
    }
    // A ten that is not the leading group keeps its one: 100 010.
    EXPECT_EQ(write(NumeralSystem::LowerSimplifiedChinese, 100010), "十万零一十");
}

// The bijective systems near the top of the 64-bit range: the length and
// offset must not overflow (the sums of powers pass 2^64 for latin at 14).
TEST(NumeralSystems, BijectiveAtTheTopOfTheRange) {
    EXPECT_EQ(write(NumeralSystem::LowerLatin, 9223372036854775807u), "crpxnlskvljfhg");
    EXPECT_EQ(write(NumeralSystem::LowerLatin, UINT64_MAX), "gkgwbylwrxtlpo");
    struct Case {
        NumeralSystem system;
        std::size_t letters;
    };
    // The length is the smallest L for which b + b^2 + ... + b^L reaches the number, b being the
    // size of the alphabet. With the 14 letters of KoreanJamo, 16 places reach about 2.3e18 and 17
    // about 3.3e19, so 2^64 - 1, about 1.8e19, takes 17.
    const Case cases[] = {
        {NumeralSystem::LowerLatin, 14},     {NumeralSystem::UpperLatin, 14},     {NumeralSystem::HiraganaAiueo, 12},
        {NumeralSystem::HiraganaIroha, 12},  {NumeralSystem::KatakanaAiueo, 12},  {NumeralSystem::KatakanaIroha, 12},
        {NumeralSystem::KoreanJamo, 17},     {NumeralSystem::KoreanSyllable, 17}, {NumeralSystem::ArabicAbjad, 14},
        {NumeralSystem::BengaliLetters, 13},
    };
    for (const Case& c : cases) {
        const std::string text = write(c.system, UINT64_MAX);
        // Stops before counting, as the letters of an error message would be counted like any
        // others.
        ASSERT_FALSE(text.starts_with("error")) << numeral_system_name(c.system);
        // The abjad's fifth letter carries a joiner; every other letter is one character.
        std::size_t chars = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Counts characters by their first byte: UTF-8 continuation bytes have the form
            // 10xxxxxx and are skipped. The joiner U+200D takes three bytes, so its lead byte is
            // matched by `compare` and left out too.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && text.compare(i, 3, "\u200d") != 0) ++chars;
        }
        EXPECT_EQ(chars, c.letters) << numeral_system_name(c.system);
    }
}

} // namespace numerals_test
} // namespace glyve
