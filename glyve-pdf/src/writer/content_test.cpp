/*
 * Pins down how recorded ops are spelled as PDF syntax and how the flat lists that hold them
 * behave. One test runs a table of hand-filled op, number and index lists through encode_content
 * and compares the text; another repeats very long numbers until the output buffer must grow, then
 * checks that encoding appends. The last one works on FlatList alone: growth, copy, move and
 * append.
 */
#include "glyve-pdf/src/writer/content.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyve::pdfw {
namespace {

// nums and idx hold the operands in the order of the ops, so one operand too few or too many
// shifts those of the ops after it.
struct EncodeCase {
    const char* name;
    FlatList<Op> ops;
    FlatList<float> nums;
    FlatList<uint32_t> idx;
    const char* text;
};

std::string encoded(const EncodeCase& c, LimitHit* hit = nullptr) {
    ContentStream s;
    s.ops = c.ops;
    s.nums = c.nums;
    s.idx = c.idx;
    FlatList<char> out;
    // Limits are checked and no CID maps are given, so a case must not show two-byte codes.
    const LimitHit h = encode_content(s, true, {}, out);
    if (hit) *hit = h;
    return std::string(out.begin(), out.end());
}

TEST(ContentTest, OpsAreSpelledWithTheirOperands) {
    const EncodeCase cases[] = {
        {"rgb components in three digits", {Op::FillRgb}, {1, 0, 128 / 255.0f}, {}, "1 0 0.502 rg\n"},
        {"the darkest gray step", {Op::FillGray}, {1 / 255.0f}, {}, "0.004 g\n"},
        {"a component just below one", {Op::StrokeGray}, {0.9995f}, {}, "0.999 G\n"},
        {"a component rounding up to one", {Op::FillGray}, {0.99951f}, {}, "1 g\n"},
        {"a component below zero", {Op::FillGray}, {-0.25f}, {}, "0 g\n"},
        {"cmyk", {Op::StrokeCmyk}, {0.1f, 0.25f, 0.5f, 0.75f}, {}, "0.1 0.25 0.5 0.75 K\n"},
        {"rectangle and even-odd fill",
         {Op::Rectangle, Op::Fill},
         {10, 20.5f, -3.25f, 1e6f},
         {1},
         "10 20.5 -3.25 1000000 re\nf*\n"},
        {"path and clip",
         {Op::Save, Op::Move, Op::Cubic, Op::Line, Op::Close, Op::Clip, Op::Restore},
         {0, 0, 1, 2, 3, 4, 5, 6, 0.125f, 7},
         {0},
         "q\n0 0 m\n1 2 3 4 5 6 c\n0.125 7 l\nh\nW n\nQ\n"},
        {"resources by object number",
         {Op::GState, Op::FillSpace, Op::StrokePattern, Op::XObject},
         {0.5f},
         {12, 7, 40, 1234567},
         "/G12 gs\n/C7 cs 0.5 scn\n/Pattern CS /P40 SCN\n/X1234567 Do\n"},
        {"line style",
         {Op::LineWidth, Op::MiterLimit, Op::LineCap, Op::LineJoin, Op::Dash, Op::SolidDash},
         {0.75f, 4, 3, 1.5f, 0.5f},
         {2, 1, 2},
         "0.75 w\n4 M\n2 J\n1 j\n[3 1.5] 0.5 d\n[] 0 d\n"},
    };
    for (const EncodeCase& c : cases) EXPECT_EQ(encoded(c), c.text) << c.name;
}

TEST(ContentTest, LongStreamsAndLongNumbersGrowTheBuffer) {
    // The widest reals a float gives, many times over: far beyond the
    // encoder's first guess at the size.
    EncodeCase wide{"wide", {}, {}, {}, ""};
    for (int i = 0; i < 5000; ++i) {
        wide.ops.push_back(Op::Concat);
        for (float v : {-3.4e38f, 3.4e38f, -1.5e38f, 2.5e37f, -0.00001f, 1e30f}) wide.nums.push_back(v);
    }
    // One op with the same numbers gives the unit that the long output must repeat 5000 times.
    EncodeCase one{"one", {Op::Concat}, {-3.4e38f, 3.4e38f, -1.5e38f, 2.5e37f, -0.00001f, 1e30f}, {}, ""};
    LimitHit hit = LimitHit::None;
    const std::string unit = encoded(one);
    const std::string all = encoded(wide, &hit);
    // 3.4e38 is far beyond the largest real of PDF 1.4: the limit is reported, yet the text is
    // still written in full.
    EXPECT_EQ(hit, LimitHit::Float);
    ASSERT_EQ(all.size(), unit.size() * 5000);
    for (std::size_t at = 0; at < all.size(); at += unit.size()) {
        ASSERT_EQ(all.compare(at, unit.size(), unit), 0) << at;
    }
    // PDF reals have no exponent form, so even 3.4e38 must be spelled in plain digits.
    EXPECT_EQ(unit.find('e'), std::string::npos) << unit;

    // The text is appended to what the buffer holds.
    ContentStream s;
    s.ops = {Op::Save, Op::Restore};
    const std::string kept = "kept ";
    FlatList<char> out;
    out.append(kept.data(), kept.data() + kept.size());
    (void)encode_content(s, false, {}, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "kept q\nQ\n");
}

TEST(ContentTest, FlatListsGrowCopyAndMoveTheirItems) {
    FlatList<uint32_t> list;
    for (uint32_t i = 0; i < 1000; ++i) list.push_back(i * 3);
    // Copied before the list changes: the copy must keep 999 * 3 = 2997 at its end while the list
    // ends in 7.
    FlatList<uint32_t> copy = list;
    list.pop_back();
    list.push_back(7);
    ASSERT_EQ(copy.size(), 1000u);
    EXPECT_EQ(copy.back(), 2997u);
    EXPECT_EQ(list.back(), 7u);
    FlatList<uint32_t> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    const uint32_t more[] = {1, 2, 3};
    moved.append(more, more + 3);
    ASSERT_EQ(moved.size(), 1003u);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(moved[i], i * 3) << i;
    EXPECT_EQ(moved[1002], 3u);
    // Assigning over a list that already holds 1000 items must replace them and leave the source
    // whole.
    list = moved;
    EXPECT_EQ(list.size(), 1003u);
    EXPECT_EQ(moved.size(), 1003u);
}

} // namespace
} // namespace glyve::pdfw
