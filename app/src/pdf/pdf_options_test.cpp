/*
 * Checks the options decoder and the two functions that prepare paper and margin for the preamble.
 * The decoder tests feed JSON text and compare either the stored fields or the exact refusal
 * string. Most build their input from REQUIRED through with(), so that a case shows just the
 * members it is about; those that alter a required field spell out the whole object. The paper and
 * margin tests run tables of input and expected text.
 */
#include "pdf/pdf_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velmo {
namespace {

// Members only, without braces, so that with() can append more before it closes the object.
constexpr const char* REQUIRED = R"("paper":"a4","marginMm":22,"header":[],"footer":[],"title":"T","date":"D")";

// `members` has to be empty or start with a comma, since it follows the last required member
// directly.
std::string with(const std::string& members) { return "{" + std::string(REQUIRED) + members + "}"; }

// The unknown member hides a numeric "paper" inside an array, at depth 3. It must neither count as
// a duplicate nor replace "letter".
TEST(PdfExportOptions, DecodesEveryField) {
  PdfExportOptions o;
  ASSERT_EQ(decode_pdf_export_options(
                R"({"paper":"letter","marginMm":12.5,"header":["a","","{title}"],"footer":["x"],"title":"T",)"
                R"("date":"D","baseDir":"/docs","diagrams":{"graph TD":"<svg/>"},"formulas":{"i:x":"<svg/>"},)"
                R"("unknown":[1,{"paper":2}]})",
                o),
            std::nullopt);
  EXPECT_EQ(o.paper, "letter");
  // 12.5 is exact in binary, so comparing for equality holds after the narrowing from double.
  EXPECT_EQ(o.margin_mm, 12.5f);
  EXPECT_EQ(o.header, (std::vector<std::string>{"a", "", "{title}"}));
  EXPECT_EQ(o.footer, (std::vector<std::string>{"x"}));
  EXPECT_EQ(o.title, "T");
  EXPECT_EQ(o.date, "D");
  EXPECT_EQ(o.base_dir, "/docs");
  EXPECT_EQ(o.diagrams.at("graph TD"), "<svg/>");
  EXPECT_EQ(o.formulas.at("i:x"), "<svg/>");
}

TEST(PdfExportOptions, OptionalFieldsAbsentOrNull) {
  // Absent and null must end the same way: the fields keep the defaults of a fresh
  // PdfExportOptions.
  for (const std::string& text : {with(""), with(R"(,"baseDir":null,"diagrams":null,"formulas":null)")}) {
    PdfExportOptions o;
    EXPECT_EQ(decode_pdf_export_options(text, o), std::nullopt) << text;
    EXPECT_EQ(o.base_dir, std::nullopt);
    EXPECT_TRUE(o.diagrams.empty());
    EXPECT_TRUE(o.formulas.empty());
  }
}

TEST(PdfExportOptions, RefusedWithTheReason) {
  // The reasons are compared in full because callers put them into their own error text. "[]" is
  // valid JSON and gets through the duplicate check, so it is the object test that refuses it.
  struct Case {
    std::string text;
    std::string reason;
  } cases[] = {
      {R"({"paper":"a4","marginMm":22,"header":[],"footer":[],"date":"D"})", "missing field `title`"},
      {R"({"paper":"a4","paper":"a5","marginMm":22,"header":[],"footer":[],"title":"T","date":"D"})",
       "duplicate field `paper`"},
      {with(R"(,"formulas":{"i:x":3})"), "type must be string, but is number"},
      {with(R"(,"diagrams":[])"), "type must be object, but is array"},
      {R"({"paper":"a4","marginMm":"22","header":[],"footer":[],"title":"T","date":"D"})",
       "type must be number, but is string"},
      {R"({"paper":"a4","marginMm":22,"header":[1],"footer":[],"title":"T","date":"D"})",
       "type must be string, but is number"},
      {"[]", "type must be object, but is array"},
  };
  for (const Case& c : cases) {
    PdfExportOptions o;
    EXPECT_EQ(decode_pdf_export_options(c.text, o), c.reason) << c.text;
  }
}

TEST(PdfExportOptions, RepeatedUnknownKeyAndNestedKeysAreNotFields) {
  PdfExportOptions o;
  // Here "paper" is a key of the diagrams map, one level too deep to clash with the real field,
  // and "extra" may repeat because only names in OPTION_FIELDS are tracked.
  EXPECT_EQ(decode_pdf_export_options(with(R"(,"extra":1,"extra":2,"diagrams":{"paper":"x"})"), o), std::nullopt);
}

TEST(PdfExportOptions, MarginOutOfFloatRangeIsClampedLater) {
  PdfExportOptions o;
  ASSERT_EQ(decode_pdf_export_options(
                R"({"paper":"a4","marginMm":1e300,"header":[],"footer":[],"title":"T","date":"D"})", o),
            std::nullopt);
  // 1e300 is stored as infinity, which the upper clamp then turns into 60.
  EXPECT_EQ(export_margin_text(o.margin_mm), "60");
}

// "letter " fails on its length and "lettre" on its fifth character, so both the size test and the
// comparison are exercised.
TEST(ExportPaperName, LetterInAnyAsciiCase) {
  struct Case {
    const char* paper;
    const char* name;
  } cases[] = {{"letter", "us-letter"}, {"LETTER", "us-letter"}, {"Letter", "us-letter"},
               {"letter ", "a4"},       {"a5", "a4"},              {"", "a4"},
               {"lettre", "a4"}};
  for (const Case& c : cases) EXPECT_EQ(export_paper_name(c.paper), c.name) << c.paper;
}

// NaN belongs with the low values and gives "5". The bounds 5 and 60 themselves come out
// unchanged.
TEST(ExportMarginText, ClampedAndShortest) {
  struct Case {
    float margin;
    const char* text;
  } cases[] = {{3, "5"}, {80, "60"}, {12.5f, "12.5"}, {22, "22"}, {5, "5"}, {60, "60"}, {0.1f + 10, "10.1"},
               {-INFINITY, "5"}, {INFINITY, "60"}, {NAN, "5"}};
  for (const Case& c : cases) EXPECT_EQ(export_margin_text(c.margin), c.text) << c.margin;
}

}  // namespace
}  // namespace velmo
