/*
 * Checks the text styling functions by reading back the property they put on a body. Each test
 * builds a small text body, styles it and looks at the first entry of the result's style list,
 * which is where the new property must stand. The script tests also need a style chain with a
 * known text size, because lengths are turned into em against it. Helpers that return references
 * point into the content they are given, so that content must outlive their use.
 */
#include "glyve-layout/src/rules/text_styling.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/layout/align.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::text_styling_test {

Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
Length em(double v) { return Length{Abs::zero(), Em::of(v)}; }

// A chain whose one property is the text size in points, the only style the script conversion is
// tested against.
testing::TestChain at_size(double size) {
    return testing::TestChain({{StyleEntry(Style(Property{&TextElem::kElement, kTextSizeField,
                                                          PropertyValue::of(TextSize{pt(size)}), Span::detached()}))}});
}

// The styles of a styled result, and its first property's value as T.
const Styles& styles_of(const Content& c) {
    EXPECT_TRUE(content_is<StyledElem>(c));
    return content_fields<StyledElem>(c).styles;
}
// Reads entry 0, the front of the list, so a property added behind older styles fails here on its
// element or field. The reference is valid only as long as `c` lives.
template <class T>
const T& first_value(const Content& c, uint8_t field) {
    const Property& p = styles_of(c)[0].style.property();
    EXPECT_EQ(p.element, &TextElem::kElement);
    EXPECT_EQ(p.field_id, field);
    const T* typed = p.value.get_if<T>();
    if (!typed) ADD_FAILURE() << "property of another type";
    // A wrong type is recorded as a failure without leaving the function, so something must still
    // be returned. Being static, the fallback outlives the call; T needs a default constructor for
    // it.
    static const T fallback{};
    return typed ? *typed : fallback;
}

// Returns a copy, because the tests pass a temporary whose property is gone after the statement.
ShiftSettings shift_of(const Content& c) {
    const auto& s = first_value<std::optional<ShiftSettings>>(c, kTextShiftField);
    EXPECT_TRUE(s.has_value());
    return s ? *s : ShiftSettings{true, Smart<Em>::auto_(), Smart<Em>::auto_(), ScriptKind::Sub};
}

Content body() { return text_content_new(Str("x")); }

TEST(ScriptShift, LengthsBecomeEmAtTheElementsSize) {
    const auto Auto = Smart<Length>::auto_();
    struct Case {
        const char* what;
        double size;
        Smart<Length> baseline, scale;
        Smart<Em> shift, em_size;
    };
    // 2pt at 10pt is 0.2em, stored as -0.2 because the shift is negated. With both parts, 1pt /
    // 10pt - 0.3 = -0.2, stored as 0.2. The size keeps its sign.
    const Case cases[] = {
        {"baseline 2pt at 10pt", 10, Smart<Length>::custom(pt(2)), Auto, Smart<Em>::custom(Em::of(-0.2)),
         Smart<Em>::auto_()},
        {"auto stays auto", 10, Auto, Auto, Smart<Em>::auto_(), Smart<Em>::auto_()},
        {"an em size as it is", 10, Auto, Smart<Length>::custom(em(0.5)), Smart<Em>::auto_(),
         Smart<Em>::custom(Em::of(0.5))},
        {"both parts", 10, Smart<Length>::custom(Length{Abs::pt(1), Em::of(-0.3)}), Auto,
         Smart<Em>::custom(Em::of(0.2)), Smart<Em>::auto_()},
    };
    for (const Case& c : cases) {
        const testing::TestChain chain = at_size(c.size);
        const ShiftSettings s =
            shift_of(style_script_shift(chain.get(), body(), true, c.baseline, c.scale, ScriptKind::Super));
        // Fatal, since the comparison below reads a value that an auto shift does not have.
        ASSERT_EQ(s.shift.is_custom(), c.shift.is_custom()) << c.what;
        if (c.shift.is_custom()) {
            EXPECT_NEAR(s.shift.get().get(), c.shift.get().get(), 1e-12) << c.what;
        }
        ASSERT_EQ(s.size.is_custom(), c.em_size.is_custom()) << c.what;
        if (c.em_size.is_custom()) {
            EXPECT_NEAR(s.size.get().get(), c.em_size.get().get(), 1e-12) << c.what;
        }
        EXPECT_EQ(s.kind, ScriptKind::Super) << c.what;
        EXPECT_TRUE(s.typographic) << c.what;
    }
}

// Both lengths divide by zero and give infinity, which counts as 0. The shift is then negated to
// -0.0, while the size stays at +0.0.
TEST(ScriptShift, AtTextSizeZeroTheQuotientCountsAsZero) {
    const testing::TestChain chain = at_size(0);
    const ShiftSettings s = shift_of(style_script_shift(chain.get(), body(), false, Smart<Length>::custom(pt(1)),
                                                        Smart<Length>::custom(pt(2)), ScriptKind::Sub));
    ASSERT_TRUE(s.shift.is_custom() && s.size.is_custom());
    EXPECT_EQ(s.shift.get().get(), 0.0);
    // -0.0 == 0.0 holds, so the equality above cannot tell the two zeros apart; the sign bit can.
    EXPECT_TRUE(std::signbit(s.shift.get().get()));
    EXPECT_EQ(s.size.get().get(), 0.0);
    EXPECT_FALSE(std::signbit(s.size.get().get()));
    EXPECT_FALSE(s.typographic);
    EXPECT_EQ(s.kind, ScriptKind::Sub);
}

TEST(TextStyling, OneProperty) {
    EXPECT_EQ(first_value<WeightDelta>(style_weight_delta(body(), 300), kTextWeightDeltaField).delta, 300);
    EXPECT_TRUE(first_value<ItalicToggle>(style_italic_toggle(body()), kTextItalicToggleField).on);

    const Decoration under{UnderlineDeco{Stroke{}, Abs::pt(2), false, true}, Abs::pt(1)};
    // Kept in a variable because `list` refers into it over several statements.
    const Content c = style_text_decoration(body(), under);
    const Decorations& list = first_value<Decorations>(c, kTextDecoField);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], under);
    EXPECT_EQ(styles_of(c).size(), 1u);
    EXPECT_TRUE(content_is<TextElem>(content_fields<StyledElem>(c).child));
}

TEST(TextStyling, AStyledBodyGainsThePropertyInFront) {
    const Content aligned = content_styled(body(), Property{&AlignElem::kElement, kAlignAlignmentField,
                                                            PropertyValue::of(Alignment::h(HAlignment::End)),
                                                            Span::detached()});
    // Sharing the element makes a change in place visible: without a copy first, `other` would
    // show the weight property as well.
    const Content other = aligned; // a second holder
    const Content strong = style_weight_delta(aligned, 300);
    ASSERT_EQ(styles_of(strong).size(), 2u);
    EXPECT_EQ(first_value<WeightDelta>(strong, kTextWeightDeltaField).delta, 300);
    EXPECT_EQ(styles_of(strong)[1].style.property().element, &AlignElem::kElement);
    // The child is the text itself, so the weight joined the existing wrapper and did not nest a
    // second one.
    EXPECT_TRUE(content_is<TextElem>(content_fields<StyledElem>(strong).child));
    // The shared element was copied first: the other holder keeps one entry.
    EXPECT_EQ(styles_of(other).size(), 1u);
    EXPECT_EQ(styles_of(other)[0].style.property().element, &AlignElem::kElement);
}

} // namespace glyve::text_styling_test
