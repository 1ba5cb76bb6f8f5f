/*
 * Prints, compares and hashes the record of a measurement's location lookup, and builds the
 * warning for one that was still changing at the end. Comparison and hashing cover the same four
 * fields, so equal records feed the hasher alike. `diagnose` passes the record to the free
 * function, which repeats the lookup per run and keeps nothing between calls.
 */
#include "glyve-library/src/introspection/measure_record.hpp"

#include <array>
#include <cstdio>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/introspection/introspector.hpp"

namespace glyve {

void MeasureIntrospection::debug(DebugFormatter& f) const {
    // The longest text is 154 characters, with both spans at 20 digits, so it fits with its
    // terminator.
    char buf[160];
    std::snprintf(buf, sizeof buf, "MeasureIntrospection(%016llx%016llx, Location(%016llx%016llx), Span(%llu), Span(%llu))",
                  static_cast<unsigned long long>(key_.hi), static_cast<unsigned long long>(key_.lo),
                  static_cast<unsigned long long>(base_.hi), static_cast<unsigned long long>(base_.lo),
                  static_cast<unsigned long long>(measure_span_.raw()),
                  static_cast<unsigned long long>(elem_span_.raw()));
    f.write(buf);
}

bool MeasureIntrospection::eq(const Introspect& other) const {
    // The kind must match before the cast below, which checks nothing itself.
    if (other.kind_id() != kKindId) return false;
    const auto& o = static_cast<const MeasureIntrospection&>(other);
    return o.key_ == key_ && o.base_ == base_ && o.measure_span_ == measure_span_ && o.elem_span_ == elem_span_;
}

void MeasureIntrospection::hash_fields(Sip13Hasher128& h) const {
    h.write_hash128(key_);
    h.write_u64(base_.lo);
    h.write_u64(base_.hi);
    measure_span_.hash(h);
    elem_span_.hash(h);
}

std::optional<SourceDiagnostic> MeasureIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    return measure_introspection_report(*this, runs);
}

std::optional<SourceDiagnostic> measure_introspection_report(const MeasureIntrospection& record,
                                                             const RunIntrospectors& runs) {
    // Indexes 4 and 5 are compared below, so `runs` must hold exactly six introspectors.
    std::array<Hash128, 6> answers;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        answers[i] = optional_location_answer_hash(tracked_resolve_keyed_near(runs[i], record.key(), record.base()));
    }
    // Earlier changes don't count: A, B, A, B, C, C passes, while A, A, A, A, A, B warns.
    if (answers[4] == answers[5]) return std::nullopt;
    SourceDiagnostic warning =
        SourceDiagnostic::warning(record.measure_span(), Str("a measured element did not stabilize"));
    warning.hints.push_back(
        Hint{Span::detached(), SpanDetail::none(),
             Str("measurement tries to resolve introspections by finding the closest matching elements in the real "
                 "document")});
    if (!record.elem_span().is_detached()) {
        warning.hints.push_back(Hint{record.elem_span(), SpanDetail::none(),
                                     Str("the closest match for this element did not stabilize")});
    }
    return warning;
}

} // namespace glyve
