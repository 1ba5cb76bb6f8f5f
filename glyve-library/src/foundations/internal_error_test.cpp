/*
 * Checks the exact wording of the reports, the stripping of the source path, and which characters
 * the shaping pattern matches.
 */
#include "glyve-library/src/foundations/internal_error.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/regex.hpp"

namespace glyve {
namespace {

TEST(InternalError, MessageHintAndTreeRelativeLocation) {
    // Captured once and passed explicitly, because the default argument would record the position
    // of the internal_error call instead of the one the expected text is built from.
    const std::source_location here = std::source_location::current();
    const HintedString report = internal_error("invalid page size", here);
    ASSERT_EQ(report.size(), 2u);
    const std::string expected = "internal error: invalid page size (occurred at glyve-library/src/foundations/"
                                 "internal_error_test.cpp:" +
                                 std::to_string(here.line()) + ":" + std::to_string(here.column()) + ")";
    EXPECT_EQ(report[0].view(), expected);
    EXPECT_EQ(report[1].view(), "please report this as a bug");
}

TEST(InternalError, CitationStyleTexts) {
    EXPECT_EQ(csl_style_unsuitable_error("American Anthropological Association").view(),
              "CSL style \"American Anthropological Association\" is not suitable for bibliographies");
    EXPECT_EQ(csl_style_unsuitable_error(std::nullopt).view(), "CSL style is not suitable for bibliographies");
}

TEST(InternalError, ShapingPattern) {
    const Regex& r = shaping_regex();
    EXPECT_TRUE(r.is_match("a"));
    // U+2026 is not listed by itself in the pattern; it is excluded as the middle of the range
    // U+2025 to U+2027.
    for (const char* excluded : {"\u2014", "\u201c", "\u2026", "\u00b7", "\u2e3a"}) EXPECT_FALSE(r.is_match(excluded));
    EXPECT_TRUE(shaping_regex().shares_engine_with(r));
}

} // namespace
} // namespace glyve
