// The frame walk and shape drawing, read back as pixels at 72 dpi (one
// pixel a point) through poppler.
#include <gtest/gtest.h>

#include <numbers>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/shape.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::expect_near;
using pdfw::pdfw_testing::Pixels;
using pdfw::pdfw_testing::render;
using pdfw::pdfw_testing::Renderer;
using pdfw::pdfw_testing::save;

constexpr std::array<int, 3> kRed{255, 0, 0};
constexpr std::array<int, 3> kWhite{255, 255, 255};
constexpr std::array<int, 3> kGray{128, 128, 128};

Pixels draw(const PagedBuilder& doc, const std::string& name = "out.pdf", Renderer renderer = Renderer::Poppler) {
    PdfOptions o;
    o.tagged = false;
    SourceResult<std::string> bytes = pdf_from_document(*doc.build(), o);
    if (!bytes) {
        ADD_FAILURE() << bytes.error()[0].message.view();
        return {};
    }
    return render(save(bytes.value(), false, name), renderer);
}

struct Probe {
    int x;
    int y;
    std::array<int, 3> rgb;
};

void expect_pixels(const Pixels& px, std::initializer_list<Probe> probes, const std::string& what) {
    for (const Probe& p : probes) {
        expect_near(px.at(p.x, p.y), p.rgb, 3, what + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
    }
}

Frame red_square(double side) { return FrameBuilder(side, side).shape(0, 0, rect(side, side, rgb(255, 0, 0))).frame(); }

TEST(PdfFrameTest, BleedShiftsItemsAndTheFillCoversIt) {
    PagedBuilder doc;
    doc.page(FrameBuilder(90, 90).shape(0, 0, rect(10, 10, rgb(255, 0, 0))).frame(),
             PageSetup{bleed_all(5), luma(128 / 255.0f)});
    const Pixels px = draw(doc);
    ASSERT_EQ(px.width, 100);
    ASSERT_EQ(px.height, 100);
    expect_pixels(px, {{6, 6, kRed}, {14, 14, kRed}, {2, 2, kGray}, {97, 97, kGray}, {3, 10, kGray}, {20, 20, kGray}},
                  "bleed");
}

TEST(PdfFrameTest, GroupClips) {
    struct Case {
        std::string name;
        std::optional<Curve> clip;
        std::array<int, 3> corner;
    };
    const Case cases[] = {
        {"circle", circle_curve(20), kWhite},
        {"one move", Curve{{CurveItem::move(point_pt(5, 5))}}, kRed},
        {"none", std::nullopt, kRed},
    };
    // Every renderer agrees on where a clip cuts.
    for (const Case& c : cases) {
        PagedBuilder doc;
        doc.page(FrameBuilder(100, 100).group(10, 10, red_square(40), Transform::identity(), c.clip).frame());
        for (Renderer r : pdfw::pdfw_testing::kRenderers) {
            const Pixels px = draw(doc, "clip.pdf", r);
            expect_pixels(px, {{30, 30, kRed}, {12, 12, c.corner}, {48, 12, c.corner}, {60, 30, kWhite}},
                          c.name + " (" + pdfw::pdfw_testing::renderer_name(r) + ")");
        }
    }
}

TEST(PdfFrameTest, GroupTransformsPlaceTheirContent) {
    // A quarter turn about the group's origin (y down: x goes to y), then
    // the group's position; a nested group adds its own translation.
    const Frame bar = FrameBuilder(20, 10).shape(0, 0, rect(20, 10, rgb(255, 0, 0))).frame();
    const Frame inner = FrameBuilder(40, 40).group(0, 0, bar, Transform::translate(pt(0), pt(5))).frame();
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).group(50, 50, inner, Transform::rotate(Angle::from_deg(90))).frame());
    const Pixels px = draw(doc);
    // The bar covers x 35…45 (its 10 pt shifted down by 5, then turned to
    // the left) and y 50…70.
    expect_pixels(
        px, {{40, 52, kRed}, {40, 68, kRed}, {43, 60, kRed}, {47, 60, kWhite}, {40, 72, kWhite}, {55, 55, kWhite}},
        "turned group");
}

TEST(PdfFrameTest, RectanglesWithNegativeSides) {
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .shape(50, 20, rect(-20, 10, rgb(255, 0, 0)))
                 .shape(50, 70, rect(20, -10, rgb(255, 0, 0)))
                 .frame());
    const Pixels px = draw(doc);
    expect_pixels(
        px, {{31, 25, kRed}, {49, 25, kRed}, {52, 25, kWhite}, {28, 25, kWhite}, {60, 65, kRed}, {60, 72, kWhite}},
        "negative sides");
}

TEST(PdfFrameTest, WhatDrawsNothing) {
    // A stroke of no thickness without fill, a line to itself without
    // caps, a curve of one move, a shape with neither fill nor stroke and a
    // curve out of range: nothing reaches the page.
    FrameBuilder f(100, 100);
    f.shape(10, 10, rect(30, 30, std::nullopt, stroke_of(rgb(255, 0, 0), 0)));
    f.shape(50, 50, line(0, 0, stroke_of(rgb(255, 0, 0), 4)));
    f.shape(60, 10, curve_shape(Curve{{CurveItem::move(point_pt(0, 0))}}, rgb(255, 0, 0)));
    f.shape(10, 60, rect(30, 30, std::nullopt));
    // Beyond the float range the path has no bounds.
    f.shape(0, 0,
            curve_shape(Curve{{CurveItem::move(point_pt(0, 0)), CurveItem::line(Point{Abs::from_raw(1e300), Abs{}})}},
                        rgb(255, 0, 0), stroke_of(rgb(255, 0, 0), 2)));
    PagedBuilder doc;
    doc.page(f.frame());
    const Pixels px = draw(doc);
    for (int y = 0; y < 100; y += 3) {
        for (int x = 0; x < 100; x += 3) ASSERT_EQ(px.at(x, y), kWhite) << x << ", " << y;
    }
}

TEST(PdfFrameTest, StrokesAndFillsTogether) {
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .shape(20, 20, rect(40, 40, luma(128 / 255.0f), stroke_of(rgb(255, 0, 0), 6)))
                 .shape(10, 90, line(80, 0, stroke_of(rgb(255, 0, 0), 4, LineCap::Square)))
                 .frame());
    const Pixels px = draw(doc);
    expect_pixels(px,
                  {{40, 40, kGray},
                   {18, 40, kRed},
                   {40, 62, kRed},
                   {15, 40, kWhite},
                   {9, 90, kRed},
                   {91, 90, kRed},
                   {50, 94, kWhite}},
                  "fill and stroke");
}

} // namespace
} // namespace glyve
