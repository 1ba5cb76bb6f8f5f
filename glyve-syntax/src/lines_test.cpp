/*
 * Checks the line table that lines_new builds from a text: the byte and UTF-16 offset at which
 * each line starts, and the conversions between bytes, UTF-16 offsets, lines and columns. The
 * first two tests pin the line starts of short texts. The last two share one mixed text, first
 * against a table of fixed answers, then by converting each byte offset there and back.
 */
#include "glyve-syntax/src/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyve {
namespace {

// Copies the starts out before the local table handle goes away, and gives the tests a vector they
// can compare with ==.
std::vector<LineStart> starts_of(std::string_view text) {
    const Rc<Lines> lines = lines_new(text);
    const auto s = lines->starts();
    return {s.begin(), s.end()};
}

TEST(Lines, Starts) {
    struct Case {
        std::string_view text;
        std::vector<LineStart> starts;
    } cases[] = {
        {"", {{0, 0}}},
        {"abc", {{0, 0}}},
        {"a\r\nb", {{0, 0}, {3, 3}}},
        {"a\rb", {{0, 0}, {2, 2}}},
        {"a\n", {{0, 0}, {2, 2}}},
        {"\r\n\r\n", {{0, 0}, {2, 2}, {4, 4}}},
        {"\n\r", {{0, 0}, {1, 1}, {2, 2}}},
        // A character above U+FFFF counts two UTF-16 units.
        {"\xF0\x9F\x98\x80\nx", {{0, 0}, {5, 3}}},
        {"\xC3\xA9\nx", {{0, 0}, {3, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(starts_of(c.text), c.starts) << c.text;
}

TEST(Lines, EachOfTheSevenTerminatorsStartsALine) {
    const std::string_view terminators[] = {"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    for (std::string_view t : terminators) {
        const std::string text = "a" + std::string(t) + "b";
        // Each terminator is one UTF-16 unit whatever its byte length, so the second line starts
        // at unit 2 but at byte 2, 3 or 4.
        EXPECT_EQ(starts_of(text), (std::vector<LineStart>{{0, 0}, {1 + t.size(), 2}})) << text;
    }
}

// "ab", CR LF, "cé", NEL, "d😀", U+2028, "x": lines start at bytes 0, 4, 9, 17.
constexpr std::string_view kMixed = "ab\r\nc\xC3\xA9\xC2\x85" "d\xF0\x9F\x98\x80\xE2\x80\xA8x";

TEST(Lines, Conversions) {
    const Rc<Lines> lines = lines_new(kMixed);
    // Stops the test here if the line starts differ, since the table below rests on them.
    ASSERT_EQ(starts_of(kMixed), (std::vector<LineStart>{{0, 0}, {4, 4}, {9, 7}, {17, 11}}));
    struct Case {
        uint64_t byte;
        // Columns count characters, not bytes or UTF-16 units: byte 14 is column 2, after d and 😀,
        // though it lies 5 bytes and 3 units into its line. Inside a character the line is still
        // known, but column and UTF-16 offset are not.
        std::optional<std::size_t> line, column;
        std::optional<uint64_t> utf16;
    } cases[] = {
        {0, 0, 0, 0},
        {2, 0, 2, 2},   // the CR
        {3, 0, 3, 3},   // between CR and LF: still the first line
        {4, 1, 0, 4},
        {5, 1, 1, 5},   // é
        {6, 1, std::nullopt, std::nullopt}, // inside é
        {7, 1, 2, 6},   // NEL
        {10, 2, 1, 8},  // 😀
        {12, 2, std::nullopt, std::nullopt},
        {14, 2, 2, 10}, // U+2028
        {17, 3, 0, 11},
        {18, 3, 1, 12}, // the end
        {19, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_byte_to_line(*lines, c.byte), c.line) << c.byte;
        EXPECT_EQ(lines_byte_to_column(*lines, c.byte), c.column) << c.byte;
        EXPECT_EQ(lines_byte_to_utf16(*lines, c.byte), c.utf16) << c.byte;
    }
    EXPECT_EQ(lines_utf16_to_byte(*lines, 9), std::nullopt); // the second half of 😀
    // The text has 12 units, so 12 is its end and 13 lies past it.
    EXPECT_EQ(lines_utf16_to_byte(*lines, 13), std::nullopt);
    EXPECT_EQ(lines_line_to_byte(*lines, 3), 17u);
    EXPECT_EQ(lines_line_to_byte(*lines, 4), std::nullopt);
    EXPECT_EQ(lines_line_column_to_byte(*lines, 0, 4), std::nullopt); // that is the next line's start
    EXPECT_EQ(lines_line_column_to_byte(*lines, 3, 1), 18u);
    EXPECT_EQ(lines_line_column_to_byte(*lines, 3, 2), std::nullopt);
}

TEST(Lines, RoundTrips) {
    const Rc<Lines> lines = lines_new(kMixed);
    std::size_t boundaries = 0;
    // Runs up to and including size(), because the end of the text is a valid position too.
    for (uint64_t byte = 0; byte <= kMixed.size(); ++byte) {
        const auto line = lines_byte_to_line(*lines, byte);
        const auto column = lines_byte_to_column(*lines, byte);
        const auto utf16 = lines_byte_to_utf16(*lines, byte);
        ASSERT_TRUE(line) << byte;
        EXPECT_EQ(column.has_value(), utf16.has_value()) << byte;
        if (!column) continue;
        ++boundaries;
        EXPECT_EQ(lines_line_column_to_byte(*lines, *line, *column), byte);
        EXPECT_EQ(lines_utf16_to_byte(*lines, *utf16), byte);
    }
    // Without this count, conversions that returned nothing for each offset would pass the loop
    // above.
    EXPECT_EQ(boundaries, 12u); // 11 characters and the end
}

} // namespace
} // namespace glyve
