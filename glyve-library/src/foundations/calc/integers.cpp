// `calc`: factorials, permutations, binomial coefficients, the greatest
// common divisor, the least common multiple, and parity.
//
// Products run in unsigned 64-bit arithmetic with every step checked, and
// the final product must also fit a signed integer; nothing wraps. `binom`
// multiplies before it divides, so an intermediate product can overflow
// although the coefficient would fit: binom(63, 31) fails on purpose, the
// same as it always has.

#include <cstdint>
#include <limits>
#include <optional>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

// Shared by all failures of the arithmetic in this file; `integers_result` attaches it to the
// call.
constexpr const char* kIntegersTooLarge = "the result is too large";
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();

// The product's last check: it must fit a signed integer.
std::optional<int64_t> integers_signed(uint64_t product) {
    // Compared as unsigned, before the cast. A product of 2^63 survives the unsigned
    // multiplications and is refused here; cast first, it would turn negative.
    if (product > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(product);
}

// from · (from + 1) · … · to, in increasing order; 1 when from > to.
std::optional<int64_t> integers_product(uint64_t from, uint64_t to) {
    // Starting at 1 gives the empty product its value: `fact` of 0 asks for 1 to 0 and gets 1, and
    // `perm` with k = 0 asks for n + 1 to n and gets 1.
    uint64_t product = 1;
    for (uint64_t i = from; i <= to; ++i) {
        // On overflow the builtin stores the wrapped product, so the function must leave at once.
        // 20! is 2432902008176640000 and passes; 21! stops at i = 21. Leaving early also keeps the
        // loop short for a huge `to`, since factors of 2 or more soon exceed 64 bits.
        if (__builtin_mul_overflow(product, i, &product)) return std::nullopt;
        // If `to` is the largest unsigned value, `++i` would wrap to 0 and the loop would never
        // end.
        if (i == std::numeric_limits<uint64_t>::max()) break;
    }
    return integers_signed(product);
}

// Builds the coefficient one factor at a time. For n = 5 and k = 3, `m` is 2 and `r` goes 5 / 1 =
// 5, then 5 * 4 / 2 = 10.
std::optional<int64_t> integers_binom(uint64_t n, uint64_t k) {
    // Has to come first, since `n - k` would wrap for unsigned values. There is no way to choose
    // more items than there are.
    if (n < k) return 0;
    // Choosing k items is the same as leaving out n - k, so the smaller count gives the same
    // result in fewer steps.
    const uint64_t m = k < n - k ? k : n - k;
    uint64_t r = 1;
    for (uint64_t i = 1; i <= m; ++i) {
        if (__builtin_mul_overflow(r, n, &r)) return std::nullopt;
        // This division is exact: after step i, `r` is itself the binomial coefficient of the
        // original n and i. Dividing before the multiplication would lose remainders, as 5 / 2 * 4
        // gives 8, not 10.
        r /= i;
        // `n` is the function's own copy and serves as the next factor, so after the first step it
        // is no longer the caller's number.
        --n;
    }
    return integers_signed(r);
}

std::optional<int64_t> integers_abs(int64_t v) {
    // The magnitude 2^63 does not fit a signed 64-bit integer, and negating this value would be
    // undefined.
    if (v == kI64Min) return std::nullopt;
    return v < 0 ? -v : v;
}

// Euclid on signed values; -2^63 rem -1 and |-2^63| are the overflows.
std::optional<int64_t> integers_gcd(int64_t a, int64_t b) {
    // Remainders take the sign of the dividend, so the last nonzero one may be negative and the
    // sign is dropped at the end. 12 and -18 run through (-18, 12), (12, -6) and (-6, 0) and give
    // 6. If `b` is 0 from the start, the result is |a|, so two zeros give 0.
    while (b != 0) {
        // Must precede `%`, which is undefined for this pair. The arguments (-1, -2^63) arrive
        // here as well, after one round of the loop.
        if (a == kI64Min && b == -1) return std::nullopt;
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return integers_abs(a);
}

std::optional<int64_t> integers_lcm(int64_t a, int64_t b) {
    // Besides saving work, this catches two zeros, whose divisor of 0 would make the division
    // below undefined.
    if (a == b) return integers_abs(a);
    const std::optional<int64_t> g = integers_gcd(a, b);
    if (!g) return std::nullopt;
    // a and b differ, so at least one is not 0 and neither is g.
    int64_t out = 0;
    // Dividing before multiplying keeps the intermediate small, and it is exact because g divides
    // a: 4 and 6 give 4 / 2 * 6 = 12. If one argument is 0, the product is 0.
    if (__builtin_mul_overflow(a / *g, b, &out)) return std::nullopt;
    // The product is negative when the signs of a and b differ, so the sign is dropped here.
    return integers_abs(out);
}

// The count passes through the `Usize` cast and goes on as unsigned; the arithmetic helpers have
// no sign check of their own.
SourceResult<uint64_t> integers_take_count(Args& args, std::string_view what) {
    const Usize n = TRY(args_expect<Usize>(args, what));
    return static_cast<uint64_t>(n.value);
}

// The one place where an empty result becomes an error, so a helper returns `std::nullopt` only
// when its arithmetic overflows, not for a result of 0.
SourceResult<Value> integers_result(std::optional<int64_t> out, Span call) {
    if (!out) return err(calc_error_at(call, kIntegersTooLarge));
    return Value::integer(*out);
}

SourceResult<Value> integers_fact_wrapper(Engine&, Tracked<Context>, Args& args) {
    const uint64_t n = TRY(integers_take_count(args, "number"));
    TRY(args_finish(args));
    return integers_result(integers_product(1, n), args.span);
}

SourceResult<Value> integers_perm_wrapper(Engine&, Tracked<Context>, Args& args) {
    const uint64_t n = TRY(integers_take_count(args, "base"));
    const uint64_t k = TRY(integers_take_count(args, "numbers"));
    TRY(args_finish(args));
    // Needed before `n - k + 1`, which would wrap when k is larger. `integers_binom` makes the
    // same test itself.
    if (n < k) return Value::integer(0);
    // Multiplies the top k factors rather than dividing two factorials, so larger n can work: n =
    // 5 and k = 2 give 4 * 5 = 20, and n = 100 and k = 2 give 9900, although 100! does not fit.
    return integers_result(integers_product(n - k + 1, n), args.span);
}

SourceResult<Value> integers_binom_wrapper(Engine&, Tracked<Context>, Args& args) {
    const uint64_t n = TRY(integers_take_count(args, "n"));
    const uint64_t k = TRY(integers_take_count(args, "k"));
    TRY(args_finish(args));
    return integers_result(integers_binom(n, k), args.span);
}

// `Op` is fixed at compile time, so `gcd` and `lcm` each get their own function while sharing the
// argument handling and the overflow error.
template <std::optional<int64_t> (*Op)(int64_t, int64_t)>
SourceResult<Value> integers_pair_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t a = TRY(args_expect<int64_t>(args, "a"));
    const int64_t b = TRY(args_expect<int64_t>(args, "b"));
    TRY(args_finish(args));
    return integers_result(Op(a, b), args.span);
}

template <bool Odd>
SourceResult<Value> integers_parity_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t v = TRY(args_expect<int64_t>(args, "value"));
    TRY(args_finish(args));
    // The lowest bit is set for negative odd numbers too: -3 & 1 is 1, whereas -3 % 2 is -1 and
    // would fail a comparison with 1. Comparing with `Odd` gives both functions from one test.
    return Value::boolean(((v & 1) != 0) == Odd);
}

