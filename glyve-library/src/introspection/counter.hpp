#pragma once
// Counters: the markup type `counter`, which counts pages, the elements a
// selector matches, or the manual updates of a named counter. A counter
// holds only its key; its numbers exist relative to the previous layout run
// and are read through the tracked introspector: the sequence of states
// over the document (`counter_sequence`, memoised on the key and the update
// selector) gives the value at a location, the final value and the pair of
// both. Every read logs a record so that a counter that never settles is
// reported with the values each run saw.
//
// `step` and `update` make a `CounterUpdateElem`, invisible content whose
// change takes effect where it is laid out. `CounterDisplayElem` is what
// page and flow layout place for page and line numbers.
//
// Compiled into glyve_compile: the automatic numbering reads the heading's
// and other model elements' numbering.

#include <optional>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/introspection/introspect.hpp"
#include "glyve-library/src/layout/counter_cast.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct Engine;
struct NativeFunc;
class Scope;
class Context;

// What a counter counts: the pages (the monostate), the elements a selector
// matches plus manual updates, or only the manual updates of a name.
struct CounterKey {
    std::variant<std::monostate, Selector, Str> repr;

    static CounterKey page() { return CounterKey{std::monostate{}}; }
    bool is_page() const noexcept { return repr.index() == 0; }
    const Selector* selector() const noexcept { return std::get_if<Selector>(&repr); }
    const Str* name() const noexcept { return std::get_if<Str>(&repr); }
};

bool counter_key_eq(const CounterKey& a, const CounterKey& b);
// The variant index as a word, then the selector's hash or the bytes and 0xFF.
void counter_key_hash(const CounterKey& key, Sip13Hasher128& h);
void counter_key_debug(const CounterKey& key, DebugFormatter& f);
// The key as the update element's `key` field reads: the `page` function,
// the selector, or the string.
Value counter_key_into_value(const CounterKey& key);
// "counter(page)", "counter(heading)", "counter("x")".
Str counter_repr(const CounterKey& key);

// The markup type "counter".
class CounterObj final : public DynObj {
public:
    explicit CounterObj(CounterKey key) noexcept : key_(std::move(key)) {}
    const CounterKey& key() const noexcept { return key_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<CounterObj>(); }

private:
    CounterKey key_;
};

Value counter_value(CounterKey key);

// Set the state, step it at a level (at least 1), or map it with a function.
struct CounterUpdate {
    std::variant<CounterState, std::size_t, Func> repr;
};

void counter_update_hash(const CounterUpdate& update, Sip13Hasher128& h);
void counter_update_debug(const CounterUpdate& update, DebugFormatter& f);

// The capability of elements that change a counter when counted: their
// update, or none.
struct Counting {
    std::optional<CounterUpdate> (*update)(const Content& elem);
};

// "counter-update": the key (the one visible field) and the update.
struct CounterUpdateElem {
    struct Fields {
        CounterKey key;
        CounterUpdate update;
    };
    static const Element kElement;
};

Content counter_update_new(CounterKey key, CounterUpdate update, Span span);

inline constexpr std::string_view kCounterLevelMessage = "counter level must be at most 256";

// Appends zeros up to `level`, adds `amount` there (saturating) and drops the
// deeper levels. A level above 256 is refused.
Result<void, Str> counter_state_step(CounterState& state, std::size_t level, uint64_t amount);
// Applies one update; a function runs without a place in the document and a
// result that is no state fails at the function's span.
SourceResult<std::monostate> counter_state_update(CounterState& state, Engine& engine, const CounterUpdate& update);
// An array of integers; numbers above 2^63 - 1 become floats.
Value counter_state_into_value(const CounterState& state);

// The elements that change the counter, read at `location`.
Selector counter_update_selector(const CounterKey& key, Engine& engine, Location location);

struct CounterEntry {
    CounterState state;
    std::size_t page = 1;
};
using CounterSequence = CowVec<CounterEntry>;

// The initial state, then one entry per matching element in document order.
SourceResult<CounterSequence> counter_sequence(const CounterKey& key, const Selector& updates, Engine& engine);

SourceResult<CounterState> counter_resolve_at(Engine& engine, const CounterKey& key, Location location);
SourceResult<CounterState> counter_resolve_final(Engine& engine, const CounterKey& key, Location location);
// The first number at the location and the first number of the final state.
SourceResult<CounterState> counter_resolve_both(Engine& engine, const CounterKey& key, Location location);

