// Shape bounds and paint conversion: the writer paints as values, and
// pixels through poppler where placement shows only on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/paint.hpp"
#include "glyve-pdf/src/shape.hpp"
#include "glyve-pdf/src/stroke_bounds.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/util.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::expect_near;
using pdfw::pdfw_testing::Pixels;
using pdfw::pdfw_testing::render;
using pdfw::pdfw_testing::Renderer;
using pdfw::pdfw_testing::save;

// Takes corners in points and scales them to the raw units of `Abs`, in which a `ShapeBox` keeps
// its bounds. The order is least corner, then greatest, so a shape drawn leftwards from the origin
// is still written with its left edge first, as in (-20, 0, 0, 10).
ShapeBox box_pt(double x0, double y0, double x1, double y1) {
    return {x0 * Abs::kRawPerPt, y0 * Abs::kRawPerPt, x1 * Abs::kRawPerPt, y1 * Abs::kRawPerPt};
}

// Compares each edge on its own, with the tolerance in points but the boxes in raw units. `what`
// names the table row, since a loop reports its cases from one place.
void expect_box(const ShapeBox& got, const ShapeBox& want, double tolerance_pt, const std::string& what) {
    const double t = tolerance_pt * Abs::kRawPerPt;
    EXPECT_NEAR(got.x0, want.x0, t) << what;
    EXPECT_NEAR(got.y0, want.y0, t) << what;
    EXPECT_NEAR(got.x1, want.x1, t) << what;
    EXPECT_NEAR(got.y1, want.y1, t) << what;
}

// The first point starts the path and each later one adds a line. Without `closed` the path keeps
// two open ends, so caps count in its bounds; with it the last corner becomes a join instead.
Curve polyline(std::initializer_list<std::pair<double, double>> points, bool closed = false) {
    Curve c;
    for (auto [x, y] : points)
        c.items.push_back(c.items.empty() ? CurveItem::move(point_pt(x, y)) : CurveItem::line(point_pt(x, y)));
    if (closed) c.items.push_back(CurveItem::close());
    return c;
}

