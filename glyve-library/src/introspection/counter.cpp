/*
 * Counts pages, elements and named counters through a document and shows the counts with a
 * numbering. `step` and `update` do not count by themselves: they return an update element, and
 * `compute_sequence` later replays the matching elements in query order, storing the state after
 * each one. A read finds how many matches precede its location and takes that entry of the
 * memoized sequence, with page counters adding the pages passed since. The `introspect_*` reads
 * also log a record in the engine's sink, whose `diagnose` repeats the read against several runs
 * and warns if the last two disagree. The markup functions at the end parse arguments and hand
 * over to these parts.
 */
#include "glyve-library/src/introspection/counter.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/queries.hpp"
#include "glyve-library/src/introspection/resolve.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Keys and the type

bool counter_key_eq(const CounterKey& a, const CounterKey& b) {
    // Comparing the variant index first guarantees that `b` holds the same alternative as `a`, so
    // the dereferences of `b.selector()` and `b.name()` below cannot hit null.
    if (a.repr.index() != b.repr.index()) return false;
    if (const Selector* s = a.selector()) return selector_eq(*s, *b.selector());
    if (const Str* n = a.name()) return *n == *b.name();
    // Neither a selector nor a name is left, so both are the page key, which carries no data.
    return true;
}

void counter_key_hash(const CounterKey& key, Sip13Hasher128& h) {
    // The index separates the kinds of key, so that a name and a selector cannot feed the hasher
    // the same words by chance. For the page key it is the whole hash input.
    h.write_u64(key.repr.index());
    if (const Selector* s = key.selector()) hash_selector(*s, h);
    else if (const Str* n = key.name()) h.write_str(n->view());
}

void counter_key_debug(const CounterKey& key, DebugFormatter& f) {
    if (const Selector* s = key.selector()) {
        f.tuple("Selector").entry([&] { selector_debug(*s, f); }).finish();
    } else if (const Str* n = key.name()) {
        f.tuple("Str").entry([&] { f.write(repr_string_literal(n->view()).view()); }).finish();
    } else {
        f.write("Page");
    }
}

// `updates_base` puts this value into a field filter, and `field_into_value` produces the same
// form for an update element's key. The two must stay in step, or updates would no longer be found
// by their counter.
Value counter_key_into_value(const CounterKey& key) {
    if (const Selector* s = key.selector()) return selector_value(*s);
    if (const Str* n = key.name()) return Value(*n);
    return Value(Func::element(PageElem::kElement));
}

// Gives the source form, with a name written as a string literal and the page key as
// counter(page). `counter_report` also quotes it in its warning.
Str counter_repr(const CounterKey& key) {
    Str out("counter(");
    if (const Selector* s = key.selector()) out.append(repr_selector(*s).view());
    else if (const Str* n = key.name()) out.append(repr_string_literal(n->view()).view());
    else out.append("page");
    out.append(")");
    return out;
}

void CounterObj::debug(DebugFormatter& f) const { f.tuple("Counter").entry([&] { counter_key_debug(key_, f); }).finish(); }
Str CounterObj::repr() const { return counter_repr(key_); }
bool CounterObj::eq(const Value& other) const {
    const auto* o = dyn_cast<CounterObj>(other);
    // The cast yields null for a value that is not a counter, which makes the comparison false.
    return o && counter_key_eq(o->key_, key_);
}
void CounterObj::hash(Sip13Hasher128& h) const {
    // Mixing in the type id keeps a counter apart from other dynamic objects whose own fields hash
    // alike.
    h.write_u64(type_id_of<CounterObj>().lo);
    counter_key_hash(key_, h);
}
const Type& CounterObj::type() const { return kCounterType; }

Value counter_value(CounterKey key) { return Value(IntrusivePtr<DynObj>(make_counted<CounterObj>(std::move(key)))); }

// A function that is not an element, a failed conversion and an unsuitable kind of value all end
// in the same "expected element" error; the inner error of `func_from_value` is dropped.
HintedResult<const Element*> cast_element_func(Value value) {
    if (value.is(ValueKind::Func) || value.is(ValueKind::Type) || value.is(ValueKind::Symbol)) {
        HintedResult<Func> func = func_from_value(std::move(value));
        if (func && func->kind() == FuncKind::Element) return &func->as_element();
    }
    return err(hinted_from_message("expected element"));
}

namespace {

// The key cast of the constructor.
HintedResult<CounterKey> counter_key_from_value(Value value) {
    // Symbols are taken as names here, before the function branch below can see them, although
    // `cast_element_func` would accept a symbol too.
    if (value.is(ValueKind::Str) || value.is(ValueKind::Symbol)) return CounterKey{TRY(str_from_value(std::move(value)))};
    if (value.is(ValueKind::Label)) return CounterKey{Selector::label(value.label())};
    if (value.is(ValueKind::Func) || value.is(ValueKind::Type)) {
        const Element* elem = TRY(cast_element_func(value));
        // The page element gets its own key kind because pages are counted by page number, not by
        // matching elements. It has to be tested before the general path, which would turn it into
        // an ordinary selector.
        if (elem == &PageElem::kElement) return CounterKey::page();
        return CounterKey{TRY(locatable_selector_from_value(Value(Func::element(*elem)))).selector};
    }
    if (Cast<LocatableSelector>::castable(value)) return CounterKey{TRY(locatable_selector_from_value(std::move(value))).selector};
    return err(cast_info_error(counter_key_params(), value));
}

} // namespace

// ---------------------------------------------------------------------------
// Updates and the update element

void counter_update_hash(const CounterUpdate& update, Sip13Hasher128& h) {
    // The index tells apart updates that hold the same number: setting the state to 2 and stepping
    // at level 2 must not hash alike.
    h.write_u64(update.repr.index());
    if (const CounterState* s = std::get_if<CounterState>(&update.repr)) {
        // The length goes first, so the numbers of a state cannot run into whatever the caller
        // hashes next.
        h.write_len(s->size());
        for (uint64_t n : *s) h.write_u64(n);
    } else if (const std::size_t* level = std::get_if<std::size_t>(&update.repr)) {
        h.write_u64(*level);
    } else {
        func_hash(std::get<Func>(update.repr), h);
    }
}

namespace {

void counter_state_debug(const CounterState& state, DebugFormatter& f) {
    std::string text = "[";
    for (std::size_t i = 0; i < state.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(state[i]);
    }
    text += "]";
    f.tuple("CounterState").entry([&] { f.write(text); }).finish();
}

bool counter_update_eq(const CounterUpdate& a, const CounterUpdate& b) {
    // Must come before the `std::get` calls on `b`, which throw when the alternatives differ.
    if (a.repr.index() != b.repr.index()) return false;
    if (const CounterState* s = std::get_if<CounterState>(&a.repr)) {
        const CounterState& t = std::get<CounterState>(b.repr);
        // The four-iterator form also compares lengths, so [1] and [1, 0] are different states and
        // nothing is read past the end of the shorter one.
        return std::equal(s->begin(), s->end(), t.begin(), t.end());
    }
    if (const std::size_t* l = std::get_if<std::size_t>(&a.repr)) return *l == std::get<std::size_t>(b.repr);
    return func_eq(std::get<Func>(a.repr), std::get<Func>(b.repr));
}

} // namespace

