// The binary operators: the full matrix of one sample per variant against
// every operator, then the behaviours each operator's table calls out.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/ty.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::ops_test {
namespace {

using test::arr;
using test::dec;
using test::f;
using test::i;
using test::pt;
using test::s;

// The calendar result is dereferenced without a check, so the arguments must form a real date;
// clock has the same precondition for its hour and minute.
Value date(int32_t y, uint8_t m, uint8_t d) { return Value(*Datetime::date(y, m, d)); }
Value clock(uint8_t h, uint8_t m) { return Value(*Datetime::time(h, m, 0)); }
Value secs(int64_t n) { return Value(Duration::from_seconds(n)); }
// The pattern must compile, because the result is unwrapped on the spot rather than reported as a
// test failure.
Value regex(std::string_view p) {
    return Value(IntrusivePtr<DynObj>(make_counted<RegexObj>(std::move(Regex::compile(p)).value())));
}
Value align(Alignment a) { return alignment_into_value(a); }

// The name doubles as the key in the rows of supported(), which are cut at spaces, so it must be
// unique and contain no space. It need not match the type's long name: "int" holds a value whose
// long name is "integer".
struct Sample {
    std::string name;
    Value value;
};

// The exact values matter to the matrix. Numbers and quantities are non-zero because a zero
// divisor is reported before the operand types are looked at, which would replace the expected
// "cannot divide" text. The rel sample has both a ratio and a length part, so comparing or
// dividing it fails, and its printed form, 50% + 1pt, appears in an expected message. The stroke
// sample is itself made with ops_add, so a failure there breaks the list before any pair is
// tested.
std::vector<Sample> samples() {
    return {
        {"none", Value()},
        {"auto", Value::auto_()},
        {"bool", Value::boolean(true)},
        {"int", i(3)},
        {"float", f(1.5)},
        {"length", pt(2)},
        {"angle", test::deg(90)},
        {"ratio", test::ratio(0.5)},
        {"rel", test::rel(0.5, 1)},
        {"fr", Value(Fraction::of(1))},
        {"color", test::color(ProcessColor::rgb(1, 0, 0))},
        {"gradient", Value(test::linear(90))},
        {"tiling", Value(test::tiling(10, 10))},
        {"symbol", Value(Symbol::single("a"))},
        {"version", test::ver({1, 2})},
        {"str", s("ab")},
        {"bytes", Value(Bytes::from_vector({1, 2}))},
        {"label", Value(Label::intern("x"))},
        {"date", date(2024, 1, 1)},
        {"decimal", dec(15, 1)},
        {"duration", secs(1)},
        {"content", Value(test::text("c"))},
        {"styles", Value::from_styles(Styles())},
        {"array", arr({i(1), i(2)})},
        {"dict", test::dict({{"a", i(1)}})},
        {"func", Value(Func::native(array_constructor()))},
        {"args", test::args({{"", i(1)}})},
        {"type", Value(value_kind_type(ValueKind::Int))},
        {"module", Value(module_new("m", Scope()))},
        {"alignment", align(Alignment::h(HAlignment::Left))},
        {"stroke", Value(*ops_add(pt(1), test::color(ProcessColor::luma(0))))},
        {"regex", regex("a")},
    };
}

enum class Op { Add, Sub, Mul, Div, And, Or, Eq, Neq, Lt, Leq, Gt, Geq, In, NotIn, Join };

struct OpInfo {
    Op op;
    const char* sign;
};

// The matrix walks this array and not the enum, so a new operator is tested once it is listed
// here, with the expected count in the matrix test raised to match. The sign is used just to label
// failures.
constexpr OpInfo kOps[] = {{Op::Add, "+"},   {Op::Sub, "-"},   {Op::Mul, "*"},  {Op::Div, "/"},     {Op::And, "and"},
                           {Op::Or, "or"},   {Op::Eq, "=="},   {Op::Neq, "!="}, {Op::Lt, "<"},      {Op::Leq, "<="},
                           {Op::Gt, ">"},    {Op::Geq, ">="},  {Op::In, "in"},  {Op::NotIn, "not in"}, {Op::Join, "join"}};

// The result's long type name, or "!" and the error message.
std::string apply(Op op, Value a, Value b) {
    // Reduces an outcome to its type name or its first message. Hints that follow the first
    // message are dropped here; result() below keeps them.
    auto show = [](OpResult r) {
        if (!r) return "!" + r.error()[0].to_string();
        return std::string(value_type(*r).long_name);
    };
    switch (op) {
    case Op::Add: return show(ops_add(std::move(a), std::move(b)));
    case Op::Sub: return show(ops_sub(std::move(a), std::move(b)));
    case Op::Mul: return show(ops_mul(std::move(a), std::move(b)));
    case Op::Div: return show(ops_div(std::move(a), std::move(b)));
    case Op::And: return show(ops_and(std::move(a), std::move(b)));
    case Op::Or: return show(ops_or(std::move(a), std::move(b)));
    case Op::Eq: return show(ops_eq(std::move(a), std::move(b)));
    case Op::Neq: return show(ops_neq(std::move(a), std::move(b)));
    case Op::Lt: return show(ops_lt(std::move(a), std::move(b)));
    case Op::Leq: return show(ops_leq(std::move(a), std::move(b)));
    case Op::Gt: return show(ops_gt(std::move(a), std::move(b)));
    case Op::Geq: return show(ops_geq(std::move(a), std::move(b)));
    case Op::In: return show(ops_in(std::move(a), std::move(b)));
    case Op::NotIn: return show(ops_not_in(std::move(a), std::move(b)));
    // Joining reports a single string as its error instead of a list of diagnostics, so it cannot
    // go through show and repeats the same formatting.
    case Op::Join: {
        Result<Value, Str> r = ops_join(std::move(a), std::move(b));
        if (!r) return "!" + r.error().to_string();
        return std::string(value_type(*r).long_name);
    }
    }
    return "";
}

// Builds the text for a pair without a row in the table. It takes long type names, and subtraction
// names the operands in reverse: none minus an integer reads "cannot subtract integer from none".
// The default branch serves the four ordering operators; equality does not get here, since the
// matrix expects a boolean for it beforehand.
std::string unsupported(Op op, std::string_view l, std::string_view r) {
    const std::string a(l), b(r);
    switch (op) {
    case Op::Add: return "!cannot add " + a + " and " + b;
    case Op::Sub: return "!cannot subtract " + b + " from " + a;
    case Op::Mul: return "!cannot multiply " + a + " with " + b;
    case Op::Div: return "!cannot divide " + a + " by " + b;
    case Op::And: return "!cannot apply 'and' to " + a + " and " + b;
    case Op::Or: return "!cannot apply 'or' to " + a + " and " + b;
    case Op::In: return "!cannot apply 'in' to " + a + " and " + b;
    case Op::NotIn: return "!cannot apply 'not in' to " + a + " and " + b;
    case Op::Join: return "!cannot join " + a + " with " + b;
    default: return "!cannot compare " + a + " and " + b;
    }
}

// The supported cells, written from the operators' tables: "left right
// result" by sample name; a result starting with '!' is that error.
const std::map<Op, std::vector<std::string>>& supported() {
    // These rows serve both addition and joining, so a change here alters the expectations of both
    // operators. Pairs with none are left out because the matrix handles them before it consults
    // the table.
    static const std::vector<std::string> strings = {
        "str str string",          "str symbol string",       "symbol str string",       "symbol symbol string",
        "str content content",     "symbol content content",  "content str content",     "content symbol content",
        "content content content", "bytes bytes bytes",       "array array array",       "dict dict dictionary",
        "args args arguments"};
    // Float with decimal is absent in both orders, so the matrix expects an error for that mix.
    // Division does not reuse this list, because there int by int yields a float.
    static const std::vector<std::string> numbers = {
        "int int integer",      "int float float",      "float int float", "float float float",
        "int decimal decimal",  "decimal int decimal",  "decimal decimal decimal"};
    // Shared by addition and subtraction. Mixing a length with a ratio, or either one with a
    // relative length, widens the result to a relative length, while two operands of the same kind
    // keep their kind.
    static const std::vector<std::string> layout = {
        "length length length",   "length ratio relative length", "ratio length relative length",
        "length rel relative length", "rel length relative length", "ratio ratio ratio",
        "ratio rel relative length", "rel ratio relative length",  "rel rel relative length",
        "angle angle angle",     "fr fr fraction"};
    // Shared by the four ordering operators. The rel sample has no order even against itself,
    // since both of its parts are non-zero, and the error then prints the values rather than the
    // types. Its pairs with length and ratio are missing for the same reason and fall back to the
    // type-name message.
    static const std::vector<std::string> ordered = {
        "bool bool boolean",     "int int boolean",         "int float boolean",    "float int boolean",
        "float float boolean",   "int decimal boolean",     "decimal int boolean",  "decimal decimal boolean",
        "length length boolean", "rel rel !cannot compare 50% + 1pt with 50% + 1pt", "ratio ratio boolean",
        "angle angle boolean",   "fr fr boolean",           "str str boolean",      "version version boolean",
        "date date boolean",     "duration duration boolean", "array array boolean"};
    // Built once, on the first call, by a lambda that is invoked immediately. The table is static,
    // so the returned reference stays valid between calls.
    static const std::map<Op, std::vector<std::string>> table = [&] {
        std::map<Op, std::vector<std::string>> t;
        std::vector<std::string> add = numbers;
        add.insert(add.end(), layout.begin(), layout.end());
        add.insert(add.end(), strings.begin(), strings.end());
        // The last row is an error because the single alignment sample is horizontal and meets
        // itself; pairs of different axes are covered in the cases further down.
        for (const char* row : {"length color stroke", "length gradient stroke", "length tiling stroke",
                                "color length stroke", "gradient length stroke", "tiling length stroke",
                                "date duration datetime", "duration date datetime", "duration duration duration",
                                "alignment alignment !cannot add two horizontal alignments"}) {
            add.push_back(row);
        }
        t[Op::Add] = add;
        std::vector<std::string> sub = numbers;
        sub.insert(sub.end(), layout.begin(), layout.end());
        for (const char* row : {"date duration datetime", "date date duration", "duration duration duration"}) {
            sub.push_back(row);
        }
        t[Op::Sub] = sub;
        std::vector<std::string> mul = numbers;
        // Scaling works from either side, so each combination is entered in both orders. Ratio is
        // both a factor and a quantity, so "ratio ratio ratio" is added twice; that is harmless,
        // because rows are later stored in a map by operand pair.
        for (const char* n : {"int", "float", "ratio"}) {
            for (const auto& [q, r] : std::vector<std::pair<std::string, std::string>>{
                     {"length", "length"}, {"rel", "relative length"}, {"angle", "angle"}, {"ratio", "ratio"},
                     {"fr", "fraction"}}) {
                mul.push_back(std::string(n) + " " + q + " " + r);
                mul.push_back(q + " " + n + " " + r);
            }
        }
        for (const char* row : {"int duration duration", "float duration duration", "duration int duration",
                                "duration float duration", "str int string", "int str string", "array int array",
                                "int array array", "content int content", "int content content"}) {
            mul.push_back(row);
        }
        t[Op::Mul] = mul;
        // Dividing two quantities of the same kind gives a plain float. The rel pair is the
        // exception: with both parts non-zero there is no single quotient, and the error is
        // specific to that case.
        std::vector<std::string> div = {
            "int int float", "int float float", "float int float", "float float float", "int decimal decimal",
            "decimal int decimal", "decimal decimal decimal", "length length float",
            "rel rel !cannot divide these two relative lengths", "angle angle float", "ratio ratio float",
            "fr fr float", "duration duration float"};
        // Unlike multiplication, a quantity may stand on the left only: a length divided by an int
        // has a row, an int divided by a length does not.
        for (const char* n : {"int", "float"}) {
            for (const auto& [q, r] : std::vector<std::pair<std::string, std::string>>{
                     {"length", "length"}, {"rel", "relative length"}, {"angle", "angle"}, {"ratio", "ratio"},
                     {"fr", "fraction"}, {"duration", "duration"}}) {
                div.push_back(q + " " + n + " " + r);
            }
        }
        t[Op::Div] = div;
        t[Op::And] = {"bool bool boolean"};
        t[Op::Or] = {"bool bool boolean"};
        for (Op op : {Op::Lt, Op::Leq, Op::Gt, Op::Geq}) t[op] = ordered;
        std::vector<std::string> in = {"str str boolean", "str dict boolean", "str module boolean",
                                       "regex str boolean"};
        // Membership in an array goes by equality, which accepts operands of different kinds, so
        // any sample may be looked up in one. Taking the names from samples() gives a newly added
        // sample its row automatically.
        for (const Sample& x : samples()) in.push_back(x.name + " array boolean");
        t[Op::In] = in;
        t[Op::NotIn] = in;
        t[Op::Join] = strings;
        return t;
    }();
    return table;
}

TEST(OpsMatrix, EveryPairOfEveryOperator) {
    const std::vector<Sample> all = samples();
    std::map<std::string, const Sample*> by_name;
    for (const Sample& x : all) by_name[x.name] = &x;
    int checked = 0;
    for (const OpInfo& info : kOps) {
        std::map<std::pair<std::string, std::string>, std::string> expected;
        // Equality and inequality have no entry in the table, so their expectations stay empty and
        // are decided in the loop below.
        if (auto it = supported().find(info.op); it != supported().end()) {
            for (const std::string& row : it->second) {
                const std::size_t a = row.find(' ');
                // Only the first two spaces separate fields; the rest of the row is the result and
                // may contain spaces itself. In "length ratio relative length" the cuts fall at 6
                // and 12, giving the key length, ratio and the result "relative length".
                const std::size_t b = row.find(' ', a + 1);
                expected[{row.substr(0, a), row.substr(a + 1, b - a - 1)}] = row.substr(b + 1);
            }
        }
        for (const Sample& l : all) {
            for (const Sample& r : all) {
                std::string want;
                const std::string ln(value_type(l.value).long_name);
                const std::string rn(value_type(r.value).long_name);
                // The order of these branches matters. Equality gives a boolean for every pair,
                // none included, so it comes first. The none rule must precede the table lookup,
                // because pairs with none have no rows and would otherwise be expected to fail.
                if (info.op == Op::Eq || info.op == Op::Neq) {
                    want = "boolean";
                } else if ((info.op == Op::Add || info.op == Op::Join) && (l.name == "none" || r.name == "none")) {
                    // None is the neutral element of adding and joining: the other operand comes
                    // back as it is. When both are none, the left name is taken, which is none
                    // again.
                    want = r.name == "none" ? ln : rn;
                } else if (auto it = expected.find({l.name, r.name}); it != expected.end()) {
                    want = it->second;
                } else {
                    want = unsupported(info.op, ln, rn);
                }
                if (info.op == Op::Div && want[0] != '!' && false) continue;
                // The operands are passed by value, so the operators consume copies and the
                // samples can be reused for the following pairs.
                EXPECT_EQ(apply(info.op, l.value, r.value), want) << l.name << " " << info.sign << " " << r.name;
                ++checked;
            }
        }
    }
    // 15 operators times 32 by 32 samples is 15360 pairs. The fixed number makes the test fail
    // when a sample or operator is added or dropped without this line being updated, or when a
    // pair is skipped.
    EXPECT_EQ(checked, 15 * 32 * 32);
}

// Unlike apply, this shows the value itself and all messages, joined with " | ", so that hints can
// be checked too. An error is expected to carry at least one message, as the first is read
// unconditionally.
std::string result(OpResult r) {
    if (!r) {
        std::string out = "!" + r.error()[0].to_string();
        for (std::size_t k = 1; k < r.error().size(); ++k) out += " | " + r.error()[k].to_string();
        return out;
    }
    return repr_value(*r).to_string();
}

// Several rows pin down edge behaviour. INT64_MAX plus INT64_MIN is -1 and fits, whereas one step
// past either end is an error. A clock time wraps: 23:00 plus 7200 seconds is 1:00. A date plus
// 86400 seconds stays a date, but plus 3600 seconds it gains a time. On a duplicate dictionary key
// the right value wins and the left position is kept. Subtracting infinite lengths gives 0pt
// instead of NaN.
TEST(OpsAdd, Cases) {
    const struct {
        // The operators run while the array is being initialised; the loop at the end just formats
        // and compares the stored outcomes.
        OpResult got;
        std::string want;
    } cases[] = {
        {ops_add(Value(), Value()), "none"},
        {ops_add(i(5), Value()), "5"},
        {ops_sub(Value(), i(1)), "!cannot subtract integer from none"},
        {ops_add(i(INT64_MAX), i(1)), "!value is too large"},
        {ops_add(i(INT64_MIN), i(-1)), "!value is too large"},
        {ops_add(i(INT64_MAX), i(INT64_MIN)), "-1"},
        {ops_sub(i(INT64_MIN), i(1)), "!value is too large"},
        {ops_add(i(1), f(1.5)), "2.5"},
        {ops_add(i(40), i(2)), "42"},
        {ops_sub(i(40), i(2)), "38"},
        {ops_mul(i(-4), i(3)), "-12"},
        {ops_add(f(1.5), dec(1, 0)), "!cannot add float and decimal"},
        {ops_add(i(1), dec(15, 1)), "decimal(\"2.5\")"},
        {ops_sub(pt(1), test::ratio(0.1)), "-10% + 1pt"},
        {ops_sub(Value(Length{Abs::pt(INFINITY), Em::zero()}), Value(Length{Abs::pt(INFINITY), Em::zero()})), "0pt"},
        {ops_add(align(Alignment::h(HAlignment::Left)), align(Alignment::v(VAlignment::Top))), "left + top"},
        {ops_add(align(Alignment::v(VAlignment::Top)), align(Alignment::h(HAlignment::Left))), "left + top"},
        {ops_add(align(Alignment::v(VAlignment::Top)), align(Alignment::v(VAlignment::Bottom))),
         "!cannot add two vertical alignments"},
        {ops_add(align(Alignment::both(HAlignment::Left, VAlignment::Top)), align(Alignment::v(VAlignment::Bottom))),
         "!cannot add a vertical and a 2D alignment"},
        {ops_add(align(Alignment::h(HAlignment::Right)), align(Alignment::both(HAlignment::Left, VAlignment::Top))),
         "!cannot add a horizontal and a 2D alignment"},
        {ops_add(align(Alignment::both(HAlignment::Left, VAlignment::Top)),
                 align(Alignment::both(HAlignment::Left, VAlignment::Top))),
         "!cannot add two 2D alignments"},
        {ops_add(test::dict({{"a", i(1)}, {"b", i(2)}}), test::dict({{"b", i(3)}, {"c", i(4)}})),
         "(a: 1, b: 3, c: 4)"},
        {ops_add(arr({i(1), i(2)}), arr({i(3)})), "(1, 2, 3)"},
        {ops_add(test::args({{"x", i(1)}, {"", i(2)}}), test::args({{"x", i(3)}})), "arguments(2, x: 3)"},
        {ops_add(clock(23, 0), secs(7200)), "datetime(hour: 1, minute: 0, second: 0)"},
        {ops_add(date(2024, 2, 28), secs(86400)), "datetime(year: 2024, month: 2, day: 29)"},
        {ops_add(date(2024, 2, 28), secs(3600)),
         "datetime(\n  year: 2024,\n  month: 2,\n  day: 28,\n  hour: 1,\n  minute: 0,\n  second: 0,\n)"},
        {ops_sub(date(2024, 1, 1), clock(1, 0)), "!cannot subtract time from date"},
        {ops_sub(date(2024, 3, 1), date(2024, 2, 1)), "duration(weeks: 4, days: 1)"},
        {ops_sub(clock(1, 0), clock(2, 30)), "duration(hours: -1, minutes: -30)"},
        {ops_add(Value::boolean(true), Value::boolean(false)), "!cannot add boolean and boolean"},
        {ops_sub(s("a"), i(1)), "!cannot subtract integer from string"},
        {ops_add(date(9999, 12, 31), secs(86400)), "!datetime is out of range"},
        {ops_add(secs(INT64_MAX), secs(1)), "!duration is out of range"},
        {ops_sub(secs(INT64_MIN), secs(1)), "!duration is out of range"},
        {ops_add(s("a"), Value(Symbol::single("b"))), "\"ab\""},
    };
    for (const auto& c : cases) EXPECT_EQ(result(c.got), c.want);
}

TEST(OpsAdd, StrokesHavePaintAndThicknessOnly) {
    // Both operand orders must build the same stroke, so they go through identical checks.
    for (OpResult r : {ops_add(pt(2), test::color(ProcessColor::rgb(1, 0, 0))),
                       ops_add(test::color(ProcessColor::rgb(1, 0, 0)), pt(2))}) {
        ASSERT_TRUE(r);
        const Stroke* st = stroke_of(*r);
        ASSERT_NE(st, nullptr);
        EXPECT_TRUE(st->paint && st->thickness);
        EXPECT_EQ(*st->thickness, (Length{Abs::pt(2), Em::zero()}));
        // Fields that the sum does not mention have to stay unset rather than be filled with
        // defaults, so that unset and explicitly chosen remain distinguishable.
        EXPECT_FALSE(st->cap || st->join || st->dash || st->miter_limit);
    }
    EXPECT_EQ(repr_value(stroke_cap_into_value(std::nullopt)).to_string(), "auto");
    EXPECT_EQ(repr_value(stroke_cap_into_value(LineCap::Square)).to_string(), "\"square\"");
    const DashSetting dash = std::optional<DashPattern>(DashPattern{{DashItem{true, {}}}, {}});
    // A dash setting passes through the conversion unchanged, in contrast to the line cap above,
    // which turns into auto or a string.
    EXPECT_EQ(stroke_subfield_into_value(dash), dash);
}

// The string operand is turned into text content, and the two pieces end up side by side in a
// sequence instead of being merged into one text.
TEST(OpsAdd, StringAndContent) {
    OpResult r = ops_add(s("a"), Value(test::text("b")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is(ValueKind::Content));
    EXPECT_EQ(repr_value(*r).to_string(), "sequence([a], [b])");
}

// The text doubles from one byte, so after n successful steps it holds 2^n bytes. 256 MiB is 2^28,
// hence 28 doublings succeed and the next one, to 2^29, is refused. A result of exactly the limit
// is therefore allowed.
TEST(OpsAdd, ConcatenationStopsAtTheSizeLimit) {
    Value text = s("x");
    int steps = 0;
    // The bound of 40 ends the loop should the limit not take effect; the step count checked
    // afterwards would then be wrong and fail the test.
    for (; steps < 40; ++steps) {
        OpResult next = ops_add(text, text);
        if (!next) {
            EXPECT_EQ(next.error()[0].to_string(), "string would exceed the size limit of 256 MiB");
            break;
        }
        text = std::move(*next);
    }
    EXPECT_EQ(steps, 28);
}

// The operands are still held here while the operators build their results. If one were extended
// or overwritten in place without being copied first, the array would print as (1, 2) and the
// dictionary as (a: 2).
TEST(OpsAdd, SharedOperandsStayUnchanged) {
    const Value a = arr({i(1)});
    const Value d = test::dict({{"a", i(1)}});
    ASSERT_TRUE(ops_add(a, arr({i(2)})));
    ASSERT_TRUE(ops_add(d, test::dict({{"a", i(2)}})));
    EXPECT_EQ(repr_value(a).to_string(), "(1,)");
    EXPECT_EQ(repr_value(d).to_string(), "(a: 1)");
    EXPECT_EQ(decimal_float_error()[1].to_string(),
              "if loss of precision is acceptable, explicitly cast the decimal to a float with `float(value)`");
}

// Logical operators require two booleans and do not treat other values as true or false.
// Membership depends on the container: substring for strings, a search for a regex in a string,
// equality for arrays, keys but not values for dictionaries, and defined names for modules.
// Equality crosses int and float, so 2.0 counts as present in (1, 2).
TEST(OpsLogic, Cases) {
    EXPECT_EQ(result(ops_and(Value::boolean(true), i(5))), "!cannot apply 'and' to boolean and integer");
    EXPECT_EQ(result(ops_and(i(5), Value::boolean(true))), "!cannot apply 'and' to integer and boolean");
    EXPECT_EQ(result(ops_in(i(1), i(5))), "!cannot apply 'in' to integer and integer");
    EXPECT_EQ(result(ops_not_in(i(1), s("a"))), "!cannot apply 'not in' to integer and string");
    EXPECT_EQ(result(ops_in(s(""), s("abc"))), "true");
    EXPECT_EQ(result(ops_in(s(""), s(""))), "true");
    EXPECT_EQ(result(ops_in(s("bd"), s("abc"))), "false");
    EXPECT_EQ(result(ops_in(regex("b+"), s("abbc"))), "true");
    EXPECT_EQ(result(ops_in(regex("x"), s("abc"))), "false");
    EXPECT_EQ(result(ops_in(regex("a"), arr({regex("a")}))), "true");
    EXPECT_EQ(result(ops_in(s("a"), test::dict({{"a", i(1)}}))), "true");
    EXPECT_EQ(result(ops_in(i(1), test::dict({{"a", i(1)}}))), "!cannot apply 'in' to integer and dictionary");
    EXPECT_EQ(result(ops_in(s("b"), test::dict({{"a", s("b")}}))), "false");
    Scope scope;
    scope_define(scope, "x", i(1));
    // The scope is moved into the module, so it must be filled beforehand and not used afterwards.
    EXPECT_EQ(result(ops_in(s("x"), Value(module_new("m", std::move(scope))))), "true");
    EXPECT_EQ(result(ops_not_in(f(2.0), arr({i(1), i(2)}))), "false");
    EXPECT_EQ(repr_value(ops_eq(i(1), f(1.0))).to_string(), "true");
    EXPECT_EQ(repr_value(ops_neq(i(1), s("1"))).to_string(), "true");
}

// Joining shares the concatenation results of addition but not its arithmetic: 1 and 2 are
// refused, while none still yields the other operand.
TEST(OpsJoin, Cases) {
    auto join = [](Value a, Value b) {
        Result<Value, Str> r = ops_join(std::move(a), std::move(b));
        return r ? repr_value(*r).to_string() : "!" + r.error().to_string();
    };
    EXPECT_EQ(join(i(1), i(2)), "!cannot join integer with integer");
    EXPECT_EQ(join(i(5), Value()), "5");
    EXPECT_EQ(join(Value(), s("a")), "\"a\"");
    EXPECT_EQ(join(s("a"), s("b")), "\"ab\"");
    EXPECT_EQ(join(pt(1), pt(1)), "!cannot join length with length");
    EXPECT_EQ(join(test::dict({{"a", i(1)}, {"b", i(2)}}), test::dict({{"b", i(3)}, {"c", i(4)}})),
              "(a: 1, b: 3, c: 4)");
}

// An int is converted before it meets a float, which is why the NaN message says 1.0. Strings
// order by code value, so "B" precedes "a". Missing version parts count as zero, and parts compare
// as numbers, so 1.2 is below 1.10. Arrays are decided by their first unequal items: (1, "a")
// against (2, 3) is settled at once, whereas against (1, 3) the string and the integer must be
// compared, which is an error.
TEST(OpsCompare, Cases) {
    const Value nan = f(NAN);
    const struct {
        OpResult got;
        std::string want;
    } cases[] = {
        {ops_lt(Value::boolean(false), Value::boolean(true)), "true"},
        {ops_lt(i(1), f(1.5)), "true"},
        {ops_geq(i(2), f(2.0)), "true"},
        {ops_lt(nan, i(1)), "!cannot compare float.nan with 1.0"},
        {ops_lt(f(1), nan), "!cannot compare 1.0 with float.nan"},
        {ops_lt(nan, dec(1, 0)), "!cannot compare float and decimal"},
        {ops_lt(pt(1), pt(2)), "true"},
        {ops_lt(test::em(1), test::em(2)), "true"},
        {ops_lt(pt(1), test::em(1)), "!cannot compare 1pt with 1em"},
        {ops_leq(test::ratio(0.1), test::rel(0.1, 0)), "true"},
        {ops_geq(test::ratio(0.1), test::rel(0.1, 0)), "true"},
        {ops_lt(test::ratio(0.1), test::rel(0.1, 1)), "!cannot compare ratio and relative length"},
        {ops_lt(pt(1), test::ratio(0.1)), "!cannot compare length and ratio"},
        {ops_lt(s("a"), s("b")), "true"},
        {ops_lt(s("ab"), s("b")), "true"},
        {ops_lt(s("a"), s("ab")), "true"},
        {ops_lt(s("B"), s("a")), "true"},
        {ops_leq(test::ver({1, 2}), test::ver({1, 2, 0})), "true"},
        {ops_geq(test::ver({1, 2}), test::ver({1, 2, 0})), "true"},
        {ops_lt(test::ver({1, 2}), test::ver({1, 10})), "true"},
        {ops_lt(date(2024, 1, 1), date(2024, 1, 2)), "true"},
        {ops_lt(date(2024, 1, 1), Value(*Datetime::datetime(2024, 1, 1, 0, 0, 0))),
         "!cannot compare date and datetime"},
        {ops_lt(arr({i(1), i(2)}), arr({i(1), i(3)})), "true"},
        {ops_lt(arr({i(1), i(2)}), arr({i(1), i(2), i(0)})), "true"},
        {ops_lt(arr({i(1), s("a")}), arr({i(2), i(3)})), "true"},
        {ops_lt(arr({i(1), s("a")}), arr({i(1), i(3)})), "!cannot compare string and integer"},
        {ops_lt(Value(), Value()), "!cannot compare none and none"},
        {ops_lt(test::dict({}), test::dict({})), "!cannot compare dictionary and dictionary"},
        {ops_gt(secs(2), secs(1)), "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(result(c.got), c.want);
    // The arguments are the two parts of the left value, then the two parts of the right. An order
    // exists when both values have the same part at zero: (1, 0) is below (2, 0). With both parts
    // set there is none, even between identical values.
    EXPECT_EQ(scalar_pair_cmp(1, 0, 2, 0), std::strong_ordering::less);
    EXPECT_EQ(scalar_pair_cmp(0, 3, 0, 2), std::strong_ordering::greater);
    EXPECT_EQ(scalar_pair_cmp(1, 1, 1, 1), std::nullopt);
}

TEST(OpsCompare, DeepArraysDoNotOverflowTheStack) {
    Value a = arr({});
    // Wraps the empty array 100,000 times. A comparison using one stack frame per level could
    // exhaust the stack at this depth, and so could releasing the value when the test ends.
    for (int k = 0; k < 100'000; ++k) a = arr({a});
    const Value b = a;
    // The right side is one level deeper. Descending in step, the comparison reaches the empty
    // array on the left while the right still holds one item, and the shorter array is less.
    Result<std::strong_ordering, Str> o = compare_values(a, arr({b}));
    ASSERT_TRUE(o);
    EXPECT_EQ(*o, std::strong_ordering::less);
}

// A zero divisor, including -0.0 and a zero duration, is reported before the types are checked, so
// even a string divided by 0 gets that message. Size limits apply to the result, not the count:
// "x" repeated 2^28 + 1 times is one byte too long, while the empty string may be repeated 2^62
// times. A zero length times infinity stays 0pt. A relative length without a length part divides
// like a ratio, so 50% by 25% is 2.0.
TEST(OpsMulDiv, Cases) {
    const struct {
        OpResult got;
        std::string want;
    } cases[] = {
        {ops_div(i(7), i(2)), "3.5"},
        {ops_div(i(4), i(2)), "2.0"},
        {ops_div(s("a"), i(0)), "!cannot divide by zero"},
        {ops_div(s("a"), f(-0.0)), "!cannot divide by zero"},
        {ops_div(s("a"), secs(0)), "!cannot divide by zero"},
        {ops_div(f(1), f(NAN)), "float.nan"},
        {ops_mul(pt(1), i(2)), "2pt"},
        {ops_mul(i(2), test::ratio(0.5)), "100%"},
        {ops_div(pt(10), i(4)), "2.5pt"},
        {ops_mul(pt(1), f(INFINITY)), "float.inf * 1pt"},
        {ops_mul(pt(0), f(INFINITY)), "0pt"},
        {ops_div(pt(10), pt(2)), "5.0"},
        {ops_div(test::em(2), test::em(1)), "2.0"},
        {ops_div(Value(Length{Abs::pt(1), Em::of(1)}), pt(1)), "!cannot divide these two lengths"},
        {ops_div(test::ratio(0.5), test::ratio(0.25)), "2.0"},
        {ops_div(test::rel(0.5, 1), test::ratio(0.25)), "!cannot divide relative length by ratio"},
        {ops_div(test::rel(0.5, 0), test::ratio(0.25)), "2.0"},
        {ops_div(pt(1), test::ratio(0.5)), "!cannot divide length by ratio"},
        {ops_mul(s("ab"), i(3)), "\"ababab\""},
        {ops_mul(i(3), s("ab")), "\"ababab\""},
        {ops_mul(s("a"), i(0)), "\"\""},
        {ops_mul(s("a"), i(-1)), "!number must be at least zero"},
        {ops_mul(arr({s("a"), s("b")}), i(3)), "(\"a\", \"b\", \"a\", \"b\", \"a\", \"b\")"},
        {ops_mul(s("x"), i((int64_t{1} << 28) + 1)),
         "!cannot repeat this string 268435457 times | the result would exceed the size limit of 256 MiB"},
        {ops_mul(arr({i(1)}), i(int64_t{1} << 62)),
         "!cannot repeat this array 4611686018427387904 times | the result would exceed the size limit of "
         "8388608 items"},
        {ops_mul(arr({i(1)}), i(8'388'609)),
         "!cannot repeat this array 8388609 times | the result would exceed the size limit of 8388608 items"},
        {ops_mul(Value(test::text("c")), i(int64_t{1} << 62)),
         "!cannot repeat this content 4611686018427387904 times | the result would exceed the size limit of "
         "8388608 items"},
        {ops_mul(s(""), i(int64_t{1} << 62)), "\"\""},
        {ops_div(secs(3), secs(2)), "1.5"},
        {ops_mul(secs(1), f(INFINITY)), "!duration is out of range"},
        {ops_mul(secs(INT64_MAX), i(2)), "!duration is out of range"},
        {ops_mul(dec(1, 0), f(1.5)), "!cannot multiply decimal with float"},
        {ops_mul(i(INT64_MAX), i(2)), "!value is too large"},
        {ops_mul(pt(1), pt(1)), "!cannot multiply length with length"},
        {ops_mul(s("a"), f(2.0)), "!cannot multiply string with float"},
    };
    for (const auto& c : cases) EXPECT_EQ(result(c.got), c.want);
}

TEST(OpsMulDiv, DurationScaling) {
    // The three routes must agree to the nanosecond: 1.5 seconds from a float on either side, and
    // 3 seconds divided by an integer without losing the half.
    for (OpResult r : {ops_mul(secs(1), f(1.5)), ops_mul(f(1.5), secs(1)), ops_div(secs(3), i(2))}) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->duration(), *Duration::from_parts(1, 500'000'000));
    }
}

// Repeating once gives back the content itself rather than a sequence with one item, and repeating
// zero times gives empty content instead of an error.
TEST(OpsMulDiv, ContentRepetition) {
    const Content c = test::text("c");
    OpResult once = ops_mul(Value(c), i(1));
    ASSERT_TRUE(once);
    EXPECT_EQ(repr_value(*once).to_string(), "[c]");
    OpResult none = ops_mul(i(0), Value(c));
    ASSERT_TRUE(none);
    EXPECT_EQ(repr_value(*none).to_string(), "[]");
}

// Fractions are rounded to whole nanoseconds with ties to even: 2.5 ns becomes 2 and 3.5 ns
// becomes 4. Rounding can carry into the seconds, as 0.9999999999 becomes 1 s and 0 ns. For
// negative input both parts carry the sign, so -1.5 is -1 s and -500,000,000 ns.
TEST(OpsMulDiv, DurationFromSecondsRoundsToEven) {
    const struct {
        double secs;
        int64_t s;
        int32_t ns;
    } cases[] = {
        {1.5, 1, 500'000'000}, {-1.5, -1, -500'000'000}, {2.5e-9, 0, 2}, {3.5e-9, 0, 4},
        {4e-10, 0, 0},         {-4e-10, 0, 0},           {0.9999999999, 1, 0},
    };
    for (const auto& c : cases) {
        const std::optional<Duration> d = duration_from_secs_f64(c.secs);
        // The assertion must come before the accesses below, since the conversion yields an empty
        // optional when it fails.
        ASSERT_TRUE(d) << c.secs;
        EXPECT_EQ(d->seconds(), c.s) << c.secs;
        EXPECT_EQ(d->nanoseconds(), c.ns) << c.secs;
    }
    EXPECT_FALSE(duration_from_secs_f64(NAN));
    // Seconds are held in a signed 64-bit integer, which ends just below 9.224e18, so 9.3e18 is
    // refused. The lower bound, exactly -2^63, is representable and must still be accepted.
    EXPECT_FALSE(duration_from_secs_f64(9.3e18));
    EXPECT_TRUE(duration_from_secs_f64(-9223372036854775808.0));
}

} // namespace
} // namespace glyve::ops_test
