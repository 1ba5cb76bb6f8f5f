#pragma once
// `Introspect`: the contract of an introspection record, the log entry a
// layout-dependent read (a page, a position, a unique query, a counter or
// state read) leaves in the sink, so that the compile driver can repeat the
// read against the introspectors of every pass and report a read that did
// not settle.
//
// A record is immutable once made and shared by an atomic count; the
// virtual table is its kind's operation table. Kinds pick a 128-bit
// identity of their own; two records are equal only when their kinds and
// their fields are, and they hash as 64 bits of the kind identity followed
// by their fields in declaration order.

#include <array>
#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

class DebugFormatter;
class Introspector;
class World;

// The introspectors a report compares: the empty one of run 1, those built
// by runs 1 to 4, and the one built by run 5 ("final").
using RunIntrospectors = std::array<Tracked<Introspector>, 6>;

class Introspect : public Counted {
public:
    virtual ~Introspect() = default;

    // 1: the kind's name, then its fields in parentheses.
    virtual void debug(DebugFormatter& f) const = 0;
    // 2: the constant identity of the kind.
    virtual Hash128 kind_id() const noexcept = 0;
    // 3: none when the read settled, else the warning that shows each run's value.
    virtual std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const = 0;
    // 4: same kind and equal fields.
    virtual bool eq(const Introspect& other) const = 0;
    // 5: the fields, in declaration order (after the kind; see `introspect_hash`).
    virtual void hash_fields(Sip13Hasher128& h) const = 0;
};

using IntrospectPtr = IntrusivePtr<const Introspect>;

// 64 bits of the kind identity, then the fields.
inline void introspect_hash(const Introspect& record, Sip13Hasher128& h) {
    h.write_u64(record.kind_id().lo);
    record.hash_fields(h);
}

} // namespace glyve