void counter_update_debug(const CounterUpdate& update, DebugFormatter& f) {
    if (const CounterState* s = std::get_if<CounterState>(&update.repr)) {
        f.tuple("Set").entry([&] { counter_state_debug(*s, f); }).finish();
    } else if (const std::size_t* level = std::get_if<std::size_t>(&update.repr)) {
        f.tuple("Step").entry([&] { f.write(std::to_string(*level)); }).finish();
    } else {
        f.tuple("Func").entry([&] { debug_func(std::get<Func>(update.repr), f); }).finish();
    }
}

// Field traits of the update element's key.
inline void field_hash(Sip13Hasher128& h, const CounterKey& v) { counter_key_hash(v, h); }
inline bool field_eq(const CounterKey& a, const CounterKey& b) { return counter_key_eq(a, b); }
inline Value field_into_value(const CounterKey& v) { return counter_key_into_value(v); }
template <>
struct FieldInput<CounterKey> {
    static CastInfo input() { return counter_key_params(); }
};

// The key is the table's sole entry and so has id 0, the id `updates_base` filters on. The update
// is left out of the table, which is why hash, equality and debug are written by hand below to
// cover both fields.
#define GLYVE_COUNTER_UPDATE_FIELDS(F)                                                             \
    F(CounterUpdateElem, key, CounterKey, kFieldPositional | kFieldRequired, "The key that identifies the counter.")

GLYVE_ELEMENT_IMPL(CounterUpdateElem, GLYVE_COUNTER_UPDATE_FIELDS)

namespace {

// The span is not part of the hash, and the equality below ignores it as well: two steps of the
// same counter at different places are equal content. A field added to the element must go into
// both functions.
Hash128 counter_update_elem_hash(const Content& c) {
    const CounterUpdateElem::Fields& f = content_fields<CounterUpdateElem>(c);
    Sip13Hasher128 h;
    counter_key_hash(f.key, h);
    counter_update_hash(f.update, h);
    return h.finish128();
}

bool counter_update_elem_eq(const Content& a, const Content& b) {
    const CounterUpdateElem::Fields& x = content_fields<CounterUpdateElem>(a);
    const CounterUpdateElem::Fields& y = content_fields<CounterUpdateElem>(b);
    return counter_key_eq(x.key, y.key) && counter_update_eq(x.update, y.update);
}

void counter_update_elem_debug(const Content& c, DebugFormatter& f) {
    const CounterUpdateElem::Fields& fields = content_fields<CounterUpdateElem>(c);
    auto s = f.struct_("CounterUpdateElem");
    s.field("key", [&] { counter_key_debug(fields.key, f); });
    s.field("update", [&] { counter_update_debug(fields.update, f); });
    s.finish();
}

// The result is optional for the sake of the capability's signature: `compute_sequence` takes an
// empty one as "leave the state alone". This element has an update in every case.
std::optional<CounterUpdate> counter_update_elem_update(const Content& elem) {
    return content_fields<CounterUpdateElem>(elem).update;
}

constinit const Counting kCounterUpdateCounting{&counter_update_elem_update};

// `Locatable` marks the element as one that receives a location. `Counting` hands out the function
// table through which `compute_sequence` fetches the update; without it the element would count as
// a plain step at level 1.
const void* counter_update_elem_capability(CapabilityId id) {
    if (id == capability_id<Locatable>()) return &kCapabilityMarker;
    if (id == capability_id<Counting>()) return &kCounterUpdateCounting;
    return nullptr;
}

} // namespace

constinit const Element CounterUpdateElem::kElement = internal_element_descriptor<CounterUpdateElem>({
    .name = "counter-update",
    .title = "Counter Update",
    .docs = "Executes an update of a counter.",
    .definition_path = __FILE__,
    .type_name = "CounterUpdateElem",
    .capability = &counter_update_elem_capability,
    .hash = &counter_update_elem_hash,
    .debug = &counter_update_elem_debug,
    .eq = &counter_update_elem_eq,
});

// Building the element changes no state. The update takes effect when a sequence is computed over
// a document that contains the element.
Content counter_update_new(CounterKey key, CounterUpdate update, Span span) {
    return content_new<CounterUpdateElem>(CounterUpdateElem::Fields{std::move(key), std::move(update)}, span);
}

// ---------------------------------------------------------------------------
// States

Result<void, Str> counter_state_step(CounterState& state, std::size_t level, uint64_t amount) {
    // Tested before the state is touched, so a refused step leaves it as it was.
    if (level > kCounterStateMaxLevels) return err(Str(kCounterLevelMessage));
    // The new state has exactly `level` numbers: deeper ones are dropped, missing ones filled with
    // 0, and the last one raised. Stepping [1, 2, 3] at level 2 by 1 gives [1, 3], and stepping
    // [1] at level 3 gives [1, 0, 1]. Level 0 gives an empty state.
    CounterState next;
    for (std::size_t i = 0; i < level; ++i) {
        uint64_t n = i < state.size() ? state[i] : 0;
        // Comparing against the remaining room before adding means the sum cannot wrap; a count
        // near the top stays at UINT64_MAX.
        if (i + 1 == level) n = n > UINT64_MAX - amount ? UINT64_MAX : n + amount;
        next.push_back(n);
    }
    state = std::move(next);
    return ok<Str>();
}

// Applies one update in place. A set replaces the whole state, a step goes through
// `counter_state_step`, and a function computes the next state from the present one. On failure
// `state` keeps its old value.
SourceResult<std::monostate> counter_state_update(CounterState& state, Engine& engine, const CounterUpdate& update) {
    if (const CounterState* set = std::get_if<CounterState>(&update.repr)) {
        state = *set;
        return std::monostate{};
    }
    if (const std::size_t* level = std::get_if<std::size_t>(&update.repr)) {
        Result<void, Str> stepped = counter_state_step(state, *level, 1);
        // No source position is known here, so the error is detached; `compute_sequence` gives it
        // the span of the element being applied.
        if (!stepped) return err(diagnostics_from_one(SourceDiagnostic::error(Span::detached(), stepped.error())));
        return std::monostate{};
    }
    const Func& func = std::get<Func>(update.repr);
    Args args;
    args.span = func.span();
    // Each level becomes an argument of its own: the state [2, 1] calls the function with 2 and 1,
    // not with an array.
    for (uint64_t n : state) {
        args.items.push_back(arg_positional(usize_into_value(n), func.span()));
    }
    // The function runs with an empty context, so asking it for a location or styles gives the
    // "context is known" error. One sequence serves reads from many places, so its entries cannot
    // depend on where a reader stands.
    const Context none;
    Value result = TRY(func_call(func, engine, Tracked<Context>(none), std::move(args)));
    HintedResult<CounterState> cast = cast_counter_state(std::move(result));
    if (!cast) return err(hinted_error_at(func.span(), std::move(cast).error()));
    // Assigned after both the call and the cast have succeeded, which keeps a failed update from
    // leaving a half-made state.
    state = std::move(*cast);
    return std::monostate{};
}

