/*
 * Compares exact output bytes for the token spellers and for whole objects, so a changed space,
 * rounding step or escape fails a case. Tables of value and text cover the numbers; names and
 * strings, pretty and compact layout, and limit records each have a test of their own.
 */
#include "glyve-pdf/src/writer/object.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace glyve::pdfw {
namespace {

TEST(ObjectTest, RealsHaveFiveDigitsAtMostAndNoExponent) {
    struct Case {
        double v;
        const char* text;
    };
    // 1e20 lies beyond the fixed-point range and takes the other path. 999999.999996 scales to
    // 99999999999.6 and rounds up, so the carry must reach the integer digits; -1e-7 rounds to
    // zero and must lose its sign.
    const Case cases[] = {
        {0, "0"},          {-0.0, "0"},          {1, "1"},
        {-2.5, "-2.5"},    {0.1, "0.1"},         {1.0 / 3, "0.33333"},
        {595.28, "595.28"}, {1e-7, "0"},         {-1e-7, "0"},
        {1e20, "100000000000000000000"},         {123456.000004, "123456"},
        {0.000015, "0.00002"}, {std::nan(""), "0"},
        {12.3456789, "12.34568"}, {-100.01, "-100.01"}, {999999.999996, "1000000"},
        {0.999995, "1"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_real(out, c.v);
        EXPECT_EQ(out, c.text) << c.v;
    }
}

TEST(ObjectTest, IntegersOfEveryLength) {
    struct Case {
        int64_t v;
        const char* text;
    };
    // 10203 needs the zero-padded pairs 02 and 03. The last value is written as a subtraction
    // because 9223372036854775808 does not fit a signed 64-bit literal.
    const Case cases[] = {
        {0, "0"},     {7, "7"},         {10, "10"},    {99, "99"},
        {100, "100"}, {10203, "10203"}, {-42, "-42"},  {9223372036854775807, "9223372036854775807"},
        {-9223372036854775807 - 1, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        append_int(out, c.v);
        EXPECT_EQ(out, std::string("x") + c.text) << c.v;
    }
}

TEST(ObjectTest, NamesAndStringsEscapeWhatPdfReserves) {
    std::string out;
    append_name(out, "PANTONE 123 C#(x)");
    EXPECT_EQ(out, "/PANTONE#20123#20C#23#28x#29");
    out.clear();
    append_literal_string(out, "a(b)\\c\n\xff");
    EXPECT_EQ(out, "(a\\(b\\)\\\\c\\012\\377)");
    out.clear();
    append_text_string(out, "plain");
    EXPECT_EQ(out, "(plain)");
    out.clear();
    append_text_string(out, "\xc3\xa9\xf0\x9f\x98\x80");  // é and an emoji: UTF-16BE with BOM
    EXPECT_EQ(out, "<FEFF00E9D83DDE00>");
}

TEST(ObjectTest, PrettyDictionariesPutEntriesOnIndentedLines) {
    std::string out;
    ObjWriter w(out, true, false);
    w.dict_begin();
    w.entry_name("Type", "Page");
    w.key("Box");
    w.reals({0, 0, 1.5, 2});
    w.key("Sub");
    w.dict_begin();
    w.entry_int("N", 3);
    w.dict_end();
    w.dict_end();
    // Entries of the inner dictionary stand at four spaces, its closing mark at two, level with
    // the key that opened it; the array stays on one line.
    EXPECT_EQ(out, "<<\n  /Type /Page\n  /Box [0 0 1.5 2]\n  /Sub <<\n    /N 3\n  >>\n>>");
    std::string compact;
    ObjWriter c(compact, false, false);
    c.dict_begin();
    c.entry_name("Type", "Page");
    c.entry_ref("Parent", Ref{3});
    c.dict_end();
    EXPECT_EQ(compact, "<</Type /Page /Parent 3 0 R>>");
}

TEST(ObjectTest, CompactObjectsSeparateTheirTokensBySingleSpaces) {
    // Escaped and long names take another path than short regular ones; the
    // spacing must not depend on it.
    const std::string long_name(70, 'n');
    std::string out;
    ObjWriter w(out, false, false);
    w.dict_begin();
    // Both are short but hold a character to escape, so they leave the short path only after its
    // scan; the 70 letters exceed its limit of 64 at once.
    w.entry_name("A B", "C#D");
    w.key(long_name);
    w.array_begin();
    w.integer(-1);
    w.name(long_name);
    w.ref(Ref{4});
    w.dict_begin();
    w.dict_end();
    w.array_begin();
    w.array_end();
    w.name("x y");
    w.array_end();
    w.entry_int("N", 12345);
    w.dict_end();
    EXPECT_EQ(out, "<</A#20B /C#23D /" + long_name + " [-1 /" + long_name + " 4 0 R <<>> [] /x#20y] /N 12345>>");
}

TEST(ObjectTest, Pdf14LimitsAreRecordedOnlyWhenChecked) {
    for (bool check : {true, false}) {
        std::string out;
        ObjWriter w(out, false, check);
        w.array_begin();
        // 8192 items, one past the limit.
        for (int i = 0; i < 8192; ++i) w.integer(i);
        w.array_end();
        EXPECT_EQ(w.limit_hit(), check ? LimitHit::Array : LimitHit::None);
    }
    std::string out;
    ObjWriter w(out, false, true);
    // The bound itself is allowed; the negative value after it shows that magnitude counts.
    w.real(32767);
    EXPECT_EQ(w.limit_hit(), LimitHit::None);
    w.real(-32767.5);
    EXPECT_EQ(w.limit_hit(), LimitHit::Float);
    std::string dict;
    ObjWriter d(dict, false, true);
    d.dict_begin();
    // 4096 keys, one past the limit; their values add nothing to the count.
    for (int i = 0; i < 4096; ++i) d.entry_int("K" + std::to_string(i), i);
    d.dict_end();
    EXPECT_EQ(d.limit_hit(), LimitHit::Dictionary);
}

} // namespace
} // namespace glyve::pdfw
