/*
 * Implements a keyed state whose value changes along the document. An update call only returns a
 * StateUpdateElem; a read queries the elements with the state's key, folds them in order over the
 * initial value, and picks the entry for a location or the last one. Each read that gets this far
 * also logs a record in the sink, whose diagnose can repeat the read against the introspector of
 * each run and warn when the last two disagree. The wrappers near the end unpack arguments and
 * check the context before they call these reads.
 */
#include "glyve-library/src/introspection/state.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/resolve.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The type

void StateObj::debug(DebugFormatter& f) const {
    f.write("State { key: ");
    f.write(repr_string_literal(state_.key.view()).view());
    f.write(", init: ");
    f.write(repr_value(state_.init).view());
    f.write(" }");
}

Str StateObj::repr() const {
    Str out("state(");
    out.append(repr_string_literal(state_.key.view()).view());
    out.append(", ");
    out.append(repr_value(state_.init).view());
    out.append(")");
    return out;
}

bool StateObj::eq(const Value& other) const {
    // Two states with the same key but different initial values are unequal, yet they answer to
    // the same updates, because updates_of looks at the key alone.
    const auto* o = dyn_cast<StateObj>(other);
    return o && o->state_.key == state_.key && value_eq(o->state_.init, state_.init);
}

void StateObj::hash(Sip13Hasher128& h) const {
    // The type id goes in first, so that a different kind of dynamic object with the same contents
    // does not feed the same input to the hash.
    h.write_u64(type_id_of<StateObj>().lo);
    h.write_str(state_.key.view());
    hash_value(state_.init, h);
}

const Type& StateObj::type() const { return kStateType; }

Value state_value(State state) { return Value(IntrusivePtr<DynObj>(make_counted<StateObj>(std::move(state)))); }

bool Cast<State>::castable(const Value& value) { return dyn_cast<StateObj>(value) != nullptr; }
HintedResult<State> Cast<State>::from_value(Value value) {
    if (const StateObj* obj = dyn_cast<StateObj>(value)) return obj->state();
    return err(cast_failure<State>(value));
}
CastInfo Cast<State>::info() { return CastInfo::of_type(kStateType); }

// ---------------------------------------------------------------------------
// The update element

namespace {

// Only the key is listed, which makes it field 0, the number updates_of filters on. The update
// itself is not in this list, and state_update_hash and state_update_eq cover it by hand.
#define GLYVE_STATE_UPDATE_FIELDS(F) F(StateUpdateElem, key, Str, kFieldPositional | kFieldRequired, "The key that identifies the state.")

} // namespace

GLYVE_ELEMENT_IMPL(StateUpdateElem, GLYVE_STATE_UPDATE_FIELDS)

namespace {

void update_hash(const StateUpdate& update, Sip13Hasher128& h) {
    // The index of the variant keeps a plain value apart from a function before either one's own
    // hash is written.
    h.write_u64(update.index());
    if (const Value* v = std::get_if<Value>(&update)) hash_value(*v, h);
    else func_hash(std::get<Func>(update), h);
}

Hash128 state_update_hash(const Content& c) {
    const StateUpdateElem::Fields& f = content_fields<StateUpdateElem>(c);
    Sip13Hasher128 h;
    h.write_str(f.key.view());
    update_hash(f.update, h);
    return h.finish128();
}

bool state_update_eq(const Content& a, const Content& b) {
    const StateUpdateElem::Fields& x = content_fields<StateUpdateElem>(a);
    const StateUpdateElem::Fields& y = content_fields<StateUpdateElem>(b);
    // The indexes must be known to agree before the std::get calls below, which throw when the
    // other side holds the other alternative.
    if (x.key != y.key || x.update.index() != y.update.index()) return false;
    if (const Value* v = std::get_if<Value>(&x.update)) return value_eq(*v, std::get<Value>(y.update));
    return func_eq(std::get<Func>(x.update), std::get<Func>(y.update));
}

// Locatable is the one capability claimed. The marker's address only says yes, and other ids get
// null.
const void* state_update_capability(CapabilityId id) {
    return id == capability_id<Locatable>() ? &kCapabilityMarker : nullptr;
}

} // namespace

