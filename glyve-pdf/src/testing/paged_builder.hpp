/*
 * Makes laid-out documents directly in memory, so that an export test can state exact sizes and
 * positions. Free functions make the values, such as paints, strokes, shapes, gradients and an
 * image that fails to export; FrameBuilder places them in a frame, and PagedBuilder collects
 * finished frames as pages. The adding methods of both builders return the builder, so calls chain
 * until frame() or build() hands out the result. Shapes and the image carry detached spans, since
 * they come from no source text.
 */
#pragma once
// Laid-out documents for the export's tests, built by hand: pages with
// frames, groups, shapes and paints, bleed, fill and numbering.
//
//   PagedBuilder doc;
//   doc.page(FrameBuilder(100, 50).shape(10, 10, rect(20, 20, rgb(255, 0, 0))).frame());
//   SourceResult<std::string> pdf = pdf_from_document(*doc.build(), options);
//
// Lengths are points.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-library/src/visualize/image/load.hpp"
#include "glyve-library/src/visualize/image/raster.hpp"

namespace glyve::pdf_testing {

inline Abs pt(double v) { return Abs::pt(v); }
inline Size size_pt(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }
inline Point point_pt(double x, double y) { return Point{Abs::pt(x), Abs::pt(y)}; }

// Bytes are scaled to 0..1 by a float divisor, so 255 becomes 1.0 and 51 becomes 0.2; an integer
// divisor would cut everything below 255 to 0.
inline Color rgb_color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return Color(ProcessColor::rgb(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f));
}
inline Paint rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Paint::solid(rgb_color(r, g, b, a)); }
inline Paint luma(float l) { return Paint::solid(Color(ProcessColor::luma(l))); }
// A new SpotColorant is made per call, so two colours with the same name share the name but not
// the object.
inline Color spot_color(std::string_view name, ProcessColor fallback, double tint) {
    return Color::spot(make_counted<SpotColorant>(SpotNameKind::Custom, Str(name), fallback), Scalar(tint));
}

inline FixedStroke stroke_of(Paint paint, double thickness, LineCap cap = LineCap::Butt,
                             LineJoin join = LineJoin::Miter) {
    FixedStroke s;
    s.paint = std::move(paint);
    s.thickness = Abs::pt(thickness);
    s.cap = cap;
    s.join = join;
    return s;
}

// The shape holds no position; FrameBuilder::shape supplies it. Passing std::nullopt as fill or
// stroke leaves that part unset.
inline Shape rect(double w, double h, std::optional<Paint> fill, std::optional<FixedStroke> stroke = std::nullopt) {
    return Shape{Geometry(size_pt(w, h)), std::move(fill), FillRule::NonZero, std::move(stroke), Span::detached()};
}
inline Shape line(double x, double y, FixedStroke stroke) {
    return Shape{Geometry(LineGeometry{point_pt(x, y)}), std::nullopt, FillRule::NonZero, std::move(stroke),
                 Span::detached()};
}
inline Shape curve_shape(Curve curve, std::optional<Paint> fill, std::optional<FixedStroke> stroke = std::nullopt) {
    return Shape{Geometry(std::move(curve)), std::move(fill), FillRule::NonZero, std::move(stroke), Span::detached()};
}
// A circle of radius r centred on (r, r).
inline Curve circle_curve(double r) { return ellipse_curve(size_pt(2 * r, 2 * r)); }

struct StopSpec {
    Color color;
    double offset = 0;
};

// Stops go in as given: nothing here sorts them, checks their offsets or asks for a minimum count.
// The vector is taken by value, which lets the loop move the colours out of it.
inline Gradient gradient(GradientKind kind, std::vector<StopSpec> stops, ColorSpace space = ColorSpace::Srgb,
                         RelativeTo relative = RelativeTo::Auto, double angle_deg = 0) {
    auto body = make_counted<GradientBody>();
    for (StopSpec& s : stops) body->stops.push_back(GradientStop{std::move(s.color), Ratio::of(s.offset)});
    body->space = MixingSpace{space, {}};
    body->relative = relative;
    body->angle = Angle::from_deg(angle_deg);
    return Gradient(kind, std::move(body));
}
// Takes the same conversion from a Value as tiling() does, and relies on a gradient being accepted
// as a paint, since the result is dereferenced at once.
inline Paint paint_of(Gradient g) { return *Paint::from_value(Value(std::move(g))); }

