#pragma once
// A package version is named by a specification: namespace, name and a
// three-part version. Files of a package carry it in their file id; files of
// the project itself carry none. Reading one from text, version bounds and
// manifests live with the manifest code.

#include <cstdint>
#include <string>

#include "glyve-utils/src/hash.hpp"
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

// "{}.{}.{}", plain decimal components.
std::string package_version_display(const PackageVersion& version);
// "@{}/{}:{}" with namespace, name and version.
std::string package_spec_display(const PackageSpec& spec);

} // namespace glyve
