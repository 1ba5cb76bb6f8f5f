/*
 * Looks up the element carrying a label and implements the record that repeats this lookup for a
 * report. Diagnosis wraps the label in a selector for the shared unique-read report, and the
 * reader passed along takes the label out again, so both paths ask the introspector the same
 * question.
 */
#include "glyve-library/src/introspection/query_label.hpp"

#include <cstdio>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

Result<Content, Str> introspect_query_label(Engine& engine, Label label, Span span) {
    Result<Content, Str> found = tracked_query_label(engine.introspector, label);
    memo::tracked_sink_call(engine.sink, memo::SinkCall::push(make_counted<QueryLabelIntrospection>(label, span)));
    return found;
}

void QueryLabelIntrospection::debug(DebugFormatter& f) const {
    // The longest text is 26 characters, "Span(" plus 20 digits plus ")", so 40 bytes also leave
    // room for the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "Span(%llu)", static_cast<unsigned long long>(span_.raw()));
    f.write("QueryLabelIntrospection(" + repr_label(label_).to_string() + ", " + buf + ")");
}

bool QueryLabelIntrospection::eq(const Introspect& other) const {
    // The kind is compared first because the static_cast below is valid only for a record of this
    // class.
    if (other.kind_id() != kKindId) return false;
    const auto& o = static_cast<const QueryLabelIntrospection&>(other);
    return o.label_ == label_ && o.span_ == span_;
}

// Feeds the same two fields that eq compares, so equal records hash alike.
void QueryLabelIntrospection::hash_fields(Sip13Hasher128& h) const {
    h.write_u64(label_.raw());
    span_.hash(h);
}

std::optional<SourceDiagnostic> QueryLabelIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    // The plain introspector call: a report's reads leave no records.
    const auto read = [](Tracked<Introspector> introspector, const Selector& selector) {
        return tracked_query_label(introspector, selector.lbl());
    };
    return unique_read_report(Selector::label(label_), span_, runs, read);
}

} // namespace glyve
