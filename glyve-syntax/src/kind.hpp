#pragma once
// `SyntaxKind`: the kind of a syntax node, one byte. The kinds are listed once,
// in kind.def, which yields the enumeration, the names and the display names
// and keeps every switch over kinds exhaustive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glyve {

enum class SyntaxKind : uint8_t {
#define GLYVE_SYNTAX_KIND(name, display) name,
#include "glyve-syntax/src/kind.def"
#undef GLYVE_SYNTAX_KIND
};

inline constexpr std::size_t kSyntaxKindCount = 0
#define GLYVE_SYNTAX_KIND(name, display) +1
#include "glyve-syntax/src/kind.def"
#undef GLYVE_SYNTAX_KIND
    ;
static_assert(kSyntaxKindCount == 137);

// The display name that messages print ("expected {}, found {}").
std::string_view syntax_kind_name(SyntaxKind kind) noexcept;
// The kind's own name, its debug text ("Markup").
std::string_view syntax_kind_debug_name(SyntaxKind kind) noexcept;
// Debug text of an optional kind: "None" or "Some(Markup)".
std::string syntax_kind_debug(std::optional<SyntaxKind> kind);

constexpr bool is_trivia(SyntaxKind kind) noexcept {
    switch (kind) {
    case SyntaxKind::Shebang:
    case SyntaxKind::LineComment:
    case SyntaxKind::BlockComment:
    case SyntaxKind::Space:
    case SyntaxKind::Parbreak: return true;
    default: return false;
    }
}

constexpr bool is_keyword(SyntaxKind kind) noexcept {
    return kind >= SyntaxKind::Not && kind <= SyntaxKind::As;
}

constexpr bool is_error(SyntaxKind kind) noexcept { return kind == SyntaxKind::Error; }

} // namespace glyve
