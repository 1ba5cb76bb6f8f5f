// The rules of the text decorations and variants: each puts one internal
// text property on its body, with every length already absolute at the
// element's size, and the inline layout draws from it.

#include <optional>

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/rules/text_styling.hpp"
#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/shift/shift.hpp"

namespace glyve {

namespace {

// Shared by sub and super. The shift fields are merged from the element and the chain first, then
// turned into em at the text size in force: a baseline of 3pt at 12pt ends as a shift of -0.25em.
SourceResult<Content> script_rule_of(const Content& elem, StyleChain styles, ScriptKind kind) {
    const ShiftRead read = shift_fields_in(elem, styles);
    // The kind must match the element's real type, since it picks the type the fields are read as.
    const Content& body = kind == ScriptKind::Sub ? content_fields<SubElem>(elem).body
                                                  : content_fields<SuperElem>(elem).body;
    return style_script_shift(styles, body, read.typographic, read.baseline, read.size, kind);
}

// An auto stroke leaves every part to the text's paint and the font.
Stroke text_line_stroke(SmartStroke stroke, const StyleChain& styles) {
    // The early return also guards take(), which is reached with a custom stroke only.
    if (stroke.is_auto()) return Stroke{};
    return resolve_stroke(std::move(stroke).take(), styles);
}

std::optional<Abs> text_line_offset(const Smart<Length>& offset, const StyleChain& styles) {
    // An empty result means auto and differs from an offset of zero, which is a real position. At
    // 12pt, -0.25em becomes -3pt.
    if (offset.is_auto()) return std::nullopt;
    return resolve_length_guarded(offset.get(), styles);
}

// Elem must be the type of the element passed in, and Line the decoration kind drawn for it. Line
// needs stroke, offset and background members.
template <class Line, class Elem>
SourceResult<Content> line_rule_of(const Content& elem, StyleChain styles) {
    LineDecoRead read = line_deco_fields_in(elem, styles);
    Line line;
    line.stroke = text_line_stroke(std::move(read.stroke), styles);
    line.offset = text_line_offset(read.offset, styles);
    // A Line type without an evade member still compiles; the value read is then dropped.
    if constexpr (requires { line.evade; }) line.evade = read.evade;
    line.background = read.background;
    // The extent is resolved here with the same chain as the stroke and offset, so 1pt + 0.5em at
    // 12pt is stored as 7pt.
    return style_text_decoration(content_fields<Elem>(elem).body,
                                 Decoration{std::move(line), resolve_length_guarded(read.extent, styles)});
}

} // namespace

// Sub and super differ in the kind alone, which selects both the body read and the script setting
// made.
SourceResult<Content> sub_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return script_rule_of(elem, styles, ScriptKind::Sub);
}

SourceResult<Content> super_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return script_rule_of(elem, styles, ScriptKind::Super);
}

// The two template arguments must stay a matching pair, here and in the next two rules.
SourceResult<Content> underline_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return line_rule_of<UnderlineDeco, UnderlineElem>(elem, styles);
}

SourceResult<Content> overline_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return line_rule_of<OverlineDeco, OverlineElem>(elem, styles);
}

SourceResult<Content> strike_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return line_rule_of<StrikethroughDeco, StrikeElem>(elem, styles);
}

// The edges stay metric names or lengths: the text layout resolves them
// against the font of each run.
SourceResult<Content> highlight_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    // The read has already merged the element's own values over the chain's, so an explicit none
    // fill arrives here as none.
    HighlightRead read = highlight_fields_in(elem, styles);
    HighlightDeco highlight;
    highlight.fill = std::move(read.fill);
    // Resolving comes before completing: em thicknesses turn absolute first, then a side with a
    // partial stroke gets defaults for its missing parts. A side without a stroke stays empty.
    highlight.stroke = complete_stroke_sides(resolve_stroke_sides(std::move(read.stroke), styles));
    highlight.top_edge = read.top_edge;
    highlight.bottom_edge = read.bottom_edge;
    // Just the length part is made absolute; the ratio is kept. 50% + 0.2em at 10pt becomes 50% +
    // 2pt.
    highlight.radius = resolve_corners_rel(read.radius, styles);
    return style_text_decoration(content_fields<HighlightElem>(elem).body,
                                 Decoration{std::move(highlight), resolve_length_guarded(read.extent, styles)});
}

SourceResult<Content> smallcaps_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const Smallcaps mode = smallcaps_all_in(elem, styles) ? Smallcaps::All : Smallcaps::Minuscules;
    // The value is wrapped in an optional because the property is stored and read back as an
    // optional mode, not as a bare one.
    return styled_one(content_fields<SmallcapsElem>(elem).body, TextElem::kElement, kTextSmallcapsField,
                      PropertyValue::of(std::optional<Smallcaps>(mode)));
}

} // namespace glyve
