/*
 * Turns a columns element into one call of a flow function: the settings are worked out first from
 * the element and its style chain, then passed on with the body, while locator, styles and regions
 * go through untouched.
 */
#include "glyve-layout/src/containers/columns_layout.hpp"

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

ColumnsSettings columns_settings(const Content& elem, const StyleChain& styles) {
    const ColumnsElem::Fields& f = content_fields<ColumnsElem>(elem);
    // A count set on the element wins without a chain lookup; the 0 here and the 1 below select
    // the field looked up, so swapping them would read the wrong property.
    const ColumnCount count = f.count ? *f.count : style_get<ColumnCount>(styles, ColumnsElem::kElement, 0, ColumnCount{2});
    const Rel gutter =
        f.gutter ? *f.gutter : style_get<Rel>(styles, ColumnsElem::kElement, 1, Rel{Ratio::of(0.04), Length{}});
    // resolve_em gives 0 for a zero em part and for a product that is not
    // finite, so an unbounded text size cannot turn the gutter into NaN.
    const Abs em = resolve_em(styles, gutter.abs.em);
    // The ratio stays relative for the flow to resolve: 4% + 5pt + 1em at a 10pt text size becomes
    // 4% and 15pt.
    return ColumnsSettings{count.value, RelAbs{gutter.rel, Abs::from_raw(gutter.abs.abs.to_raw() + em.to_raw())}};
}

SourceResult<Fragment> layout_columns_with(const Content& elem, Engine& engine, Locator& locator,
                                           const StyleChain& styles, const Regions& regions, FlowColumnsFn flow) {
    const ColumnsSettings s = columns_settings(elem, styles);
    return flow(engine, content_fields<ColumnsElem>(elem).body, locator, styles, regions, s.count, s.gutter);
}

SourceResult<Fragment> layout_columns(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                      const Regions& regions) {
    return layout_columns_with(elem, engine, locator, styles, regions, &flow_layout_fragment_memoized);
}

} // namespace glyve
