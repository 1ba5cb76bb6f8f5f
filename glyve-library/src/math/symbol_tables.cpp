/*
 * Compiles the included symbol rows into constant tables and returns them as spans. Each constexpr
 * helper fills one kind of row and leaves the fields of the other kinds at their defaults. Helpers
 * and aliases stand before the include so that its text can use them.
 */
#include "glyve-library/src/math/symbol_tables.hpp"

namespace glyve {

namespace {

using V = StaticSymbolVariant;
using E = SymbolTableEntry;
using K = SymbolEntryKind;

constexpr E single(std::string_view name, std::string_view text, const char* deprecation = nullptr) {
    return E{.name = name, .kind = K::Single, .text = text, .deprecation = deprecation};
}
// N comes from the array itself, so the length can't drift from the list; the row only points at
// it.
template <std::size_t N>
constexpr E variants(std::string_view name, const V (&list)[N]) {
    return E{.name = name, .kind = K::Variants, .variants = std::span<const V>(list, N)};
}
template <std::size_t N>
constexpr E nested_module(std::string_view name, const E (&table)[N]) {
    return E{.name = name, .kind = K::Module, .nested = table, .nested_count = N};
}

#include "glyve-library/src/math/symbol_tables.inc"

constexpr E kModules[] = {nested_module("emoji", kEmoji), nested_module("sym", kSym)};

} // namespace

std::span<const SymbolTableEntry> symbol_modules_table() noexcept { return kModules; }
std::span<const SymbolTableEntry> sym_table() noexcept { return kSym; }
std::span<const SymbolTableEntry> emoji_table() noexcept { return kEmoji; }

} // namespace glyve
