/*
 * Runs an element query with its log entry, and repeats the query over the runs when a record is
 * diagnosed. The check collects one answer list per run, stops if the last two agree, and
 * otherwise passes those same lists to the report builder. The counts shown therefore come from
 * the answers that were compared.
 */
#include "glyve-library/src/introspection/query.hpp"

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/queries.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

void QueryIntrospection::debug(DebugFormatter& f) const { debug_as(f, "QueryIntrospection"); }

std::optional<SourceDiagnostic> QueryIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    return query_introspection_check(*this, runs);
}

ElementList tracked_introspector_query(Engine& engine, const QueryIntrospection& record) {
    ElementList found = tracked_query_forward(engine.introspector, record.selector());
    memo::tracked_sink_call(engine.sink, memo::SinkCall::push(make_counted<const QueryIntrospection>(record)));
    return found;
}

// A query writes nothing to a sink, so the runs are asked directly: an
// engine with a fresh sink around each would only be thrown away.
std::optional<SourceDiagnostic> query_introspection_check(const QueryIntrospection& record,
                                                          const RunIntrospectors& runs) {
    QueryObservations observations;
    // The observations have six slots filled by run index, so runs may hold at most six
    // introspectors.
    for (std::size_t i = 0; i < runs.size(); ++i) observations[i] = tracked_query_forward(runs[i], record.selector());
    if (query_last_results_equal(observations)) return std::nullopt;
    return report_query_nonconvergence(record, observations);
}

bool query_last_results_equal(const QueryObservations& observations) {
    return element_list_answer_hash(observations[4]) == element_list_answer_hash(observations[5]);
}

SourceDiagnostic report_query_nonconvergence(const QueryIntrospection& record, const QueryObservations& observations) {
    std::array<std::size_t, 6> counts{};
    for (std::size_t i = 0; i < observations.size(); ++i) counts[i] = observations[i].size();
    const std::string description = selector_description(record.selector(), "elements");
    // Counts of 3, 3, 3, 3, 3, 4 give "number of", since slots 4 and 5 differ. With 3 in both, the
    // lists differ in their elements alone and the subject becomes "query for".
    const bool lengths_differ = count_answer_hash(counts[4]) != count_answer_hash(counts[5]);
    const std::string subject = (lengths_differ ? "number of " : "query for ") + description;
    return convergence_observed_report(record.span(), subject, counts);
}

} // namespace glyve