constinit const Element StateUpdateElem::kElement = internal_element_descriptor<StateUpdateElem>({
    .name = "state-update",
    .title = "State Update",
    .docs = "Executes an update of a state.",
    .definition_path = __FILE__,
    .type_name = "StateUpdateElem",
    .capability = &state_update_capability,
    .hash = &state_update_hash,
    .eq = &state_update_eq,
});

Content state_update_new(Str key, StateUpdate update, Span span) {
    return content_new<StateUpdateElem>(StateUpdateElem::Fields{std::move(key), std::move(update)}, span);
}

// ---------------------------------------------------------------------------
// The sequence and the reads

namespace {

// The fold in compute_sequence and the count in state_at_location must both use this selector,
// since the count from one indexes the list built by the other.
Selector updates_of(const Str& key) {
    FieldFilters filters;
    filters.push_back(FieldFilter{0, Value(key)});
    return Selector::elem(StateUpdateElem::kElement, std::move(filters));
}

SourceResult<CowVec<Value>> compute_sequence(const memo::Handles& h, LibraryRef library, const State& state) {
    // This segment puts the computation one level deeper than the caller's route, and the engine's
    // own segment on top of it adds no depth. It is a named local because the engine's route keeps
    // a handle to it and must not outlive it.
    const Route outer = route_extend(h.route);
    Engine engine{h.world, library, h.introspector, h.traced, h.sink, route_unnested(route_track(outer))};
    CowVec<Value> values;
    // The initial value goes in first, so n updates give n + 1 values and entry k is the state
    // after k updates. Starting from 1, an update to 5 and then a function that adds 2 give 1, 5,
    // 7.
    values.push_back(state.init);
    Value current = state.init;
    const ElementList updates = tracked_query_forward(engine.introspector, updates_of(state.key));
    // Update functions run with no place in the document.
    const Context none;
    for (const Content& elem : updates) {
        const StateUpdate& update = content_fields<StateUpdateElem>(elem).update;
        if (const Value* set = std::get_if<Value>(&update)) {
            current = *set;
        } else {
            // The first function that fails ends the whole sequence with its error. Reads of this
            // state then fail everywhere, even at places ahead of the failing update.
            current = TRY(func_call_with_value(std::get<Func>(update), engine, Tracked<Context>(none), current));
        }
        values.push_back(current);
    }
    return values;
}

// The push goes through the recorded sink call and not straight to introspection_log_push, so that
// a read made inside memoised code has its record replayed as well.
void log(Engine& engine, IntrospectPtr record) { memo::tracked_sink_call(engine.sink, memo::SinkCall::push(std::move(record))); }

Hash128 observation_hash(const SourceResult<Value>& seen) {
    Sip13Hasher128 h;
    // The leading 0 or 1 keeps a value apart from an error. Errors count as the same when their
    // number, spans and messages agree; a difference in hints alone goes unnoticed.
    h.write_u64(seen ? 0 : 1);
    if (seen) {
        hash_value(*seen, h);
    } else {
        const Diagnostics& errors = seen.error();
        h.write_len(errors.size());
        for (const SourceDiagnostic& e : errors) {
            e.span.hash(h);
            h.write_str(e.message.view());
        }
    }
    return h.finish128();
}

// The read repeated against each run; none when run 5 and final agree.
template <class Read>
std::optional<SourceDiagnostic> state_report(const State& state, Span span, Tracked<World> world,
                                             const RunIntrospectors& runs, Read read) {
    // One slot for each run, filled with none until the loop below overwrites it. The loop is
    // bounded by the runs and not by this array, so there must be no more than six of them.
    std::array<SourceResult<Value>, 6> seen{Value::none(), Value::none(), Value::none(),
                                            Value::none(), Value::none(), Value::none()};
    const LibraryRef library = world_library(world);
    const Traced traced;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Each repeated read logs a record of its own. A fresh sink per run takes it and is then
        // dropped, so that diagnosing adds nothing to the log of the compilation.
        Sink sink;
        Engine engine{world, library, runs[i], Tracked<Traced>(traced), TrackedSink(sink), route_root()};
        seen[i] = read(engine);
    }
    // Only the last two slots decide. Observed values 0, 1, 2, 3, 3, 3 give no warning although
    // the early runs differ, while 0, 1, 2, 3, 4, 5 do, and then all six are listed in the hint.
    if (observation_hash(seen[4]) == observation_hash(seen[5])) return std::nullopt;
    SourceDiagnostic warning = SourceDiagnostic::warning(
        span, Str("value of `state(" + repr_string_literal(state.key.view()).to_string() + ")` did not converge"));
    std::string observed = "the following values were observed:";
    for (std::size_t i = 0; i < 6; ++i) {
        observed += "\n- " + run_label(i) + ": ";
        observed += seen[i] ? "`" + repr_value(*seen[i]).to_string() + "`" : std::string("(errored)");
    }
    warning.hints.push_back(Hint{Span::detached(), SpanDetail::none(), Str(observed)});
    warning.hints.push_back(Hint{Span::detached(), SpanDetail::none(), Str(kStateConvergenceHelp)});
    return warning;
}

