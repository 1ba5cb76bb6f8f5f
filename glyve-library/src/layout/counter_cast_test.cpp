/*
 * Checks which values become a counter state, with the exact error for those that do not, and the
 * message for an unsuitable counter key. Further tests probe the limit on levels from both sides
 * and measure that short states allocate nothing. The inputs come from the shared value helpers.
 */
#include "glyve-library/src/layout/counter_cast.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::counter_cast_test {

using test::arr;
using test::f;
using test::i;
using test::s;

// Copies the levels into a vector, so they compare directly with the expected list.
std::vector<uint64_t> levels(const CounterState& state) { return {state.begin(), state.end()}; }

TEST(CounterState, Casts) {
    struct Case {
        Value input;
        std::vector<uint64_t> levels;
        std::string_view error;  // non-empty: the cast fails with it
    };
    // The array of 1, "a" and -1 has two bad elements and reports the string, which comes first.
    // The float 2.0 is refused although it is a whole number.
    const Case cases[] = {
        {i(3), {3}, ""},
        {i(0), {0}, ""},
        {arr({i(1), i(2), i(3), i(4)}), {1, 2, 3, 4}, ""},
        {arr({}), {}, ""},
        {i(-1), {}, "number must be at least zero"},
        {arr({i(1), i(-1)}), {}, "number must be at least zero"},
        {arr({i(1), s("a"), i(-1)}), {}, "expected integer, found string"},
        {s("1"), {}, "expected integer or array, found string"},
        {f(2.0), {}, "expected integer or array, found float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.error));
        HintedResult<CounterState> r = cast_counter_state(c.input);
        if (c.error.empty()) {
            ASSERT_TRUE(r);
            EXPECT_EQ(levels(*r), c.levels);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error()[0].view(), c.error);
        }
    }
}

TEST(CounterState, AtMost256Levels) {
    Array items;
    for (int n = 0; n < 256; ++n) items.push_back(i(n));
    EXPECT_EQ(cast_counter_state(Value::from_array(items))->size(), 256u);
    // This is the 257th element, one past the limit; the 256 before it were accepted.
    items.push_back(i(256));
    HintedResult<CounterState> r = cast_counter_state(Value::from_array(items));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()[0].view(), "counter state must have at most 256 levels");
}

TEST(CounterState, ThreeLevelsStayInPlace) {
    const Value one = i(7);
    const Value three = arr({i(1), i(2), i(3)});
    // Counting starts after both inputs are built, so their own allocations are left out. Passing
    // them by value falls inside the measured span and must not allocate either.
    testing::AllocationCount count;
    EXPECT_EQ(cast_counter_state(one)->size(), 1u);
    EXPECT_EQ(cast_counter_state(three)->size(), 3u);
    EXPECT_EQ(count.since(), 0u);
}

TEST(CounterKey, Params) {
    const Value found = Value::boolean(true);
    // The message lists the kinds in the order in which counter_key_params adds them.
    EXPECT_EQ(cast_info_error(counter_key_params(), found)[0].view(),
              "expected string, label, function, location, or selector, found boolean");
}

} // namespace glyve::counter_cast_test
