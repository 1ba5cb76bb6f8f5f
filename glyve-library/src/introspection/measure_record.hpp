#pragma once
// `MeasureIntrospection`: the record a measured element leaves when it
// borrows the location of its closest match in the document (locator.hpp).
// When the document does not converge, the lookup is asked again of the
// introspectors of every run; when run 5 and the final one give different
// locations (by the hash of the optional answer), the measurement is
// reported at the measuring call, with a hint at the element when its span
// is known.

#include <optional>

#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/introspection/introspect.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

class MeasureIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x6d656173'75726564ULL, 0x6d65'0002'0000'0008ULL};

    MeasureIntrospection(Hash128 key, Location base, Span measure_span, Span elem_span) noexcept
        : key_(key), base_(base), measure_span_(measure_span), elem_span_(elem_span) {}

    Hash128 key() const noexcept { return key_; }
    Location base() const noexcept { return base_; }
    Span measure_span() const noexcept { return measure_span_; }
    Span elem_span() const noexcept { return elem_span_; }

    // The key as 32 hexadecimal digits, as the records print 128-bit values.
    void debug(DebugFormatter& f) const override;
    Hash128 kind_id() const noexcept override { return kKindId; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    // Key, base, measuring span, element span.
    void hash_fields(Sip13Hasher128& h) const override;

private:
    Hash128 key_;
    Location base_;
    Span measure_span_;
    Span elem_span_;
};

// The report: none when runs 5 and final find the same location.
std::optional<SourceDiagnostic> measure_introspection_report(const MeasureIntrospection& record,
                                                             const RunIntrospectors& runs);

} // namespace glyve
