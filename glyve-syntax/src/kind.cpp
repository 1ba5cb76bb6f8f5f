/*
 * Turns a kind into text by indexing two arrays generated from kind.def, the same list that
 * numbers the enumeration, so that entry and value stay in step.
 */
#include "glyve-syntax/src/kind.hpp"

#include <array>

namespace glyve {

namespace {

constexpr std::array<std::string_view, kSyntaxKindCount> kNames = {
#define GLYVE_SYNTAX_KIND(name, display) #name,
#include "glyve-syntax/src/kind.def"
#undef GLYVE_SYNTAX_KIND
};

constexpr std::array<std::string_view, kSyntaxKindCount> kDisplayNames = {
#define GLYVE_SYNTAX_KIND(name, display) display,
#include "glyve-syntax/src/kind.def"
#undef GLYVE_SYNTAX_KIND
};

} // namespace

// The index is not checked, so the value must be below `kSyntaxKindCount`.
std::string_view syntax_kind_name(SyntaxKind kind) noexcept { return kDisplayNames[static_cast<uint8_t>(kind)]; }

std::string_view syntax_kind_debug_name(SyntaxKind kind) noexcept { return kNames[static_cast<uint8_t>(kind)]; }

std::string syntax_kind_debug(std::optional<SyntaxKind> kind) {
    if (!kind) return "None";
    return "Some(" + std::string(syntax_kind_debug_name(*kind)) + ")";
}

} // namespace glyve
