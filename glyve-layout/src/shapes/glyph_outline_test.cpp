/*
 * Checks glyph outlines drawn through the builder against FreeType, and the builder's arithmetic
 * on hand-picked points. The font tests load a stored font, draw one glyph into a builder and
 * inspect the path. Bounds are taken over control points as well as end points, to match
 * FreeType's control box.
 */
#include "glyve-layout/src/shapes/glyph_outline.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::glyph_outline_test {

std::string stored_path(std::string_view name) { return std::string(GLYVE_STORED_FONTS) + "/" + std::string(name); }

// A file that can't be opened reads as an empty byte list, not as an error at this point. The
// check is an `EXPECT` because an `ASSERT` can't be used in a function that returns a value.
Font load_stored(std::string_view name) {
    std::ifstream in(stored_path(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = font_load(Bytes::from_vector(std::move(bytes)), 0);
    EXPECT_TRUE(font.is_ok()) << name;
    return std::move(font).value();
}

int count(const std::vector<PathElement>& path, PathTag tag) {
    const auto is = [&](const PathElement& e) { return e.tag == tag; };
    return static_cast<int>(std::count_if(path.begin(), path.end(), is));
}

// How many of an element's three point slots are in use. The rest hold zeros, which would pull the
// bounds towards the origin if they were counted.
int points_of(PathTag tag) {
    switch (tag) {
    case PathTag::Move:
    case PathTag::Line: return 1;
    case PathTag::Quad: return 2;
    case PathTag::Cubic: return 3;
    case PathTag::Close: return 0;
    }
    return 0;
}

// x min, y min, x max, y max over every point, in points.
std::array<double, 4> bounds_pt(const std::vector<PathElement>& path) {
    // Starts inside out, so the first point sets all four bounds. An empty path returns these
    // infinities.
    std::array<double, 4> b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const PathElement& e : path) {
        for (int i = 0; i < points_of(e.tag); ++i) {
            const double x = e.points[i].x / Abs::kRawPerPt;
            const double y = e.points[i].y / Abs::kRawPerPt;
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        }
    }
    return b;
}

// FreeType's control box of the glyph in font units.
FT_BBox freetype_cbox(std::string_view file, uint32_t glyph) {
    FT_Library lib = nullptr;
    FT_BBox box{};
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(lib, stored_path(file).c_str(), 0, &face), 0);
    // Unscaled loading keeps the outline in font units, so no rounding to a pixel size enters the
    // comparison.
    EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE), 0);
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    // The face belongs to the library and has to be released before it.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return box;
}

TEST(GlyphOutline, SpaceHasNoOutline) {
    const Font font = load_stored("DejaVuSansMono.ttf");
    GlyphOutlineBuilder builder(float(font.units_per_em()), Abs::pt(10), Abs::zero());
    EXPECT_FALSE(outline_glyph(font, uint16_t(*font.glyph(U' ')), builder));
    EXPECT_TRUE(builder.path().empty());
    // Neither has a glyph the font lacks.
    EXPECT_FALSE(outline_glyph(font, 0xfffe, builder));
    EXPECT_TRUE(builder.path().empty());
}

TEST(GlyphOutline, OutlinesMatchFreeType) {
    struct Row {
        std::string_view file;
        PathTag curves;
        PathTag other;
    };
    // TrueType outlines are made of quadratic curves and CFF outlines of cubic ones, so each font
    // must give its own kind and none of the other.
    const Row rows[] = {
        {"DejaVuSansMono.ttf", PathTag::Quad, PathTag::Cubic},
        {"LibertinusSerif-Regular.otf", PathTag::Cubic, PathTag::Quad},
    };
    for (const Row& r : rows) {
        const Font font = load_stored(r.file);
        const uint32_t glyph = *font.glyph(U'o');
        // The 3pt offset isn't zero, so the checks below can tell that it moves x and leaves y
        // alone.
        GlyphOutlineBuilder builder(float(font.units_per_em()), Abs::pt(10), Abs::pt(3));
        const std::optional<GlyphBox> box = outline_glyph(font, uint16_t(glyph), builder);
        ASSERT_TRUE(box) << r.file;
        const std::optional<GlyphBox> own = font.glyph_box(glyph);
        ASSERT_TRUE(own);
        EXPECT_EQ(box->x_min, own->x_min);
        EXPECT_EQ(box->y_max, own->y_max);
        const std::vector<PathElement>& path = builder.path();
        EXPECT_GT(count(path, r.curves), 0) << r.file;
        EXPECT_EQ(count(path, r.other), 0) << r.file;
        // "o" has two contours, each closed.
        EXPECT_EQ(count(path, PathTag::Move), 2) << r.file;
        EXPECT_EQ(count(path, PathTag::Close), 2) << r.file;
        EXPECT_EQ(path.back().tag, PathTag::Close) << r.file;

        const FT_BBox ft = freetype_cbox(r.file, glyph);
        // Points per font unit at the 10pt size.
        const double scale = 10.0 / font.units_per_em();
        const std::array<double, 4> got = bounds_pt(path);
        EXPECT_NEAR(got[0], 3 + scale * double(ft.xMin), 0.001) << r.file;
        EXPECT_NEAR(got[2], 3 + scale * double(ft.xMax), 0.001) << r.file;
        // Flipping y swaps the extremes: the smallest y of the path comes from the largest y of
        // the glyph.
        EXPECT_NEAR(got[1], -scale * double(ft.yMax), 0.001) << r.file;
        EXPECT_NEAR(got[3], -scale * double(ft.yMin), 0.001) << r.file;
    }
}

