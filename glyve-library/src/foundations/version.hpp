#pragma once
// `Version`: a version number of any number of unsigned 32-bit components,
// in a copy-on-write vector (the empty version allocates nothing). It reads
// as if followed by endless zeros: 0.8 equals 0.8.0, and the empty version
// equals 0. The stored list keeps exactly the components given, so the
// display shows trailing zeros as written.

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Version {
public:
    Version() noexcept = default;
    Version(std::initializer_list<uint32_t> components) : components_(components) {}
    explicit Version(std::span<const uint32_t> components) : components_(components) {}

    std::span<const uint32_t> components() const noexcept { return components_.as_span(); }
    std::size_t size() const noexcept { return components_.size(); }
    // The component at `index`, 0 beyond the given ones.
    uint32_t at(std::size_t index) const noexcept { return index < components_.size() ? components_[index] : 0; }
    uint32_t major() const noexcept { return at(0); }
    uint32_t minor() const noexcept { return at(1); }
    uint32_t patch() const noexcept { return at(2); }

    void push(uint32_t component) { components_.push_back(component); }
    // Sets the component at `index`, filling the gap with zeros.
    void set(std::size_t index, uint32_t component);

    bool shares_storage_with(const Version& other) const noexcept {
        return components_.shares_storage_with(other.components_);
    }

    friend bool operator==(const Version& a, const Version& b) noexcept { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Version& a, const Version& b) noexcept { return compare(a, b); }

private:
    static std::strong_ordering compare(const Version& a, const Version& b) noexcept;
    CowVec<uint32_t> components_;
};

// The components in decimal joined by "."; empty for the empty version.
std::string version_display(const Version& version);

struct NativeFunc;
class Scope;

// `version(..)` and the type's scope: at.
const NativeFunc& version_constructor();
void version_type_scope(Scope& scope);

} // namespace glyve
