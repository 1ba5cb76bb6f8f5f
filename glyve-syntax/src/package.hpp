#pragma once
// A package version is named by a specification: namespace, name and a
// three-part version, written "@lab/example:0.1.0". Files of a package carry
// it in their file id; files of the project itself carry none. A package may
// demand a lowest engine version, a `VersionBound` of one to three
// components. The manifest that describes a package is in manifest.hpp.
//
// Reading a specification, a version or a bound from text fails with a
// message (no span: the caller attaches it where the text came from); the
// steps run in order, so the first bad part is the one reported.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct PackageVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;

    friend bool operator==(const PackageVersion&, const PackageVersion&) = default;
    void hash(Sip13Hasher128& h) const noexcept {
        h.write_u32(major);
        h.write_u32(minor);
        h.write_u32(patch);
    }
};

struct PackageSpec {
    Str namespace_; // `namespace` is a keyword of C++
    Str name;
    PackageVersion version;

    friend bool operator==(const PackageSpec&, const PackageSpec&) = default;
    void hash(Sip13Hasher128& h) const noexcept {
        namespace_.hash(h);
        name.hash(h);
        version.hash(h);
    }
};

// The lowest version a bound admits; missing components admit any value.
struct VersionBound {
    uint32_t major = 0;
    std::optional<uint32_t> minor;
    std::optional<uint32_t> patch; // only with a minor

    friend bool operator==(const VersionBound&, const VersionBound&) = default;
};

// "{}.{}.{}", plain decimal components.
std::string package_version_display(const PackageVersion& version);
// "@{}/{}:{}" with namespace, name and version.
std::string package_spec_display(const PackageSpec& spec);
// The major, then ".minor" and ".patch" when present: "0", "0.15", "0.15.1".
std::string version_bound_display(const VersionBound& bound);

// "@{namespace}/{name}:{version}"; namespace and name are identifiers.
Result<PackageSpec, Str> package_spec_from_str(std::string_view text);
// Exactly three dot-separated decimal components; "+1.02.003" reads 1.2.3.
Result<PackageVersion, Str> package_version_from_str(std::string_view text);
// One to three components, "0", "0.15", "0.15.1".
Result<VersionBound, Str> version_bound_from_str(std::string_view text);

// The pieces of a text split at every "."; a trailing empty piece counts,
// and the empty text is one empty piece.
class VersionPieces {
public:
    explicit VersionPieces(std::string_view text) noexcept : rest_(text) {}
    std::optional<std::string_view> next() noexcept;

private:
    std::optional<std::string_view> rest_;
};

// Reads the next piece as the component `kind` ("major", "minor", "patch").
Result<uint32_t, Str> package_version_component(VersionPieces& pieces, std::string_view kind);

// Whether `version` is at least `bound`, ignoring the components the bound
// leaves out.
bool version_at_least(const PackageVersion& version, const VersionBound& bound) noexcept;

} // namespace glyve
