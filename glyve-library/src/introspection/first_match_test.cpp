/*
 * Checks the search order, the value kinds that are searched, and the handling of shared and very
 * deep arrays. The tests go through one helper that searches for text elements and returns the
 * text of the hit, so an expected string names exactly which element was found.
 */
#include "glyve-library/src/introspection/first_match.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve::first_match_test {

Value text(std::string_view s) { return Value(content_new<TextElem>(TextElem::Fields{Str(s)})); }
Value array(std::initializer_list<Value> items) { return test::arr(items); }
Value sequence(std::initializer_list<std::string_view> texts) {
    ContentList children;
    for (std::string_view t : texts) children.push_back(text(t).content());
    return Value(content_new<SequenceElem>(SequenceElem::Fields{std::move(children)}));
}

// Takes the value by copy or by move, and that choice matters: a copied argument leaves the caller
// holding the same array, a moved one hands it over.
std::optional<std::string> found_text(Value value) {
    auto found = value_find_first_match(std::move(value), Selector::elem(TextElem::kElement));
    if (!found) return std::nullopt;
    return content_fields<TextElem>(*found).text.to_string();
}

TEST(FirstMatch, ArraysAreSearchedDepthFirstInOrder) {
    // The none is skipped and the nested array is finished before the outer one resumes, so the
    // deeper text wins over the shallower one after it.
    EXPECT_EQ(found_text(array({array({Value::none(), array({text("deep")})}), text("later")})), "deep");
    EXPECT_EQ(found_text(array({text("first"), text("second")})), "first");
    EXPECT_EQ(found_text(array({})), std::nullopt);
    // Content is searched through its fields: a sequence's children.
    EXPECT_EQ(found_text(array({Value::integer(1), sequence({"a", "b"})})), "a");
    // The dictionary does contain a matching text element, so an empty result shows that
    // dictionaries are not opened.
    EXPECT_EQ(found_text(test::dict({{"body", text("hidden")}})), std::nullopt);
    EXPECT_EQ(found_text(Value(Str("plain"))), std::nullopt);
}

TEST(FirstMatch, SharedArraysAreLeftIntact) {
    const Value shared = array({array({text("x")}), text("y")});
    // Passing the constant copies it, so the walk must not empty arrays that it still refers to.
    EXPECT_EQ(found_text(shared), "x");
    ASSERT_EQ(shared.array().size(), 2u);
    EXPECT_EQ(shared.array()[0].array().size(), 1u);
    EXPECT_TRUE(shared.array()[0].array()[0].is(ValueKind::Content));
}

TEST(FirstMatch, DeeplyNestedArraysDoNotExhaustTheStack) {
    // Built and searched without recursion; searching an unshared array
    // takes it apart level by level, so dropping it does not recurse either.
    Value nested = text("bottom");
    for (int i = 0; i < 100'000; ++i) nested = array({std::move(nested)});
    EXPECT_EQ(found_text(std::move(nested)), "bottom");
    Value missing = Value::none();
    // With no match the walk reaches the innermost none, ignores it, and then pops all 100,000
    // exhausted iterators in the loop.
    for (int i = 0; i < 100'000; ++i) missing = array({std::move(missing)});
    EXPECT_EQ(found_text(std::move(missing)), std::nullopt);
}

} // namespace glyve::first_match_test