// Gives an array even for a single number, so scripts see [3] and not 3.
Value counter_state_into_value(const CounterState& state) {
    Array items;
    for (uint64_t n : state) {
        items.push_back(usize_into_value(n));
    }
    return Value::from_array(std::move(items));
}

// ---------------------------------------------------------------------------
// The sequence and the reads

namespace {

// Matches update elements whose key field equals this counter's key, so updates of other counters
// are left out.
Selector updates_base(const CounterKey& key) {
    FieldFilters filters;
    filters.push_back(FieldFilter{0, counter_key_into_value(key)});
    return Selector::elem(CounterUpdateElem::kElement, std::move(filters));
}

std::size_t page_of(Engine& engine, Location location) {
    // A location without a known page counts as page 1, and a 0 is raised to 1. Page numbers here
    // therefore start at 1, which keeps the differences taken by the callers meaningful.
    return std::max<std::size_t>(tracked_page(engine.introspector, location).value_or(1), 1);
}

// Entry 0 is the state before the first match and entry k the state after k matches, so the result
// has one entry more than the query has elements. It is thus never empty, which `at_from` and
// `final_from` rely on when they subtract 1 from its size.
SourceResult<CounterSequence> compute_sequence(const memo::Handles& h, LibraryRef library, const CounterKey& key,
                                               const Selector& updates) {
    const Route outer = route_extend(h.route);
    Engine engine{h.world, library, h.introspector, h.traced, h.sink, route_unnested(route_track(outer))};
    CounterState state;
    // The first page counts without an update, so a page counter starts at 1. Others start at 0,
    // and a first default step takes them to 1.
    state.push_back(key.is_page() ? 1 : 0);
    std::size_t page = 1;
    CounterSequence sequence;
    sequence.push_back(CounterEntry{state, page});
    const ElementList elems = tracked_query_forward(engine.introspector, updates);
    for (const Content& elem : elems) {
        if (key.is_page()) {
            const BlockHeader& header = elem.header();
            // An element without a location is taken to be on page 1 and so adds no pages.
            const std::size_t at = header.location_present ? page_of(engine, header.location) : 1;
            // Only forward: an element on an earlier page (a float placed
            // back) must not wrap the count around.
            if (at > page) {
                (void)counter_state_step(state, 1, at - page);
                // Remembers the page reached, so the next element adds just the pages after it:
                // elements on pages 1, 3 and 4 add 0, 2 and 1. This happens before the element's
                // own update, so an update that sets the counter overrides the pages added on the
                // way.
                page = at;
            }
        }
        std::optional<CounterUpdate> update;
        // Elements may decide their own update through `Counting`. Those without the capability,
        // matched by the key's selector, advance level 1 by one.
        if (const auto* counting = static_cast<const Counting*>(elem.elem().capability(capability_id<Counting>()))) {
            update = counting->update(elem);
        } else {
            update = CounterUpdate{std::size_t{1}};
        }
        if (update) {
            SourceResult<std::monostate> applied = counter_state_update(state, engine, *update);
            if (!applied) {
                // A step too deep has no span of its own: it is the element's.
                Diagnostics errors;
                // Errors that already have a span, such as those from casting an update function's
                // result, keep it.
                for (const SourceDiagnostic& e : applied.error()) {
                    SourceDiagnostic placed = e;
                    if (placed.span.is_detached()) placed.span = elem.span();
                    errors.push_back(std::move(placed));
                }
                // One failing update fails the whole sequence, so reads at locations before that
                // element fail as well.
                return err(std::move(errors));
            }
        }
        // Pushed even when the element brought no update. Readers use the number of preceding
        // matches as an index, and a missing entry would shift every later read by one.
        sequence.push_back(CounterEntry{state, page});
    }
    return sequence;
}

void log(Engine& engine, IntrospectPtr record) { memo::tracked_sink_call(engine.sink, memo::SinkCall::push(std::move(record))); }

// Keeps the selector next to the sequence made from it. The index in `at_from` is valid just for
// that pair: counting matches of another selector would pick the wrong entry.
struct Resolved {
    Selector updates;
    CounterSequence sequence;
};

SourceResult<Resolved> resolve(Engine& engine, const CounterKey& key, Location location) {
    Selector updates = counter_update_selector(key, engine, location);
    CounterSequence sequence = TRY(counter_sequence(key, updates, engine));
    return Resolved{std::move(updates), std::move(sequence)};
}

// With no match before the location the index is 0 and the read gives the initial state.
CounterState at_from(Engine& engine, const CounterKey& key, const Resolved& r, Location location) {
    const std::size_t count = tracked_query_before_index(engine.introspector, r.updates, location);
    // The index and the sequence come from separate queries; the clamp turns an index past the end
    // into the last entry.
    const CounterEntry& entry = r.sequence[std::min(count, r.sequence.size() - 1)];
    CounterState state = entry.state;
    if (key.is_page()) {
        const std::size_t page = page_of(engine, location);
        // Adds the pages passed since the entry was recorded: a state of [3] stored on page 3 and
        // read on page 5 becomes [5]. A location on an earlier page than the entry adds nothing,
        // as the difference would wrap around.
        if (page > entry.page) (void)counter_state_step(state, 1, page - entry.page);
    }
    return state;
}

// The location does not select the entry, which is the last one. For page counters it is used to
// look up the page total.
CounterState final_from(Engine& engine, const CounterKey& key, const Resolved& r, Location location) {
    const CounterEntry& entry = r.sequence[r.sequence.size() - 1];
    CounterState state = entry.state;
    if (key.is_page()) {
        const std::size_t pages = std::max<std::size_t>(tracked_pages(engine.introspector, location).value_or(1), 1);
        // Carries the last state on to the final page. If an update on page 4 set the counter to 1
        // and there are 6 pages, the result is 1 + 2 = 3.
        if (pages > entry.page) (void)counter_state_step(state, 1, pages - entry.page);
    }
    return state;
}

} // namespace

// Decides which elements a counter runs over. The query in `compute_sequence` and the index lookup
// in `at_from` both use the returned selector, so a change here moves both together.
Selector counter_update_selector(const CounterKey& key, Engine& engine, Location location) {
    Selector base = updates_base(key);
    // A selector counter runs over its explicit updates and the selected elements in one sequence,
    // so that an update between two headings affects the second one.
    if (const Selector* s = key.selector()) {
        CowVec<Selector> both;
        both.push_back(std::move(base));
        both.push_back(*s);
        return Selector::or_(std::move(both));
    }
    if (key.is_page()) {
        // Page updates are limited to the document that contains the location, so page counts of
        // separate documents do not mix. If no document is known, the unrestricted selector below
        // is used.
        if (std::optional<Location> doc = tracked_document_of(engine.introspector, location)) {
            return Selector::within(std::move(base), Selector::location(*doc));
        }
    }
    return base;
}

