/*
 * Builds the items for underlined and cancelled math by resolving the body first and wrapping it
 * in a payload that keeps the body's math class. The underline needs nothing more, while the
 * cancel line also settles length, stroke, angle and crossing from the element and its styles.
 * Each function pushes one item, and only once the body has resolved.
 */
#include "glyve-library/src/math/ir/resolve/decoration.hpp"

#include <utility>

#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/math/cancel.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"
#include "glyve-library/src/math/underover.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

using Done = SourceResult<std::monostate>;

Done resolve_underline(MathResolver& r, const Content& elem, StyleChain styles) {
    MathItem body = TRY(resolve_item(r, content_fields<MathUnderlineElem>(elem).body, styles));
    // Read the class before the body is moved into the payload on the next line.
    const MathHeader header = math_header_new(styles, math_class_from_item(body), elem.span());
    r.working.emplace_back(math_component(header, LinePayload{math_item_box(std::move(body)), true}, styles));
    return std::monostate{};
}

FixedStroke math_cancel_stroke(const Content& elem, const StyleChain& styles) {
    // The lengths resolved as a grid's strokes are, then back in the form
    // completion reads (absolute parts only).
    const OptSharedStroke<AbsStroke> resolved = resolve_shared_stroke(share_stroke(cancel_stroke_in(elem, styles)), styles);
    FixedStroke fallback;
    fallback.paint = style_get_fill(styles);
    fallback.thickness = Abs::pt(1.0);
    fallback.miter_limit = Scalar(4.0);
    // The fallback fills only parts that are still unset: a stroke with a 2pt thickness and no
    // paint keeps its 2pt and takes the text fill.
    return stroke_complete_with(stroke_abs_to_length(clone_stroke_abs(resolved->stroke)), std::move(fallback));
}

Done resolve_cancel(MathResolver& r, const Content& elem, StyleChain styles) {
    MathItem body = TRY(resolve_item(r, content_fields<CancelElem>(elem).body, styles));
    const Rel length = cancel_length_in(elem, styles);
    const bool cross = cancel_cross_in(elem, styles);
    CancelPayload cancel;
    cancel.stroke = math_cancel_stroke(elem, styles);
    cancel.length = RelAbs{length.rel, math_absolute_part(styles, length.abs)};
    const CancelAngleSetting angle = cancel_angle_in(elem, styles);
    // Without a custom setting `cancel.angle` keeps its default. A custom value is either a fixed
    // angle or a function, which is stored as it is and not called here.
    if (angle.is_custom()) {
        if (const Angle* a = std::get_if<Angle>(&angle.get().value)) cancel.angle = *a;
        else cancel.angle = Value(std::get<Func>(angle.get().value));
    }
    cancel.cross = cross;
    cancel.inverted = !cross && cancel_inverted_in(elem, styles);
    const MathHeader header = math_header_new(styles, math_class_from_item(body), elem.span());
    // Moved in only now, since the header above still had to read the body's class.
    cancel.body = math_item_box(std::move(body));
    r.working.emplace_back(math_component(header, std::move(cancel), styles));
    return std::monostate{};
}

} // namespace glyve
