/*
 * Checks the order of families that a style chain resolves to, from a chain without styles up to
 * three nested links. One test builds the chains step by step, reusing earlier links as outer
 * ones, and compares flattened name lists: `names` walks the two runs and `joined` builds the
 * expected sequence.
 */
#include "glyve-library/src/text/font_families.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve::font_families_test {

std::vector<std::string> names(const FontFamilies& families) {
    std::vector<std::string> out;
    families.for_each([&](const FontFamily& f) { out.push_back(f.name.to_string()); });
    return out;
}

FontList list(std::initializer_list<const char*> families) {
    FontList l;
    for (const char* f : families) l.families.push_back(FontFamily{Str(f), std::nullopt});
    return l;
}

// Spelled out here rather than read from the library, so a change to the library's list or its
// order fails the test.
const std::vector<std::string> kFallback = {"new computer modern math", "libertinus serif", "twitter color emoji",
                                            "noto color emoji",         "apple color emoji", "segoe ui emoji"};

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(FontFamilies, FontListThenTheFallbackRun) {
    Styles none;
    // "libertinus serif" is expected twice, as the default font and as the second fallback.
    EXPECT_EQ(names(style_get_text_fonts(StyleChain(none, nullptr))), joined({"libertinus serif"}, kFallback));

    Styles one_without;
    one_without.push_back(StyleEntry(Property{&TextElem::kElement, kTextFontField, PropertyValue::of(list({"inria"})),
                                              Span::detached()}));
    one_without.push_back(StyleEntry(
        Property{&TextElem::kElement, kTextFallbackField, PropertyValue::of(false), Span::detached()}));
    EXPECT_EQ(names(style_get_text_fonts(StyleChain(one_without, nullptr))), std::vector<std::string>{"inria"});

    Styles two;
    two.push_back(StyleEntry(Property{&TextElem::kElement, kTextFontField, PropertyValue::of(list({"a", "b"})),
                                      Span::detached()}));
    // Named because the inner chain takes its address and needs it alive.
    const StyleChain outer(one_without, nullptr);
    // The inner list wins; the outer `fallback: false` still holds.
    EXPECT_EQ(names(style_get_text_fonts(StyleChain(two, &outer))), (std::vector<std::string>{"a", "b"}));
    Styles on;
    on.push_back(StyleEntry(Property{&TextElem::kElement, kTextFallbackField, PropertyValue::of(true), Span::detached()}));
    const StyleChain with_two(two, nullptr);
    // The innermost link sets just `fallback`, so the fonts still come from `two`, one link
    // further out.
    const FontFamilies families = style_get_text_fonts(StyleChain(on, &with_two));
    EXPECT_EQ(names(families), joined({"a", "b"}, kFallback));
    // Two fonts and six fallbacks; index 2 is thus the first of the fallback run.
    EXPECT_EQ(families.size(), 8u);
    EXPECT_EQ(families[2].name.view(), "new computer modern math");
    // Borrowed: the fallback run is the process-wide list itself.
    EXPECT_EQ(families.fallback.data(), text_fallback_families().families.data());
}

} // namespace glyve::font_families_test
