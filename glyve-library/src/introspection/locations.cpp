/*
 * Implements the methods that scripts call on a location, each answered by the tracked
 * introspector. A wrapper first checks its arguments, then reads, and then pushes a record of the
 * location and the call's span to the engine's sink. The record holds no answer: its `diagnose`
 * repeats the read later, so a new read needs both a record and the same fallback there. The
 * static function tables join each wrapper to its parameter and return descriptions, and
 * `location_type_scope` publishes them under their names.
 */
#include "glyve-library/src/introspection/locations.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

bool Cast<Location>::castable(const Value& value) { return dyn_cast<LocationObj>(value) != nullptr; }
HintedResult<Location> Cast<Location>::from_value(Value value) {
    if (const LocationObj* obj = dyn_cast<LocationObj>(value)) return obj->location();
    return err(cast_failure<Location>(value));
}
CastInfo Cast<Location>::info() { return CastInfo::of_type(kLocationType); }

// The first test guards the dereference, the second catches a stored 0: none gives 1, 0 gives 1
// and 7 gives 7.
std::size_t page_or_first(const std::optional<std::size_t>& page) noexcept { return page && *page ? *page : 1; }

PagedPosition position_or_origin(const std::optional<PagedPosition>& position) noexcept {
    // A position on page 0 is replaced as a whole, its point included: page 0 at (5pt, 5pt)
    // becomes page 1 at the origin.
    if (position && position->page != 0) return *position;
    return PagedPosition{1, Point{}};
}

namespace {

void log_location(Engine& engine, IntrospectPtr record) { memo::tracked_sink_call(engine.sink, memo::SinkCall::push(std::move(record))); }

// `R` cannot be deduced from the arguments, so callers name the record type. It must be
// constructible from an `IntrospectionSite`.
template <class R>
void log_site(Engine& engine, Location location, Span span) {
    log_location(engine, make_counted<R>(IntrospectionSite{location, span}));
}

SourceResult<Value> page_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const Span span = args.span;
    // `TRY` returns early on an error, so a call with bad arguments neither reads the introspector
    // nor leaves a record.
    const Location self = TRY(args_expect<Location>(args, "self"));
    TRY(args_finish(args));
    const std::optional<std::size_t> page = tracked_page(engine.introspector, self);
    log_site<PageIntrospection>(engine, self, span);
    return Value::integer(static_cast<int64_t>(page_or_first(page)));
}

SourceResult<Value> position_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const Span span = args.span;
    const Location self = TRY(args_expect<Location>(args, "self"));
    TRY(args_finish(args));
    const PagedPosition pos = position_or_origin(tracked_position(engine.introspector, self));
    log_site<PositionIntrospection>(engine, self, span);
    Dict dict;
    // The reference points into `dict`, so the inserts have to be finished before the dictionary
    // is moved into the result.
    OrderedMap<Value>& map = dict_make_mut(dict);
    (void)dict_map_insert(map, Str("page"), Value::integer(static_cast<int64_t>(pos.page)));
    (void)dict_map_insert(map, Str("x"), Value(Length{pos.point.x, Em{}}));
    (void)dict_map_insert(map, Str("y"), Value(Length{pos.point.y, Em{}}));
    return Value(std::move(dict));
}

SourceResult<Value> page_numbering_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const Span span = args.span;
    const Location self = TRY(args_expect<Location>(args, "self"));
    TRY(args_finish(args));
    // There is no `log_site` here because the callee already logs the read; another one would push
    // a second record for the same call.
    const std::optional<Numbering> numbering = introspect_page_numbering(engine, self, span);
    return numbering ? numbering_into_value(*numbering) : Value::none();
}

std::vector<ParamInfo> location_self_params() { return {param_positional("self", "", Cast<Location>::info())}; }
CastInfo int_info() { return CastInfo::of_kind(ValueKind::Int); }
CastInfo dict_info() { return CastInfo::of_kind(ValueKind::Dict); }
// Has to cover what `page_numbering_wrapper` can return, including none for a page without
// numbering.
CastInfo numbering_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str),
                            CastInfo::of_kind(ValueKind::Func)});
}

// `constinit` requires constant initialisation, so initialisers of other static objects can
// already use the table. The builders are stored as function addresses and do not run at this
// point.
constinit const NativeFunc kPage{
    .name = "page",
    .title = "Page",
    .docs = "Returns the page number for this location.",
    .qualified_name = "location::page",
    .wrapper = &page_wrapper,
    .build_params = &location_self_params,
    .build_returns = &int_info,
};
constinit const NativeFunc kPosition{
    .name = "position",
    .title = "Position",
    .docs = "Returns a dictionary with the page number and the x, y position for this location.",
    .qualified_name = "location::position",
    .wrapper = &position_wrapper,
    .build_params = &location_self_params,
    .build_returns = &dict_info,
};
constinit const NativeFunc kPageNumbering{
    .name = "page-numbering",
    .title = "Page Numbering",
    .docs = "Returns the page numbering pattern of the page at this location.",
    .qualified_name = "location::page-numbering",
    .wrapper = &page_numbering_wrapper,
    .build_params = &location_self_params,
    .build_returns = &numbering_info,
};

} // namespace

std::optional<Numbering> introspect_page_numbering(Engine& engine, Location location, Span span) {
    std::optional<Numbering> numbering = tracked_page_numbering(engine.introspector, location);
    // Logged even when the answer is none, since a later run may find a numbering and the change
    // has to be noticed.
    log_site<PageNumberingIntrospection>(engine, location, span);
    return numbering;
}

void location_type_scope(Scope& scope) {
    scope_define(scope, "page", Value(Func::native(kPage)));
    scope_define(scope, "position", Value(Func::native(kPosition)));
    scope_define(scope, "page-numbering", Value(Func::native(kPageNumbering)));
}

// The tables have static storage, so these references stay valid for the whole program.
const NativeFunc& location_page_native() { return kPage; }
const NativeFunc& location_position_native() { return kPosition; }
const NativeFunc& location_page_numbering_native() { return kPageNumbering; }

} // namespace glyve