SourceResult<CounterSequence> counter_sequence(const CounterKey& key, const Selector& updates, Engine& engine) {
    // Created on first use and never deleted, so no destructor for it runs at program exit.
    static auto* cache = new memo::Cache<SourceResult<CounterSequence>>("counter_sequence");
    // The hash covers the inputs of `compute_sequence` that do not travel in the handles: key,
    // selector and library. The selector is needed beside the key because one page key yields
    // different selectors for different documents. A new input must be added here, or a cached
    // sequence could be returned for the wrong arguments.
    Sip13Hasher128 h;
    counter_key_hash(key, h);
    hash_selector(updates, h);
    h.write_hash128(engine.library.hash());
    memo::Handles handles;
    handles.world = engine.world;
    handles.introspector = engine.introspector;
    handles.traced = engine.traced;
    handles.sink = engine.sink;
    handles.route = route_track(engine.route);
    const LibraryRef library = engine.library;
    // The computation uses the handles it is given, `hs`, and not those of `engine`, so that its
    // reads pass through the memo layer. The lambda's reference captures are fine because it runs
    // within this call.
    return memo::memoized(*cache, h.finish128(), handles,
                          [&](const memo::Handles& hs) { return compute_sequence(hs, library, key, updates); });
}

// Reads without logging a record. The `diagnose` methods use these `resolve` functions for their
// repeated reads, while evaluation goes through the `introspect_*` wrappers below.
SourceResult<CounterState> counter_resolve_at(Engine& engine, const CounterKey& key, Location location) {
    const Resolved r = TRY(resolve(engine, key, location));
    return at_from(engine, key, r, location);
}

SourceResult<CounterState> counter_resolve_final(Engine& engine, const CounterKey& key, Location location) {
    const Resolved r = TRY(resolve(engine, key, location));
    return final_from(engine, key, r, location);
}

// Resolves the sequence once and takes both numbers from it. Just the top levels are kept: [2, 3]
// here and [5, 1] at the end give [2, 5].
SourceResult<CounterState> counter_resolve_both(Engine& engine, const CounterKey& key, Location location) {
    const Resolved r = TRY(resolve(engine, key, location));
    const CounterState at = at_from(engine, key, r, location);
    const CounterState last = final_from(engine, key, r, location);
    CounterState both;
    // A state can be empty, for instance after a step at level 0; 1 then stands in, so the result
    // has two numbers in every case.
    both.push_back(at.empty() ? 1 : at[0]);
    both.push_back(last.empty() ? 1 : last[0]);
    return both;
}

SourceResult<CounterState> introspect_counter_at(Engine& engine, const CounterKey& key, Location location, Span span) {
    SourceResult<CounterState> out = counter_resolve_at(engine, key, location);
    // Logged whether or not the read succeeded. An error can also differ between runs, and
    // `state_observation_hash` compares errors too.
    log(engine, make_counted<CounterAtIntrospection>(key, location, span));
    return out;
}

SourceResult<CounterState> introspect_counter_final(Engine& engine, const CounterKey& key, Location location,
                                                    Span span) {
    SourceResult<CounterState> out = counter_resolve_final(engine, key, location);
    log(engine, make_counted<CounterFinalIntrospection>(key, location, span));
    return out;
}

SourceResult<CounterState> introspect_counter_both(Engine& engine, const CounterKey& key, Location location,
                                                   Span span) {
    SourceResult<CounterState> out = counter_resolve_both(engine, key, location);
    log(engine, make_counted<CounterBothIntrospection>(key, location, span));
    return out;
}

// Logs the query as well, so a choice based on its answer is checked for convergence like a
// counter value.
std::optional<Content> introspect_query_first(Engine& engine, const Selector& selector, Span span) {
    std::optional<Content> found = tracked_query_first(engine.introspector, selector);
    log(engine, make_counted<QueryFirstIntrospection>(selector, span));
    return found;
}

// ---------------------------------------------------------------------------
// Numbering application

namespace {

// Carries what the warning callback needs through the `void*` parameter of
// `numbering_pattern_write`. The engine is borrowed; the targets made below live on the stack for
// the length of one call.
struct WarnTarget {
    Engine* engine;
    Span span;
};

// Reports a number that a numeral system cannot write as a warning instead of an error. `data`
// must point to a `WarnTarget`, since the cast is unchecked.
bool warn_unwritable(void* data, const Str& message) {
    auto* target = static_cast<WarnTarget*>(data);
    SourceDiagnostic warning = SourceDiagnostic::warning(target->span, message);
    diag_add_hint(warning, Str("this will become a hard error in the future"));
    memo::tracked_sink_warn(target->engine->sink, std::move(warning));
    return true;
}

} // namespace

NumeralRepresentation numbering_kind_format_or_warn(Engine& engine, Span span, NumeralSystem system, uint64_t number) {
    Result<NumeralRepresentation, Str> form = numeral_prepare(system, number);
    if (form) return *form;
    WarnTarget target{&engine, span};
    warn_unwritable(&target, form.error());
    // The fallback result is dereferenced without a test, so this relies on Arabic numerals being
    // able to write every 64-bit number.
    return *numeral_prepare(NumeralSystem::Arabic, number);
}

Result<std::string, Str> numbering_pattern_apply(const NumberingPattern& pattern, Engine* engine, Span span,
                                                 std::span<const uint64_t> numbers) {
    // Without an engine there is no sink to warn into, so no callback is passed and the caller
    // deals with the returned error.
    if (!engine) return numbering_pattern_write(pattern, numbers);
    WarnTarget target{engine, span};
    return numbering_pattern_write(pattern, numbers, &warn_unwritable, &target);
}

// A pattern gives a string, while a function may give a value of another kind, so callers that
// need content pass the result through `value_display`.
SourceResult<Value> numbering_apply(const Numbering& numbering, Engine& engine, Tracked<Context> context, Span span,
                                    std::span<const uint64_t> numbers) {
    // The numbers become separate arguments, as with update functions, but here the function
    // receives the caller's context and may read location and styles.
    if (!numbering.is_pattern()) {
        const Func& func = numbering.func();
        Args args;
        args.span = func.span();
        for (uint64_t n : numbers) {
            args.items.push_back(arg_positional(usize_into_value(n), func.span()));
        }
        return func_call(func, engine, context, std::move(args));
    }
    Result<std::string, Str> text = numbering_pattern_apply(numbering.pattern(), &engine, span, numbers);
    if (!text) return err(diagnostics_from_one(SourceDiagnostic::error(span, text.error())));
    return Value(Str(*text));
}

// ---------------------------------------------------------------------------
// Display

