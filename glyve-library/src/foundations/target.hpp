#pragma once
// `Target`: the export target of a compilation, one byte. The built-in show
// rules are keyed by it; its names in internal messages are "Paged", "Html"
// and "Bundle".

#include <cstdint>
#include <string_view>

namespace glyve {

enum class Target : uint8_t { Paged = 0, Html = 1, Bundle = 2 };

inline constexpr std::string_view target_debug_name(Target target) noexcept {
    switch (target) {
    case Target::Paged: return "Paged";
    case Target::Html: return "Html";
    case Target::Bundle: return "Bundle";
    }
    return "Paged";
}

} // namespace glyve
