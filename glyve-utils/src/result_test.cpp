#include "glyve-utils/src/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace glyve {
namespace {

Result<int, std::string> parse_digit(char c) {
    if (c < '0' || c > '9') return err(std::string("not a digit: ") + c);
    return c - '0';
}

Result<int, std::string> sum_digits(std::string_view text) {
    int sum = 0;
    for (char c : text) sum += TRY(parse_digit(c));
    return sum;
}

Result<void, std::string> check_digits(std::string_view text) {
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

} // namespace
} // namespace glyve
