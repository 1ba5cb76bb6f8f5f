/*
 * Checks prefix tests, name limits, selector scores and the clearing of scope stacks through the
 * public functions. Every name goes through the real atom table, so the tests compare scopes with
 * each other and do not rely on particular atom numbers.
 */
#include "glyve-highlight/src/scope.hpp"

#include <gtest/gtest.h>

namespace glyve::hl {
namespace {

// Dereferences without a check, so it is only for names that `scope_new` accepts.
Scope sc(std::string_view s) { return *scope_new(s); }

// "str" against "string.quoted" shows that atoms compare as whole numbers, not as text. The cases
// with five and six atoms reach into the second word.
TEST(Scope, PrefixIsByWholeAtoms) {
    struct Case {
        const char* a;
        const char* b;
        bool prefix;
    } cases[] = {
        {"string", "string.quoted.double", true},
        {"string.quoted", "string.quoted.double", true},
        {"string.quoted.double", "string.quoted", false},
        {"str", "string.quoted", false},
        {"a.b.c.d.e", "a.b.c.d.e.f.g.h", true},
        {"a.b.c.d.e.x", "a.b.c.d.e.f.g.h", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sc(c.a).is_prefix_of(sc(c.b)), c.prefix) << c.a << " / " << c.b;
}

TEST(Scope, NamesRoundTripAndLimitsHold) {
    EXPECT_EQ(scope_name(sc("meta.mapping.key.json")), "meta.mapping.key.json");
    EXPECT_EQ(sc("a.b.c.d.e.f.g.h").len(), 8u);
    EXPECT_FALSE(scope_new("a.b.c.d.e.f.g.h.i"));
    EXPECT_FALSE(scope_new("a..b"));
    EXPECT_FALSE(scope_new(""));
}

// On this stack `plain` scores 1 * 8 = 8, `alt` 2 * 8 = 16, and `deep` 4 + 4 * 8 = 36.
TEST(Selector, ScoresFavourDepthAndSpecificity) {
    const std::vector<Scope> stack = {sc("meta.mapping.key.json"), sc("string.quoted.double.json")};
    const Selector plain = *selector_parse("string");
    const Selector deep = *selector_parse("meta.mapping.key.json string.quoted.double.json");
    const Selector other = *selector_parse("meta.mapping.value.json string");
    const Selector alt = *selector_parse("comment, string.quoted");
    const Selector excluded = *selector_parse("string - meta.mapping.key");
    ASSERT_TRUE(plain.score(stack));
    ASSERT_TRUE(deep.score(stack));
    EXPECT_GT(*deep.score(stack), *plain.score(stack));
    EXPECT_FALSE(other.score(stack));
    EXPECT_GT(*alt.score(stack), *plain.score(stack));
    EXPECT_FALSE(excluded.score(stack));
    std::string why;
    EXPECT_FALSE(selector_parse("a.b.c.d.e.f.g.h.i", &why));
    EXPECT_NE(why.find("a.b.c.d.e.f.g.h.i"), std::string::npos);
}

// The second clear takes "a" after the first took "b", so the restores must run in reverse to
// rebuild a, b.
TEST(ScopeStack, ClearAndRestore) {
    ScopeStack s;
    s.push(sc("a"));
    s.push(sc("b"));
    s.clear(1);
    ASSERT_EQ(s.scopes().size(), 1u);
    s.clear(std::nullopt);
    EXPECT_TRUE(s.scopes().empty());
    s.restore();
    s.restore();
    ASSERT_EQ(s.scopes().size(), 2u);
    EXPECT_EQ(s.scopes()[1], sc("b"));
}

} // namespace
} // namespace glyve::hl
