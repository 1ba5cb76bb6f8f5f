#include "glyve-syntax/src/package.hpp"

namespace glyve {

std::string package_version_display(const PackageVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

std::string package_spec_display(const PackageSpec& spec) {
    std::string out = "@";
    out += spec.namespace_.view();
    out += "/";
    out += spec.name.view();
    out += ":";
    out += package_version_display(spec.version);
    return out;
}

} // namespace glyve