// Checks bounds against values worked out by hand. A stroke reaches half its width to each side:
// the rectangle from -20 to 0 with a 2 pt stroke runs from -21 to 1. Along a horizontal line butt
// caps add nothing in x, while square caps add the same half width there as well.
TEST(PdfShapeBoundsTest, Boxes) {
    const Paint black = luma(0);
    FixedStroke dashed = stroke_of(black, 2, LineCap::Square);
    // Dashes of 10 pt with gaps of 10 pt cover 0 to 10, 20 to 30 and so on up to 80 to 90 on a 100
    // pt line. The last gap leaves 90 to 100 bare, so with 1 pt square caps the box ends at 91,
    // not 101.
    dashed.dash = FixedDashPattern{DashArray<Abs>{{false, pt(10)}, {false, pt(10)}}, pt(0)};
    FixedStroke phased = dashed;
    // Starting 15 pt into the 20 pt period leaves 5 pt of gap first. The dashes then run from 5 to
    // 15 up to 85 to 95, and the caps widen that to 4 and 96.
    phased.dash->phase = pt(15);
    // The control points reach y = 100 but the curve does not: at its middle y is 0.75 · 100 = 75.
    // A box taken from the control points would fail the exact case. Both ends are vertical, so
    // the 4 pt stroke adds 2 pt in x there, and butt caps leave y at 0.
    const Curve arch{
        {CurveItem::move(point_pt(0, 0)), CurveItem::cubic(point_pt(0, 100), point_pt(100, 100), point_pt(100, 0))}};
    // Nearly reversing at (100, 0): a miter within the limit reaches far
    // out, beyond it the join is bevelled.
    const Curve spike = polyline({{0, 0}, {100, 0}, {0, 10}});
    // The spike's angle is about 5.7°, which gives a miter ratio of 1 / sin(2.86°), about 20. A
    // limit of 100 admits that, so this stroke keeps its point where the bevelled row cuts it off.
    FixedStroke long_miter = stroke_of(black, 2);
    long_miter.miter_limit = Scalar(100);
    struct Case {
        std::string name;
        Shape shape;
        bool with_stroke;
        ShapeBox want;
    };
    // In the spike rows the slanted side has the unit normal (0.0995, 0.995). With a half width of
    // 1 that gives the edges -0.0995 and 10.995. The bevel ends at 100.0995, while the round join
    // reaches a full half width past the corner, to 101.
    const Case cases[] = {
        {"negative rectangle", rect(-20, 10, black, stroke_of(black, 2)), true, box_pt(-21, -1, 1, 11)},
        {"negative rectangle, stroke not counted", rect(-20, 10, black, stroke_of(black, 2)), false,
         box_pt(-20, 0, 0, 10)},
        {"line, square caps", line(30, 0, stroke_of(black, 4, LineCap::Square)), true, box_pt(-2, -2, 32, 2)},
        {"line, butt caps", line(30, 0, stroke_of(black, 4)), true, box_pt(0, -2, 30, 2)},
        {"line, round caps", line(30, 40, stroke_of(black, 4, LineCap::Round)), true, box_pt(-2, -2, 32, 42)},
        {"line without stroke", line(-30, 40, stroke_of(black, 4)), false, box_pt(-30, 0, 0, 40)},
        {"cubic, exact", curve_shape(arch, black), false, box_pt(0, 0, 100, 75)},
        {"cubic, stroked", curve_shape(arch, black, stroke_of(black, 4, LineCap::Butt)), true, box_pt(-2, 0, 102, 77)},
        {"closed square, miter",
         curve_shape(polyline({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true), black, stroke_of(black, 10)), true,
         box_pt(-5, -5, 55, 55)},
        {"closed square, round",
         curve_shape(polyline({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, true), black,
                     stroke_of(black, 10, LineCap::Butt, LineJoin::Round)),
         true, box_pt(-5, -5, 55, 55)},
        {"spike, bevelled", curve_shape(spike, std::nullopt, stroke_of(black, 2)), true,
         box_pt(-0.0995, -1, 100.0995, 10.995)},
        {"spike, round", curve_shape(spike, std::nullopt, stroke_of(black, 2, LineCap::Butt, LineJoin::Round)), true,
         box_pt(-0.0995, -1, 101, 10.995)},
        {"dashes", curve_shape(polyline({{0, 0}, {100, 0}}), std::nullopt, dashed), true, box_pt(-1, -1, 91, 1)},
        {"dashes with a phase", curve_shape(polyline({{0, 0}, {100, 0}}), std::nullopt, phased), true,
         box_pt(4, -1, 96, 1)},
    };
    // A hundredth of a point absorbs the rounding of the expected values, which are written to
    // four decimals, yet is far smaller than the difference between the joins and caps compared
    // here.
    for (const Case& c : cases) expect_box(shape_bounding_box(c.shape, c.with_stroke), c.want, 0.01, c.name);

    // The tip lies about 20 pt beyond the corner at x = 100, near 120. A lower bound of 115 is
    // enough to tell the miter from a bevel or a round join, which end by 101.
    const ShapeBox far = shape_bounding_box(curve_shape(spike, std::nullopt, long_miter), true);
    EXPECT_GT(far.x1, 115 * Abs::kRawPerPt);
}

// --- Paints on one writer page ---------------------------------------------

struct Canvas {
    // Members are initialised in the order they are declared, so the document must stay first: the
    // surface is a page started on it, and the export context is built from it.
    pdfw::Document doc;
    pdfw::Surface& surface;
    ExportContext ctx;
    WalkState state;
    Canvas() : surface(doc.start_page({200, 200})), ctx(doc) {
        // The container is half as high as the page, so a paint that spans the container can be
        // told from one that spans the page by its height.
        state.container_size = size_pt(200, 100);
        state.page = WalkPage{0, size_pt(200, 200)};
    }
    // A failed conversion is recorded without ending the test, and a default paint is returned so
    // that the value is never taken from an error. Tests may change `state` before the call, since
    // it is read anew each time.
    WriterPaint paint(const Paint& p, const Shape* shape, bool stroke = false, bool on_text = false) {
        SourceResult<WriterPaint> r = convert_paint(ctx, p, on_text, surface, state, shape, stroke);
        EXPECT_TRUE(r);
        return r ? std::move(r).value() : WriterPaint{};
    }
};

const Color kRedColor = rgb_color(255, 0, 0);
const Color kBlueColor = rgb_color(0, 0, 255);

// Both end stops are opaque and sit at 0 and 1. With `Auto` the reference box depends on what is
// painted: the shape itself for shapes, the parent for text.
Paint red_to_blue(ColorSpace space = ColorSpace::Srgb, double angle = 0, RelativeTo rel = RelativeTo::Auto,
                  GradientKind kind = GradientKind::Linear) {
    return paint_of(gradient(kind, {{kRedColor, 0}, {kBlueColor, 1}}, space, rel, angle));
}

// Channels become bytes by rounding: a luma of 0.5 is 127.5 and gives 128, and 0.8 gives 204. The
// spot colour's tint of 0.5 also gives 128, but it belongs to the colour, so the opacity stays at
// 255.
TEST(PdfPaintTest, SolidAndSpotColours) {
    Canvas c;
    // No shape is passed here, as a solid colour has no box to span.
    const WriterPaint red = c.paint(rgb(255, 0, 0, 128), nullptr);
    EXPECT_EQ(std::get<pdfw::Color>(red.paint), pdfw::Color(pdfw::Rgb{255, 0, 0}));
    EXPECT_EQ(red.opacity, 128);
    const WriterPaint gray = c.paint(luma(0.5f), nullptr);
    EXPECT_EQ(std::get<pdfw::Color>(gray.paint), pdfw::Color(pdfw::Gray{128}));
    const WriterPaint spot = c.paint(Paint::solid(spot_color("Gold", ProcessColor::rgb(1, 0.8f, 0), 0.5)), nullptr);
    const auto& s = std::get<pdfw::SpotColor>(std::get<pdfw::Color>(spot.paint));
    EXPECT_EQ(s.colorant.kind, pdfw::Colorant::Kind::Named);
    EXPECT_EQ(s.colorant.name, "Gold");
    EXPECT_EQ(s.colorant.fallback, pdfw::DeviceColor(pdfw::Rgb{255, 204, 0}));
    EXPECT_EQ(s.tint, 128);
    EXPECT_EQ(spot.opacity, 255);
}

// The transform takes the unit square to the reference box, with the box's width and height as its
// scales. A zero width is replaced by 1, which keeps the matrix invertible. A negative width keeps
// its sign, so the gradient starts at the right edge and runs left; the bounds test above gives
// such a shape an ordered box instead.
TEST(PdfPaintTest, GradientReferenceBoxes) {
    Canvas c;
    const Paint g = red_to_blue();
    struct Case {
        std::string name;
        Shape shape;
        bool stroke;
        pdfw::Transform want;
    };
    const Case cases[] = {
        {"zero width", rect(0, 20, g), false, {1, 0, 0, 20, 0, 0}},
        {"self", rect(30, 20, g), false, {30, 0, 0, 20, 0, 0}},
        {"stroked, for the stroke", rect(20, 10, g, stroke_of(g, 2)), true, {22, 0, 0, 12, -1, -1}},
        {"stroked, for the fill", rect(20, 10, g, stroke_of(g, 2)), false, {20, 0, 0, 10, 0, 0}},
        {"negative width", rect(-40, 20, g), false, {-40, 0, 0, 20, 0, 0}},
    };
    for (const Case& k : cases) {
        // The same 20 by 10 rectangle gives two boxes: 22 by 12 from (-1, -1) when its stroke is
        // being painted, and its bare size when its fill is.
        const auto lin = std::get<pdfw::LinearGradient>(c.paint(g, &k.shape, k.stroke).paint);
        const pdfw::Transform& t = lin.transform;
        EXPECT_FLOAT_EQ(t.sx, k.want.sx) << k.name;
        EXPECT_FLOAT_EQ(t.sy, k.want.sy) << k.name;
        EXPECT_FLOAT_EQ(t.tx, k.want.tx) << k.name;
        EXPECT_FLOAT_EQ(t.ty, k.want.ty) << k.name;
    }
}

TEST(PdfPaintTest, ParentRelativePaintsSpanTheContainer) {
    Canvas c;
    // The base transform is inverse(state) · container, so the offset is (10 - 30, 0 - 40) = (-20,
    // -40). Composing the two the wrong way round, or leaving out the inverse, would change the
    // signs checked below.
    c.state.transform = Transform::translate(pt(30), pt(40));
    c.state.container_transform = Transform::translate(pt(10), pt(0));
    const Shape shape = rect(20, 20, red_to_blue(ColorSpace::Srgb, 0, RelativeTo::Parent));
    const auto lin = std::get<pdfw::LinearGradient>(c.paint(*shape.fill, &shape).paint);
    // The container's 200 by 100, placed back from the item at (30, 40) to
    // the container at (10, 0).
    EXPECT_FLOAT_EQ(lin.transform.sx, 200);
    EXPECT_FLOAT_EQ(lin.transform.sy, 100);
    EXPECT_FLOAT_EQ(lin.transform.tx, -20);
    EXPECT_FLOAT_EQ(lin.transform.ty, -40);
    // Text defaults to its parent, shapes to themselves.
    const Paint automatic = red_to_blue();
    // The text call has no shape to measure, so its 200 can only be the container's width. The
    // same paint on the rectangle gives the rectangle's own 20.
    EXPECT_FLOAT_EQ(std::get<pdfw::LinearGradient>(c.paint(automatic, nullptr, false, true).paint).transform.sx, 200);
    EXPECT_FLOAT_EQ(std::get<pdfw::LinearGradient>(c.paint(automatic, &shape).paint).transform.sx, 20);
}

TEST(PdfPaintTest, SingularStatesPaintRelativeToTheItem) {
    // `scale(x: 0%)` under a turn has no inverse: the gradient is placed as
    // if relative to the item, which covers no area anyway.
    Canvas c;
    // A zero scale in x makes the determinant zero whatever the turn. The assertion after it
    // confirms that this state really has no inverse, without which the rest would test the
    // ordinary path.
    c.state.transform =
        transform_compose(Transform::scale(Ratio::zero(), Ratio::one()), Transform::rotate(Angle::from_deg(30)));
    ASSERT_FALSE(transform_invert(c.state.transform));
    const Shape shape = rect(20, 20, red_to_blue(ColorSpace::Srgb, 0, RelativeTo::Parent));
    const auto lin = std::get<pdfw::LinearGradient>(c.paint(*shape.fill, &shape).paint);
    // Dividing by a zero determinant would leave infinities or NaN in the matrix, so each of the
    // six entries is checked.
    for (float v :
         {lin.transform.sx, lin.transform.ky, lin.transform.kx, lin.transform.sy, lin.transform.tx, lin.transform.ty}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // The identity replaces the base transform alone. The size is still the container's 200, not
    // the shape's 20.
    EXPECT_FLOAT_EQ(lin.transform.sx, 200);

    // The same in a document: under `scale(0%)`, plain and turned, nothing
    // shows and nothing fails.
    for (const Transform& t : {Transform::scale(Ratio::zero(), Ratio::zero()), c.state.transform}) {
        const Frame body = FrameBuilder(40, 40).shape(0, 0, shape).frame();
        PagedBuilder doc;
        doc.page(FrameBuilder(100, 100).group(30, 30, body, t).frame());
        PdfOptions o;
        o.tagged = false;
        const SourceResult<std::string> bytes = pdf_from_document(*doc.build(), o);
        ASSERT_TRUE(bytes);
        const Pixels px = render(save(bytes.value(), false), Renderer::Poppler);
        // Samples every second pixel in both directions. The fatal assertion stops at the first
        // coloured one, where a plain expectation could report up to 2500.
        for (int y = 0; y < 100; y += 2) {
            for (int x = 0; x < 100; x += 2) ASSERT_EQ(px.at(x, y), (std::array{255, 255, 255})) << x << ", " << y;
        }
    }
}

// The angle is given for the box as drawn, but the gradient line is set in the unit square that is
// later stretched to the box. The sine is therefore divided by width / height first. The start is
// the corner the direction points away from, such as (1, 1) for 225°.
TEST(PdfPaintTest, LinearAngleIsCorrectedForTheBoxRatio) {
    Canvas c;
    struct Case {
        double deg;
        double w;
        double h;
        pdfw::Point start;
    };
    const Case cases[] = {
        {45, 40, 20, {0, 0}},  {0, 40, 20, {0, 0}},   {90, 20, 20, {0, 0}},  {135, 40, 40, {1, 0}},
        {180, 40, 20, {1, 0}}, {225, 20, 20, {1, 1}}, {300, 20, 20, {0, 1}},
    };
    for (const Case& k : cases) {
        const Shape shape = rect(k.w, k.h, red_to_blue(ColorSpace::Srgb, k.deg));
        const auto lin = std::get<pdfw::LinearGradient>(c.paint(*shape.fill, &shape).paint);
        const double a = k.deg * std::numbers::pi / 180;
        double corrected = std::atan2(std::sin(a) / (k.w / k.h), std::cos(a));
        if (corrected < 0) corrected += 2 * std::numbers::pi;
        // The sum of the absolute sine and cosine is the length of the unit square seen along the
        // direction. With it the last colour falls exactly on the corner opposite the start.
        const double factor = std::fabs(std::sin(corrected)) + std::fabs(std::cos(corrected));
        EXPECT_FLOAT_EQ(lin.start.x, k.start.x) << k.deg;
        EXPECT_FLOAT_EQ(lin.start.y, k.start.y) << k.deg;
        EXPECT_NEAR(lin.end.x, k.start.x + std::cos(corrected) * factor, 1e-5) << k.deg;
        EXPECT_NEAR(lin.end.y, k.start.y + std::sin(corrected) * factor, 1e-5) << k.deg;
    }
    // 45° on a 2:1 box: towards (1.2, 0.6), not along the diagonal.
    const Shape wide = rect(40, 20, red_to_blue(ColorSpace::Srgb, 45));
    const auto lin = std::get<pdfw::LinearGradient>(c.paint(*wide.fill, &wide).paint);
    // The tangent of 45° halves to 0.5, an angle of about 26.57° with cosine 0.894 and sine 0.447.
    // Their sum is 1.342, and the products are 1.2 and 0.6.
    EXPECT_NEAR(lin.end.x, 1.2, 1e-5);
    EXPECT_NEAR(lin.end.y, 0.6, 1e-5);
}

// Drops the colours so that a whole list of offsets can be compared at once.
std::vector<float> offsets(const std::vector<pdfw::Stop>& stops) {
    std::vector<float> out;
    for (const pdfw::Stop& s : stops) out.push_back(s.offset);
    return out;
}

// Between two sRGB stops the writer's straight line is already right, so nothing is inserted. In
// the other spaces red to blue bends away from it and needs at least one stop more, while the cap
// of 63 per pair limits the list to 65.
TEST(PdfPaintTest, LinearStops) {
    const std::vector<pdfw::Stop> rgb_stops =
        gradient_writer_stops(gradient(GradientKind::Linear, {{kRedColor, 0}, {kBlueColor, 1}}, ColorSpace::Srgb));
    ASSERT_EQ(rgb_stops.size(), 2u);
    EXPECT_EQ(rgb_stops[0].color, pdfw::Color(pdfw::Rgb{255, 0, 0}));
    EXPECT_EQ(rgb_stops[1].color, pdfw::Color(pdfw::Rgb{0, 0, 255}));
    for (ColorSpace space : {ColorSpace::Oklab, ColorSpace::Oklch, ColorSpace::Hsl, ColorSpace::Hsv}) {
        const std::vector<pdfw::Stop> stops =
            gradient_writer_stops(gradient(GradientKind::Linear, {{kRedColor, 0}, {kBlueColor, 1}}, space));
        EXPECT_GE(stops.size(), 3u) << int(space);
        EXPECT_LE(stops.size(), 2u + 63u) << int(space);
        const std::vector<float> at = offsets(stops);
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << int(space);
        EXPECT_EQ(at.front(), 0.0f);
        EXPECT_EQ(at.back(), 1.0f);
    }
    // Three stops keep the middle one once; a pair without room adds none.
    const std::vector<pdfw::Stop> three = gradient_writer_stops(gradient(
        GradientKind::Linear, {{kRedColor, 0}, {rgb_color(0, 255, 0), 0.5}, {kBlueColor, 0.5}}, ColorSpace::Srgb));
    // Two stops at one offset make a hard change of colour, so both must survive, in their order.
    // The list also ends at 0.5: no stop is added at 1.
    EXPECT_EQ(offsets(three), (std::vector<float>{0, 0.5f, 0.5f}));
}

TEST(PdfPaintTest, ConicStops) {
    const std::vector<pdfw::Stop> equal =
        gradient_writer_stops(gradient(GradientKind::Conic, {{kRedColor, 0}, {kRedColor, 1}}, ColorSpace::Oklab));
    // Equal colours still get quarter steps around the turn. The final offset appears twice, once
    // as the end of the stepped pair and once as the last stop itself.
    EXPECT_EQ(offsets(equal), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 1}));
    const std::vector<pdfw::Stop> hsv =
        gradient_writer_stops(gradient(GradientKind::Conic, {{kRedColor, 0}, {kBlueColor, 1}}, ColorSpace::Hsv));
    // Steps of 0.005 make 200 intervals and so 201 stops, and the repeated last stop makes 202.
    // Stop i lies at i · 0.005, which puts index 100 at 0.5.
    ASSERT_EQ(hsv.size(), 202u);
    EXPECT_NEAR(hsv[1].offset, 0.005, 1e-6);
    EXPECT_NEAR(hsv[100].offset, 0.5, 1e-6);
    EXPECT_EQ(hsv[200].offset, 1.0f);
    EXPECT_EQ(hsv[201].offset, 1.0f);
    const std::vector<pdfw::Stop> rgb_stops =
        gradient_writer_stops(gradient(GradientKind::Conic, {{kRedColor, 0}, {kBlueColor, 1}}, ColorSpace::Srgb));
    EXPECT_EQ(rgb_stops.size(), 22u);
}

TEST(PdfPaintTest, StopsShareOneSpace) {
    // The gradient's own space is fixed to sRGB, so differences in the written space come from the
    // stops' colours alone.
    auto stops_of = [](std::vector<StopSpec> stops) {
        return gradient_writer_stops(gradient(GradientKind::Linear, std::move(stops), ColorSpace::Srgb));
    };
    const Color black(ProcessColor::luma(0));
    const Color cyan(ProcessColor::of(ProcessSpace::Cmyk, 1, 0, 0, 0));
    // Luma beside RGB: gray written as RGB, exactly.
    const std::vector<pdfw::Stop> lr = stops_of({{black, 0}, {kRedColor, 1}});
    EXPECT_EQ(lr[0].color, pdfw::Color(pdfw::Rgb{0, 0, 0}));
    EXPECT_EQ(lr[1].color, pdfw::Color(pdfw::Rgb{255, 0, 0}));
    // Only gray stays gray, only CMYK stays CMYK.
    EXPECT_EQ(stops_of({{black, 0}, {Color(ProcessColor::luma(1)), 1}})[1].color, pdfw::Color(pdfw::Gray{255}));
    EXPECT_EQ(stops_of({{cyan, 0}, {cyan, 1}})[0].color, pdfw::Color(pdfw::Cmyk{255, 0, 0, 0}));
    // CMYK beside RGB: every stop in sRGB.
    const std::vector<pdfw::Stop> cr = stops_of({{cyan, 0}, {kRedColor, 1}});
    EXPECT_TRUE(std::holds_alternative<pdfw::Rgb>(cr[0].color));
    EXPECT_EQ(cr[1].color, pdfw::Color(pdfw::Rgb{255, 0, 0}));
    // Two tints of one colorant stay a separation; beside a process colour
    // the tint becomes its lightened fallback.
    const IntrusivePtr<SpotColorant> ink =
        make_counted<SpotColorant>(SpotNameKind::Custom, Str("Gold"), ProcessColor::rgb(1, 0.8f, 0));
    // Both tints share one colorant object, which is what lets the gradient remain a separation.
    const Color gold = Color::spot(ink, Scalar(1));
    const Color pale = Color::spot(ink, Scalar(0.25));
    const std::vector<pdfw::Stop> tints = stops_of({{gold, 0}, {pale, 1}});
    ASSERT_TRUE(std::holds_alternative<pdfw::SpotColor>(tints[1].color));
    // The tint is rounded to a byte like any other channel: 0.25 · 255 = 63.75 gives 64.
    EXPECT_EQ(std::get<pdfw::SpotColor>(tints[1].color).tint, 64);
    const std::vector<pdfw::Stop> mixed = stops_of({{pale, 0}, {kRedColor, 1}});
    EXPECT_TRUE(std::holds_alternative<pdfw::Rgb>(mixed[0].color));

    // In the file: one separation shading, one RGB shading.
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .shape(0, 0, rect(50, 50, paint_of(gradient(GradientKind::Linear, {{gold, 0}, {pale, 1}}))))
                 .shape(50, 0, rect(50, 50, paint_of(gradient(GradientKind::Linear, {{black, 0}, {kRedColor, 1}}))))
                 .frame());
    PdfOptions o;
    o.tagged = false;
    // The searches below match names with the spacing of the pretty layout, such as the blank
    // between `/ColorSpace` and its value.
    o.pretty = true;
    const std::string bytes = pdf_from_document(*doc.build(), o).value();
    save(bytes, true);
    EXPECT_NE(bytes.find("/Separation"), std::string::npos);
    EXPECT_NE(bytes.find("/ColorSpace /DeviceRGB"), std::string::npos);
    // The second gradient starts from a gray black. If it had kept its own space, a gray shading
    // would show up here.
    EXPECT_EQ(bytes.find("/ColorSpace /DeviceGray"), std::string::npos);
}

