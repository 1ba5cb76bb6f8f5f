#include "lib/text.h"

#include <gtest/gtest.h>

#include <clocale>

#include <unicode/locid.h>

namespace velmo {
namespace {

TEST(Text, LossyReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\uFFFD" "b"},
      // A truncated three-byte sequence is one subpart, then the next character.
      {"\xE2\x82" "A", "\uFFFD" "A"},
      // Lead bytes that never start a sequence: one replacement each.
      {"\xC0\x80", "\uFFFD\uFFFD"},
      // A surrogate's encoding: ED A0 is not a valid start, so three replacements.
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", "\uFFFD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out) << c.in;
  }
}

TEST(Text, LowerCaseIsFullUnicodeInTheRootLocale) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"ABC", "abc"},
      {"STRASSE", "strasse"},
      {"STRA\u1E9EE", "stra\u00DFe"},
      // Final sigma at the end of a word, plain sigma inside it.
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
      {"\u03A3\u0391", "\u03C3\u03B1"},
      // Full mapping: one character may lower to two.
      {"\u0130", "i\u0307"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_lower(c.in), c.out) << c.in;

  // Neither the C locale nor ICU's default locale may turn "I" into a dotless i.
  icu::Locale previous = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  std::setlocale(LC_ALL, "tr_TR.UTF-8");
  EXPECT_EQ(to_lower("I\u00C7"), "i\u00E7");
  icu::Locale::setDefault(previous, status);
  std::setlocale(LC_ALL, "C");
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_white_space(" \t a b \r\n"), "a b");
  EXPECT_EQ(trim_white_space("\u00A0\u3000x\u2003"), "x");
  // U+FEFF (a byte-order mark) is no white space.
  EXPECT_EQ(trim_white_space("\uFEFFx "), "\uFEFFx");
  EXPECT_EQ(trim_white_space("  "), "");
}

TEST(Text, CharactersAreScalarValues) {
  EXPECT_EQ(count_chars("\u00E9t\u00E9\U0001F600"), 4u);
  EXPECT_EQ(first_chars("\u00E9t\u00E9\U0001F600", 3), "\u00E9t\u00E9");
  EXPECT_EQ(first_chars("ab", 5), "ab");
}

TEST(Text, AsciiCaseInsensitiveEqualityTouchesOnlyLetters) {
  EXPECT_TRUE(ascii_iequals("MD", "md"));
  EXPECT_FALSE(ascii_iequals("md ", "md"));
  EXPECT_FALSE(ascii_iequals("[", "{"));  // 0x5B and 0x7B differ by 32 but are no letters
  EXPECT_FALSE(ascii_iequals("\u00C9", "\u00E9"));
}

}  // namespace
}  // namespace velmo
