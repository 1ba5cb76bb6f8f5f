// The calc natives, evaluated as code through the standard library: each
// row's result as its representation, or its errors with their hints and
// the source text their span covers (the call, the argument or its value);
// and the float functions against 50-digit values (testdata/).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::calc_test {
namespace {

// The text is built in a fixed order: message, then hints behind " | ", then "@" with the source
// text. A whole row can so be compared as one string, as in "error: missing argument: exponent
// @calc.pow(2)". Changing a separator here changes what the expected strings must say, including
// `kDecimalFloat`, which spells the hint separator itself.
std::string render(const SourceDiagnostic& d, const Source& source) {
    std::string out = d.message.to_string();
    for (const Hint& h : d.hints) out += " | " + h.text.to_string();
    // `end` is exclusive and substr takes a length, hence the difference. The range indexes the
    // text of the `source` passed in, so it has to be the source that was evaluated.
    if (const std::optional<ByteRange> r = source_span_range(source, d.span, std::nullopt)) {
        out += " @" + std::string(source.text().substr(r->start, r->end - r->start));
    } else {
        // A span that resolves to no range still leaves a visible mark, so an error that has lost
        // its place can't match a row that expects source text.
        out += " @detached";
    }
    return out;
}

// The value of `code` as its representation, or "error: " and every error
// joined with "; ".
std::string eval(std::string_view code) {
    // The world, sink and route are locals of the call, so each row starts from a world of its own
    // with one file in it.
    testing::MemoryWorld world;
    // The row's code becomes the right side of a binding, so it has to be a single expression. The
    // prefix stays out of the expected texts because spans are cut from the source: `calc.pow(2)`
    // is reported as itself, without "#let r = ".
    world.set_file("/main.glv", "#let r = " + std::string(code));
    // The path has to be the one set on the line before, since the result is unwrapped without a
    // check.
    const Source source = world.source(testing::test_file_id("/main.glv")).value();
    // What is written to the sink isn't read afterwards. A row therefore pins only the value or
    // the errors returned.
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> module = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    // One evaluation can fail with several errors, so the whole list is joined and not only its
    // first entry. `calc.norm(1, "a", "b")` yields two, one for each string, and the row expects
    // both in argument order.
    if (!module) {
        std::string out = "error: ";
        for (std::size_t k = 0; k < module.error().size(); ++k) {
            if (k > 0) out += "; ";
            out += render(module.error()[k], source);
        }
        return out;
    }
    // The name has to match the `#let r` above. A module that evaluates without binding it gives
    // "<unbound>", which fails the row's comparison instead of dereferencing null.
    const Binding* r = module.value().body().scope.get("r");
    return r ? repr_value(r->value).to_string() : "<unbound>";
}

// Both texts are compared exactly, so the representation's type matters: "3" is an integer, "3.0"
// a float and `decimal("3")` a decimal. The struct holds plain pointers to literals, and the
// expectations assembled as std::string at run time are compared separately beside the tables.
struct Row {
    const char* code;
    const char* expected;
};

// EXPECT_EQ doesn't stop at a mismatch, so one bad row doesn't hide those after it. The code is
// printed with the failure because the reported source line is this one for all rows.
void check(std::span<const Row> rows) {
    for (const Row& row : rows) EXPECT_EQ(eval(row.code), row.expected) << row.code;
}

// The leading " | " is the separator `render` puts before a hint, so this can be appended directly
// to the message. The caller adds the " @" part, as the call's text differs.
constexpr const char* kDecimalFloat =
    " | if loss of precision is acceptable, explicitly cast the decimal to a float with `float(value)`";

// Errors come out in a set order: parameters are cast left to right, then surplus arguments are
// refused, and the body runs last. `calc.pow(2, 63, 1)` shows the last step: its body would report
// a result that is too large, but the extra 1 is reported instead.
TEST(CalcBinding, ArgumentsInOrderThenLeftoversThenBody) {
    const std::string decimal_float =
        std::string("error: cannot apply this operation to a decimal and a float") + kDecimalFloat +
        " @calc.pow(decimal(\"1.5\"), 0.5)";
    // The text after "@" depends on the error. A missing argument covers the whole call, a wrong
    // type covers just the value, and a surplus named argument covers name and value, "x: 1". With
    // two surplus arguments only the first is reported, whereas the variadic `values` of norm
    // reports each value that fails to cast.
    const Row rows[] = {
        {"calc.pow(2)", "error: missing argument: exponent @calc.pow(2)"},
        {"calc.pow(2, 3, 4)", "error: unexpected argument @4"},
        {"calc.pow(2, 3, x: 1)", "error: unexpected argument: x @x: 1"},
        {"calc.pow(2, 3, x: 1, 4)", "error: unexpected argument: x @x: 1"},
        // The cast of the first parameter fails before the second is missed.
        {"calc.pow(\"a\")", "error: expected integer, float, or decimal, found string @\"a\""},
        {"calc.pow(2, \"a\")", "error: expected integer or float, found string @\"a\""},
        {"calc.pow(2, exponent: 3)",
         "error: the argument `exponent` is positional | try removing `exponent:` @exponent: 3"},
        // Leftovers are refused before the body can fail.
        {"calc.pow(2, 63, 1)", "error: unexpected argument @1"},
        {"calc.sin(\"x\")", "error: expected integer, float, or angle, found string @\"x\""},
        {"calc.root(1.0, 2.0)", "error: expected integer, found float @2.0"},
        {"calc.norm(1, \"a\", \"b\")",
         "error: expected float, found string @\"a\"; expected float, found string @\"b\""},
        {"calc.norm(p: \"a\", 1)", "error: expected float, found string @\"a\""},
        {"calc.norm(1, x: 2)", "error: unexpected argument: x @x: 2"},
        // Of several named `base`, the last wins.
        {"calc.log(8, ..(base: 3), base: 2)", "3.0"},
        {"calc.abs(-9223372036854775807 - 1, 1)", "error: unexpected argument @1"},
    };
    check(rows);
    EXPECT_EQ(eval("calc.pow(decimal(\"1.5\"), 0.5)"), decimal_float);
}

// These checks read the descriptors directly, without evaluating code. An accepted union has no
// text of its own here, so it is seen through the cast error for `none`, which lists the
// alternatives in their order.
TEST(CalcBinding, DescriptorsAndParameters) {
    const NativeFuncData& norm = native_func_data(calc_norm_native());
    // Fatal on purpose, since both parameters are indexed below and a shorter list would be read
    // past its end.
    ASSERT_EQ(norm.params.size(), 2u);
    const ParamInfo& p = norm.params[0];
    EXPECT_EQ(p.name, "p");
    EXPECT_EQ(cast_info_error(p.input, Value::none()).front().to_string(), "expected float, found none");
    // `p` has to stay named only. Were it positional too, `calc.norm(3, 4)` could take 3 as the
    // exponent instead of giving 5.0 with the default of 2.0.
    EXPECT_TRUE(p.named && !p.positional && !p.required && !p.variadic && !p.settable);
    // Stops the test before the null function would be called on the next line.
    ASSERT_NE(p.default_value, nullptr);
    EXPECT_EQ(repr_value(p.default_value()).to_string(), "2.0");
    const ParamInfo& values = norm.params[1];
    EXPECT_EQ(values.name, "values");
    // `required` on a variadic parameter doesn't demand a value: `calc.norm()` is expected to give
    // 0.0. A function that needs at least one, such as `calc.min`, refuses the empty list with an
    // error on the call.
    EXPECT_TRUE(values.positional && values.variadic && values.required && !values.named && !values.settable);
    // The first letter is the mathematical italic 𝑝, not the ASCII letter, and a plain "p" would
    // not compare equal.
    EXPECT_EQ(calc_norm_native().title, "𝑝-Norm");

    const NativeFunc& rem_euclid = calc_rem_euclid_native();
    ASSERT_EQ(rem_euclid.keywords.size(), 2u);
    EXPECT_EQ(rem_euclid.keywords[0], "modulo");
    EXPECT_EQ(rem_euclid.keywords[1], "modulus");
    EXPECT_TRUE(calc_pow_native().keywords.empty());
    // The identifier uses the underscored name `div_euclid`, although code calls the function as
    // `calc.div-euclid`.
    EXPECT_EQ(param_identifier(calc_div_euclid_native(), native_func_data(calc_div_euclid_native()).params[0]),
              "div_euclid::dividend");
    EXPECT_EQ(param_identifier(calc_pow_native(), native_func_data(calc_pow_native()).params[1]), "pow::exponent");

    // The three number unions, in their order.
    const NativeFuncData& pow = native_func_data(calc_pow_native());
    EXPECT_EQ(cast_info_error(pow.params[0].input, Value::none()).front().to_string(),
              "expected integer, float, or decimal, found none");
    EXPECT_EQ(cast_info_error(native_func_data(calc_sin_native()).params[0].input, Value::none()).front().to_string(),
              "expected integer, float, or angle, found none");
    // The returned type is a union as well, because pow's result follows its arguments:
    // `calc.pow(3, 2)` is 9, `calc.pow(2, -1)` is 0.5 and a decimal base gives a decimal.
    EXPECT_EQ(cast_info_error(pow.returns, Value::none()).front().to_string(),
              "expected integer, float, or decimal, found none");
}

// The integer rows sit on both sides of the int64 limits. 2 to the 63 is one past the maximum and
// fails, while -2 to the 63 is exactly the minimum and passes. 3 to the 39 is about 4.05e18 and
// fits, and 3 to the 40, about 1.2e19, does not. A negative integer exponent leaves the integers:
// 10 to the -2 is 0.01.
TEST(CalcPowers, PowersRootsAndTrigonometry) {
    // A complaint about one argument points at that argument, as with `exponent is too large
    // @4294967296`. A complaint about the outcome points at the whole call. Note the order of
    // `atan2`: x comes first and y second, the reverse of the C function, so (-1, 0) gives pi and
    // (0, -1) gives -pi/2. A negative root index inverts the root, so the -3rd root of -8.0 is 1 /
    // -2.0 = -0.5.
    const Row rows[] = {
        {"calc.pow(2, 63)", "error: the result is too large @calc.pow(2, 63)"},
        {"calc.pow(-2, 63)", "-9223372036854775808"},
        {"calc.pow(2, 62)", "4611686018427387904"},
        {"calc.pow(-3, 39)", "-4052555153018976267"},
        {"calc.pow(3, 40)", "error: the result is too large @calc.pow(3, 40)"},
        {"calc.pow(7, 0)", "1"},
        {"calc.pow(2, -1)", "0.5"},
        {"calc.pow(2.0, 3)", "8.0"},
        {"calc.pow(3, 2)", "9"},
        {"calc.pow(1.5, 3)", "3.375"},
        {"calc.pow(10, -2)", "0.01"},
        {"calc.pow(0, -1)", "float.inf"},
        {"calc.pow(0, 0)", "error: zero to the power of zero is undefined @calc.pow(0, 0)"},
        {"calc.pow(0.0, -0.0)", "error: zero to the power of zero is undefined @calc.pow(0.0, -0.0)"},
        {"calc.pow(decimal(\"0.00\"), 0)",
         "error: zero to the power of zero is undefined @calc.pow(decimal(\"0.00\"), 0)"},
        // Zero to the zero is checked before the exponent's range.
        {"calc.pow(0, 0.0)", "error: zero to the power of zero is undefined @calc.pow(0, 0.0)"},
        {"calc.pow(0, 0.5)", "0.0"},
        {"calc.pow(2, 4294967296)", "error: exponent is too large @4294967296"},
        {"calc.pow(decimal(\"1\"), 2147483648)", "error: exponent is too large @2147483648"},
        {"calc.pow(2, calc.inf)", "error: exponent may not be infinite, subnormal, or NaN @calc.inf"},
        {"calc.pow(decimal(\"2\"), float(\"nan\"))",
         "error: exponent may not be infinite, subnormal, or NaN @float(\"nan\")"},
        {"calc.pow(2, 5e-324)", "error: exponent may not be infinite, subnormal, or NaN @5e-324"},
        {"calc.pow(-8.0, 0.5)", "error: the result is not a real number @calc.pow(-8.0, 0.5)"},
        {"calc.pow(float(\"nan\"), 2)", "0.0"},
        {"calc.pow(float(\"nan\"), 0.5)", "error: the result is not a real number @calc.pow(float(\"nan\"), 0.5)"},
        {"calc.pow(calc.e, 1)", "2.718281828459045"},
        {"calc.pow(2, 0.5)", "1.4142135623730951"},
        {"calc.pow(decimal(\"1.5\"), 2)", "decimal(\"2.25\")"},
        {"calc.pow(decimal(\"2\"), -2)", "decimal(\"0.25\")"},
        {"calc.pow(decimal(\"0\"), -1)", "error: the result is too large @calc.pow(decimal(\"0\"), -1)"},
        {"calc.pow(decimal(\"10\"), 29)", "error: the result is too large @calc.pow(decimal(\"10\"), 29)"},
        {"calc.exp(0)", "1.0"},
        {"calc.exp(1)", "2.718281828459045"},
        {"calc.exp(1000)", "float.inf"},
        {"calc.exp(4294967296)", "error: exponent is too large @4294967296"},
        {"calc.exp(-calc.inf)", "error: exponent may not be infinite, subnormal, or NaN @-calc.inf"},
        {"calc.sqrt(-1)", "error: cannot take square root of negative number @-1"},
        {"calc.sqrt(0)", "0.0"},
        {"calc.sqrt(-0.0)", "-0.0"},
        {"calc.sqrt(float(\"nan\"))", "float.nan"},
        {"calc.sqrt(16)", "4.0"},
        {"calc.root(-8.0, 3)", "-2.0"},
        {"calc.root(-8.0, 2)", "error: negative numbers do not have a real nth root when n is even @2"},
        {"calc.root(8.0, 0)", "error: cannot take the 0th root of a number @0"},
        {"calc.root(8.0, -3)", "0.5"},
        {"calc.root(-8.0, -3)", "-0.5"},
        {"calc.root(float(\"nan\"), 2)", "float.nan"},
        {"calc.root(16, 4)", "2.0"},
        {"calc.sin(90deg)", "1.0"},
        {"calc.sin(3)", "0.1411200080598672"},
        {"calc.cos(0)", "1.0"},
        {"calc.cos(calc.pi)", "-1.0"},
        {"calc.tan(45deg)", "0.9999999999999999"},
        {"calc.tan(calc.inf)", "float.nan"},
        {"calc.asin(2)", "error: value must be between -1 and 1 @2"},
        {"calc.acos(-1.5)", "error: value must be between -1 and 1 @-1.5"},
        {"calc.asin(1) == 90deg", "true"},
        {"calc.asin(1).rad() == calc.pi / 2", "true"},
        {"calc.acos(float(\"nan\")) == 0rad", "true"},
        {"calc.asin(float(\"nan\"))", "0deg"},
        {"calc.acos(0)", "90deg"},
        {"calc.atan(1)", "45deg"},
        {"calc.atan(float(\"nan\"))", "0deg"},
        {"calc.atan2(1, 1).rad() == calc.pi / 4", "true"},
        {"calc.atan2(-1, 0).rad() == calc.pi", "true"},
        {"calc.atan2(0, -1).rad() == -calc.pi / 2", "true"},
        {"calc.atan2(1, 0)", "0deg"},
    };
    check(rows);
}

// Three conventions are kept apart here. `rem` takes the sign of the dividend, so rem(-7, 3) is
// -1. The Euclidean pair keeps the remainder non-negative whatever the signs: -7 = 3 * -3 + 2 and
// -7 = -3 * 3 + 2. `quo` rounds towards minus infinity, -3.5 to -4, and returns an integer even
// for floats and decimals, whereas `div-euclid` keeps the operands' type.
TEST(CalcDivision, RemaindersQuotientsAndNorm) {
    // The span is left off here because two different calls are checked against this text below.
    const std::string mixed = std::string("error: cannot apply this operation to a decimal and a float") + kDecimalFloat;
    // The int64 minimum is written as a subtraction because its positive counterpart exceeds
    // int64. Divided by -1 it gives 2 to the 63, which doesn't fit, yet its remainder is a plain
    // 0. In C++ a bare int64 `%` is undefined for that pair, so these rows must be kept when the
    // natives change. The row `calc.norm(1e300, 1e300)` guards against squaring the values
    // directly: 1e600 overflows a double although the norm itself fits.
    const Row rows[] = {
        {"calc.rem(7, -3)", "1"},
        {"calc.rem(-7, 3)", "-1"},
        {"calc.rem-euclid(-7, 3)", "2"},
        {"calc.rem-euclid(-7, -3)", "2"},
        {"calc.rem-euclid(7, -3)", "1"},
        {"calc.div-euclid(-7, 3)", "-3"},
        {"calc.div-euclid(-7, -3)", "3"},
        {"calc.div-euclid(7, -3)", "-2"},
        {"calc.div-euclid(7, 3)", "2"},
        {"calc.quo(-7, 2)", "-4"},
        {"calc.quo(7, 2)", "3"},
        {"calc.quo(-6, 2)", "-3"},
        {"calc.quo(7.5, 2)", "3"},
        {"calc.quo(-7.5, 2)", "-4"},
        {"calc.quo(1, 0)", "error: divisor must not be zero @0"},
        {"calc.rem(1.5, -0.0)", "error: divisor must not be zero @-0.0"},
        {"calc.rem-euclid(decimal(\"1\"), decimal(\"0.000\"))", "error: divisor must not be zero @decimal(\"0.000\")"},
        {"calc.div-euclid(0.0, -0.0)", "error: divisor must not be zero @-0.0"},
        // The zero divisor is checked before the types meet.
        {"calc.rem(decimal(\"1\"), 0.0)", "error: divisor must not be zero @0.0"},
        {"calc.rem(-9223372036854775807 - 1, -1)", "0"},
        {"calc.rem-euclid(-9223372036854775807 - 1, -1)", "0"},
        {"calc.rem-euclid(-1, -9223372036854775807 - 1)", "9223372036854775807"},
        {"calc.div-euclid(-9223372036854775807 - 1, -1)",
         "error: the result is too large @calc.div-euclid(-9223372036854775807 - 1, -1)"},
        {"calc.quo(-9223372036854775807 - 1, -1)",
         "error: the result is too large @calc.quo(-9223372036854775807 - 1, -1)"},
        {"calc.rem(5.5, 2)", "1.5"},
        {"calc.rem(-5.5, 2)", "-1.5"},
        {"calc.rem-euclid(-5.5, 2)", "0.5"},
        {"calc.rem-euclid(-5.5, -2)", "0.5"},
        {"calc.div-euclid(-5.5, 2)", "-3.0"},
        {"calc.div-euclid(-5.5, -2)", "3.0"},
        // Exact: 0.1 - 10 * 0.01 in the binary values, not 0.0.
        {"calc.rem(0.1, 0.01)", "3.469446951953614e-18"},
        {"calc.quo(1e300, 1)", "error: the result is too large @calc.quo(1e300, 1)"},
        {"calc.quo(-9223372036854775808.0, 1)", "error: the result is too large @calc.quo(-9223372036854775808.0, 1)"},
        {"calc.quo(calc.inf, 1)", "error: the result is too large @calc.quo(calc.inf, 1)"},
        {"calc.quo(float(\"nan\"), 1)", "0"},
        {"calc.rem(decimal(\"5.5\"), 2)", "decimal(\"1.5\")"},
        {"calc.rem(7, decimal(\"-3\"))", "decimal(\"1\")"},
        {"calc.rem(decimal(\"-5.5\"), 2)", "decimal(\"-1.5\")"},
        {"calc.rem-euclid(decimal(\"-5.5\"), -2)", "decimal(\"0.5\")"},
        {"calc.div-euclid(decimal(\"-5.5\"), 2)", "decimal(\"-3\")"},
        {"calc.div-euclid(decimal(\"-5.5\"), -2)", "decimal(\"3\")"},
        {"calc.div-euclid(decimal(\"5.5\"), 2)", "decimal(\"2\")"},
        {"calc.quo(decimal(\"-5.5\"), 2)", "-3"},
        {"calc.quo(decimal(\"79228162514264337593543950335\"), decimal(\"0.5\"))",
         "error: the result is too large @calc.quo(decimal(\"79228162514264337593543950335\"), decimal(\"0.5\"))"},
        {"calc.quo(decimal(\"79228162514264337593543950335\"), 1)",
         "error: the result is too large @calc.quo(decimal(\"79228162514264337593543950335\"), 1)"},
        {"calc.quo(decimal(\"-9223372036854775808\"), 1)", "-9223372036854775808"},
        {"calc.norm()", "0.0"},
        {"calc.norm(3, 4)", "5.0"},
        {"calc.norm(0, 0)", "0.0"},
        {"calc.norm(p: 1, 1, -2, 3)", "6.0"},
        {"calc.norm(p: calc.inf, 1, -7)", "7.0"},
        {"calc.norm(p: 0, 1)", "error: p must be greater than zero @0"},
        {"calc.norm(p: -1)", "error: p must be greater than zero @-1"},
        {"calc.norm(p: float(\"nan\"), 1)", "1.0"},
        {"calc.norm(1e300, 1e300)", "1.4142135623730952e300"},
    };
    check(rows);
    // The decimal and the float are refused in either order, so one call has the decimal first and
    // the other has it second.
    EXPECT_EQ(eval("calc.rem(decimal(\"5.5\"), 2.0)"), mixed + " @calc.rem(decimal(\"5.5\"), 2.0)");
    EXPECT_EQ(eval("calc.quo(1.5, decimal(\"1\"))"), mixed + " @calc.quo(1.5, decimal(\"1\"))");
}

// A NaN argument passes the range checks of acosh, atanh and ln and comes back as `float.nan`, so
// those checks can't be rewritten in a form that rejects NaN, such as `!(x >= 1)`. `log` differs:
// there a NaN is reported as a result that isn't a real number.
TEST(CalcLogs, HyperbolicLogarithmsAndErf) {
    // Some rows depend on how the logarithm is computed. The log of 1000 to base 10 must be
    // exactly 3.0, while dividing the two natural logarithms as doubles gives 2.9999999999999996.
    // Base 1 has a natural logarithm of 0, so the quotient isn't finite. The log of 1 to base 0.5
    // is 0 divided by a negative number, hence -0.0. The smallest subnormal, 2 to the -1074, is
    // still accepted by `ln`: -1074 * 0.6931 is about -744.44.
    const Row rows[] = {
        {"calc.sinh(0)", "0.0"},
        {"calc.cosh(0)", "1.0"},
        {"calc.sinh(1000)", "float.inf"},
        {"calc.cosh(-1000)", "float.inf"},
        {"calc.tanh(1000)", "1.0"},
        {"calc.asinh(0)", "0.0"},
        {"calc.acosh(1)", "0.0"},
        {"calc.acosh(0.5)", "error: value must be greater than or equal to 1 @0.5"},
        {"calc.acosh(float(\"nan\"))", "float.nan"},
        {"calc.atanh(1)", "error: value must be between -1 and 1 (exclusive) @1"},
        {"calc.atanh(-1)", "error: value must be between -1 and 1 (exclusive) @-1"},
        {"calc.atanh(0.5)", "0.5493061443340548"},
        {"calc.atanh(float(\"nan\"))", "float.nan"},
        {"calc.log(0)", "error: value must be strictly positive @0"},
        {"calc.log(-0.0)", "error: value must be strictly positive @-0.0"},
        // The value is checked before the base.
        {"calc.log(0, base: 0)", "error: value must be strictly positive @0"},
        {"calc.log(100)", "2.0"},
        {"calc.log(8, base: 2)", "3.0"},
        {"calc.log(calc.e, base: calc.e)", "1.0"},
        {"calc.log(1000, base: 10)", "3.0"},
        {"calc.log(2, base: 0)", "error: base may not be zero, NaN, infinite, or subnormal @0"},
        {"calc.log(2, base: calc.inf)", "error: base may not be zero, NaN, infinite, or subnormal @calc.inf"},
        {"calc.log(2, base: 1)", "error: the result is not a real number @calc.log(2, base: 1)"},
        {"calc.log(2, base: -2)", "error: the result is not a real number @calc.log(2, base: -2)"},
        {"calc.log(1, base: 0.5)", "-0.0"},
        {"calc.log(float(\"nan\"))", "error: the result is not a real number @calc.log(float(\"nan\"))"},
        {"calc.ln(-1)", "error: value must be strictly positive @-1"},
        {"calc.ln(calc.inf)", "error: result close to -inf @calc.ln(calc.inf)"},
        {"calc.ln(5e-324)", "-744.4400719213812"},
        {"calc.ln(float(\"nan\"))", "float.nan"},
        {"calc.ln(1)", "0.0"},
        {"calc.erf(0)", "0.0"},
        {"calc.erf(10)", "1.0"},
        {"calc.erf(-10)", "-1.0"},
    };
    check(rows);

    // The parameter documentation.
    const struct {
        // A reference, so the row names the descriptor that the accessor returns and makes no copy
        // of it.
        const NativeFunc& func;
        std::size_t index;
        const char* key;
        // Compared character for character, line breaks included, so rewrapping a parameter's
        // documentation means changing the "\n" here too.
        const char* docs;
    } docs[] = {
        {calc_sinh_native(), 0, "sinh::value", "The hyperbolic angle whose hyperbolic sine to calculate."},
        {calc_cosh_native(), 0, "cosh::value", "The hyperbolic angle whose hyperbolic cosine to calculate."},
        {calc_tanh_native(), 0, "tanh::value", "The hyperbolic angle whose hyperbolic tangent to calculate."},
        {calc_asinh_native(), 0, "asinh::value", "The number whose inverse hyperbolic sine to calculate."},
        {calc_acosh_native(), 0, "acosh::value",
         "The number whose inverse hyperbolic cosine to calculate. Must be greater\nthan or equal to $1$."},
        {calc_atanh_native(), 0, "atanh::value",
         "The number whose inverse hyperbolic tangent to calculate. Must be\nbetween $-1$ and $1$ (exclusive)."},
        {calc_log_native(), 0, "log::value", "The number whose logarithm to calculate. Must be strictly positive."},
        {calc_log_native(), 1, "log::base", "The base of the logarithm. May not be zero."},
        {calc_ln_native(), 0, "ln::value", "The number whose logarithm to calculate. Must be strictly positive."},
        {calc_erf_native(), 0, "erf::value", "The number at which to calculate the error function."},
    };
    for (const auto& d : docs) {
        // `at` checks the index, so a parameter that has been removed shows up as a failure and
        // not as a read out of bounds.
        const ParamInfo& param = native_func_data(d.func).params.at(d.index);
        EXPECT_EQ(param_identifier(d.func, param), d.key);
        EXPECT_EQ(param.docs, d.docs) << d.key;
    }
    const ParamInfo& base = native_func_data(calc_log_native()).params[1];
    // Being named only, `base` can't be given as a second positional argument. The accuracy test
    // relies on this form when it passes base 2.
    EXPECT_TRUE(base.named && !base.positional && !base.required);
    // The default is why `calc.log(100)` gives 2.0.
    EXPECT_EQ(repr_value(base.default_value()).to_string(), "10.0");
}

// ---------------------------------------------------------------------------
// Accuracy

// The distance of `got` from the exact value, in units of the last place
// of the double nearest it.
long double ulps(double got, long double exact) {
    // The step size is taken from the double nearest the exact value, not from `got`, so a result
    // that is far off can't enlarge its own unit.
    const double near = static_cast<double>(exact);
    const double a = std::fabs(near);
    // The absolute value makes the step go away from zero for both signs. For an exact value of
    // 1.0 the unit is 2 to the -52. For 0 it is the smallest subnormal, so the division below
    // never has a zero divisor there. At a power of two the spacing below is half of this, so an
    // error on that side counts as half as many units.
    const long double ulp = std::nextafter(a, INFINITY) - a;
    // The difference is taken in long double so that, where that type is wider than double,
    // fractions of a unit are seen. A NaN in `got` carries through to the result, and the caller's
    // `<=` comparison then fails.
    return std::fabs(static_cast<long double>(got) - exact) / ulp;
}

// One ulp, except for the hyperbolic family, which the C library keeps
// within two (its documented bound; 1.7 is the worst seen here).
long double bound(const std::string& name) {
    // The names are those in the first column of the accuracy table. A function missing from this
    // list is held to the stricter limit of one.
    static const char* const kTwo[] = {"sinh", "cosh", "tanh", "asinh", "acosh", "atanh"};
    for (const char* two : kTwo) {
        // `name` is a std::string, so this compares the characters and not the pointers.
        if (name == two) return 2.0L;
    }
    return 1.0L;
}

// 20! is the last factorial that fits: 21! is about 5.1e19, above the int64 maximum of about
// 9.2e18, and perm(21, 21) is the same product. Choosing more items than there are gives 0, not an
// error, while a negative count is refused at its argument. The gcd and lcm are never negative, so
// the gcd of the int64 minimum and 0 would be 2 to the 63 and has to fail. `calc.odd(-3)` matters
// because -3 % 2 is -1 in C++, which a comparison with 1 would miss.
TEST(CalcIntegers, ProductsDivisorsAndParity) {
    const Row rows[] = {
        {"calc.fact(0)", "1"},
        {"calc.fact(20)", "2432902008176640000"},
        {"calc.fact(21)", "error: the result is too large @calc.fact(21)"},
        {"calc.fact(-1)", "error: number must be at least zero @-1"},
        {"calc.fact(2.0)", "error: expected integer, found float @2.0"},
        {"calc.perm(5, 2)", "20"},
        {"calc.perm(5, 0)", "1"},
        {"calc.perm(2, 5)", "0"},
        {"calc.perm(21, 21)", "error: the result is too large @calc.perm(21, 21)"},
        {"calc.binom(5, 2)", "10"},
        {"calc.binom(2, 5)", "0"},
        {"calc.binom(7, 0)", "1"},
        {"calc.binom(62, 31)", "465428353255261088"},
        {"calc.binom(63, 31)", "error: the result is too large @calc.binom(63, 31)"},
        {"calc.binom(5, -2)", "error: number must be at least zero @-2"},
        {"calc.gcd(12, 18)", "6"},
        {"calc.gcd(-12, 18)", "6"},
        {"calc.gcd(0, -5)", "5"},
        {"calc.gcd(0, 0)", "0"},
        {"calc.gcd(-9223372036854775807 - 1, 0)",
         "error: the result is too large @calc.gcd(-9223372036854775807 - 1, 0)"},
        {"calc.gcd(-9223372036854775807 - 1, -1)",
         "error: the result is too large @calc.gcd(-9223372036854775807 - 1, -1)"},
        {"calc.lcm(4, 6)", "12"},
        {"calc.lcm(-4, 6)", "12"},
        {"calc.lcm(0, 5)", "0"},
        {"calc.lcm(-5, -5)", "5"},
        {"calc.lcm(-9223372036854775807 - 1, -9223372036854775807 - 1)",
         "error: the result is too large @calc.lcm(-9223372036854775807 - 1, -9223372036854775807 - 1)"},
        {"calc.lcm(4611686018427387904, 3)", "error: the result is too large @calc.lcm(4611686018427387904, 3)"},
        {"calc.even(-4)", "true"},
        {"calc.odd(-3)", "true"},
        {"calc.even(-3)", "false"},
        {"calc.odd(1.0)", "error: expected integer, found float @1.0"},
    };
    check(rows);
}

// floor, ceil and trunc return an integer for the three number types, whereas `round` and `fract`
// keep the type given. Ties round away from zero: 2.5 to 3.0 and -2.5 to -3.0. Negative digits
// round to the left of the point: 1250 with -2 is 12.5 hundreds, so 13 hundreds, 1300.
TEST(CalcRounding, WholeFractionalAndDigits) {
    // The extreme `digits` values show that the power of ten can't simply be computed. With -20 it
    // would exceed int64, yet 123 has to round to 0, and with 40000 it would overflow a double,
    // yet 1234.5 has to come back unchanged. Rounding up can itself overflow: the int64 maximum
    // ends in 807, and the next ten, ending in 810, doesn't fit.
    const Row rows[] = {
        {"calc.floor(3.7)", "3"},
        {"calc.floor(-3.2)", "-4"},
        {"calc.ceil(-3.7)", "-3"},
        {"calc.trunc(-3.7)", "-3"},
        {"calc.floor(1e19)", "error: the result is too large @calc.floor(1e19)"},
        {"calc.floor(calc.inf)", "error: the result is too large @calc.floor(calc.inf)"},
        {"calc.ceil(-9223372036854775808.0)", "error: the result is too large @calc.ceil(-9223372036854775808.0)"},
        {"calc.floor(float(\"nan\"))", "0"},
        {"calc.floor(5)", "5"},
        {"calc.floor(decimal(\"-1.5\"))", "-2"},
        {"calc.ceil(decimal(\"1.2\"))", "2"},
        {"calc.trunc(decimal(\"-1.9\"))", "-1"},
        {"calc.floor(decimal(\"9223372036854775808\"))",
         "error: the result is too large @calc.floor(decimal(\"9223372036854775808\"))"},
        {"calc.floor(\"a\")", "error: expected integer, float, or decimal, found string @\"a\""},
        {"calc.fract(-3.75)", "-0.75"},
        {"calc.fract(5)", "0"},
        {"calc.fract(decimal(\"1.25\"))", "decimal(\"0.25\")"},
        {"calc.fract(calc.inf)", "float.nan"},
        {"calc.round(2.5)", "3.0"},
        {"calc.round(-2.5)", "-3.0"},
        {"calc.round(3.14159, digits: 2)", "3.14"},
        {"calc.round(0.1234567890123456, digits: 15)", "0.1234567890123456"},
        {"calc.round(1e300, digits: -400)", "0.0"},
        {"calc.round(1234.5, digits: 40000)", "1234.5"},
        {"calc.round(1250, digits: -2)", "1300"},
        {"calc.round(1234, digits: -2)", "1200"},
        {"calc.round(-1250, digits: -2)", "-1300"},
        {"calc.round(49, digits: -2)", "0"},
        {"calc.round(5, digits: -1)", "10"},
        {"calc.round(9223372036854775807, digits: -1)",
         "error: the result is too large @calc.round(9223372036854775807, digits: -1)"},
        {"calc.round(123, digits: -20)", "0"},
        {"calc.round(123, digits: -99999999999)", "0"},
        {"calc.round(42, digits: 3)", "42"},
        {"calc.round(decimal(\"1.2345\"), digits: 2)", "decimal(\"1.23\")"},
        {"calc.round(decimal(\"1.2345\"), digits: 3)", "decimal(\"1.235\")"},
        {"calc.round(decimal(\"1.5\"))", "decimal(\"2\")"},
        {"calc.round(decimal(\"1250\"), digits: -2)", "decimal(\"1300\")"},
        {"calc.round(decimal(\"-1.5\"), digits: -30)", "decimal(\"0\")"},
        {"calc.round(decimal(\"79228162514264337593543950335\"), digits: -1)",
         "error: the result is too large @calc.round(decimal(\"79228162514264337593543950335\"), digits: -1)"},
        {"calc.round(1, digits: 1.5)", "error: expected integer, found float @1.5"},
    };
    check(rows);
}

// `clamp` converts to the common type, while `min` and `max` return the chosen value as it was
// given. So clamp(2, 0.5, 3) is 2.0 although the value was an integer, but max(2, 2.0) stays 2. On
// a tie the earlier value is kept, which is also why min(1.0, 1) is 1.0. Reversed bounds are
// reported at the `max` argument.
TEST(CalcCompare, ClampMinAndMax) {
    // Unlike the text of the same name in the division test, this one already ends with the call's
    // span, so it serves a single comparison.
    const std::string mixed = std::string("error: cannot apply this operation to a decimal and a float") +
                              kDecimalFloat + " @calc.clamp(decimal(\"1\"), 0.0, 1.0)";
    const Row rows[] = {
        {"calc.clamp(5, 0, 3)", "3"},
        {"calc.clamp(-1, 0, 3)", "0"},
        {"calc.clamp(2, 0.5, 3)", "2.0"},
        {"calc.clamp(5, 3, 0)", "error: max must be greater than or equal to min @0"},
        {"calc.clamp(5, 3.0, 2)", "error: max must be greater than or equal to min @2"},
        {"calc.clamp(5, decimal(\"3\"), 2)", "error: max must be greater than or equal to min @2"},
        {"calc.clamp(decimal(\"5\"), 0, decimal(\"2.5\"))", "decimal(\"2.5\")"},
        {"calc.clamp(float(\"nan\"), 0.0, 1.0)", "float.nan"},
        // A NaN bound is never chosen: past the other bound that bound
        // counts, else the value stands.
        {"calc.clamp(5, float(\"nan\"), 3)", "3.0"},
        {"calc.clamp(2, float(\"nan\"), 3)", "2.0"},
        {"calc.clamp(-5, 0, float(\"nan\"))", "0.0"},
        {"calc.clamp(5, 0, float(\"nan\"))", "5.0"},
        {"calc.min(3, 1, 2)", "1"},
        {"calc.max(3, 1, 2)", "3"},
        {"calc.max(\"a\", \"b\")", "\"b\""},
        {"calc.min()", "error: expected at least one value @calc.min()"},
        {"calc.min([x])", "[x]"},
        // The later value is compared with the best so far, in that order.
        {"calc.min(1, \"a\")", "error: cannot compare string and integer @\"a\""},
        {"calc.max(2, 2.0)", "2"},
        {"calc.min(1.0, 1)", "1.0"},
        {"calc.min(1, x: 2)", "error: unexpected argument: x @x: 2"},
    };
    check(rows);
    EXPECT_EQ(eval("calc.clamp(decimal(\"1\"), 0.0, 1.0)"), mixed);
    // A decimal and a float are not ordered; the mix is refused after.
    EXPECT_EQ(eval("calc.clamp(1, decimal(\"3\"), 2.0)"),
              std::string("error: cannot apply this operation to a decimal and a float") + kDecimalFloat +
                  " @calc.clamp(1, decimal(\"3\"), 2.0)");
}

// Checks a selection of parameters from the integer, rounding and comparison functions. It shares
// its suite name with the arithmetic test above, so a filter on `CalcIntegers` runs both.
TEST(CalcIntegers, ParameterDocs) {
    struct Doc {
        const NativeFunc& func;
        std::size_t index;
        // The identifier joins the function's name and the parameter's with "::", so a rename of
        // either one is noticed here.
        const char* id;
        const char* docs;
    };
    const Doc docs[] = {
        {calc_fact_native(), 0, "fact::number", "The number whose factorial to calculate. Must be non-negative."},
        {calc_perm_native(), 1, "perm::numbers",
         "The value of $k$: The number of items to choose. Must be non-negative."},
        {calc_binom_native(), 0, "binom::n",
         "The value of $n$: The numbers of items to choose from. Must be\nnon-negative."},
        {calc_lcm_native(), 1, "lcm::b", "The second integer."},
        {calc_fract_native(), 0, "fract::value", "The number to truncate."},
        {calc_round_native(), 1, "round::digits",
         "If positive, the number of decimal places.\n\nIf negative, the number of significant integer digits that "
         "should be\nremoved before the decimal point."},
        {calc_clamp_native(), 2, "clamp::max", "The inclusive maximum value."},
        {calc_max_native(), 0, "max::values",
         "The sequence of values from which to extract the maximum. Must not be\nempty."},
        {calc_odd_native(), 0, "odd::value", "The number to check for oddness."},
    };
    for (const Doc& d : docs) {
        const ParamInfo& p = native_func_data(d.func).params.at(d.index);
        EXPECT_EQ(param_identifier(d.func, p), d.id);
        EXPECT_EQ(p.docs, d.docs) << d.id;
    }
    const ParamInfo& digits = native_func_data(calc_round_native()).params[1];
    EXPECT_TRUE(digits.named && !digits.required);
    // The default is the integer 0, which is why `calc.round(2.5)` rounds to a whole number but
    // keeps its type and gives 3.0.
    EXPECT_EQ(repr_value(digits.default_value()).to_string(), "0");
    // Being variadic, `values` accepts an empty list as far as binding goes. The refusal of
    // `calc.min()` is a separate error on the call.
    EXPECT_TRUE(native_func_data(calc_min_native()).params[0].variadic);
}

// The natives are called through the engine with values built directly from the table, with no
// source text parsed in between. The result is then measured in units of the last place, not
// compared with a printed form.
TEST(CalcAccuracy, WithinOneUlpOfFiftyDigits) {
    // The macro has to expand to a string literal, because it is joined to the file name by
    // literal concatenation.
    std::ifstream in(GLYVE_CALC_TESTDATA "/accuracy_table.txt");
    ASSERT_TRUE(in) << "accuracy_table.txt";
    // The keys are the table's names, not always those of the functions: "log" and "log2" both
    // lead to the same native and differ only in the base added below.
    const std::map<std::string, const NativeFunc*> funcs = {
        {"exp", &calc_exp_native()},     {"sqrt", &calc_sqrt_native()},   {"sin", &calc_sin_native()},
        {"cos", &calc_cos_native()},     {"tan", &calc_tan_native()},     {"asin", &calc_asin_native()},
        {"acos", &calc_acos_native()},   {"atan", &calc_atan_native()},   {"sinh", &calc_sinh_native()},
        {"cosh", &calc_cosh_native()},   {"tanh", &calc_tanh_native()},   {"asinh", &calc_asinh_native()},
        {"acosh", &calc_acosh_native()}, {"atanh", &calc_atanh_native()}, {"ln", &calc_ln_native()},
        {"log", &calc_log_native()},     {"log2", &calc_log_native()},    {"erf", &calc_erf_native()},
        {"atan2", &calc_atan2_native()}, {"pow", &calc_pow_native()},     {"root", &calc_root_native()},
    };
    // One engine serves the whole table, unlike `eval`, which sets up a new world for each row.
    testing::TestEngine engine;
    std::map<std::string, std::size_t> counts;
    std::map<std::string, long double> worst;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> tokens;
        for (std::string t; fields >> t;) tokens.push_back(t);
        // The shortest line has a name, one argument and the exact value. An empty line has no
        // tokens and so stops the test as well.
        ASSERT_GE(tokens.size(), 3u) << line;
        const auto f = funcs.find(tokens[0]);
        ASSERT_NE(f, funcs.end()) << line;
        Args args;
        // `k + 1 < size` leaves out the last token, the exact value. For a line with a name, two
        // arguments and a value there are four tokens, and k takes 1 and 2.
        for (std::size_t k = 1; k + 1 < tokens.size(); ++k) {
            // The second argument of `root` has to be an integer value: a float such as 2.0 is
            // refused by the cast with "expected integer, found float".
            const bool index = tokens[0] == "root" && k == 2;
            args.items.push_back(arg_positional(index ? Value::integer(std::stoll(tokens[k]))
                                                      : Value::float64(std::strtod(tokens[k].c_str(), nullptr))));
        }
        // The base has to be passed by name. As a second positional argument it would be refused
        // as unexpected.
        if (tokens[0] == "log2") args.items.push_back(arg_named("base", Value::float64(2.0)));
        SourceResult<Value> out = engine.call(Func::native(*f->second), std::move(args));
        // Fatal, because `out` is dereferenced on the next line. The table therefore holds only
        // arguments for which the function succeeds.
        ASSERT_TRUE(out) << line << ": " << testing::only_error(out);
        // The inverse trigonometric functions return an angle and are compared in radians. The
        // others return a float here, since apart from the root index the arguments passed are
        // floats.
        const double got = out->is(ValueKind::Angle) ? out->angle().to_rad() : out->as_float();
        // The exact value is read as long double, not double, since rounding it to a double first
        // would discard the fraction of a unit that `ulps` is meant to measure.
        const long double error = ulps(got, std::strtold(tokens.back().c_str(), nullptr));
        // Not fatal, so the remaining lines are still measured and the summary at the end covers
        // the whole table.
        EXPECT_LE(error, bound(tokens[0])) << line << ": got " << got;
        ++counts[tokens[0]];
        // A new entry starts at 0, so the first error replaces it unless it is 0 too. A NaN error
        // isn't recorded, as std::max keeps its first argument then, but the check above has
        // already failed for it.
        worst[tokens[0]] = std::max(worst[tokens[0]], error);
    }
    // A name unknown to `funcs` has already stopped the test, so equal sizes mean that every
    // function in the map was exercised at least once.
    EXPECT_EQ(counts.size(), funcs.size());
    // Catches a table that was cut short or has lines added: each name must have exactly 2000 of
    // them.
    for (const auto& [name, count] : counts) EXPECT_EQ(count, 2000u) << name;
    // Printed on success too, so that a result moving towards its limit can be seen before it
    // fails. `%Lf` is needed because the value is a long double.
    for (const auto& [name, error] : worst) std::printf("%-6s worst %.3Lf ulp\n", name.c_str(), error);
}

} // namespace
} // namespace glyve::calc_test
