#pragma once
// The label lookup every engine caller shares (references, footnotes,
// links): the one element carrying a label, asked of the tracked
// introspector (operation 3, recorded with its answer's hash) and logged as
// a `QueryLabelIntrospection` whatever the answer, so that a label whose
// element moves from run to run is reported when the document does not
// converge.

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/introspection/introspect.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct Engine;

// The element with the label, or "label `<x>` does not exist in the
// document" / "label `<x>` occurs multiple times in the document".
Result<Content, Str> introspect_query_label(Engine& engine, Label label, Span span);

class QueryLabelIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x71756572'796c6162ULL, 0x656c'0009'0000'0006ULL};
    QueryLabelIntrospection(Label label, Span span) noexcept : label_(label), span_(span) {}
    Label label() const noexcept { return label_; }
    Span span() const noexcept { return span_; }

    Hash128 kind_id() const noexcept override { return kKindId; }
    void debug(DebugFormatter& f) const override;
    // Asks every run again; settled when runs 5 and final found the same
    // element (or failed alike), else the unique-query report.
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    Label label_;
    Span span_;
};

} // namespace glyve
