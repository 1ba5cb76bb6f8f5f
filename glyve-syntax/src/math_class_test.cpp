/*
 * Checks the built-in class table against the committed data file, then the overrides that
 * `math_class` puts on top of it. The file is expanded to one map entry per code point, and each
 * entry is looked up both with and without the overrides.
 */
#include "glyve-syntax/src/math_class.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace glyve {
namespace {

std::optional<MathClass> class_of_letter(char c) {
    switch (c) {
    case 'N': return MathClass::Normal;
    case 'A': return MathClass::Alphabetic;
    case 'B': return MathClass::Binary;
    case 'C': return MathClass::Closing;
    case 'D': return MathClass::Diacritic;
    case 'F': return MathClass::Fence;
    case 'G': return MathClass::GlyphPart;
    case 'L': return MathClass::Large;
    case 'O': return MathClass::Opening;
    case 'P': return MathClass::Punctuation;
    case 'R': return MathClass::Relation;
    case 'S': return MathClass::Space;
    case 'U': return MathClass::Unary;
    case 'V': return MathClass::Vary;
    case 'X': return MathClass::Special;
    default: return std::nullopt;
    }
}

// The committed data file, ranges expanded.
std::map<char32_t, MathClass> read_data() {
    // The directory macro must be a string literal, as it is joined to the file name at compile
    // time. A file that cannot be opened yields an empty map, which the size check in the test
    // catches.
    std::ifstream in(GLYVE_SYNTAX_DATA_DIR "/MathClass-15.txt");
    std::map<char32_t, MathClass> out;
    std::string line;
    while (std::getline(in, line)) {
        // Without a `#`, `find` gives `npos` and the whole line stays. A line that is just a
        // comment becomes empty and is skipped for want of a semicolon.
        line = line.substr(0, line.find('#'));
        const auto semi = line.find(';');
        if (semi == std::string::npos) continue;
        const std::string points = line.substr(0, semi);
        const char letter = line[line.find_first_not_of(' ', semi + 1)];
        const auto dots = points.find("..");
        // A row `0030..0039;N` gives 0x30 and 0x39 and so ten entries; without dots both ends are
        // the same point.
        const char32_t lo = std::stoul(points.substr(0, dots), nullptr, 16);
        const char32_t hi = dots == std::string::npos ? lo : std::stoul(points.substr(dots + 2), nullptr, 16);
        for (char32_t c = lo; c <= hi; ++c) out[c] = *class_of_letter(letter);
    }
    return out;
}

TEST(MathClass, TableAgreesWithTheDataExceptTheOverrides) {
    const auto data = read_data();
    ASSERT_EQ(data.size(), 2736u);
    EXPECT_EQ(math_class_table_size_for_testing(), 2736u);
    std::size_t overridden = 0;
    for (const auto& [c, cls] : data) {
        EXPECT_EQ(math_class_table_lookup_for_testing(c), cls);
        // Counts overrides that change the class of a listed point. `math_class` overrides 15
        // points and 14 are expected here, so one override makes no difference to the data's own
        // entries.
        if (math_class(c) != cls) ++overridden;
    }
    EXPECT_EQ(overridden, 14u);
}

TEST(MathClass, OverridesAndCommonCharacters) {
    EXPECT_EQ(math_class(U'+'), MathClass::Vary);
    EXPECT_EQ(math_class(U'='), MathClass::Relation);
    EXPECT_EQ(math_class(U':'), MathClass::Relation);
    EXPECT_EQ(math_class(U'.'), MathClass::Normal);
    EXPECT_EQ(math_class(U'x'), MathClass::Alphabetic);
    // A character with neither an override nor a table entry has no class, rather than `Normal`.
    EXPECT_EQ(math_class(U'é'), std::nullopt);
    EXPECT_EQ(math_class(0x060c), MathClass::Punctuation);
    EXPECT_EQ(math_class(U'{'), MathClass::Opening);
    EXPECT_EQ(math_class(0x27e9), MathClass::Closing);
}

} // namespace
} // namespace glyve