namespace {

// Reads a numbering set on the element itself. No such field, an unset field and an explicit
// `none` all give an empty result, after which the caller looks in the styles.
std::optional<Numbering> own_numbering(const Content& elem) {
    const std::optional<uint8_t> id = elem.elem().field_id("numbering");
    if (!id) return std::nullopt;
    for (const ElementField& field : elem.elem().fields) {
        if (field.name != "numbering") continue;
        std::optional<Value> v = field.get(elem);
        if (!v || v->is(ValueKind::None)) return std::nullopt;
        HintedResult<Numbering> n = numbering_from_value(std::move(*v));
        // A value that does not cast is passed over without an error, and the function ends in the
        // empty result.
        if (n) return std::move(*n);
    }
    return std::nullopt;
}

// The numbering an element kind has in the chain; none for kinds that are
// not numbered.
std::optional<Numbering> chain_numbering(const Element& elem, const StyleChain& styles) {
    // Figures and footnotes are recognised by name and have a default of their own. Headings and
    // equations have none, so without a style the caller's general default applies.
    const bool figure_like = elem.name == std::string_view("figure") || elem.name == std::string_view("footnote");
    if (&elem == &HeadingElem::kElement || &elem == &EquationElem::kElement || figure_like) {
        const std::optional<uint8_t> id = elem.field_id("numbering");
        const std::optional<Numbering> fallback =
            figure_like ? std::optional<Numbering>(numbering_default_one()) : std::optional<Numbering>();
        if (!id) return fallback;
        return style_get<std::optional<Numbering>>(styles, elem, *id, fallback);
    }
    return std::nullopt;
}

// Picks the numbering for a display that names none. The result is engaged on every path, which
// `counter_display` relies on when it dereferences it.
std::optional<Numbering> automatic_numbering(const CounterKey& key, Engine& engine, Tracked<Context> context,
                                             Location location, Span span) {
    HintedResult<StyleChain> styles = context_styles(context);
    // Without styles the general default is used at once, and no query is made or logged.
    if (!styles) return numbering_default_one_one();
    std::optional<Numbering> chosen;
    if (key.is_page()) {
        chosen = introspect_page_numbering(engine, location, span);
    } else if (const Selector* s = key.selector(); s && s->kind() == SelectorKind::Elem) {
        const Element& kind = s->element();
        // A numbering set on the element at the location takes precedence over the one in the
        // styles, so that element is looked up first.
        const std::optional<Content> here = introspect_query_first(engine, Selector::location(location), span);
        // The element's numbering is used when its kind is the one being counted. A heading
        // counter shown at a figure's location must not pick up the figure's numbering and goes to
        // the style chain.
        if (here && &here->elem() == &kind) chosen = own_numbering(*here);
        if (!chosen) chosen = chain_numbering(kind, *styles);
    }
    return chosen ? std::move(chosen) : std::optional<Numbering>(numbering_default_one_one());
}

// A view into the state, not a copy: the state must be a named variable that outlives the use of
// the span, as it is in the callers.
std::span<const uint64_t> numbers_of(const CounterState& state) { return {state.data(), state.size()}; }

} // namespace

// Fixes the location first, reads the state there, chooses a numbering and applies it. Errors are
// placed at `span`, the position of the display, when the context has no location.
SourceResult<Value> counter_display(const CounterKey& key, Engine& engine, Tracked<Context> context, Span span,
                                    const Smart<Numbering>& numbering, const std::optional<LocatableSelector>& at,
                                    bool both) {
    Location location;
    if (at) {
        location = TRY(locatable_selector_resolve_unique(*at, engine, context, span));
    } else {
        HintedResult<Location> here = tracked_context_location(context);
        if (!here) return err(hinted_error_at(span, std::move(here).error()));
        location = *here;
    }
    // With `both` the state is the pair of current and final top-level counts, which the numbering
    // then receives as two numbers.
    const CounterState state = both ? TRY(introspect_counter_both(engine, key, location, span))
                                    : TRY(introspect_counter_at(engine, key, location, span));
    std::optional<Numbering> chosen;
    if (numbering.is_auto()) chosen = automatic_numbering(key, engine, context, location, span);
    else chosen = numbering.get();
    // With an explicit place the numbering runs in a context moved there, so a numbering function
    // that reads its location sees the target and not the place of the call. The styles still come
    // from the call.
    if (at) {
        HintedResult<StyleChain> styles = context_styles(context);
        // Missing styles are passed on as absent and do not fail the display; a numbering that
        // never reads them still works.
        const Context moved(location, styles ? std::optional<StyleChain>(*styles) : std::nullopt);
        return numbering_apply(*chosen, engine, Tracked<Context>(moved), span, numbers_of(state));
    }
    return numbering_apply(*chosen, engine, context, span, numbers_of(state));
}

// For callers that already know location, styles and numbering. It builds the context itself and
// returns content, and it logs the read like the other displays.
SourceResult<Content> counter_display_at_location(const CounterKey& key, Engine& engine, Location location,
                                                  StyleChain styles, const Numbering& numbering, Span span) {
    const Context context(location, styles);
    const CounterState state = TRY(introspect_counter_at(engine, key, location, span));
    Value value = TRY(numbering_apply(numbering, engine, Tracked<Context>(context), span, numbers_of(state)));
    return value_display(std::move(value));
}

// ---------------------------------------------------------------------------
// The display element

inline void field_hash(Sip13Hasher128&, const Smart<Numbering>&) {}

// The table is empty, so none of the element's fields show up as markup fields, and the
// hand-written hash and equality have to name all three.
#define GLYVE_COUNTER_DISPLAY_FIELDS(F)

GLYVE_ELEMENT_IMPL(CounterDisplayElem, GLYVE_COUNTER_DISPLAY_FIELDS)