void debug_state(DebugFormatter& f, const State& state) {
    f.write(repr_string_literal(state.key.view()).view());
    f.write(", ");
    f.write(repr_value(state.init).view());
}

// This and state_eq must look at the same parts of a state, or equal records could hash
// differently.
void hash_state(Sip13Hasher128& h, const State& state) {
    h.write_str(state.key.view());
    hash_value(state.init, h);
}

bool state_eq(const State& a, const State& b) { return a.key == b.key && value_eq(a.init, b.init); }

} // namespace

SourceResult<CowVec<Value>> state_sequence(const State& state, Engine& engine) {
    // Allocated once on first use and never deleted, so the cache outlives all callers and no
    // destructor runs for it at exit.
    static auto* cache = new memo::Cache<SourceResult<CowVec<Value>>>("state_sequence");
    Sip13Hasher128 key;
    key.write_str(state.key.view());
    // The initial value is hashed on its own and enters the key as a fixed 128 bits. Together with
    // the state's key and the library it covers the inputs that do not travel as handles; a
    // further plain input to compute_sequence would have to be added here too.
    Sip13Hasher128 init;
    hash_value(state.init, init);
    key.write_hash128(init.finish128());
    key.write_hash128(engine.library.hash());
    memo::Handles handles;
    handles.world = engine.world;
    handles.introspector = engine.introspector;
    handles.traced = engine.traced;
    handles.sink = engine.sink;
    handles.route = route_track(engine.route);
    const LibraryRef library = engine.library;
    // The computation takes its world, introspector, sink and route from the handles passed to it,
    // not from the caller's engine, so that its accesses are made through what the memo layer
    // supplies. Only the library and the state are captured, and both are part of the key.
    return memo::memoized(*cache, key.finish128(), handles,
                          [&](const memo::Handles& h) { return compute_sequence(h, library, state); });
}

SourceResult<Value> state_at_location(const State& state, Engine& engine, Location location, Span span) {
    SourceResult<CowVec<Value>> sequence = state_sequence(state, engine);
    SourceResult<Value> out = Value::none();
    if (!sequence) {
        out = err(std::move(sequence).error());
    } else {
        // The number of updates before the location is itself the index: none gives entry 0, the
        // initial value, and two give entry 2.
        const std::size_t count = tracked_query_before_index(engine.introspector, updates_of(state.key), location);
        const CowVec<Value>& values = *sequence;
        GLV_ASSERT(count < values.size(), "a state has one value more than it has updates");
        // The clamp holds the index to the last entry should the count ever reach the size. The
        // subtraction cannot wrap, because the list holds at least the initial value.
        out = values[std::min(count, values.size() - 1)];
    }
    // Logged after a failed sequence as well as a good one, so that an error which comes and goes
    // between runs is also reported. It stands outside the memoised part and so happens on each
    // call.
    log(engine, make_counted<StateAtIntrospection>(state, location, span));
    return out;
}

SourceResult<Value> state_final_value(const State& state, Engine& engine, Span span) {
    SourceResult<CowVec<Value>> sequence = state_sequence(state, engine);
    SourceResult<Value> out = Value::none();
    // The last entry exists even when the document has no updates, since compute_sequence starts
    // the list with the initial value.
    if (!sequence) out = err(std::move(sequence).error());
    else out = sequence->back();
    log(engine, make_counted<StateFinalIntrospection>(state, span));
    return out;
}

// ---------------------------------------------------------------------------
// Records