TEST(PdfPaintTest, ConicGradientsTurnAboutTheirCentre) {
    Canvas c;
    const Paint conic = red_to_blue(ColorSpace::Srgb, 90, RelativeTo::Self, GradientKind::Conic);
    const Shape shape = rect(40, 20, conic);
    const auto sweep = std::get<pdfw::SweepGradient>(c.paint(conic, &shape).paint);
    // The centre is in the shape's own points, 40 / 2 and 20 / 2, unlike a linear gradient's ends,
    // which lie in the unit square.
    EXPECT_FLOAT_EQ(sweep.center.x, 20);
    EXPECT_FLOAT_EQ(sweep.center.y, 10);
    // A turn by 90° + 180° about (20, 10): (x, y) ↦ (y + 10, 30 - x).
    const pdfw::Point p = sweep.transform.apply({20, 10});
    EXPECT_NEAR(p.x, 20, 1e-4);
    EXPECT_NEAR(p.y, 10, 1e-4);
    // A turn by any angle about the centre leaves the centre in place, so the point check cannot
    // tell the angle. This entry is the sine of 270° and does.
    EXPECT_NEAR(sweep.transform.ky, -1, 1e-6);
}

TEST(PdfPaintTest, GradientPixels) {
    // Red to blue across each rectangle: the one drawn to the left starts
    // red at its right edge.
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .shape(50, 10, rect(-40, 20, red_to_blue()))
                 .shape(50, 60, rect(40, 20, red_to_blue()))
                 .frame());
    PdfOptions o;
    o.tagged = false;
    // The expected colours stand 1 pt inside each edge, 1 / 40 of the way: 255 · 39 / 40 is about
    // 249. The tolerance of 10 leaves room for where the renderer samples within a pixel.
    const Pixels px = render(save(pdf_from_document(*doc.build(), o).value(), false), Renderer::Poppler);
    expect_near(px.at(49, 20), {249, 0, 6}, 10, "negative, right edge");
    expect_near(px.at(11, 20), {6, 0, 249}, 10, "negative, left edge");
    expect_near(px.at(51, 70), {249, 0, 6}, 10, "positive, left edge");
    expect_near(px.at(89, 70), {6, 0, 249}, 10, "positive, right edge");
}

