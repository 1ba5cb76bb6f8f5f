#include "glyve-library/src/foundations/version.hpp"

#include <algorithm>

namespace glyve {

void Version::set(std::size_t index, uint32_t component) {
    while (components_.size() <= index) components_.push_back(0);
    components_.make_mut()[index] = component;
}

std::strong_ordering Version::compare(const Version& a, const Version& b) noexcept {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (auto c = a.at(i) <=> b.at(i); c != 0) return c;
    }
    return std::strong_ordering::equal;
}

std::string version_display(const Version& version) {
    std::string out;
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i != 0) out += '.';
        out += std::to_string(version.components()[i]);
    }
    return out;
}

} // namespace glyve