namespace {

Hash128 counter_display_hash(const Content& c) {
    const CounterDisplayElem::Fields& f = content_fields<CounterDisplayElem>(c);
    Sip13Hasher128 h;
    counter_key_hash(f.key, h);
    // Tells an automatic numbering from a custom one before the numbering is hashed, which is
    // possible just in the custom case.
    h.write_bool(!f.numbering.is_auto());
    if (!f.numbering.is_auto()) f.numbering.get().hash(h);
    h.write_u8(f.both ? 1 : 0);
    return h.finish128();
}

bool counter_display_eq(const Content& a, const Content& b) {
    const CounterDisplayElem::Fields& x = content_fields<CounterDisplayElem>(a);
    const CounterDisplayElem::Fields& y = content_fields<CounterDisplayElem>(b);
    // Agreeing on whether the numbering is automatic comes before the last line, where `get()` is
    // called on both sides.
    if (!counter_key_eq(x.key, y.key) || x.both != y.both || x.numbering.is_auto() != y.numbering.is_auto()) return false;
    return x.numbering.is_auto() || x.numbering.get() == y.numbering.get();
}

void counter_display_debug(const Content& c, DebugFormatter& f) {
    const CounterDisplayElem::Fields& fields = content_fields<CounterDisplayElem>(c);
    auto s = f.struct_("CounterDisplayElem");
    s.field("counter", [&] { f.tuple("Counter").entry([&] { counter_key_debug(fields.key, f); }).finish(); });
    s.field("numbering", [&] {
        if (fields.numbering.is_auto()) f.write("Auto");
        else f.tuple("Custom").entry([&] { debug_value(numbering_into_value(fields.numbering.get()), f); }).finish();
    });
    s.field("both", [&] { f.write(fields.both ? "true" : "false"); });
    s.finish();
}

// The element needs a location because `counter_display_rule` takes it from the header as the
// place to read the counter.
const void* counter_display_capability(CapabilityId id) {
    if (id == capability_id<Locatable>() || id == capability_id<QueryExempt>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element CounterDisplayElem::kElement = internal_element_descriptor<CounterDisplayElem>({
    .name = "counter-display",
    .title = "Counter Display",
    .docs = "Executes a display of a counter.",
    .definition_path = __FILE__,
    .type_name = "CounterDisplayElem",
    .capability = &counter_display_capability,
    .hash = &counter_display_hash,
    .debug = &counter_display_debug,
    .eq = &counter_display_eq,
});

Content counter_display_new(CounterKey key, Smart<Numbering> numbering, bool both, Span span) {
    return content_new<CounterDisplayElem>(CounterDisplayElem::Fields{std::move(key), std::move(numbering), both}, span);
}

SourceResult<Content> counter_display_rule(const Content& elem, Engine& engine, StyleChain styles) {
    const CounterDisplayElem::Fields& f = content_fields<CounterDisplayElem>(elem);
    const BlockHeader& header = elem.header();
    std::optional<Location> location;
    // If the element has no location, the context is left without one and `counter_display`
    // returns the "context is known" error.
    if (header.location_present) location = header.location;
    const Context context(location, styles);
    // No explicit place is passed, so the counter is read at the element's own location with the
    // styles in effect there.
    Value value = TRY(counter_display(f.key, engine, Tracked<Context>(context), elem.span(), f.numbering, std::nullopt, f.both));
    return value_display(std::move(value));
}

// ---------------------------------------------------------------------------
// Records

namespace {

std::string location_text(Location location) {
    // Large enough: 9 characters for "Location(", 32 hex digits, the closing bracket and the
    // terminator make 43.
    char buf[48];
    std::snprintf(buf, sizeof buf, "Location(%016llx%016llx)", static_cast<unsigned long long>(location.hi),
                  static_cast<unsigned long long>(location.lo));
    return buf;
}

std::string span_text(Span span) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Span(%llu)", static_cast<unsigned long long>(span.raw()));
    return buf;
}

// Reduces a read to a hash so that two runs can be compared. The first word keeps values and
// errors apart; errors count by span and message, so a difference in their hints alone goes
// unnoticed.
Hash128 state_observation_hash(const SourceResult<CounterState>& seen) {
    Sip13Hasher128 h;
    h.write_u64(seen ? 0 : 1);
    if (seen) {
        h.write_len(seen->size());
        for (uint64_t n : *seen) h.write_u64(n);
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

// Repeats one read against the introspector of each run and reports if the value had not settled.
// `read` must not go through the logging wrappers' records for its effect, since the sink it
// writes to is discarded. The code indexes six results, so it needs six runs.
template <class Read>
std::optional<SourceDiagnostic> counter_report(const CounterKey& key, Span span, Tracked<World> world,
                                               const RunIntrospectors& runs, Read read) {
    std::array<std::optional<SourceResult<CounterState>>, 6> seen;
    const LibraryRef library = world_library(world);
    const Traced traced;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // A fresh sink for each run collects the warnings and records of the repeated read and is
        // then thrown away, so they do not reach the user a second time.
        Sink sink;
        Engine engine{world, library, runs[i], Tracked<Traced>(traced), TrackedSink(sink), route_root()};
        seen[i].emplace(read(engine));
    }
    // Just the last two runs decide. Values 1, 2, 3, 3, 3, 3 have settled and give no warning; 1,
    // 2, 1, 2, 1, 2 do give one, listing all six.
    if (state_observation_hash(*seen[4]) == state_observation_hash(*seen[5])) return std::nullopt;
    const std::string subject = key.is_page() ? std::string("the page counter") : "`" + counter_repr(key).to_string() + "`";
    SourceDiagnostic warning = SourceDiagnostic::warning(span, Str("value of " + subject + " did not converge"));
    std::string observed = "the following values were observed:";
    for (std::size_t i = 0; i < 6; ++i) {
        observed += "\n- " + run_label(i) + ": ";
        if (!*seen[i]) {
            observed += "(errored)";
            continue;
        }
        const CounterState& state = **seen[i];
        for (std::size_t k = 0; k < state.size(); ++k) {
            if (k > 0) observed += ", ";
            observed += std::to_string(state[k]);
        }
    }
    warning.hints.push_back(Hint{Span::detached(), SpanDetail::none(), Str(observed)});
    return warning;
}

} // namespace

void CounterIntrospection::debug_named(DebugFormatter& f, std::string_view name) const {
    f.write(name);
    f.write("(");
    counter_key_debug(key_, f);
    f.write(", " + location_text(location_) + ", " + span_text(span_) + ")");
}

bool CounterIntrospection::eq(const Introspect& other) const {
    // Makes the cast below valid and also keeps, say, an `at` record and a `final` record with
    // equal fields from being treated as one.
    if (other.kind_id() != kind_id()) return false;
    const auto& o = static_cast<const CounterIntrospection&>(other);
    return o.location_ == location_ && o.span_ == span_ && counter_key_eq(o.key_, key_);
}

// Covers the fields that `eq` compares; the kind is not written here.
void CounterIntrospection::hash_fields(Sip13Hasher128& h) const {
    counter_key_hash(key_, h);
    h.write_u64(location_.lo);
    h.write_u64(location_.hi);
    span_.hash(h);
}

// Uses the read without logging, matching what `introspect_counter_at` did. The two classes below
// do the same for their own kind of read.
std::optional<SourceDiagnostic> CounterAtIntrospection::diagnose(Tracked<World> world, const RunIntrospectors& runs) const {
    return counter_report(key_, span_, world, runs,
                          [&](Engine& engine) { return counter_resolve_at(engine, key_, location_); });
}

std::optional<SourceDiagnostic> CounterFinalIntrospection::diagnose(Tracked<World> world,
                                                                    const RunIntrospectors& runs) const {
    return counter_report(key_, span_, world, runs,
                          [&](Engine& engine) { return counter_resolve_final(engine, key_, location_); });
}

std::optional<SourceDiagnostic> CounterBothIntrospection::diagnose(Tracked<World> world,
                                                                   const RunIntrospectors& runs) const {
    return counter_report(key_, span_, world, runs,
                          [&](Engine& engine) { return counter_resolve_both(engine, key_, location_); });
}

void QueryFirstIntrospection::debug(DebugFormatter& f) const {
    f.write("QueryFirstIntrospection(");
    selector_debug(selector_, f);
    f.write(", " + span_text(span_) + ")");
}

bool QueryFirstIntrospection::eq(const Introspect& other) const {
    if (other.kind_id() != kKindId) return false;
    const auto& o = static_cast<const QueryFirstIntrospection&>(other);
    return o.span_ == span_ && selector_eq(o.selector_, selector_);
}

void QueryFirstIntrospection::hash_fields(Sip13Hasher128& h) const {
    hash_selector(selector_, h);
    span_.hash(h);
}

// Compares the answers of the last two runs by hash, not by mere presence. The world is unused
// because a plain query needs no engine.
std::optional<SourceDiagnostic> QueryFirstIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    std::array<std::optional<Content>, 6> seen;
    for (std::size_t i = 0; i < runs.size(); ++i) seen[i] = tracked_query_first(runs[i], selector_);
    if (optional_element_answer_hash(seen[4]) == optional_element_answer_hash(seen[5])) return std::nullopt;
    std::array<std::size_t, 6> counts{};
    // The shared report takes a number per run, so a found element counts as 1 and a missing one
    // as 0.
    for (std::size_t i = 0; i < 6; ++i) counts[i] = seen[i] ? 1 : 0;
    return convergence_observed_report(span_, "query for the first " + selector_description(selector_, "element"),
                                       counts);
}

// ---------------------------------------------------------------------------
// Markup functions

namespace {

// The receiver of the methods.
struct CounterSelf {
    CounterKey key;
};

} // namespace

template <>
struct Cast<CounterSelf> {
    // Lets `args_expect<CounterSelf>` accept a counter value as the receiver; other values fail
    // with an error naming the counter type.
    static bool castable(const Value& value) { return dyn_cast<CounterObj>(value) != nullptr; }
    static HintedResult<CounterSelf> from_value(Value value) {
        if (const CounterObj* obj = dyn_cast<CounterObj>(value)) return CounterSelf{obj->key()};
        return err(cast_info_error(info(), value));
    }
    static CastInfo info() { return CastInfo::of_type(kCounterType); }
};

namespace {

SourceResult<Value> state_value_of(SourceResult<CounterState> state) {
    if (!state) return err(std::move(state).error());
    return counter_state_into_value(*state);
}

SourceResult<Location> context_location_at(Tracked<Context> context, Span span) {
    HintedResult<Location> location = tracked_context_location(context);
    if (!location) return err(hinted_error_at(span, std::move(location).error()));
    return *location;
}

// The key is taken as a raw value together with its span and cast by hand, so that a cast error
// points at the argument.
SourceResult<Value> constructor_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<Value> key = TRY(args_expect_spanned<Value>(args, "key"));
    TRY(args_finish(args));
    HintedResult<CounterKey> cast = counter_key_from_value(std::move(key.value));
    if (!cast) return err(hinted_error_at(key.span, std::move(cast).error()));
    return counter_value(std::move(*cast));
}

// Reads the state where the calling context is, and fails at the call's span if that context has
// no location.
SourceResult<Value> get_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const CounterSelf self = TRY(args_expect<CounterSelf>(args, "self"));
    TRY(args_finish(args));
    const Location location = TRY(context_location_at(context, span));
    return state_value_of(introspect_counter_at(engine, self.key, location, span));
}

SourceResult<Value> at_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const CounterSelf self = TRY(args_expect<CounterSelf>(args, "self"));
    const LocatableSelector selector = TRY(args_expect_locatable_selector(args, "selector"));
    TRY(args_finish(args));
    // The selector is resolved to one element's location first; after that the read is the same as
    // in `get`.
    const Location location = TRY(locatable_selector_resolve_unique(selector, engine, context, span));
    return state_value_of(introspect_counter_at(engine, self.key, location, span));
}

