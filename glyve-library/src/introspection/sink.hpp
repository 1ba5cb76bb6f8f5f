#pragma once
// `Sink`: the side results of one compilation pass. Warnings (each at most
// once), delayed errors, the values seen at the traced span (at most ten) and
// the log of introspection records the convergence test reads. A sink is
// owned by whoever runs the pass and written by one thread at a time;
// parallel page runs fill sinks of their own, merged with `sink_extend` in
// page-run order.
//
// Warnings are de-duplicated by SipHash-1-3 (128-bit, zero key) of the span
// and the message text (its bytes and 0xFF); hints, detail and trace are not
// part of the key, so the first of two warnings keeps its hints.
//
// Inside memoised code the sink is reached through a `TrackedSink`, which
// performs each operation and records it for replay (sink_call.hpp).

#include <optional>
#include <unordered_set>
#include <utility>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/introspection/introspect.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

inline constexpr std::size_t kMaxTracedValues = 10;

struct TracedValue {
    Value value;
    std::optional<Styles> styles;
};

class Sink {
public:
    CowVec<IntrospectPtr> introspections;
    Diagnostics delayed;
    Diagnostics warnings;
    std::unordered_set<Hash128, Hash128Hasher> warning_hashes;
    CowVec<TracedValue> values;
};

using TrackedSink = TrackedMut<Sink>;

// The de-duplication key of a warning: its span, then its message.
Hash128 warning_key(const SourceDiagnostic& warning);

// The plain operations, in the order of their recorded numbers (0-5).
void introspection_log_push(Sink& sink, IntrospectPtr record);
void sink_delay_error(Sink& sink, SourceDiagnostic error);
void sink_delay(Sink& sink, Diagnostics errors);
// Adds the warning unless one with the same key is already there.
void sink_warn(Sink& sink, SourceDiagnostic warning);
// Keeps the pair while fewer than ten are held.
void sink_trace_value(Sink& sink, Value value, std::optional<Styles> styles);
// Merges another sink's four lists: records and delayed errors appended,
// warnings through `sink_warn`, traced values up to the cap.
void sink_extend(Sink& sink, CowVec<IntrospectPtr> introspections, Diagnostics delayed, Diagnostics warnings,
                 CowVec<TracedValue> values);
inline void sink_extend(Sink& sink, Sink other) {
    sink_extend(sink, std::move(other.introspections), std::move(other.delayed), std::move(other.warnings),
                std::move(other.values));
}

// The warnings in recording order; the rest of the sink is dropped. How a
// finished compilation hands its warnings on.
Diagnostics sink_into_warnings(Sink&& sink);

} // namespace glyve
