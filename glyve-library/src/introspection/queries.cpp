/*
 * Answers element queries against the engine's introspector and logs them for later convergence
 * checks. The native wrapper checks its arguments, then the context, and then hands the selector
 * to introspect_query, whose matches it wraps into an array value. The description helper works
 * apart from that path and words a selector for report subjects.
 */
#include "glyve-library/src/introspection/queries.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

std::string selector_description(const Selector& selector, std::string_view noun) {
    const std::string n(noun);
    switch (selector.kind()) {
    case SelectorKind::Elem: {
        const std::string name(selector.element().name);
        // The noun follows the element name but leads in the other two forms: with "elements" the
        // results read "matching heading elements" and "elements labelled ...".
        return selector.filters() ? "matching " + name + " " + n : name + " " + n;
    }
    case SelectorKind::Label: return n + " labelled `" + repr_label(selector.lbl()).to_string() + "`";
    default: return n + " matching `" + repr_selector(selector).to_string() + "`";
    }
}

ElementList introspect_query(Engine& engine, Selector selector, Span span) {
    ElementList found = tracked_query_forward(engine.introspector, selector);
    // The selector is moved into the record here, so the lookup must come first; in the other
    // order it would search with a moved-from selector.
    memo::tracked_sink_call(engine.sink, memo::SinkCall::push(make_counted<QueryIntrospection>(std::move(selector), span)));
    return found;
}

namespace {

SourceResult<Value> query_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    LocatableSelector target = TRY(args_expect_locatable_selector(args, "target"));
    TRY(args_finish(args));
    // Arguments are checked before the context, so an unsuitable target is reported even where no
    // context is known. Either failure returns before introspect_query, leaving neither a query
    // nor a log entry behind.
    HintedResult<std::monostate> known = context_introspect_check(context);
    if (!known) return err(hinted_error_at(span, std::move(known).error()));
    const ElementList found = introspect_query(engine, std::move(target.selector), span);
    Array items;
    items.reserve(found.size());
    for (const Content& c : found) items.push_back(Value(c));
    return Value::from_array(std::move(items));
}

std::vector<ParamInfo> query_params() {
    return {param_positional("target", "Can be an element function like a `heading` or `figure`, a `<label>` or "
                                       "a more complex selector like `heading.where(level: 1)`.",
                             Cast<LocatableSelector>::info())};
}
CastInfo array_info() { return CastInfo::of_kind(ValueKind::Array); }

constinit const NativeFunc kQuery{.name = "query",
                                  .title = "Query",
                                  .docs = "Finds elements in the document.",
                                  .qualified_name = "query",
                                  .contextual = true,
                                  .wrapper = &query_wrapper,
                                  .build_params = &query_params,
                                  .build_returns = &array_info};

} // namespace

const NativeFunc& query_native() { return kQuery; }

} // namespace glyve
