/*
 * Collects the side results of a pass in a Sink and merges one sink's lists into another. Records
 * and delayed errors are appended as they come, while warnings go through sink_warn even in a
 * merge, so that the warning list and its set of hashes stay in step.
 */
#include "glyve-library/src/introspection/sink.hpp"

#include <algorithm>
#include <utility>

namespace glyve {

Hash128 warning_key(const SourceDiagnostic& warning) {
    Sip13Hasher128 h;
    h.write_u64(warning.span.raw());
    h.write_str(warning.message.view());
    return h.finish128();
}

void introspection_log_push(Sink& sink, IntrospectPtr record) { sink.introspections.push_back(std::move(record)); }

void sink_delay_error(Sink& sink, SourceDiagnostic error) { sink.delayed.push_back(std::move(error)); }

void sink_delay(Sink& sink, Diagnostics errors) { diagnostics_extend(sink.delayed, std::move(errors)); }

void sink_warn(Sink& sink, SourceDiagnostic warning) {
    // The insert tests and records the key in one step, so a repeat returns before the list is
    // touched.
    if (!sink.warning_hashes.insert(warning_key(warning)).second) return;
    sink.warnings.push_back(std::move(warning));
}

void sink_trace_value(Sink& sink, Value value, std::optional<Styles> styles) {
    if (sink.values.size() >= kMaxTracedValues) return;
    sink.values.push_back(TracedValue{std::move(value), std::move(styles)});
}

Diagnostics sink_into_warnings(Sink&& sink) {
    Sink dropped = std::move(sink);
    return std::move(dropped.warnings);
}

namespace {

// Appends every item, moved when the incoming list was not shared.
template <class T>
void append_all(CowVec<T>& into, CowVec<T> more, std::size_t limit = SIZE_MAX) {
    const std::size_t n = std::min(more.size(), limit);
    if (n == 0) return;
    // Taking over the whole list is right only when nothing is cut off by the limit; otherwise the
    // surplus items would come along.
    if (into.empty() && n == more.size()) {
        into = std::move(more);
        return;
    }
    into.reserve(into.size() + n);
    if (more.is_unique()) {
        std::span<T> items = more.make_mut();
        for (std::size_t i = 0; i < n; ++i) into.push_back(std::move(items[i]));
    } else {
        for (std::size_t i = 0; i < n; ++i) into.push_back(more[i]);
    }
}

} // namespace

void sink_extend(Sink& sink, CowVec<IntrospectPtr> introspections, Diagnostics delayed, Diagnostics warnings,
                 CowVec<TracedValue> values) {
    append_all(sink.introspections, std::move(introspections));
    append_all(sink.delayed, std::move(delayed));
    if (warnings.is_unique()) {
        for (SourceDiagnostic& w : warnings.make_mut()) sink_warn(sink, std::move(w));
    } else {
        for (const SourceDiagnostic& w : warnings) sink_warn(sink, w);
    }
    // With 8 values held the room is 10 - 8 = 2, so two of five incoming values are taken. The
    // comparison keeps the unsigned subtraction from wrapping around when the list is already at
    // or over the cap.
    const std::size_t room = sink.values.size() < kMaxTracedValues ? kMaxTracedValues - sink.values.size() : 0;
    append_all(sink.values, std::move(values), room);
}

} // namespace glyve
