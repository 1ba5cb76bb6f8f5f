#pragma once
// Two introspection records of the HTML target: which anchor the link
// destination at a location was given (`LinkAnchorIntrospection`, logged by
// the link rule each time it resolves a link to a location), and which
// output document holds a location (`PathIntrospection`, for output made of
// several documents; nothing logs it yet).
//
// When a document does not converge, each record asks its question again of
// the introspectors of every run; when the answers of run 5 and of the final
// introspector differ (compared by the hash of the answer) it returns a
// warning that lists all six answers. Earlier runs may differ freely.

#include <optional>

#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/introspection/introspect.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

// The fields both records hold: 32 bytes, 16-byte aligned.
struct alignas(16) IntrospectionSite {
    Location location;
    Span span;
    friend bool operator==(const IntrospectionSite&, const IntrospectionSite&) = default;
};
static_assert(sizeof(IntrospectionSite) == 32 && alignof(IntrospectionSite) == 16);

class LinkAnchorIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x6c696e6b'616e6368ULL, 0x6f72'0001'0000'0001ULL};

    explicit LinkAnchorIntrospection(IntrospectionSite site) noexcept : site_(site) {}
    const IntrospectionSite& site() const noexcept { return site_; }

    void debug(DebugFormatter& f) const override;
    Hash128 kind_id() const noexcept override { return kKindId; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    IntrospectionSite site_;
};

class PathIntrospection final : public Introspect {
public:
    static constexpr Hash128 kKindId{0x646f6370'61746800ULL, 0x0000'0001'0000'0002ULL};

    explicit PathIntrospection(IntrospectionSite site) noexcept : site_(site) {}
    const IntrospectionSite& site() const noexcept { return site_; }

    void debug(DebugFormatter& f) const override;
    Hash128 kind_id() const noexcept override { return kKindId; }
    std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override;
    bool eq(const Introspect& other) const override;
    void hash_fields(Sip13Hasher128& h) const override;

private:
    IntrospectionSite site_;
};

// The fixed-key 128-bit hash runs are compared by: the presence flag, then
// the text's bytes and 0xFF.
Hash128 optional_answer_hash(const std::optional<Str>& answer) noexcept;

} // namespace glyve
