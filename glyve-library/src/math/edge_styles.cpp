/*
 * Builds one list of three text style entries on first use and hands out a reference to it from
 * then on.
 */
#include "glyve-library/src/math/edge_styles.hpp"

#include <mutex>

#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/edges.hpp"

namespace glyve {

const Styles& math_text_edge_styles() {
    static std::once_flag once;
    static const Styles* shared = nullptr;
    // `call_once` makes concurrent first callers wait for the finished list. It is never freed, so
    // the returned reference stays valid until the program ends.
    std::call_once(once, [] {
        auto* list = new Styles();
        auto push = [&](uint8_t id, auto v) {
            list->push_back(
                StyleEntry(Style(Property{&TextElem::kElement, id, PropertyValue::of(std::move(v)), Span::detached()})));
        };
        push(kTextTopEdgeField, TopEdge::of_metric(TopEdgeMetric::Bounds));
        push(kTextBottomEdgeField, BottomEdge::of_metric(BottomEdgeMetric::Bounds));
        push(kTextOverhangField, false);
        shared = list;
    });
    return *shared;
}

} // namespace glyve