std::vector<ParamInfo> integers_fact_params() {
    return {param_positional("number", "The number whose factorial to calculate. Must be non-negative.", int_info())};
}
// The names "base" and "numbers" are also those that `integers_perm_wrapper` asks for, so the two
// places have to agree.
std::vector<ParamInfo> integers_perm_params() {
    return {param_positional("base", "The value of $n$: The number of items to choose from. Must be\nnon-negative.",
                             int_info()),
            param_positional("numbers", "The value of $k$: The number of items to choose. Must be non-negative.",
                             int_info())};
}
std::vector<ParamInfo> integers_binom_params() {
    return {param_positional("n", "The value of $n$: The numbers of items to choose from. Must be\nnon-negative.",
                             int_info()),
            param_positional("k", "The value of $k$: The number of items to choose. Must be non-negative.",
                             int_info())};
}
// Shared by `gcd` and `lcm`, in the order in which `integers_pair_wrapper` reads the arguments.
std::vector<ParamInfo> integers_pair_params() {
    return {param_positional("a", "The first integer.", int_info()),
            param_positional("b", "The second integer.", int_info())};
}
std::vector<ParamInfo> integers_even_params() {
    return {param_positional("value", "The number to check for evenness.", int_info())};
}
std::vector<ParamInfo> integers_odd_params() {
    return {param_positional("value", "The number to check for oddness.", int_info())};
}

