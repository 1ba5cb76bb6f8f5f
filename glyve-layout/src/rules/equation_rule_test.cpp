/*
 * Checks which element the equation rule builds and which layouter it hands over. The choice is
 * tried with `block` set on the equation, left unset, and supplied by the style chain.
 */
#include <gtest/gtest.h>

#include "glyve-layout/src/math/equation.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/math/equation_elem.hpp"

namespace glyve::equation_rule_test {
namespace {

// With `block` empty the field counts as unset, and the rule has to ask the styles.
Content equation(std::optional<bool> block) {
    return pack_equation_elem(EquationElem::Fields{.block = block, .numbering = {}, .number_align = {},
                                                   .supplement = {}, .alt = {}, .body = text_content_new(Str("x")),
                                                   .locale = {}});
}

TEST(EquationRule, DisplayIsABreakableCallbackBlockTextAnInlineElement) {
    testing::TestEngine t;
    const Content display = equation(true);
    const Content shown = equation_rule_paged(display, t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<BlockElem>(shown));
    const BlockElem::Fields& b = content_fields<BlockElem>(shown);
    // Tests the optional field first and then the body in it, since the checks below dereference
    // both.
    ASSERT_TRUE(b.body && *b.body);
    EXPECT_EQ((*b.body)->kind, BlockInner::Kind::MultiLayouter);
    EXPECT_EQ((*b.body)->multi, &layout_equation_block);
    // Compares header addresses: the callback must hold the very equation that was passed in.
    EXPECT_EQ(&(*b.body)->content.header(), &display.header());
    // Tests that the field is unset; an explicit false would count as present and fail.
    EXPECT_FALSE(b.breakable);

    // Unset: inline, unless a set rule on equations says otherwise.
    const Content in_text = equation(std::nullopt);
    const Content inline_shown = equation_rule_paged(in_text, t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<InlineElem>(inline_shown));
    EXPECT_EQ(content_fields<InlineElem>(inline_shown).body.f, &layout_equation_inline);

    // The same equation that was inline above becomes a block once the chain sets the field.
    Styles set;
    set.push_back(StyleEntry(equation_style_property(kEquationBlockField, true)));
    const StyleChain chain(set, nullptr);
    EXPECT_TRUE(content_is<BlockElem>(equation_rule_paged(in_text, t.engine, chain).value()));
}

} // namespace
} // namespace glyve::equation_rule_test
