#pragma once
// `QueryIntrospection`: the log record of one element query (the `query`
// function, the automatic indentation of outline entries, the entry
// collection of outlines). `tracked_introspector_query` runs the query and
// logs the record in one step, so no caller can forget either half.
//
// When a document does not converge, the record asks its query again of the
// six introspectors (run 1 to run 5, final) and compares the answers of run
// 5 and final by their 128-bit list hashes; earlier runs may differ freely.
// The report says "number of {}" when the two answers have different
// lengths and "query for {}" when only the elements differ.

#include <array>
#include <optional>

#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"

namespace glyve {

struct Engine;

// The `query` function's read: the matches of a selector.
class QueryIntrospection final : public SelectorIntrospection {
public:
    static constexpr Hash128 kKindId{0x71756572'79616c6cULL, 0x7175'0002'0000'0007ULL};
    QueryIntrospection(Selector selector, Span span) noexcept : SelectorIntrospection(std::move(selector), span) {}

    Hash128 kind_id() const noexcept override { return kKindId; }
    void debug(DebugFormatter& f) const override;
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
};

// The answers of the six introspectors, in run order.
using QueryObservations = std::array<ElementList, 6>;

// The record's matches on the engine's introspector (recorded when a
// memoised call is), then one shared copy of the record appended to the
// sink's log (recorded too, so a cached call replays it).
ElementList tracked_introspector_query(Engine& engine, const QueryIntrospection& record);

// The record's query against every run; none when the last two answers
// agree, else the report.
std::optional<SourceDiagnostic> query_introspection_check(const QueryIntrospection& record,
                                                          const RunIntrospectors& runs);
// Whether the answers of run 5 and final are equal by their list hashes.
bool query_last_results_equal(const QueryObservations& observations);
// "number of {} did not stabilize" or "query for {} did not stabilize", with
// the observed counts.
SourceDiagnostic report_query_nonconvergence(const QueryIntrospection& record, const QueryObservations& observations);

} // namespace glyve
