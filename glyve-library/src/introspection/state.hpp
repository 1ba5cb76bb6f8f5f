#pragma once
// States: values that run through the document. `state.update` makes a
// `StateUpdateElem`, invisible content whose update takes effect where it
// ends up in the laid-out document (layout order, not evaluation order);
// `get`, `at` and `final` read the value at the context's place, at the one
// element a selector names, or after the last update.
//
// All states of one key share their updates; each starts from its own
// initial value. The sequence of values (one more than there are updates)
// is computed once per state by `state_sequence`, memoised on the key, the
// initial value and the library, and validated against the introspector's
// answers. Every read logs a record (`StateAtIntrospection`,
// `StateFinalIntrospection`), also when it fails, so that a state that
// never settles is reported with the value each run saw.

#include <optional>
#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/introspection/introspect.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct Engine;
struct NativeFunc;
class Scope;

struct State {
    Str key;
    Value init;
};

// The markup type "state".
class StateObj final : public DynObj {
public:
    explicit StateObj(State state) noexcept : state_(std::move(state)) {}
    const State& state() const noexcept { return state_; }

    void debug(DebugFormatter& f) const override;
    // "state("key", init)".
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<StateObj>(); }

private:
    State state_;
};

Value state_value(State state);
GLYVE_DECLARE_CAST(State)

// `Set` (variant 0): the state takes the value; `Func` (1): the function
// maps the previous value to the new one.
using StateUpdate = std::variant<Value, Func>;

// "state-update": the key (the one visible field) and the update.
struct StateUpdateElem {
    struct Fields {
        Str key;
        StateUpdate update;
    };
    static const Element kElement;
};

Content state_update_new(Str key, StateUpdate update, Span span);

// The values of the state through the document: the initial value, then
// one per update in document order.
SourceResult<CowVec<Value>> state_sequence(const State& state, Engine& engine);
// The value after the updates up to and including `location`; logs a
// `StateAtIntrospection`.
SourceResult<Value> state_at_location(const State& state, Engine& engine, Location location, Span span);
// The value after every update; logs a `StateFinalIntrospection`.
SourceResult<Value> state_final_value(const State& state, Engine& engine, Span span);

class StateAtIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x73746174'65617400ULL, 0x7374'0002'0000'0005ULL};

    StateAtIntrospection(State state, Location location, Span span) noexcept
        : state_(std::move(state)), location_(location), span_(span) {}

    void debug(DebugFormatter& f) const override;
    Hash128 kind_id() const noexcept override { return kKindId; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    State state_;
    Location location_;
    Span span_;
};

class StateFinalIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x73746174'6566696eULL, 0x7374'0002'0000'0006ULL};

    StateFinalIntrospection(State state, Span span) noexcept : state_(std::move(state)), span_(span) {}

    void debug(DebugFormatter& f) const override;
    Hash128 kind_id() const noexcept override { return kKindId; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    State state_;
    Span span_;
};

// The second hint of a state that did not converge.
inline constexpr std::string_view kStateConvergenceHelp =
    "a state converges only when its final value stops depending on itself; see the Glyve help on states";

// The constructor `state` and the type's scope (`get`, `at`, `final`, `update`).
const NativeFunc& state_constructor();
void state_type_scope(Scope& scope);

} // namespace glyve