// The cell size is not derived from the body, so a cell may be larger or smaller than its frame.
inline Paint tiling(Frame body, Size size, Axes<Abs> spacing = {}, RelativeTo relative = RelativeTo::Auto) {
    auto t = make_counted<TilingBody>();
    t->frame = std::move(body);
    t->size = size;
    t->spacing = spacing;
    t->relative = relative;
    return *Paint::from_value(Value(Tiling(std::move(t))));
}

// An image whose JPEG data the writer cannot read, so that drawing it
// fails with "failed to process image".
inline FrameItem unreadable_image(Size size) {
    // The pixels are well formed, one pixel of three bytes; just the encoded data below is bad.
    RasterPixels px;
    px.width = 1, px.height = 1, px.data = {0, 0, 0};
    static constexpr std::string_view kJunk = "not a jpeg";
    auto raster = make_counted<RasterImageData>(
        Bytes::from_span({reinterpret_cast<const uint8_t*>(kJunk.data()), kJunk.size()}),
        RasterFormat(ExchangeFormat::Jpg), px, std::nullopt, std::nullopt, std::nullopt);
    // The size is the one the image is drawn at and has no tie to the single pixel.
    return FrameItem(ImageItem{image_new(raster, std::nullopt, ImageScaling::Auto), size, Span::detached()});
}

class FrameBuilder {
public:
    FrameBuilder(double w, double h, FrameKind kind = FrameKind::Soft) : frame_(frame_new(size_pt(w, h), kind)) {}

    FrameBuilder& shape(double x, double y, Shape shape) {
        frame_push(frame_, point_pt(x, y), FrameItem(std::move(shape)));
        return *this;
    }
    FrameBuilder& group(double x, double y, Frame child, Transform transform = Transform::identity(),
                        std::optional<Curve> clip = std::nullopt) {
        GroupItem g;
        g.frame = std::move(child);
        g.transform = transform;
        g.clip = std::move(clip);
        frame_push(frame_, point_pt(x, y), FrameItem(std::move(g)));
        return *this;
    }
    FrameBuilder& item(double x, double y, FrameItem item) {
        frame_push(frame_, point_pt(x, y), std::move(item));
        return *this;
    }
    // Returned by value, so a chain may start from a temporary builder that is gone at the end of
    // the statement.
    Frame frame() const { return frame_; }

private:
    Frame frame_;
};

struct PageSetup {
    PageBleedSides bleed;
    std::optional<Paint> fill;
    std::optional<Numbering> numbering;
    std::size_t number = 0; // 0: the page's position
};

inline PageBleedSides bleed_all(double v) { return PageBleedSides{pt(v), pt(v), pt(v), pt(v)}; }

class PagedBuilder {
public:
    PagedBuilder& page(Frame frame, PageSetup setup = {}) {
        Page p;
        p.frame = std::move(frame);
        p.bleed = setup.bleed;
        // An unset fill leaves the page's default in place instead of storing an explicit empty
        // one.
        if (setup.fill) p.fill = Smart<std::optional<Paint>>::custom(std::move(setup.fill));
        p.numbering = std::move(setup.numbering);
        // Taken before the push, so the first page gets 1. An explicit number does not shift later
        // pages: after a first page numbered 10, the second still gets 2.
        p.number = setup.number ? setup.number : pages_.size() + 1;
        pages_.push_back(std::move(p));
        return *this;
    }
    PagedBuilder& pages(std::size_t n, double w = 100, double h = 100) {
        for (std::size_t i = 0; i < n; ++i) page(frame_new(size_pt(w, h)));
        return *this;
    }
    PagedBuilder& meta(DocumentMeta meta) {
        meta_ = std::move(meta);
        return *this;
    }
    PagedDocumentRef build() const {
        PagedIndex index;
        // The introspector is told of at least one page, even when the document holds none.
        index.pages = pages_.empty() ? 1 : pages_.size();
        CowVec<Page> pages;
        // Copied and not moved, as build() is const and may be called again after more pages are
        // added.
        for (const Page& p : pages_) pages.push_back(p);
        auto doc = make_counted<PagedDocument>(std::move(pages), make_counted<const PagedIntrospector>(std::move(index)));
        doc->set_meta(meta_);
        return doc;
    }

private:
    std::vector<Page> pages_;
    DocumentMeta meta_;
};

} // namespace glyve::pdf_testing
