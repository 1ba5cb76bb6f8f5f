// Image layout over hand-made image records: natural sizes by kind and
// resolution, the target area, the three fits, centring and clipping.
#include "glyve-layout/src/image/image.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::image_layout_test {
namespace {

// Hands the layouter a size and a resolution directly, so the geometry tests need no encoded
// image. Every instance has the same hash, so nothing keyed by hash could tell two fakes apart.
class FakeImage final : public ImageKindData {
public:
    FakeImage(ImageKind kind, double w, double h, std::optional<double> dpi) : kind_(kind), w_(w), h_(h), dpi_(dpi) {}
    ImageKind kind() const noexcept override { return kind_; }
    double width() const noexcept override { return w_; }
    double height() const noexcept override { return h_; }
    std::optional<double> dpi() const noexcept override { return dpi_; }
    Hash128 hash128() const override { return Hash128{}; }

private:
    ImageKind kind_;
    double w_, h_;
    std::optional<double> dpi_;
};

// Leaving `dpi` out exercises the 72 dpi fallback of `image_natural_size`.
Rc<Image> image(ImageKind kind, double w, double h, std::optional<double> dpi = std::nullopt) {
    return make_counted<Image>(make_counted<FakeImage>(kind, w, h, dpi), std::nullopt, ImageScaling::Auto);
}

const Abs kHuge = Abs::pt(10000);
// Nothing is forced and the region exceeds every natural size laid out in it, so the target is the
// natural size itself.
const LayoutRegion kLarge{Size{kHuge, kHuge}, {false, false}};
// Both axes are forced, so the target is 100 × 100 pt whatever the image, and only the fit decides
// the drawn size.
const LayoutRegion kSquare{Size{Abs::pt(100), Abs::pt(100)}, {true, true}};

void expect_size(Size got, double w, double h) {
    EXPECT_NEAR(got.width.to_pt(), w, 1e-9);
    EXPECT_NEAR(got.height.to_pt(), h, 1e-9);
}

// The image item and where it sits, looking through a clip group.
struct Placed {
    Point at;
    Size size;
    bool clipped = false;
};

// Expects a frame with exactly one item. A clipped frame holds a group instead of the image, so
// the function calls itself on the group's frame and adds the group's offset, which gives a
// position in the outer frame either way.
Placed placed(const Frame& frame) {
    EXPECT_EQ(frame_items(frame).size(), 1u);
    const PositionedItem& item = frame_items(frame)[0];
    if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
        // The clip has to be the whole frame's rectangle, not the larger one of the overflowing
        // image.
        EXPECT_EQ(group->clip, std::optional<Curve>(rect_curve(frame.size)));
        Placed inner = placed(group->frame);
        inner.at = item.first + inner.at;
        inner.clipped = true;
        return inner;
    }
    // `std::get` throws for any other kind of item, which fails the test.
    return Placed{item.first, std::get<ImageItem>(item.second).size};
}

