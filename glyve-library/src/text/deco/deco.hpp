#pragma once
// The decoration elements: `underline`, `overline`, `strike` (a line under,
// over or through their body) and `highlight` (a box behind it).
//
// Every settable field is unset in a new element unless given; reads take
// the element's own value, else the innermost set rule's, else the default.
// Strokes fold: a line's stroke is auto or a stroke, and an auto on either
// level keeps the inner value whole (an inner auto hides every outer
// stroke), while two strokes merge part by part. The highlight's stroke
// folds per side and its radius per corner. The highlight's edges are its
// own fields: the text element's settings of the same names do not reach
// them.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-library/src/text/font/edges.hpp"

namespace glyve {

using SmartStroke = Smart<Stroke>;

template <class T>
struct Fold;
// An auto on either side keeps the inner value; two strokes merge.
template <>
struct Fold<SmartStroke> {
    static SmartStroke fold(SmartStroke inner, const SmartStroke& outer);
};

void property_debug(DebugFormatter& f, const SmartStroke& v);
void property_hash(Sip13Hasher128& h, const SmartStroke& v);

// The named argument "stroke" as auto or a stroke (none refused); every
// occurrence taken, the last one counts.
SourceResult<std::optional<SmartStroke>> args_named_smart_stroke(Args& args);

// Underline and overline share their fields; strike has no `evade`.
struct LineDecoFields {
    std::optional<SmartStroke> stroke;
    std::optional<Smart<Length>> offset;
    std::optional<Length> extent;
    std::optional<bool> evade;
    std::optional<bool> background;
    Content body = content_empty_static();
};

struct UnderlineElem {
    using Fields = LineDecoFields;
    static const Element kElement;
};
struct OverlineElem {
    using Fields = LineDecoFields;
    static const Element kElement;
};
struct StrikeElem {
    using Fields = LineDecoFields;
    static const Element kElement;
};

struct HighlightElem {
    struct Fields {
        std::optional<std::optional<Paint>> fill;
        std::optional<Sides<SideStroke>> stroke;
        std::optional<TopEdge> top_edge;
        std::optional<BottomEdge> bottom_edge;
        std::optional<Length> extent;
        std::optional<Corners<Rel>> radius;
        Content body = content_empty_static();
    };
    static const Element kElement;
};

// The default fill: RGB 255, 253, 17 at alpha 161, built once.
const Paint& highlight_default_fill();

// Styled reads for the show rules.
SmartStroke line_deco_stroke_in(const Content& elem, const StyleChain& styles);
Sides<SideStroke> highlight_stroke_in(const Content& elem, const StyleChain& styles);

// Every setting of an underline, overline or strike (whose `evade` stays
// true: it has none), the stroke folded.
struct LineDecoRead {
    SmartStroke stroke = SmartStroke::auto_();
    Smart<Length> offset = Smart<Length>::auto_();
    Length extent;
    bool evade = true;
    bool background = false;
};
LineDecoRead line_deco_fields_in(const Content& elem, const StyleChain& styles);

// Every setting of a highlight, the stroke and radius folded.
struct HighlightRead {
    std::optional<Paint> fill;
    Sides<SideStroke> stroke;
    TopEdge top_edge = TopEdge::of_metric(TopEdgeMetric::Ascender);
    BottomEdge bottom_edge = BottomEdge::of_metric(BottomEdgeMetric::Descender);
    Length extent;
    Corners<Rel> radius;
};
HighlightRead highlight_fields_in(const Content& elem, const StyleChain& styles);

} // namespace glyve