TEST(PdfPaintTest, ParentRelativeGradientsSpanTheInnermostHardFrame) {
    // The hard frame at (20, 10) is 40 pt wide; its soft child at (5, 0)
    // does not count as a container. A parent-relative gradient on a shape
    // inside spans the hard frame, not the page or the shape.
    const Paint parent = red_to_blue(ColorSpace::Srgb, 0, RelativeTo::Parent);
    const Frame soft = FrameBuilder(30, 20).shape(0, 0, rect(30, 20, parent)).frame();
    const Frame hard = FrameBuilder(40, 20, FrameKind::Hard).group(5, 0, soft).frame();
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).group(20, 10, hard).frame());
    PdfOptions o;
    o.tagged = false;
    // The two wrong boxes would be noticed. At x = 26 the shape's own box would give 1 / 30 of the
    // way and a red of about 246, the page 26 / 100 and about 189. Both miss 217 by more than the
    // tolerance of 12.
    const Pixels px = render(save(pdf_from_document(*doc.build(), o).value(), false), Renderer::Poppler);
    // At x = 26 the gradient is 6 / 40 of the way; at x = 54, 34 / 40.
    expect_near(px.at(26, 20), {217, 0, 38}, 12, "near the hard frame's start");
    expect_near(px.at(54, 20), {38, 0, 217}, 12, "near the hard frame's end");
}

