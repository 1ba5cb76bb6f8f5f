// What the layouters give exports cleanly: a heading rule as the export
// preamble draws it, a 144 dpi image and a clipped cover fit, laid out and
// placed on a hand-built page, read back with qpdf and poppler.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "glyve-layout/src/image/image.hpp"
#include "glyve-layout/src/shapes/curve.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::layout_export_test {
namespace {

using pdfw::pdfw_testing::parse_ppm;
using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::save;
using pdfw::pdfw_testing::shell;

Content image_from_file(const std::string& path) {
    const std::string data = read_file(path);
    const Bytes bytes = Bytes::from_span({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
    LoadedSource loaded{Span::detached(), std::nullopt, bytes};
    return content_new<ImageElem>(ImageElem::Fields{.source = ImageSource{DataSource(loaded.data), loaded}});
}

const char* const kPng = GLYVE_LAYOUT_IMAGE_TESTDATA "/red-blue-144dpi.png";

TEST(LayoutExport, HeadingRuleAndImages) {
    testing::TestEngine t;
    Locator locator;
    const LayoutRegion region{Size{Abs::pt(200), Abs::pt(1000)}, {false, false}};

    Args rule_args = grid_test::named_args({{"length", "100%"}, {"stroke", "0.6pt + luma(205)"}});
    const Styles rule_styles = LineElem::kElement.set(t.engine, rule_args).value();
    const Frame rule = layout_line_elem(content_new<LineElem>({}), t.engine, locator,
                                        StyleChain(rule_styles, nullptr), region)
                           .value();
    EXPECT_EQ(rule.size.width, Abs::pt(200));

    // 60 × 30 pixels, red then blue, at 144 dpi (5669 pixels a metre).
    const Frame image = layout_image(image_from_file(kPng), t.engine, locator, StyleChain(), region).value();
    EXPECT_NEAR(image.size.width.to_pt(), 30, 0.01);
    EXPECT_NEAR(image.size.height.to_pt(), 15, 0.01);

    // Covering a forced 20pt square: 40 × 20 pt from −10pt, clipped.
    const LayoutRegion square{Size{Abs::pt(20), Abs::pt(20)}, {true, true}};
    const Frame cover = layout_image(image_from_file(kPng), t.engine, locator, StyleChain(), square).value();

    pdf_testing::PagedBuilder doc;
    doc.page(pdf_testing::FrameBuilder(200, 40).group(0, 5, rule).group(0, 10, image).group(100, 10, cover).frame());
    PdfOptions options;
    options.tagged = false;
    const SourceResult<std::string> bytes = pdf_from_document(*doc.build(), options);
    ASSERT_TRUE(bytes) << bytes.error()[0].message.view();
    const std::string pdf = save(bytes.value(), false);

    // The image keeps its pixels and is drawn at half their count in points.
    const std::string list = shell("pdfimages -list '" + pdf + "'");
    EXPECT_NE(list.find(" 60    30  rgb"), std::string::npos) << list;
    EXPECT_NE(list.find(" 144   144 "), std::string::npos) << list;

    // At 288 dpi a point is four pixels.
    shell("pdftoppm -r 288 -singlefile '" + pdf + "' '" + pdf + "'");
    const pdfw::pdfw_testing::Pixels px = parse_ppm(read_file(pdf + ".ppm"));
    ASSERT_EQ(px.width, 800);
    EXPECT_EQ(px.at(400, 20), (std::array<int, 3>{205, 205, 205}));
    EXPECT_EQ(px.at(400, 30), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(px.at(30, 70), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px.at(90, 70), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(px.at(150, 70), (std::array<int, 3>{255, 255, 255}));
    const std::array<int, 3> cover_row[] = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px.at(390 + i * 35, 60), cover_row[i]) << i;
}

} // namespace
} // namespace glyve::layout_export_test