// The sizes expected are in points: 96 pixels at 96 dpi are one inch, so 72 pt. Cover is used on
// purpose: with a target equal to the natural size it must neither scale nor clip.
TEST(ImageLayout, NaturalSizeFromTheResolution) {
    struct Case {
        const char* name;
        Rc<Image> image;
        double w, h;
    } cases[] = {
        {"raster at 72 dpi", image(ImageKind::Raster, 600, 300), 600, 300},
        {"raster at 144 dpi", image(ImageKind::Raster, 600, 300, 144.0), 300, 150},
        {"svg", image(ImageKind::Svg, 96, 48, 96.0), 72, 36},
        {"pdf page", image(ImageKind::Pdf, 144, 72, 72.0), 144, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame frame = image_layout_loaded(c.image, ImageFit::Cover, kLarge);
        expect_size(frame.size, c.w, c.h);
        const Placed p = placed(frame);
        EXPECT_FALSE(p.clipped);
        expect_size(p.size, c.w, c.h);
    }
}

// The image has a ratio of 2. A forced width of 100 asks for a height of 50, which the first
// region caps at 30 and the second leaves alone; a forced height of 40 asks for a width of 80.
TEST(ImageLayout, TargetFollowsTheForcedAxes) {
    const Rc<Image> wide = image(ImageKind::Raster, 600, 300);
    const LayoutRegion width_only{Size{Abs::pt(100), Abs::pt(30)}, {true, false}};
    expect_size(image_layout_loaded(wide, ImageFit::Contain, width_only).size, 100, 30);
    const LayoutRegion width_only_tall{Size{Abs::pt(100), kHuge}, {true, false}};
    expect_size(image_layout_loaded(wide, ImageFit::Contain, width_only_tall).size, 100, 50);
    const LayoutRegion height_only{Size{kHuge, Abs::pt(40)}, {false, true}};
    expect_size(image_layout_loaded(wide, ImageFit::Contain, height_only).size, 80, 40);
    // Unforced, the region bounds the natural size keeping the ratio.
    const LayoutRegion narrow{Size{Abs::pt(100), kHuge}, {false, false}};
    // The width is min(600, 100, 20000) = 100 and the height min(300, 10000, 50) = 50.
    expect_size(image_layout_loaded(wide, ImageFit::Cover, narrow).size, 100, 50);
}

// One 2:1 image under all three fits. The frame is always the 100 pt square; what differs is the
// item inside it.
TEST(ImageLayout, FitsInAForcedSquare) {
    const Rc<Image> wide = image(ImageKind::Raster, 200, 100);
    const Frame cover = image_layout_loaded(wide, ImageFit::Cover, kSquare);
    expect_size(cover.size, 100, 100);
    const Placed c = placed(cover);
    EXPECT_TRUE(c.clipped);
    expect_size(c.size, 200, 100);
    // The image is 100 pt too wide, and centring splits that evenly: (100 − 200) / 2 = −50. The
    // height matches, so y stays 0.
    EXPECT_NEAR(c.at.x.to_pt(), -50, 1e-9);
    EXPECT_NEAR(c.at.y.to_pt(), 0, 1e-9);

    const Placed contain = placed(image_layout_loaded(wide, ImageFit::Contain, kSquare));
    EXPECT_FALSE(contain.clipped);
    expect_size(contain.size, 100, 50);
    // Contain leaves 50 pt of height free, half of it above the image.
    EXPECT_NEAR(contain.at.y.to_pt(), 25, 1e-9);

    // Stretch ignores the ratio and draws at the target size, so nothing is left over to centre or
    // clip.
    const Placed stretch = placed(image_layout_loaded(wide, ImageFit::Stretch, kSquare));
    EXPECT_FALSE(stretch.clipped);
    expect_size(stretch.size, 100, 100);
}

TEST(ImageLayout, OverflowWithinTheToleranceIsNotClipped) {
    // Forced 100 × 50.00003 units over a 2:1 image: the cover fit is wider
    // by 0.00006 units, under the 0.0001 tolerance.
    const Rc<Image> wide = image(ImageKind::Raster, 2, 1);
    // The sizes are given in raw units because the tolerance is in raw units too; a point is 127
    // of them.
    const LayoutRegion almost{Size{Abs::from_raw(100), Abs::from_raw(50.00003)}, {true, true}};
    EXPECT_FALSE(placed(image_layout_loaded(wide, ImageFit::Cover, almost)).clipped);
    // The cover width is now 2 × 50.001 = 100.002, which is 0.002 over the target and past the
    // tolerance.
    const LayoutRegion beyond{Size{Abs::from_raw(100), Abs::from_raw(50.001)}, {true, true}};
    EXPECT_TRUE(placed(image_layout_loaded(wide, ImageFit::Cover, beyond)).clipped);
}

// A 2 × 1 pixel PNG without a stated resolution.
const std::string kPng = std::string(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x00\x08\xfe\x01\xff"
    "\xc6\x9e\x79\xf7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

// Builds an element whose source and loaded data share the same bytes. A `fit` of nullopt leaves
// the field unset, so the style chain or the default decides.
Content image_elem(const std::string& data, std::optional<ImageFit> fit) {
    const Bytes bytes = Bytes::from_span({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
    LoadedSource loaded{Span::detached(), std::nullopt, bytes};
    ImageElem::Fields f{.source = ImageSource{DataSource(loaded.data), loaded}};
    f.fit = fit;
    return content_new<ImageElem>(std::move(f));
}

// Runs the whole path from encoded bytes through loading, unlike the tests above, which start from
// a finished `Image`.
TEST(ImageLayout, LaysOutTheElementsImage) {
    testing::TestEngine t;
    Locator locator;
    const Frame frame = layout_image(image_elem(kPng, ImageFit::Contain), t.engine, locator, StyleChain(), kSquare).value();
    const Placed p = placed(frame);
    expect_size(p.size, 100, 50);
    EXPECT_NEAR(p.at.y.to_pt(), 25, 1e-9);
    // The item keeps the image's own pixel width of 2, although it is drawn 100 pt wide.
    EXPECT_EQ(std::get<ImageItem>(frame_items(frame)[0].second).image->width(), 2.0);

    // The fit of a set rule; the default would cover and clip.
    Args args = grid_test::named_args({{"fit", "\"contain\""}});
    const Styles set = ImageElem::kElement.set(t.engine, args).value();
    const Placed styled =
        placed(layout_image(image_elem(kPng, std::nullopt), t.engine, locator, StyleChain(set, nullptr), kSquare).value());
    EXPECT_FALSE(styled.clipped);
    // The default cover fit would have given 200 × 100 here, so this size shows that the styled
    // value was read.
    expect_size(styled.size, 100, 50);

    // Loading errors are the result, unchanged.
    const SourceResult<Frame> bad = layout_image(image_elem("not an image", std::nullopt), t.engine, locator,
                                                 StyleChain(), kSquare);
    // Has to be fatal, since the next line reads the error.
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().size(), 1u);
}

} // namespace
} // namespace glyve::image_layout_test
