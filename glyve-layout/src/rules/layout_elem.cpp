/*
 * Runs the element's function during layout, so the content it returns can depend on the region
 * size, then sends that content through a flow entry. layout_layout_elem fixes the entry to
 * flow_layout_fragment, while layout_layout_elem_with takes it as a parameter, which lets the
 * tests pass another.
 */
#include "glyve-layout/src/rules/layout_elem.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/layout/layout.hpp"

namespace glyve {

Dict layout_elem_size(const Regions& regions) {
    Dict size;
    OrderedMap<Value>& map = size.make_mut();
    map.insert(Str("width"), Value(Length{regions.size.width, Em::zero()}));
    // The height is regions.full and not regions.size.height: with 50pt left of a 200pt region the
    // function sees 200pt.
    map.insert(Str("height"), Value(Length{regions.full, Em::zero()}));
    return size;
}

SourceResult<Fragment> layout_layout_elem_with(const Content& elem, Engine& engine, Locator& locator,
                                               const StyleChain& styles, const Regions& regions, FlowFragmentFn flow) {
    const BlockHeader& header = elem.header();
    std::optional<Location> location;
    // The header's location counts only when location_present is set, otherwise the context gets
    // an empty optional.
    if (header.location_present) location = header.location;
    const Context context(location, styles);
    const Func& func = content_fields<LayoutElem>(elem).func;
    Args args;
    args.span = func.span();
    args.items.push_back(arg_positional(Value(layout_elem_size(regions)), func.span()));
    // A failed call returns from here, before flow has run.
    Value result = TRY(func_call(func, engine, Tracked<Context>(context), std::move(args)));
    return flow(engine, value_display(std::move(result)), locator, styles, regions);
}

SourceResult<Fragment> layout_layout_elem(const Content& elem, Engine& engine, Locator& locator,
                                          const StyleChain& styles, const Regions& regions) {
    return layout_layout_elem_with(elem, engine, locator, styles, regions, &flow_layout_fragment);
}

} // namespace glyve