SourceResult<Value> final_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const CounterSelf self = TRY(args_expect<CounterSelf>(args, "self"));
    TRY(args_finish(args));
    // The end of the document does not depend on the location, yet one is needed: it tells page
    // counters which document is meant, and it is part of the logged record.
    const Location location = TRY(context_location_at(context, span));
    return state_value_of(introspect_counter_final(engine, self.key, location, span));
}

CastInfo display_numbering_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Func),
                            CastInfo::of_kind(ValueKind::Auto)});
}

CastInfo display_at_info() {
    return cast_info_add(Cast<LocatableSelector>::info(), CastInfo::of_kind(ValueKind::Auto));
}

SourceResult<Value> display_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    const CounterSelf self = TRY(args_expect<CounterSelf>(args, "self"));
    Smart<Numbering> numbering = Smart<Numbering>::auto_();
    // The numbering is an optional positional argument. Leaving it out and passing `auto` have the
    // same effect, as both keep the automatic value set above.
    if (std::optional<Spanned<Value>> given = TRY(args_eat_spanned<Value>(args))) {
        Value& v = given->value;
        if (!v.is(ValueKind::Auto)) {
            // Kinds are checked before casting so that a wrong one gets an error listing string,
            // function and auto, as the parameter is documented.
            if (!(v.is(ValueKind::Str) || v.is(ValueKind::Symbol) || v.is(ValueKind::Func) || v.is(ValueKind::Type))) {
                return err(hinted_error_at(given->span, cast_info_error(display_numbering_info(), v)));
            }
            HintedResult<Numbering> cast = numbering_from_value(std::move(v));
            if (!cast) return err(hinted_error_at(given->span, std::move(cast).error()));
            numbering = Smart<Numbering>::custom(std::move(*cast));
        }
    }
    // Two layers of optional: the outer one says whether `at` was given, the inner one is empty
    // for `auto`. The call at the end folds both cases into "use the current location".
    const std::optional<std::optional<LocatableSelector>> at = TRY(args_named_with<std::optional<LocatableSelector>>(
        args, "at", [](Value v) -> HintedResult<std::optional<LocatableSelector>> {
            if (v.is(ValueKind::Auto)) return std::optional<LocatableSelector>();
            if (!Cast<LocatableSelector>::castable(v)) return err(cast_info_error(display_at_info(), v));
            return std::optional<LocatableSelector>(TRY(locatable_selector_from_value(std::move(v))));
        }));
    const bool both = TRY(args_named_bool(args, "both")).value_or(false);
    TRY(args_finish(args));
    return counter_display(self.key, engine, context, span, numbering, at ? *at : std::nullopt, both);
}

SourceResult<Value> step_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span span = args.span;
    CounterSelf self = TRY(args_expect<CounterSelf>(args, "self"));
    const std::optional<std::size_t> level =
        TRY(args_named_with<std::size_t>(args, "level", [](Value v) -> HintedResult<std::size_t> {
            const std::size_t n = TRY(nonzero_usize_from_value(std::move(v)));
            // Checked here as well as in `counter_state_step`, so that a step that is too deep
            // fails at the call and not later, when a sequence is computed.
            if (n > kCounterStateMaxLevels) return err(hinted_from_message(kCounterLevelMessage));
            return n;
        }));
    TRY(args_finish(args));
    // Returns content and counts nothing yet: the step takes effect where that content ends up in
    // the document. The level defaults to 1.
    return Value(counter_update_new(std::move(self.key), CounterUpdate{level.value_or(1)}, span));
}

SourceResult<Value> update_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span span = args.span;
    CounterSelf self = TRY(args_expect<CounterSelf>(args, "self"));
    Spanned<Value> update = TRY(args_expect_spanned<Value>(args, "update"));
    TRY(args_finish(args));
    Value& v = update.value;
    // A single integer and an array share one cast, so both end up as a complete new state.
    if (v.is(ValueKind::Int) || v.is(ValueKind::Array)) {
        HintedResult<CounterState> state = cast_counter_state(std::move(v));
        if (!state) return err(hinted_error_at(update.span, std::move(state).error()));
        return Value(counter_update_new(std::move(self.key), CounterUpdate{std::move(*state)}, span));
    }
    // The function is stored, not called. It runs in `counter_state_update`, so errors from its
    // result show up when the counter is read.
    if (v.is(ValueKind::Func) || v.is(ValueKind::Type) || v.is(ValueKind::Symbol)) {
        HintedResult<Func> func = func_from_value(std::move(v));
        if (!func) return err(hinted_error_at(update.span, std::move(func).error()));
        return Value(counter_update_new(std::move(self.key), CounterUpdate{std::move(*func)}, span));
    }
    return err(hinted_error_at(update.span,
                               cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Int),
                                                                CastInfo::of_kind(ValueKind::Array),
                                                                CastInfo::of_kind(ValueKind::Func)}),
                                               v)));
}

