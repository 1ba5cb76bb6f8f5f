#pragma once
// The introspection records of the location reads and of unique queries:
// `PageIntrospection`, `PositionIntrospection`, `PageNumberingIntrospection`
// (a location and the span of the read) and `QueryUniqueIntrospection` (a
// selector and the span). When a document does not converge, each repeats
// its read against the six introspectors (run 1 to run 5, final) and, when
// run 5 and the final one disagree by the hash of their answers, returns a
// warning that lists every run's answer.
//
// `convergence_observed_report` is the shared report of reads that count
// elements (unique, first-match and query reads).

#include <array>
#include <cstddef>
#include <string_view>

#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/records.hpp"

namespace glyve {

GLYVE_SITE_INTROSPECTION(PageIntrospection, 0x0000'0002'0000'0001ULL, 0x6c6f6361'74696f6eULL)
GLYVE_SITE_INTROSPECTION(PositionIntrospection, 0x0000'0002'0000'0002ULL, 0x6c6f6361'74696f6eULL)
GLYVE_SITE_INTROSPECTION(PageNumberingIntrospection, 0x0000'0002'0000'0003ULL, 0x6c6f6361'74696f6eULL)

// The records of reads by selector: a selector and the span of the read.
class SelectorIntrospection : public Introspect {
public:
    SelectorIntrospection(Selector selector, Span span) noexcept : selector_(std::move(selector)), span_(span) {}
    const Selector& selector() const noexcept { return selector_; }
    Span span() const noexcept { return span_; }

    bool eq(const Introspect& other) const final;
    void hash_fields(Sip13Hasher128& h) const final;

protected:
    // "{name}(selector, Span(n))".
    void debug_as(DebugFormatter& f, std::string_view name) const;

    Selector selector_;
    Span span_;
};

class QueryUniqueIntrospection final : public SelectorIntrospection {
public:
    static constexpr Hash128 kKindId{0x71756572'79756e69ULL, 0x7175'0002'0000'0004ULL};
    QueryUniqueIntrospection(Selector selector, Span span) noexcept : SelectorIntrospection(std::move(selector), span) {}

    Hash128 kind_id() const noexcept override { return kKindId; }
    void debug(DebugFormatter& f) const override;
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
};

// "{subject} did not stabilize" at `span`; when counts 4 and 5 differ, the
// hint listing every run's number of elements.
SourceDiagnostic convergence_observed_report(Span span, std::string_view subject,
                                             const std::array<std::size_t, 6>& counts);
// The report of a read that asks for one element (a unique query, a label
// lookup) at `span`: per run, 1 when it found one, 0 when it failed.
SourceDiagnostic report_unique_query_nonconvergence(const Selector& selector, Span span,
                                                    const std::array<bool, 6>& found);
// Such a read asked again of the six runs: none when runs 5 and final
// answered alike (by the answer's hash), else the report above.
using UniqueRead = Result<Content, Str> (*)(Tracked<Introspector> introspector, const Selector& selector);
std::optional<SourceDiagnostic> unique_read_report(const Selector& selector, Span span, const RunIntrospectors& runs,
                                                   UniqueRead read);

} // namespace glyve
