#pragma once
// The static symbol tables of the `sym` and `emoji` modules.
//
// A row is a single symbol (its text), a symbol with variants (a static
// variant list, the variant without modifiers first when there is one) or
// a nested module (another table). The data is authored in sym.txt and
// emoji.txt beside this file; glyve-library/tools/symbols_gen.py checks it
// and writes symbol_tables.inc, which symbol_tables.cpp compiles.

#include <cstdint>
#include <span>
#include <string_view>

#include "glyve-library/src/foundations/symbol.hpp"

namespace glyve {

enum class SymbolEntryKind : uint8_t { Single = 0, Variants = 1, Module = 2 };

struct SymbolTableEntry {
    std::string_view name;
    SymbolEntryKind kind = SymbolEntryKind::Single;
    // Kind 0.
    std::string_view text;
    // Kind 1.
    std::span<const StaticSymbolVariant> variants;
    // Kind 2: the nested table (a pointer and a length, since the row type
    // is incomplete here).
    const SymbolTableEntry* nested = nullptr;
    std::size_t nested_count = 0;
    // Null unless using the name warns.
    const char* deprecation = nullptr;

    std::span<const SymbolTableEntry> nested_table() const noexcept { return {nested, nested_count}; }
};

// The two symbol modules, `emoji` then `sym`.
std::span<const SymbolTableEntry> symbol_modules_table() noexcept;
// The top-level rows of `sym` and of `emoji`.
std::span<const SymbolTableEntry> sym_table() noexcept;
std::span<const SymbolTableEntry> emoji_table() noexcept;

} // namespace glyve
