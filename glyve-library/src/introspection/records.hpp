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

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// The site's name and fields as the records' debug forms write them, and its
// hash: the location's two halves, then the span.
void debug_introspection_site(DebugFormatter& f, std::string_view name, const IntrospectionSite& site);
void hash_introspection_site(Sip13Hasher128& h, const IntrospectionSite& site);

// "run 1" to "run 5", then "final".
std::string run_label(std::size_t run);

// The records that hold a site differ only in their kind, their name and the
// question they ask again; equality and hashing are the site's. Records of
// one kind are of one class, so equal kinds make the cast safe.
class SiteIntrospection : public Introspect {
public:
    explicit SiteIntrospection(IntrospectionSite site) noexcept : site_(site) {}
    const IntrospectionSite& site() const noexcept { return site_; }

    bool eq(const Introspect& other) const final;
    void hash_fields(Sip13Hasher128& h) const final;

protected:
    IntrospectionSite site_;
};

// A record kind of its own: its identity, its debug form and its question.
#define GLYVE_SITE_INTROSPECTION(Name, ...)                                                                   \
    class Name final : public SiteIntrospection {                                                             \
    public:                                                                                                   \
        static constexpr Hash128 kKindId{__VA_ARGS__};                                                        \
        using SiteIntrospection::SiteIntrospection;                                                           \
        Hash128 kind_id() const noexcept override { return kKindId; }                                         \
        void debug(DebugFormatter& f) const override;                                                         \
        std::optional<SourceDiagnostic> diagnose(Tracked<World> world, const RunIntrospectors& runs) const override; \
    };

GLYVE_SITE_INTROSPECTION(LinkAnchorIntrospection, 0x6c696e6b'616e6368ULL, 0x6f72'0001'0000'0001ULL)
GLYVE_SITE_INTROSPECTION(PathIntrospection, 0x646f6370'61746800ULL, 0x0000'0001'0000'0002ULL)

// The fixed-key 128-bit hash runs are compared by: the presence flag, then
// the text's bytes and 0xFF.
Hash128 optional_answer_hash(const std::optional<Str>& answer) noexcept;

} // namespace glyve