TEST(PdfPaintTest, TilingBodiesDrawOnceIntoTheirCell) {
    // The red square fills a quarter of the 20 pt cell, so each sample falls in the red or the
    // empty part according to its position modulo the cell size: 25 and 45 both fall on 5.
    const Frame body = FrameBuilder(20, 20).shape(0, 0, rect(10, 10, rgb(255, 0, 0))).frame();
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100)
                 .shape(0, 0, rect(100, 50, tiling(body, size_pt(20, 20))))
                 .shape(0, 50, rect(100, 50, tiling(body, size_pt(20, 20), {pt(5), pt(5)})))
                 .frame());
    PdfOptions o;
    o.tagged = false;
    o.pretty = true;
    const std::string bytes = pdf_from_document(*doc.build(), o).value();
    const Pixels px = render(save(bytes, true), Renderer::Poppler);
    const std::array<int, 3> red{255, 0, 0}, white{255, 255, 255};
    expect_near(px.at(5, 5), red, 3, "first cell");
    expect_near(px.at(15, 15), white, 3, "first cell's empty part");
    expect_near(px.at(25, 25), red, 3, "next cell");
    expect_near(px.at(45, 5), red, 3, "third cell");
    // With 5 pt spacing the cells repeat every 25 pt.
    expect_near(px.at(5, 55), red, 3, "spaced first cell");
    expect_near(px.at(22, 55), white, 3, "spacing");
    // 22 lies past the 20 pt cell and inside the gap, while 28 is 3 pt into the cell that starts
    // at 25.
    expect_near(px.at(28, 55), red, 3, "spaced next cell");
    // Each tiling is one pattern whose cell holds the body once.
    std::size_t patterns = 0;
    // Type 1 is a tiling pattern in PDF and type 2 a shading, so gradients would not be counted.
    // Stepping `at` by one keeps the search from finding the same match again.
    for (std::size_t at = 0; (at = bytes.find("/PatternType 1", at)) != std::string::npos; ++at) ++patterns;
    EXPECT_EQ(patterns, 2u);
}

