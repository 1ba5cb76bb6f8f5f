/*
 * Lays content out once into a region built from the optional width and height, and returns the
 * size of the resulting frame as a dictionary. The wrapper takes its arguments first, then asks
 * the context for styles and a location: the styles turn em lengths into absolute ones, the
 * location anchors the locator. The descriptor near the end ties the wrapper to its parameter and
 * return descriptions and is what the accessor hands out.
 */
#include "glyve-library/src/layout/measure.hpp"

#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// A given length against the text size in effect; auto is unbounded.
Abs measure_available(const std::optional<Smart<Length>>& given, const StyleChain& styles) {
    // A missing argument and an explicit `auto` end up the same here: both give an infinite
    // extent.
    if (!given || given->is_auto()) return Abs::from_raw(std::numeric_limits<double>::infinity());
    const Length& length = given->get();
    // The styles are consulted only for a nonzero em part. With a text size of 10pt, `1em + 2pt`
    // becomes 10pt plus 2pt, so 12pt.
    const Abs em = length.em.value.get() == 0.0 ? Abs::zero() : resolve_em(styles, length.em);
    // A sum that is no number counts as zero (the scalar sees to it).
    return Abs::from_raw(length.abs.to_raw() + em.to_raw());
}

SourceResult<Value> measure_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const std::optional<Smart<Length>> width = TRY(args_named_smart_length(args, "width"));
    const std::optional<Smart<Length>> height = TRY(args_named_smart_length(args, "height"));
    const Content content = TRY(args_expect_content(args, "content"));
    TRY(args_finish(args));

    // If the context cannot supply styles, the call fails here, with the hinted error placed at
    // the span of the call.
    HintedResult<StyleChain> styles = context_styles(context);
    if (!styles) return err(hinted_error_at(span, std::move(styles).error()));
    const StyleChain outer = styles.value();
    const LayoutRegion region{Size{measure_available(width, outer), measure_available(height, outer)},
                              Axes<bool>{false, false}};
    HintedResult<Location> location = tracked_context_location(context);
    if (!location) return err(hinted_error_at(span, std::move(location).error()));
    Locator locator = measure_locator(location.value(), span);

    // Measured content is paged content, whatever the compilation's target.
    Styles paged;
    // The property is chained inside the context's styles, so it takes precedence over a target
    // set further out. `paged` is declared before `chain` and so outlives it.
    paged.push_back(StyleEntry(
        Style(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Paged), Span::detached()})));
    const StyleChain chain = outer.chain(paged);

    const Frame frame = TRY(layout_frame_routine(engine, content, locator, chain, region, span));

    Dict dict;
    // Frame sizes are already absolute, so both lengths get an empty em part.
    OrderedMap<Value>& map = dict_make_mut(dict);
    (void)dict_map_insert(map, Str("width"), Value(Length{frame.size.width, Em{}}));
    (void)dict_map_insert(map, Str("height"), Value(Length{frame.size.height, Em{}}));
    return Value(std::move(dict));
}

Value measure_auto() { return Value::auto_(); }

// Names and kinds here have to stay in step with what the wrapper reads. The `auto` default
// matches its treatment of an absent width or height.
std::vector<ParamInfo> measure_params() {
    const CastInfo smart_length =
        cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Length)});
    return {
        param_named("width",
                    "The width available to layout the content. Setting this to `auto` indicates infinite "
                    "available width. Measuring with a width differs from measuring a block of that width, "
                    "which yields the block's dimensions.",
                    smart_length, &measure_auto),
        param_named("height",
                    "The height available to layout the content. Setting this to `auto` indicates infinite "
                    "available height.",
                    smart_length, &measure_auto),
        param_positional("content", "The content whose size to measure.", CastInfo::of_kind(ValueKind::Content)),
    };
}
CastInfo measure_returns() { return CastInfo::of_kind(ValueKind::Dict); }

constinit const NativeFunc kMeasure{
    .name = "measure",
    .title = "Measure",
    .docs = "Measures the layouted size of content.",
    .definition_path = __FILE__,
    .contextual = true,
    .wrapper = &measure_wrapper,
    .build_params = &measure_params,
    .build_returns = &measure_returns,
};

} // namespace

const NativeFunc& measure_native() { return kMeasure; }

} // namespace glyve