// The wrapper computes, while the two builders just describe the parameters and the return type. A
// change to the arguments has to be made in both the wrapper and its builder.
constinit const NativeFunc kIntegersFact{.name = "fact",
                                 .title = "Factorial",
                                 .docs = "Calculates the factorial of a number.",
                                 .qualified_name = "fact",
                                 .definition_path = kCalcDefinitionPath,
                                 .wrapper = &integers_fact_wrapper,
                                 .build_params = &integers_fact_params,
                                 .build_returns = &int_info};

constinit const NativeFunc kIntegersPerm{.name = "perm",
                                 .title = "Permutation",
                                 .docs = "Calculates a permutation.\n\nReturns the `k`-permutation of `n`, or the "
                                         "number of ways to choose `k` items from a set of `n` with regard to order.",
                                 .qualified_name = "perm",
                                 .definition_path = kCalcDefinitionPath,
                                 .wrapper = &integers_perm_wrapper,
                                 .build_params = &integers_perm_params,
                                 .build_returns = &int_info};

constinit const NativeFunc kIntegersBinom{.name = "binom",
                                  .title = "Binomial",
                                  .docs = "Calculates a binomial coefficient.\n\nReturns the `k`-combination of `n`, "
                                          "or the number of ways to choose `k` items from a set of `n` without "
                                          "regard to order.",
                                  .qualified_name = "binom",
                                  .definition_path = kCalcDefinitionPath,
                                  .wrapper = &integers_binom_wrapper,
                                  .build_params = &integers_binom_params,
                                  .build_returns = &int_info};

// The helper's address is a template argument here, so its signature must match the `Op` parameter
// exactly.
constinit const NativeFunc kIntegersGcd{.name = "gcd",
                                .title = "Greatest Common Divisor",
                                .docs = "Calculates the greatest common divisor of two integers.",
                                .qualified_name = "gcd",
                                .definition_path = kCalcDefinitionPath,
                                .wrapper = &integers_pair_wrapper<&integers_gcd>,
                                .build_params = &integers_pair_params,
                                .build_returns = &int_info};

constinit const NativeFunc kIntegersLcm{.name = "lcm",
                                .title = "Least Common Multiple",
                                .docs = "Calculates the least common multiple of two integers.",
                                .qualified_name = "lcm",
                                .definition_path = kCalcDefinitionPath,
                                .wrapper = &integers_pair_wrapper<&integers_lcm>,
                                .build_params = &integers_pair_params,
                                .build_returns = &int_info};

// `false` selects evenness, as the parity wrapper compares the low bit with its template argument.
constinit const NativeFunc kIntegersEven{.name = "even",
                                 .title = "Even",
                                 .docs = "Determines whether an integer is even.",
                                 .qualified_name = "even",
                                 .definition_path = kCalcDefinitionPath,
                                 .wrapper = &integers_parity_wrapper<false>,
                                 .build_params = &integers_even_params,
                                 .build_returns = &bool_info};

constinit const NativeFunc kIntegersOdd{.name = "odd",
                                .title = "Odd",
                                .docs = "Determines whether an integer is odd.",
                                .qualified_name = "odd",
                                .definition_path = kCalcDefinitionPath,
                                .wrapper = &integers_parity_wrapper<true>,
                                .build_params = &integers_odd_params,
                                .build_returns = &bool_info};

} // namespace

// These accessors give other files access to the descriptors, which have internal linkage. Each
// call returns the same object.
const NativeFunc& calc_fact_native() { return kIntegersFact; }
const NativeFunc& calc_perm_native() { return kIntegersPerm; }
const NativeFunc& calc_binom_native() { return kIntegersBinom; }
const NativeFunc& calc_gcd_native() { return kIntegersGcd; }
const NativeFunc& calc_lcm_native() { return kIntegersLcm; }
const NativeFunc& calc_even_native() { return kIntegersEven; }
const NativeFunc& calc_odd_native() { return kIntegersOdd; }

} // namespace glyve