// An error raised while the body is drawn must come out of the whole export. The rectangle shows
// several cells, yet one error is expected, as the body is drawn once.
TEST(PdfPaintTest, ATilingBodyThatFailsFailsTheExport) {
    const Frame body =
        FrameBuilder(20, 20).item(0, 0, unreadable_image(size_pt(5, 5))).frame();
    PagedBuilder doc;
    doc.page(FrameBuilder(100, 100).shape(0, 0, rect(50, 50, tiling(body, size_pt(20, 20)))).frame());
    PdfOptions o;
    o.tagged = false;
    const SourceResult<std::string> r = pdf_from_document(*doc.build(), o);
    ASSERT_FALSE(r);
    // The fatal check comes first because the next line reads the first error. The 24 characters
    // compared there are the fixed start of the message, including its final space.
    ASSERT_EQ(r.error().size(), 1u);
    EXPECT_EQ(r.error()[0].message.view().substr(0, 24), "failed to process image ");
}

TEST(PdfPaintTest, StrokesForTheWriter) {
    Canvas c;
    FixedStroke s = stroke_of(rgb(0, 0, 255, 51), 3, LineCap::Round, LineJoin::Bevel);
    s.miter_limit = Scalar(2.5);
    s.dash = FixedDashPattern{DashArray<Abs>{{false, pt(4)}, {false, pt(2)}}, pt(1)};
    const Shape shape = rect(10, 10, std::nullopt, s);
    const pdfw::Stroke w = stroke_to_writer(c.ctx, s, false, c.surface, c.state, &shape).value();
    EXPECT_FLOAT_EQ(w.width, 3);
    EXPECT_FLOAT_EQ(w.miter_limit, 2.5f);
    EXPECT_EQ(w.cap, pdfw::LineCap::Round);
    EXPECT_EQ(w.join, pdfw::LineJoin::Bevel);
    // The writer's stroke holds its opacity as a fraction rather than a byte: 51 / 255 = 0.2.
    EXPECT_NEAR(w.opacity, 0.2, 1e-6);
    ASSERT_TRUE(w.dash);
    EXPECT_EQ(w.dash->array, (std::vector<float>{4, 2}));
    EXPECT_FLOAT_EQ(w.dash->phase, 1);
}

// The centre must stay where it is. The point 10 pt to its right moves to 10 pt below it, since y
// grows downwards and a positive angle turns clockwise on the page.
TEST(PdfPaintTest, RotationAboutAPoint) {
    const Transform t = transform_rotate_about(Angle::from_deg(90), pt(10), pt(0));
    const Point p = t.apply(point_pt(10, 0));
    EXPECT_NEAR(p.x.to_pt(), 10, 1e-9);
    EXPECT_NEAR(p.y.to_pt(), 0, 1e-9);
    const Point q = t.apply(point_pt(20, 0));
    EXPECT_NEAR(q.x.to_pt(), 10, 1e-9);
    EXPECT_NEAR(q.y.to_pt(), 10, 1e-9);
}

} // namespace
} // namespace glyve
