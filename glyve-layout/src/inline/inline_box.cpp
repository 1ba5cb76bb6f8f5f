/*
 * Turns a box element into one frame, and moves finished inline frames for the text baseline and
 * for scripts. In `layout_box` the order of steps matters: the inset shapes the pod before the
 * body is laid out, and the frame has its final size before clip, decoration and baseline are
 * measured against it. Settings come from the element's own fields or the style chain, and nothing
 * is kept here between calls. Positions count downwards from the frame's top, so moving something
 * up means subtracting.
 */
#include "glyve-layout/src/inline/inline_box.hpp"

#include <cmath>

#include "glyve-layout/src/inline/hyphen.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/shapes/box_geometry.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/text_props.hpp"

namespace glyve {

namespace {

constexpr uint8_t kBoxWidthField = 0;
constexpr uint8_t kBoxHeightField = 1;
constexpr uint8_t kBoxBaselineField = 2;
constexpr uint8_t kBoxFillField = 3;
constexpr uint8_t kBoxStrokeField = 4;
constexpr uint8_t kBoxInsetField = 6;
constexpr uint8_t kBoxClipField = 8;
constexpr uint8_t kBoxBodyField = 9;

double box_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

Sizing box_height_sizing(const Smart<Rel>& height) {
    return height.is_auto() ? Sizing::auto_() : Sizing::of_rel(height.get());
}

// Sets the baseline from `at`, then moves it up by `shift`.
void box_apply_baseline(Frame& frame, const BaselinePos& pos, const StyleChain& styles) {
    // An absent or automatic `at` keeps the baseline the body's layout gave, which may be unset.
    if (pos.at && pos.at->is_custom()) {
        switch (pos.at->get()) {
        case VAlignment::Top: frame.baseline = Abs::zero(); break;
        case VAlignment::Horizon: frame.baseline = Abs::from_raw(frame.size.height.to_raw() / 2); break;
        case VAlignment::Bottom: frame.baseline = frame.size.height; break;
        }
    }
    if (!pos.shift) return;
    // A ratio in the shift counts against the full frame height: 40 % of a 30pt frame is 12pt, so
    // a baseline at 20pt ends at 8pt.
    const Abs shift = rel_resolve_against(*pos.shift, styles, frame.size.height);
    if (shift.is_zero()) return;
    // An unset baseline counts as the bottom edge, so a 10pt shift in a 30pt frame gives 20pt.
    // With a zero shift the function has already returned and the baseline stays unset.
    const Abs current = frame.baseline.value_or(frame.size.height);
    frame.baseline = Abs::from_raw(box_finite(current.to_raw() - shift.to_raw()));
}

} // namespace

SourceResult<Frame> layout_box(const Content& elem, Engine& engine, Locator locator, const StyleChain& styles,
                               Size region) {
    const BoxElem::Fields& own = content_fields<BoxElem>(elem);
    const Sizing width = field_read(own.width, styles, BoxElem::kElement, kBoxWidthField, Sizing::auto_());
    const Smart<Rel> height = field_read(own.height, styles, BoxElem::kElement, kBoxHeightField, Smart<Rel>::auto_());
    const Sides<RelAbs> inset =
        resolve_sides_rel(field_read_folded(own.inset, styles, BoxElem::kElement, kBoxInsetField, Sides<Rel>{}), styles);

    const LayoutRegion pod = single_region_pod(width, box_height_sizing(height), inset, styles, region);

    const BoxBody body = field_read(own.body, styles, BoxElem::kElement, kBoxBodyField, BoxBody{});
    Frame frame;
    if (body) frame = TRY(layout_frame_routine(engine, *body, locator, styles, pod, elem.span()));
    // The pod's size is the room inside the inset, so it is forced before the frame grows; done
    // afterwards, it would overwrite the inset's share. A box without a body gets its size here
    // too, since its frame starts at zero.
    if (pod.expand.x) frame.size.width = pod.size.width;
    if (pod.expand.y) frame.size.height = pod.size.height;
    if (!sides_is_zero(inset)) frame_grow_by_inset(frame, inset);

    const Sides<FixedStroke> stroke = complete_stroke_sides(resolve_stroke_sides(
        field_read_folded(own.stroke, styles, BoxElem::kElement, kBoxStrokeField, container_default_stroke()), styles));
    const std::optional<Paint> fill =
        field_read(own.fill, styles, BoxElem::kElement, kBoxFillField, std::optional<Paint>{});
    const bool clip = field_read(own.clip, styles, BoxElem::kElement, kBoxClipField, false);
    const bool stroked = stroke.left || stroke.top || stroke.right || stroke.bottom;

    // Radius and outset matter only to clipping and decoration.
    if (clip || fill || stroked) {
        const Corners<RelAbs> radius = box_resolve_radius(own.radius, styles);
        const Sides<RelAbs> outset = box_resolve_outset(own.outset, styles);
        // Clipping wraps the items present at this point, so it precedes the decoration. In the
        // other order the box's own fill and stroke would end up inside the clip.
        if (clip) frame_clip(frame, clip_rect_curve(frame.size, radius, stroke, outset));
        if (fill || stroked) fill_and_stroke_frame(frame, fill, stroke, outset, radius, elem.span());
    }
    // The label comes after the decoration, so that it covers the fill and stroke as well as the
    // body.
    if (const std::optional<Label> label = elem.header().label_opt()) frame_label(frame, *label);

    // Horizon, Bottom and a relative shift all measure the frame's height, so the baseline waits
    // until the inset has been added.
    const BaselinePos baseline = field_read(own.baseline, styles, BoxElem::kElement, kBoxBaselineField, BaselinePos{});
    box_apply_baseline(frame, baseline, styles);
    return frame;
}

void shift_inline_frame(Engine& engine, Frame& frame, const StyleChain& styles) {
    const Length baseline = style_get<Length>(styles, TextElem::kElement, kTextBaselineField, Length{});
    double dy = length_resolve_abs(baseline, styles).to_raw();
    double dx = 0;
    if (const std::optional<ShiftSettings> shift = style_get_shift_settings(styles)) {
        const Abs size = style_get_text_size(styles);
        const bool super = shift->kind == ScriptKind::Super;
        double horizontal = 0;
        // Both values are in em with up as positive, hence the negative one for subscripts. They
        // stay in force when no family yields a font or the font found has no metrics for the
        // script.
        double vertical = super ? 0.5 : -0.2;
        const FontFamilies families = style_get_text_fonts(styles);
        const FontVariant variant = resolve_text_props(styles);
        const FontVariations variations = text_variations_in(styles);
        for (std::size_t i = 0; i < families.size(); ++i) {
            const std::optional<Font> font = family_font(engine, families[i], variant, variations, size);
            if (!font) continue;
            const std::optional<FontScriptMetrics>& m =
                super ? font->metrics().superscript : font->metrics().subscript;
            if (m) {
                horizontal = m->horizontal_offset;
                vertical = m->vertical_offset;
            }
            // The first font found decides even when it lacks the metrics; later families are not
            // searched for them.
            break;
        }
        // A custom shift replaces the vertical part alone; the horizontal offset from the font
        // still applies.
        if (shift->shift.is_custom()) vertical = shift->shift.get().get();
        // Subtracting turns the upward value into a downward one: 0.5 em at 10pt makes `dy` 5pt
        // smaller, and -0.2 em makes it 2pt larger.
        dy -= box_finite(vertical * size.to_raw());
        dx = box_finite(horizontal * size.to_raw());
    }
    dy = box_finite(dy);
    if (dx == 0 && dy == 0) return;
    // `frame_translate` moves a set baseline with the items.
    frame_translate(frame, Point{Abs::from_raw(dx), Abs::from_raw(dy)});
}

} // namespace glyve
