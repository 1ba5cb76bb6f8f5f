#pragma once
// `Decoration`: one text decoration as the decoration rules store it in the
// internal text property 38 (`TextElem::decorations`) and the text frame
// builder draws it: a line under, through or over the text, or a highlight
// behind it, reaching `extent` beyond the run on both sides. Lengths are
// absolute already: the rules resolve them against the size where they
// apply. Each rule stores a list of exactly one, so a list keeps one entry
// without allocating; lists fold by joining, the outer entries first, so
// outer decorations are drawn first.

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-library/src/text/font/edges.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

class DebugFormatter;

// A line's stroke may leave every part unset: the text's fill and the
// font's thickness complete it. `offset` none takes the font's position.
struct UnderlineDeco {
    Stroke stroke;
    std::optional<Abs> offset;
    bool evade = true;
    bool background = false;
    friend bool operator==(const UnderlineDeco&, const UnderlineDeco&) = default;
};
struct StrikethroughDeco {
    Stroke stroke;
    std::optional<Abs> offset;
    bool background = false;
    friend bool operator==(const StrikethroughDeco&, const StrikethroughDeco&) = default;
};
struct OverlineDeco {
    Stroke stroke;
    std::optional<Abs> offset;
    bool evade = true;
    bool background = false;
    friend bool operator==(const OverlineDeco&, const OverlineDeco&) = default;
};
struct HighlightDeco {
    std::optional<Paint> fill;
    Sides<FixedStroke> stroke;
    TopEdge top_edge = TopEdge::of_metric(TopEdgeMetric::Ascender);
    BottomEdge bottom_edge = BottomEdge::of_metric(BottomEdgeMetric::Descender);
    Corners<RelAbs> radius;
    friend bool operator==(const HighlightDeco&, const HighlightDeco&) = default;
};

// In this order.
using DecoLine = std::variant<UnderlineDeco, StrikethroughDeco, OverlineDeco, HighlightDeco>;

struct Decoration {
    DecoLine line;
    Abs extent;
    friend bool operator==(const Decoration&, const Decoration&) = default;
};

using Decorations = SmallVec<Decoration, 1>;

template <class T>
struct Fold;
// The outer entries, then the inner ones.
template <>
struct Fold<Decorations> {
    static Decorations fold(Decorations inner, const Decorations& outer) {
        if (outer.empty()) return inner;
        Decorations out = outer;
        for (Decoration& d : inner) out.push_back(std::move(d));
        return out;
    }
};

void property_debug(DebugFormatter& f, const Decorations& v);
void property_hash(Sip13Hasher128& h, const Decorations& v);

// The folded list of `styles`, read without copying: `fn` is called with
// every entry, outermost style first.
template <class F>
void style_for_each_decoration(const StyleChain& styles, F&& fn);

// ---------------------------------------------------------------------------

template <class F>
void style_for_each_decoration(const StyleChain& styles, F&& fn) {
    detail::text_style_links_outer_first(styles, [&](const StyleChain& link) {
        for (std::size_t i = 0; i < link.len; ++i) {
            const Style& style = link.entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            if (p.element != &TextElem::kElement || p.field_id != kTextDecoField) continue;
            const Decorations* typed = p.value.get_if<Decorations>();
            if (!typed) detail::property_type_mismatch(TextElem::kElement, kTextDecoField, p.value);
            for (const Decoration& d : *typed) fn(d);
        }
    });
}

} // namespace glyve