void StateAtIntrospection::debug(DebugFormatter& f) const {
    f.write("StateAtIntrospection(");
    debug_state(f, state_);
    // The longest text is 11 + 32 + 8 + 20 + 2 = 73 characters, counting 32 hex digits and a
    // 20-digit span, plus the closing null. A longer format needs a larger buffer, or snprintf
    // will cut it short.
    char buf[80];
    std::snprintf(buf, sizeof buf, ", Location(%016llx%016llx), Span(%llu))",
                  static_cast<unsigned long long>(location_.hi), static_cast<unsigned long long>(location_.lo),
                  static_cast<unsigned long long>(span_.raw()));
    f.write(buf);
}

bool StateAtIntrospection::eq(const Introspect& other) const {
    // The kind must match before the cast, which does no check of its own.
    if (other.kind_id() != kKindId) return false;
    const auto& o = static_cast<const StateAtIntrospection&>(other);
    // The span is part of the identity, so the same read made from two places in the source counts
    // as two records, each with its own warning position.
    return o.location_ == location_ && o.span_ == span_ && state_eq(o.state_, state_);
}

void StateAtIntrospection::hash_fields(Sip13Hasher128& h) const {
    hash_state(h, state_);
    h.write_u64(location_.lo);
    h.write_u64(location_.hi);
    span_.hash(h);
}

std::optional<SourceDiagnostic> StateAtIntrospection::diagnose(Tracked<World> world,
                                                               const RunIntrospectors& runs) const {
    // The repeat uses the same function as the original read, so both follow the same path through
    // the memoised sequence, but with the introspector of the run in question.
    return state_report(state_, span_, world, runs,
                        [&](Engine& engine) { return state_at_location(state_, engine, location_, span_); });
}

void StateFinalIntrospection::debug(DebugFormatter& f) const {
    f.write("StateFinalIntrospection(");
    debug_state(f, state_);
    char buf[48];
    std::snprintf(buf, sizeof buf, ", Span(%llu))", static_cast<unsigned long long>(span_.raw()));
    f.write(buf);
}

bool StateFinalIntrospection::eq(const Introspect& other) const {
    if (other.kind_id() != kKindId) return false;
    const auto& o = static_cast<const StateFinalIntrospection&>(other);
    return o.span_ == span_ && state_eq(o.state_, state_);
}

void StateFinalIntrospection::hash_fields(Sip13Hasher128& h) const {
    hash_state(h, state_);
    span_.hash(h);
}

std::optional<SourceDiagnostic> StateFinalIntrospection::diagnose(Tracked<World> world,
                                                                  const RunIntrospectors& runs) const {
    return state_report(state_, span_, world, runs,
                        [&](Engine& engine) { return state_final_value(state_, engine, span_); });
}

// ---------------------------------------------------------------------------
// Markup functions

namespace {

Diagnostics at(Span span, HintedString message) { return hinted_error_at(span, std::move(message)); }

SourceResult<Value> constructor_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str key = TRY(args_expect<Str>(args, "key"));
    // An initial value left out is not an error; the state then starts as none.
    std::optional<Value> init = TRY(args_eat<Value>(args));
    TRY(args_finish(args));
    return state_value(State{std::move(key), init ? std::move(*init) : Value::none()});
}

SourceResult<Value> get_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const State self = TRY(args_expect<State>(args, "self"));
    TRY(args_finish(args));
    HintedResult<Location> location = tracked_context_location(context);
    // Without a known location there is nothing to count updates against, so the context's error
    // is returned, placed at the call.
    if (!location) return err(at(span, std::move(location).error()));
    return state_at_location(self, engine, *location, span);
}

SourceResult<Value> at_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const State self = TRY(args_expect<State>(args, "self"));
    const LocatableSelector selector = TRY(args_expect_locatable_selector(args, "selector"));
    TRY(args_finish(args));
    // Once the selector has been resolved to a single location, this is the same read as get, only
    // at that place instead of the current one.
    const Location location = TRY(locatable_selector_resolve_unique(selector, engine, context, span));
    return state_at_location(self, engine, location, span);
}

SourceResult<Value> final_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const State self = TRY(args_expect<State>(args, "self"));
    TRY(args_finish(args));
    // The final value needs no location, so just the success of the check matters and its empty
    // result is not used.
    HintedResult<std::monostate> known = context_introspect_check(context);
    if (!known) return err(at(span, std::move(known).error()));
    return state_final_value(self, engine, span);
}

