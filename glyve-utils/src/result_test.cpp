/*
 * Exercises Result through small digit parsers, a type that counts its live instances, and
 * compile-time checks. The parsers chain through TRY, so an error made in the innermost one comes
 * out of the outermost unchanged. The counter shows whether copies, moves and assignments build
 * and destroy each side exactly once. The last test checks that copying and moving follow what the
 * two side types permit.
 */
#include "glyve-utils/src/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace glyve {
namespace {

Result<int, std::string> parse_digit(char c) {
    if (c < '0' || c > '9') return err(std::string("not a digit: ") + c);
    return c - '0';
}

Result<int, std::string> sum_digits(std::string_view text) {
    int sum = 0;
    // An error leaves sum_digits at once, so "1x3" stops at the x and the 3 is never parsed.
    for (char c : text) sum += TRY(parse_digit(c));
    return sum;
}

Result<void, std::string> check_digits(std::string_view text) {
    // The sum is dropped; only an error matters, and it passes from a Result of int to a Result of
    // void because both are built from the same Err.
    TRY(sum_digits(text));
    return {};
}

TEST(Result, TryPropagatesTheFirstError) {
    EXPECT_EQ(sum_digits("123").value(), 6);
    auto bad = sum_digits("1x3");
    ASSERT_TRUE(bad.is_err());
    EXPECT_EQ(bad.error(), "not a digit: x");
    EXPECT_TRUE(check_digits("42").is_ok());
    EXPECT_EQ(check_digits("4-").error(), "not a digit: -");
}

// With equal types on both sides, only the err wrapper tells the constructor which side to build.
TEST(Result, SameTypesOnBothSidesStayApart) {
    Result<std::string, std::string> ok_side = std::string("value");
    Result<std::string, std::string> err_side = err(std::string("problem"));
    EXPECT_TRUE(ok_side.is_ok());
    EXPECT_TRUE(err_side.is_err());
}

TEST(Result, ReadingTheWrongSideIsAFault) {
    Result<int, std::string> bad = err(std::string("x"));
    EXPECT_THROW((void)bad.value(), EngineFault);
    Result<int, std::string> good = 1;
    EXPECT_THROW((void)good.error(), EngineFault);
}

// Counts live instances, so that a side destroyed twice or never shows.
struct Tracked {
    // Shared by all instances, so the test using it resets it first.
    static inline int live = 0;
    std::string text;
    explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
    Tracked(const Tracked& o) : text(o.text) { ++live; }
    Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
    // Assignment neither starts nor ends a lifetime, so the assignment operators leave the count
    // alone.
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --live; }
};

TEST(Result, CopiesMovesAndAssignmentsKeepEachSideAlive) {
    Tracked::live = 0;
    {
        using R = Result<Tracked, Tracked>;
        R value = Tracked("v");
        R error = err(Tracked("e"));
        R copy = value;
        R moved = std::move(copy);
        EXPECT_EQ(moved.value().text, "v");
        copy = error; // value side replaced by the error side
        ASSERT_TRUE(copy.is_err());
        EXPECT_EQ(copy.error().text, "e");
        copy = std::move(moved); // and back
        ASSERT_TRUE(copy.is_ok());
        EXPECT_EQ(copy.value().text, "v");
        error = value; // error side replaced by a value
        EXPECT_EQ(error.value().text, "v");
        value = R(Tracked("w")); // same side assigned in place
        EXPECT_EQ(value.value().text, "w");
        // Self-assignment has to leave the text intact.
        copy = copy;
        EXPECT_EQ(copy.value().text, "v");
        // A moved-from Result still holds a constructed side, so it counts until its destructor
        // runs.
        EXPECT_EQ(Tracked::live, 4); // value, error, copy, moved (moved-from)
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(Result, FollowsWhatItsSidesAllow) {
#if GLYVE_RESULT_TRIVIAL
    static_assert(std::is_trivially_copyable_v<Result<int, char>>);
#endif
    static_assert(!std::is_copy_constructible_v<Result<std::unique_ptr<int>, std::string>>);
    static_assert(std::is_nothrow_move_constructible_v<Result<std::unique_ptr<int>, std::string>>);
    Result<std::unique_ptr<int>, std::string> owned = std::make_unique<int>(7);
    auto taken = std::move(owned);
    EXPECT_EQ(*taken.value(), 7);
    Result<int, char> small = 3;
    auto small_copy = small;
    // Switches the copy to its error side; the original must keep its 3.
    small_copy = err('x');
    EXPECT_EQ(small.value(), 3);
    EXPECT_EQ(small_copy.error(), 'x');
}

} // namespace
} // namespace glyve
