// Values nested far deeper than any parser limit, as loops build them: every
// recursive walk (equality, hashing, representation, Debug forms, drop) runs
// on an ordinary 8 MiB thread without overflowing.

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-utils/src/test_threads.hpp"

namespace glyve {
namespace {

using namespace glyve::test;

Value nested_arrays(int depth) {
    Value v = i(0);
    for (int n = 0; n < depth; ++n) v = arr({v});
    return v;
}

TEST(DeepValues, WalksNeverOverflow) {
    on_8mib_thread([] {
        const Value a = nested_arrays(100000);
        const Value b = nested_arrays(100000);
        EXPECT_TRUE(value_eq(a, b));
        EXPECT_EQ(hash_value128(a), hash_value128(b));

        // Each level breaks its line and indents all below it: the text
        // passes the size limit (1 MiB here), which gives the ordinary error.
        const Result<Str, Str> text = try_repr_value_for_testing(a, 1 << 20);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error().view(), kReprTooLong);

        DebugFormatter plain;
        debug_value(a, plain);
        EXPECT_EQ(plain.text().size(), 2 * 100000u + 1);
        DebugFormatter pretty = DebugFormatter::with_limit_for_testing(true, 1 << 20);
        debug_value(a, pretty);
        EXPECT_TRUE(pretty.full());
        EXPECT_LE(pretty.text().size(), 1u << 20);
    });
}

TEST(DeepValues, ContentAndDictionaries) {
    on_8mib_thread([] {
        // Styled elements nested directly: no list breaks, so the whole
        // text is written, one level after the other.
        Content c = text("x");
        Value d = i(0);
        for (int n = 0; n < 100000; ++n) {
            c = content_new<StyledElem>({c, Styles()});
            d = dict({{"k", d}});
        }
        EXPECT_TRUE(value_eq(Value(c), Value(c.spanned_copy(Span::detached()))));
        EXPECT_NE(hash_value128(Value(c)), Hash128{});
        const Str text = content_repr(c);
        EXPECT_EQ(text.size(), 100000 * std::string_view("styled(child: , ..)").size() + std::string_view("[x]").size());
        EXPECT_EQ(text.view().substr(0, 28), "styled(child: styled(child: ");
        EXPECT_NE(hash_value128(d), Hash128{});
        EXPECT_FALSE(try_repr_value_for_testing(d, 1 << 20));
        DebugFormatter f;
        debug_content(c, f);
        EXPECT_EQ(f.text().substr(0, 5), "Text(");
    });
}

} // namespace
} // namespace glyve