SourceResult<Value> numbering_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span span = args.span;
    Spanned<Value> given = TRY(args_expect_spanned<Value>(args, "numbering"));
    HintedResult<Numbering> numbering = numbering_from_value(std::move(given.value));
    if (!numbering) return err(hinted_error_at(given.span, std::move(numbering).error()));
    // Taken after the numbering, so that the remaining positional arguments are the numbers.
    const CowVec<Usize> numbers = TRY(args_all_cast<Usize>(args));
    TRY(args_finish(args));
    std::vector<uint64_t> plain;
    plain.reserve(numbers.size());
    // `numbering_apply` works on plain 64-bit numbers, so the checked wrappers are unpacked into a
    // buffer that lives through the call.
    for (const Usize& n : numbers) plain.push_back(static_cast<uint64_t>(n.value));
    return numbering_apply(*numbering, engine, context, span, plain);
}

CastInfo counter_info() { return Cast<CounterSelf>::info(); }
CastInfo content_info() { return CastInfo::of_kind(ValueKind::Content); }
CastInfo numbers_info() { return CastInfo::of_kind(ValueKind::Array); }
ParamInfo self_param() { return param_positional("self", "", counter_info()); }
// Defaults are given as functions because `default_value` takes a function address, here and in
// the two below.
Value default_auto() { return Value::auto_(); }
Value default_false() { return Value::boolean(false); }
Value default_one() { return Value::integer(1); }

std::vector<ParamInfo> constructor_params() {
    return {param_positional("key", "The key that identifies this counter globally.", counter_key_params())};
}
std::vector<ParamInfo> self_params() { return {self_param()}; }
std::vector<ParamInfo> at_params() {
    return {self_param(), param_positional("selector", "The place at which the counter's value should be retrieved.",
                                           Cast<LocatableSelector>::info())};
}
std::vector<ParamInfo> display_params() {
    ParamInfo numbering = param_positional(
        "numbering",
        "A numbering pattern or a function, which receives each number as a separate argument. Chosen "
        "automatically when omitted.",
        display_numbering_info());
    // Matches `display_wrapper`, which accepts a call without this argument.
    numbering.required = false;
    numbering.default_value = &default_auto;
    return {self_param(), std::move(numbering),
            param_named("at", "The place at which the counter is displayed; the current location when omitted.",
                        display_at_info(), &default_auto),
            param_named("both", "If enabled, displays the current and final top-level count together.",
                        CastInfo::of_kind(ValueKind::Bool), &default_false)};
}
std::vector<ParamInfo> step_params() {
    return {self_param(), param_named("level", "The depth at which to step the counter. Defaults to `{1}`.",
                                      CastInfo::of_kind(ValueKind::Int), &default_one)};
}
std::vector<ParamInfo> update_params() {
    return {self_param(),
            param_positional("update", "The numbers to set the counter to, or a function of the current numbers.",
                             cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Array),
                                              CastInfo::of_kind(ValueKind::Func)}))};
}
std::vector<ParamInfo> numbering_params() {
    return {param_positional("numbering", "How to number the numbers: a pattern string or a function.",
                             cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Func)})),
            param_variadic("numbers", "The numbers to apply the numbering to.", CastInfo::of_kind(ValueKind::Int))};
}

constinit const NativeFunc kConstructor{.name = "counter",
                                        .title = "Counter",
                                        .docs = "Counts through pages, elements, and more.",
                                        .qualified_name = "counter",
                                        .wrapper = &constructor_wrapper,
                                        .build_params = &constructor_params,
                                        .build_returns = &counter_info};
// Marked contextual because its wrapper reads the context, as do `display`, `at` and `final`. The
// constructor, `step` and `update` ignore theirs and are not marked.
constinit const NativeFunc kGet{.name = "get",
                                .title = "Get",
                                .docs = "Retrieves the value of the counter at the current location.",
                                .qualified_name = "counter::get",
                                .contextual = true,
                                .wrapper = &get_wrapper,
                                .build_params = &self_params,
                                .build_returns = &numbers_info};
// No return type is declared: a pattern yields a string, but a numbering function may return
// something else. The same holds for `numbering` below.
constinit const NativeFunc kDisplay{.name = "display",
                                    .title = "Display",
                                    .docs = "Displays the value of the counter with a numbering.",
                                    .qualified_name = "counter::display",
                                    .contextual = true,
                                    .wrapper = &display_wrapper,
                                    .build_params = &display_params};
constinit const NativeFunc kAt{.name = "at",
                               .title = "At",
                               .docs = "Retrieves the value of the counter at the given selector's unique match.",
                               .qualified_name = "counter::at",
                               .contextual = true,
                               .wrapper = &at_wrapper,
                               .build_params = &at_params,
                               .build_returns = &numbers_info};
constinit const NativeFunc kFinal{.name = "final",
                                  .title = "Final",
                                  .docs = "Retrieves the value of the counter at the end of the document.",
                                  .qualified_name = "counter::final",
                                  .contextual = true,
                                  .wrapper = &final_wrapper,
                                  .build_params = &self_params,
                                  .build_returns = &numbers_info};
constinit const NativeFunc kStep{.name = "step",
                                 .title = "Step",
                                 .docs = "Increases the value of the counter by one.",
                                 .qualified_name = "counter::step",
                                 .wrapper = &step_wrapper,
                                 .build_params = &step_params,
                                 .build_returns = &content_info};
constinit const NativeFunc kUpdate{.name = "update",
                                   .title = "Update",
                                   .docs = "Updates the value of the counter.",
                                   .qualified_name = "counter::update",
                                   .wrapper = &update_wrapper,
                                   .build_params = &update_params,
                                   .build_returns = &content_info};
constinit const NativeFunc kNumbering{.name = "numbering",
                                      .title = "Numbering",
                                      .docs = "Applies a numbering to a sequence of numbers.",
                                      .qualified_name = "numbering",
                                      .contextual = true,
                                      .wrapper = &numbering_wrapper,
                                      .build_params = &numbering_params};

} // namespace

const NativeFunc& counter_constructor() { return kConstructor; }
const NativeFunc& numbering_native() { return kNumbering; }

// The names given here are what scripts call on a counter, so they should match the `.name`
// entries of the tables above.
void counter_type_scope(Scope& scope) {
    scope_define(scope, "get", Value(Func::native(kGet)));
    scope_define(scope, "display", Value(Func::native(kDisplay)));
    scope_define(scope, "at", Value(Func::native(kAt)));
    scope_define(scope, "final", Value(Func::native(kFinal)));
    scope_define(scope, "step", Value(Func::native(kStep)));
    scope_define(scope, "update", Value(Func::native(kUpdate)));
}

} // namespace glyve
