/*
 * Checks that math_size_cramped_in resolves the equation's size and cramped fields through a style
 * chain, falling back to Text and uncramped on an empty one, and hands the given class and span
 * back unchanged.
 */
#include "glyve-library/src/math/item_props.hpp"

#include <gtest/gtest.h>

#include "glyve-syntax/src/math_class.hpp"

namespace glyve::item_props_test {

template <class T>
StyleEntry equation_property(uint8_t field, T value) {
    return StyleEntry(Style(Property{&EquationElem::kElement, field, PropertyValue::of(value), Span::detached()}));
}

constexpr Span kItem = Span::from_raw(0x0002'0000'0000'0010);

TEST(MathItemProps, SizeAndCrampedFromTheInnermostEquationFields) {
    const MathItemProps plain = math_size_cramped_in(StyleChain(), kNoMathClass, kItem);
    EXPECT_EQ(plain.size, MathSize::Text);
    EXPECT_FALSE(plain.cramped);
    EXPECT_EQ(plain.math_class, kNoMathClass);
    EXPECT_EQ(plain.span, kItem);

    // The two levels disagree on both fields, so a lookup that stopped at the outer entry, or
    // mixed the levels, fails below.
    Styles outer;
    outer.push_back(equation_property(kEquationSizeField, MathSize::Display));
    outer.push_back(equation_property(kEquationCrampedField, false));
    Styles inner;
    inner.push_back(equation_property(kEquationSizeField, MathSize::ScriptScript));
    inner.push_back(equation_property(kEquationCrampedField, true));
    const StyleChain outer_chain(outer, nullptr);
    const StyleChain chain = outer_chain.chain(inner);
    const MathItemProps set = math_size_cramped_in(chain, static_cast<uint8_t>(MathClass::Relation), kItem);
    EXPECT_EQ(set.size, MathSize::ScriptScript);
    EXPECT_TRUE(set.cramped);
    EXPECT_EQ(set.math_class, static_cast<uint8_t>(MathClass::Relation));
    EXPECT_EQ(set.span, kItem);
    // Still Display: chaining inner onto outer_chain gave a new chain and left the outer one as it
    // was.
    EXPECT_EQ(math_size_cramped_in(outer_chain, kNoMathClass, kItem).size, MathSize::Display);
}

} // namespace glyve::item_props_test
