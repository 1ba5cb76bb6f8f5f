/*
 * Checks how a symbol picks one variant from its list, how it lists the variants still reachable,
 * and how a modifier set is searched. Records are filled in by hand and turned into symbols, with
 * the lists as static arrays because a span does not own its entries. Selection and repr both
 * start from the variants that carry the modifiers already applied.
 */
#include "glyve-library/src/foundations/symbol.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {
namespace {

// A symbol with `applied` modifiers over a static list.
Symbol applied(std::span<const StaticSymbolVariant> list, std::string_view modifiers) {
    auto record = make_counted<SymbolRecord>();
    record->static_list = list;
    record->modifiers = Str(modifiers);
    return Symbol::modified(std::move(record));
}

// Variants lacking an applied modifier drop out; of the rest the most matching parts win, then the
// fewest parts in total. With "double.long" on kDouble both entries match twice, and B wins with 2
// parts against 3, although it names them in the other order.
TEST(SymbolSelect, FewestModifiersThenBestMatch) {
    static const StaticSymbolVariant kArrows[] = {{"", "\u2192"}, {"long", "\u27f6"}, {"double", "\u21d2"}};
    static const StaticSymbolVariant kLong[] = {{"long", "A"}, {"long.double", "B"}, {"double.long", "C"}};
    static const StaticSymbolVariant kDouble[] = {{"long.double", "B"}, {"double.long.bar", "D"}};
    static const StaticSymbolVariant kRepeat[] = {{"a.b", "X"}, {"a.a", "Y"}};
    static const StaticSymbolVariant kTie[] = {{"b.a", "P"}, {"a.c", "Q"}, {"a", "R"}};
    struct Row {
        Symbol symbol;
        const char* expected;
    };
    const Row rows[] = {
        {Symbol::single("x"), "x"},
        {Symbol::complex(kArrows), "\u2192"},
        {applied(kArrows, ""), "\u2192"},
        {applied(kArrows, "long"), "\u27f6"},
        {applied(kLong, "long"), "A"},
        {applied(kDouble, "double.long"), "B"},
        // "a" twice in Y's set: matching 2 beats X's 1.
        {applied(kRepeat, "a"), "Y"},
        // Equal matching and totals keep the earlier; a smaller total wins.
        {applied(kTie, "a"), "R"},
        {applied(std::span(kTie, 2), "a"), "P"},
    };
    for (const Row& r : rows) EXPECT_EQ(symbol_select_variant(r.symbol), r.expected);
}

// No entry carries "long", so selection throws instead of falling back on the unmodified entry.
TEST(SymbolSelect, NoVariantForTheModifiersIsAFault) {
    static const StaticSymbolVariant kList[] = {{"", "a"}};
    EXPECT_THROW((void)symbol_select_variant(applied(kList, "long")), EngineFault);
}

// With "l" applied, z drops out. x has no modifier left over and prints bare, while y still needs
// "r" and prints as a pair.
TEST(SymbolVariantReprs, ReachableVariantsWithTheirRemainingModifiers) {
    static const StaticSymbolVariant kList[] = {{"l", "x"}, {"l.r", "y"}, {"r", "z"}};
    const CowVec<Str> reprs = symbol_variant_reprs(applied(kList, "l"));
    ASSERT_EQ(reprs.size(), 2u);
    EXPECT_EQ(reprs[0].view(), "\"x\"");
    EXPECT_EQ(reprs[1].view(), "(\"r\", \"y\")");
    EXPECT_EQ(symbol_variant_reprs(Symbol::complex(kList)).size(), 3u);
    EXPECT_EQ(repr_value(Value(applied(kList, "l"))).view(), "symbol(\"x\", (\"r\", \"y\"))");
    EXPECT_EQ(repr_value(Value(applied(kList, "l.r"))).view(), "symbol(\"y\")");
}

TEST(ModifierSet, ContainsWholeParts) {
    EXPECT_TRUE(modifier_set_contains("a.b", "b"));
    EXPECT_TRUE(modifier_set_contains("a", "a"));
    EXPECT_FALSE(modifier_set_contains("ab", "a"));
    EXPECT_FALSE(modifier_set_contains("", ""));
    EXPECT_FALSE(modifier_set_contains("a.b", "a.b"));
}

// The unmodified entry stands second here, so finding it shows that selection goes by modifiers
// and not by position.
TEST(SymbolVariants, OwnedListsReadLikeStaticOnes) {
    auto record = make_counted<SymbolRecord>();
    record->owned = true;
    record->owned_list.push_back(SymbolVariant{Str("long"), Str("\u27f6"), Str("old")});
    record->owned_list.push_back(SymbolVariant{Str(""), Str("\u2192"), std::nullopt});
    const Symbol s = Symbol::modified(std::move(record));
    const SymbolVariants v(s);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].deprecation, std::optional<std::string_view>("old"));
    EXPECT_EQ(symbol_select_variant(s), "\u2192");
}

} // namespace
} // namespace glyve
