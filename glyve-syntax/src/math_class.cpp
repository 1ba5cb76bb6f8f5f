#include "glyve-syntax/src/math_class.hpp"

#include <algorithm>
#include <iterator>

namespace glyve {

namespace {

struct MathClassEntry {
    char32_t point;
    MathClass cls;
};

constexpr MathClassEntry kMathClassTable[] = {
#include "glyve-syntax/src/math_class_table.inc"
};

static_assert(std::size(kMathClassTable) == 2736, "the table holds every code point of the data file");

std::optional<MathClass> table_lookup(char32_t c) noexcept {
    const auto* it = std::lower_bound(std::begin(kMathClassTable), std::end(kMathClassTable), c,
                                      [](const MathClassEntry& e, char32_t x) { return e.point < x; });
    if (it == std::end(kMathClassTable) || it->point != c) return std::nullopt;
    return it->cls;
}

} // namespace

std::optional<MathClass> math_class(char32_t c) noexcept {
    // Corrections to the data: the full stop and slash are ordinary atoms in
    // formulas, the colon relates, and a few symbols the data classes as
    // relations are delimiters or operators in practice.
    switch (c) {
    case U'.':
    case U'/':
    case 0x22a5:
    case 0x22ee:
    case 0x22ef:
    case 0x22f0:
    case 0x22f1: return MathClass::Normal;
    case U':': return MathClass::Relation;
    case 0x060c: return MathClass::Punctuation;
    case 0x214b:
    case 0x27c7: return MathClass::Binary;
    case 0x23b0:
    case 0x27c5: return MathClass::Opening;
    case 0x23b1:
    case 0x27c6: return MathClass::Closing;
    default: return table_lookup(c);
    }
}

std::optional<MathClass> math_class_table_lookup_for_testing(char32_t c) noexcept { return table_lookup(c); }
std::size_t math_class_table_size_for_testing() noexcept { return std::size(kMathClassTable); }

} // namespace glyve