SourceResult<Value> update_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span span = args.span;
    State self = TRY(args_expect<State>(args, "self"));
    Spanned<Value> update = TRY(args_expect_spanned<Value>(args, "update"));
    TRY(args_finish(args));
    const Value& v = update.value;
    // Types and symbols are treated like functions: they are converted and later called with the
    // previous value, not stored as the new one. If the conversion fails the update is an error,
    // placed at the argument and not at the whole call, with no fallback to storing the value.
    if (v.is(ValueKind::Func) || v.is(ValueKind::Type) || v.is(ValueKind::Symbol)) {
        HintedResult<Func> func = func_from_value(v);
        if (!func) return err(at(update.span, std::move(func).error()));
        return Value(state_update_new(std::move(self.key), StateUpdate(std::move(*func)), span));
    }
    // Only the key goes into the element, and the state's initial value is left behind. Nothing
    // has changed yet at this point: the update counts only once the returned content is found in
    // the document by a query.
    return Value(state_update_new(std::move(self.key), StateUpdate(std::move(update.value)), span));
}

CastInfo state_info() { return Cast<State>::info(); }
CastInfo content_info() { return CastInfo::of_kind(ValueKind::Content); }
ParamInfo self_param() { return param_positional("self", "", state_info()); }

std::vector<ParamInfo> constructor_params() {
    // This description has to agree with constructor_wrapper, which does the actual unpacking and
    // also falls back to none.
    ParamInfo init = param_positional("init", "The initial value of the state.", CastInfo::any());
    init.required = false;
    init.default_value = &Value::none;
    return {param_positional("key", "The key that identifies this state.", CastInfo::of_kind(ValueKind::Str)),
            std::move(init)};
}
std::vector<ParamInfo> self_params() { return {self_param()}; }
std::vector<ParamInfo> at_params() {
    return {self_param(), param_positional("selector", "The place at which the state's value should be retrieved.",
                                           Cast<LocatableSelector>::info())};
}
std::vector<ParamInfo> update_params() {
    return {self_param(), param_positional("update",
                                           "A value to update to, or a function that takes the previous value and "
                                           "returns the new one.",
                                           CastInfo::any())};
}

// The descriptors are constant-initialised, so they refer to parameter lists through builder
// functions instead of holding the vectors themselves.
constinit const NativeFunc kConstructor{.name = "state",
                                        .title = "State",
                                        .docs = "Creates a new state identified by a key.",
                                        .qualified_name = "state",
                                        .wrapper = &constructor_wrapper,
                                        .build_params = &constructor_params,
                                        .build_returns = &state_info};
// The three reads are marked contextual because their wrappers consult the context; the
// constructor and update ignore theirs and carry no such mark.
constinit const NativeFunc kGet{.name = "get",
                                .title = "Get",
                                .docs = "Retrieves the value of the state at the current location.",
                                .qualified_name = "state::get",
                                .contextual = true,
                                .wrapper = &get_wrapper,
                                .build_params = &self_params};
constinit const NativeFunc kAt{.name = "at",
                               .title = "At",
                               .docs = "Retrieves the value of the state at the given selector's unique match.",
                               .qualified_name = "state::at",
                               .contextual = true,
                               .wrapper = &at_wrapper,
                               .build_params = &at_params};
constinit const NativeFunc kFinal{.name = "final",
                                  .title = "Final",
                                  .docs = "Retrieves the value of the state at the end of the document.",
                                  .qualified_name = "state::final",
                                  .contextual = true,
                                  .wrapper = &final_wrapper,
                                  .build_params = &self_params};
constinit const NativeFunc kUpdate{.name = "update",
                                   .title = "Update",
                                   .docs = "Updates the value of the state.",
                                   .qualified_name = "state::update",
                                   .wrapper = &update_wrapper,
                                   .build_params = &update_params,
                                   .build_returns = &content_info};

} // namespace

const NativeFunc& state_constructor() { return kConstructor; }

// The four functions placed here take the state as their first argument, self. The constructor is
// not among them and is handed out by state_constructor.
void state_type_scope(Scope& scope) {
    scope_define(scope, "get", Value(Func::native(kGet)));
    scope_define(scope, "at", Value(Func::native(kAt)));
    scope_define(scope, "final", Value(Func::native(kFinal)));
    scope_define(scope, "update", Value(Func::native(kUpdate)));
}

} // namespace glyve