TEST(GlyphOutline, ZeroUnitsPerEmCollapsesToTheOffset) {
    const Font font = load_stored("LibertinusSerif-Regular.otf");
    // With 0 units per em, a nonzero coordinate gives an infinite quotient and a zero one gives
    // NaN. Both end as 0, so only the offset is left in x.
    GlyphOutlineBuilder builder(0, Abs::pt(10), Abs::pt(3));
    ASSERT_TRUE(outline_glyph(font, uint16_t(*font.glyph(U'o')), builder));
    builder.move_to(0, 0); // 0 / 0 is NaN, which counts as 0 too
    for (const PathElement& e : builder.path()) {
        for (int i = 0; i < points_of(e.tag); ++i) {
            EXPECT_EQ(e.points[i].x, float(Abs::pt(3).to_raw()));
            EXPECT_EQ(e.points[i].y, 0.0f);
            // −0 and 0 compare equal, so the sign needs a check of its own.
            EXPECT_TRUE(std::signbit(e.points[i].y));
        }
    }
}

TEST(GlyphOutline, PointsScaleAndFlip) {
    GlyphOutlineBuilder builder(1000, Abs::pt(10), Abs::pt(3));
    // 100 / 1000 × 10pt + 3pt is 4pt, and 200 becomes −2pt once flipped. The quadratic's end works
    // the same way: 500 gives 5 + 3 = 8pt, and −500 gives 5pt below the baseline.
    builder.move_to(100, 200);
    builder.quad_to(0, 0, 500, -500);
    builder.curve_to(1, 2, 3, 4, 5, 6);
    // The NaN is dropped at the quotient and the infinity at the product, so x falls back to the
    // 3pt offset and y to 0.
    builder.line_to(std::nanf(""), INFINITY);
    builder.close();
    const std::vector<PathElement>& path = builder.path();
    ASSERT_EQ(path.size(), 5u);
    const auto pt = [](float raw) { return raw / Abs::kRawPerPt; };
    EXPECT_NEAR(pt(path[0].points[0].x), 4, 1e-4);
    EXPECT_NEAR(pt(path[0].points[0].y), -2, 1e-4);
    EXPECT_EQ(path[1].tag, PathTag::Quad);
    EXPECT_NEAR(pt(path[1].points[1].x), 8, 1e-4);
    EXPECT_NEAR(pt(path[1].points[1].y), 5, 1e-4);
    EXPECT_EQ(path[2].tag, PathTag::Cubic);
    EXPECT_NEAR(pt(path[2].points[2].y), -0.06, 1e-4);
    // NaN and infinite coordinates count as 0.
    EXPECT_NEAR(pt(path[3].points[0].x), 3, 1e-4);
    EXPECT_EQ(path[3].points[0].y, 0.0f);
    // A close element carries no points, so it equals a default element.
    EXPECT_EQ(path[4], PathElement{});
    // Beyond the float range a coordinate is infinite, never undefined.
    GlyphOutlineBuilder far(1000, Abs::pt(10), Abs::from_raw(1e300));
    far.line_to(0, 0);
    EXPECT_EQ(far.path()[0].points[0].x, INFINITY);
}

} // namespace glyve::glyph_outline_test