// The reads that log their record: `counter_resolve_at` with a
// `CounterAtIntrospection`, and the final and both reads.
SourceResult<CounterState> introspect_counter_at(Engine& engine, const CounterKey& key, Location location, Span span);
SourceResult<CounterState> introspect_counter_final(Engine& engine, const CounterKey& key, Location location, Span span);
SourceResult<CounterState> introspect_counter_both(Engine& engine, const CounterKey& key, Location location, Span span);
// The first element matching the selector; logs a `QueryFirstIntrospection`.
std::optional<Content> introspect_query_first(Engine& engine, const Selector& selector, Span span);

// The counter resolved at `at` (or the context's location) and written with
// the numbering: the given one, or the one chosen for the key.
SourceResult<Value> counter_display(const CounterKey& key, Engine& engine, Tracked<Context> context, Span span,
                                    const Smart<Numbering>& numbering, const std::optional<LocatableSelector>& at,
                                    bool both);
// The counter at a location written with the numbering, as content.
SourceResult<Content> counter_display_at_location(const CounterKey& key, Engine& engine, Location location,
                                                  StyleChain styles, const Numbering& numbering, Span span);

// Applies a numbering: a function gets the numbers as arguments (floats
// above 2^63 - 1) in the context; a pattern is written, unwritable numbers
// in digits with a warning.
SourceResult<Value> numbering_apply(const Numbering& numbering, Engine& engine, Tracked<Context> context, Span span,
                                    std::span<const uint64_t> numbers);
// Without an engine the first unwritable number gives its message.
Result<std::string, Str> numbering_pattern_apply(const NumberingPattern& pattern, Engine* engine, Span span,
                                                 std::span<const uint64_t> numbers);
// The number prepared for its system; with a warning and system 0 when the
// system cannot write it.
NumeralRepresentation numbering_kind_format_or_warn(Engine& engine, Span span, NumeralSystem system, uint64_t number);

// "counter-display": what layout places for page and line numbers.
struct CounterDisplayElem {
    struct Fields {
        CounterKey key;
        Smart<Numbering> numbering;
        bool both = false;
    };
    static const Element kElement;
};

Content counter_display_new(CounterKey key, Smart<Numbering> numbering, bool both, Span span);
// Its built-in rule: the display at its own location under the rule's styles.
SourceResult<Content> counter_display_rule(const Content& elem, Engine& engine, StyleChain styles);

// The records of counter reads, and of first-match queries.
class CounterIntrospection : public Introspect {
public:
    CounterIntrospection(CounterKey key, Location location, Span span) noexcept
        : key_(std::move(key)), location_(location), span_(span) {}
    const CounterKey& key() const noexcept { return key_; }
    Location location() const noexcept { return location_; }
    Span span() const noexcept { return span_; }

    bool eq(const Introspect& other) const final;
    void hash_fields(Sip13Hasher128& h) const final;

protected:
    void debug_named(DebugFormatter& f, std::string_view name) const;

    CounterKey key_;
    Location location_;
    Span span_;
};

#define GLYVE_COUNTER_INTROSPECTION(Name, ...)                                                                \
    class Name final : public CounterIntrospection {                                                          \
    public:                                                                                                   \
        static constexpr Hash128 kKindId{__VA_ARGS__};                                                        \
        using CounterIntrospection::CounterIntrospection;                                                     \
        Hash128 kind_id() const noexcept override { return kKindId; }                                         \
        void debug(DebugFormatter& f) const override { debug_named(f, #Name); }                               \
        std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override; \
    };

GLYVE_COUNTER_INTROSPECTION(CounterAtIntrospection, 0x636f756e'74657261ULL, 0x6374'0009'0000'0001ULL)
GLYVE_COUNTER_INTROSPECTION(CounterFinalIntrospection, 0x636f756e'74657266ULL, 0x6374'0009'0000'0002ULL)
GLYVE_COUNTER_INTROSPECTION(CounterBothIntrospection, 0x636f756e'74657262ULL, 0x6374'0009'0000'0003ULL)

class QueryFirstIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x71756572'79666972ULL, 0x7175'0009'0000'0004ULL};
    QueryFirstIntrospection(Selector selector, Span span) noexcept : selector_(std::move(selector)), span_(span) {}
    Hash128 kind_id() const noexcept override { return kKindId; }
    void debug(DebugFormatter& f) const override;
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    Selector selector_;
    Span span_;
};

// The constructor `counter`, the type's scope and the `numbering` function.
const NativeFunc& counter_constructor();
void counter_type_scope(Scope& scope);
const NativeFunc& numbering_native();

// A function, type or symbol that is an element function; else "expected element".
HintedResult<const Element*> cast_element_func(Value value);

} // namespace glyve
