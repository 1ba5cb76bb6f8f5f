/*
 * Checks the PDF settings record in its three stages: writing it as compact or indented text,
 * normalising its values, and reading it back from JSON. Reading and normalising are tested apart,
 * because the reader keeps values such as a margin of -7 that only normalising brings into range.
 */
#include "lib/pdf_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo {
namespace {

// Reads text that is expected to be a valid record. A failure is reported without stopping the
// test, since gtest's fatal assertions need a function returning void; the caller then goes on
// with an empty record.
PdfSettings read_ok(std::string_view text) {
  auto read = read_pdf_settings(text);
  if (auto* message = std::get_if<std::string>(&read)) {
    ADD_FAILURE() << text << ": " << *message;
    return {};
  }
  return std::get<PdfSettings>(read);
}

TEST(PdfSettings, DefaultsAreNormalAndWriteInBothShapes) {
  PdfSettings d = default_pdf_settings();
  // Normalising must leave the defaults unchanged. The records are compared through their JSON
  // text.
  EXPECT_EQ(pdf_settings_json(normalize_pdf_settings(d)), pdf_settings_json(d));
  EXPECT_EQ(pdf_settings_json(d),
            R"({"paper":"a4","marginMm":22.0,"header":["","","{title}"],"footer":["","{page} / {pages}",""]})");
  EXPECT_EQ(pdf_settings_file_text(d),
            "{\n  \"paper\": \"a4\",\n  \"marginMm\": 22.0,\n  \"header\": [\n    \"\",\n    \"\",\n    \"{title}\"\n"
            "  ],\n  \"footer\": [\n    \"\",\n    \"{page} / {pages}\",\n    \"\"\n  ]\n}");
}

TEST(PdfSettings, MarginIsWrittenAsTheShortestFloatWithAFraction) {
  // A whole number gets ".0" added, so 22 becomes "22.0", but "1e+20" stays as it is because it
  // already holds an "e". The margins are not normalised first, so infinity and NaN reach the
  // writer and become null.
  struct Case {
    float margin;
    const char* text;
  } cases[] = {
      {22.0f, "22.0"}, {12.5f, "12.5"}, {4.2f, "4.2"}, {1e20f, "1e+20"}, {INFINITY, "null"}, {NAN, "null"},
  };
  for (const Case& c : cases) {
    PdfSettings s{"a4", c.margin, {}, {}};
    EXPECT_EQ(pdf_settings_json(s),
              std::string(R"({"paper":"a4","marginMm":)") + c.text + R"(,"header":[],"footer":[]})");
  }
  // Empty lists stay on one line as "[]" even in the indented form.
  EXPECT_EQ(pdf_settings_file_text({"a4", 5.0f, {}, {}}),
            "{\n  \"paper\": \"a4\",\n  \"marginMm\": 5.0,\n  \"header\": [],\n  \"footer\": []\n}");
}

TEST(PdfSettings, NormalisesPaperMarginAndCells) {
  // Infinity gives 22 rather than the nearer limit, because the test for finite values comes
  // before the clamp.
  struct Margin {
    float in, out;
  } margins[] = {{4.99f, 5}, {5, 5}, {60, 60}, {60.01f, 60}, {-INFINITY, 22}, {INFINITY, 22}, {NAN, 22}, {33.3f, 33.3f}};
  for (const Margin& m : margins)
    EXPECT_EQ(normalize_pdf_settings({"a4", m.in, {}, {}}).margin_mm, m.out) << m.in;

  // The first pair fixes the element type for the braced ones after it. The accented word is seven
  // bytes long, so it already fails the length test for "letter".
  for (auto [in, out] : {std::pair{"letter", "letter"}, {"LeTTeR", "letter"}, {"", "a4"}, {"A4", "a4"},
                         {"letters", "a4"}, {"l\xC3\xA9tter", "a4"}})
    EXPECT_EQ(normalize_pdf_settings({in, 22, {}, {}}).paper, out) << in;

  // A short list is padded with empty cells and a long one loses its tail, so both end with three.
  PdfSettings s = normalize_pdf_settings({"a4", 22, {}, {"a", "b", "c", "d"}});
  EXPECT_EQ(s.header, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(s.footer, (std::vector<std::string>{"a", "b", "c"}));

  // Controls do not count towards the 200 kept characters; U+00A0 is no control.
  std::string cell = std::string("\x01\x1F\x7F\xC2\x80\xC2\x9F\xC2\xA0") + std::string(205, 'z');
  // The NUL is inserted afterwards because inside the literal it would end the string early.
  cell.insert(3, 1, '\0');
  std::string kept = normalize_pdf_settings({"a4", 22, {cell}, {}}).header[0];
  // U+00A0 counts as one character though it takes two bytes, so 199 of the 205 letters fit.
  EXPECT_EQ(kept, "\xC2\xA0" + std::string(199, 'z'));
}

TEST(PdfSettings, ReadsTheObjectAndTheArrayForm) {
  // The value of the unknown key is passed over as a whole, so the "paper" nested in it does not
  // make the real one a duplicate.
  PdfSettings a = read_ok(R"({"marginMm":-7,"footer":["f"],"other":[{"paper":[]}],"header":[],"paper":"x"})");
  EXPECT_EQ(a.paper, "x");
  EXPECT_EQ(a.margin_mm, -7.0f);
  EXPECT_EQ(a.header, std::vector<std::string>{});
  EXPECT_EQ(a.footer, std::vector<std::string>{"f"});

  PdfSettings b = read_ok(" [\"letter\", 18446744073709551615, [\"h\", \"\\u00e9\"], []]\t\n");
  EXPECT_EQ(b.paper, "letter");
  // The largest 64-bit unsigned integer is read as a number too and rounds to the nearest float,
  // 2^64.
  EXPECT_EQ(b.margin_mm, 18446744073709551615.0f);
  EXPECT_EQ(b.header, (std::vector<std::string>{"h", "\xC3\xA9"}));

  // Beyond the float range the margin is infinite; just inside it, it is the largest float.
  EXPECT_TRUE(std::isinf(read_ok(R"(["a4",1e39,[],[]])").margin_mm));
  EXPECT_TRUE(std::isinf(read_ok(R"(["a4",-1e39,[],[]])").margin_mm));
  // As a double this value lies slightly above FLT_MAX but below the point where rounding gives
  // infinity, so it becomes FLT_MAX.
  EXPECT_EQ(read_ok(R"(["a4",3.4028235e38,[],[]])").margin_mm, 3.4028235e38f);
}

TEST(PdfSettings, ReadingMessages) {
  // Missing fields and wrong lengths are found only after the whole text has parsed, while
  // duplicates and wrong types stop the parse where they occur. The fifth array element is counted
  // but not read, hence "invalid length 5".
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"paper":"a4","marginMm":1,"header":[]})", "missing field `footer`"},
      {R"({"marginMm":1,"header":[],"footer":[]})", "missing field `paper`"},
      {R"({"paper":"a4","marginMm":1,"header":[],"footer":[],"header":[]})", "duplicate field `header`"},
      {R"(["a4",1,[]])", "invalid length 3, expected struct PdfSettings with 4 elements"},
      {R"(["a4",1,[],[],"more"])", "invalid length 5, expected struct PdfSettings with 4 elements"},
      {R"([])", "invalid length 0, expected struct PdfSettings with 4 elements"},
      {R"({"paper":1,"marginMm":1,"header":[],"footer":[]})", "type must be string, but is number"},
      {R"({"paper":"a4","marginMm":null,"header":[],"footer":[]})", "type must be number, but is null"},
      {R"({"paper":"a4","marginMm":1,"header":"h","footer":[]})", "type must be array, but is string"},
      {R"({"paper":"a4","marginMm":1,"header":[["h"]],"footer":[]})", "type must be string, but is array"},
      {R"("a4")", "type must be object or array, but is string"},
  };
  for (const Case& c : cases) {
    auto read = read_pdf_settings(c.text);
    // Fatal on purpose, since std::get on the other alternative would throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
    EXPECT_EQ(std::get<std::string>(read), c.message) << c.text;
  }
  // The JSON reader's own words for text that is no JSON value, or more than one.
  for (const char* text : {"", "{", R"(["a4",1,[],[]] [])", "[\"a4\xFF\",1,[],[]]"}) {
    auto read = read_pdf_settings(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << text;
    // The library's bracketed prefix spells "parse_error" with an underscore, so this match needs
    // the message text itself.
    EXPECT_NE(std::get<std::string>(read).find("parse error"), std::string::npos) << std::get<std::string>(read);
  }
}

}  // namespace
}  // namespace velmo
