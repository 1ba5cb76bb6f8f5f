// The ordering of values and the operators that test: `and`, `or`, `==`,
// `!=`, `in`, `not in`, `<`, `<=`, `>`, `>=`.

#include <string>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// Orders two values and builds the comparison, logic and membership operators on top of that. Both
// kinds are folded into one integer so that a single switch can pick the comparison; a pair
// without a case, or values that have no order, ends in an error message instead of a result. The
// four ordering operators share one path: compare, then let a small predicate turn the ordering
// into a boolean. Equality and membership don't use the ordering at all but rely on value_eq and
// lookups, so they also work on kinds that can't be ordered.
constexpr int ops_compare_pair_of(ValueKind a, ValueKind b) noexcept { return static_cast<int>(a) * 32 + static_cast<int>(b); }
// Case labels stay distinct only while the second kind's number is below 32: kinds 2 and 5 give 2
// * 32 + 5 = 69, which (1, 37) would give as well.
#define GLV_PAIR(a, b) ops_compare_pair_of(ValueKind::a, ValueKind::b)

using Ordering = Result<std::strong_ordering, Str>;

std::string_view ops_compare_long_name(const Value& v) { return value_type(v).long_name; }

Str two(std::string_view a, std::string_view x, std::string_view b, std::string_view y, std::string_view c = "") {
    std::string text;
    text.append(a).append(x).append(b).append(y).append(c);
    return Str(text);
}

// Used when the kinds themselves have no order between them; cannot_compare_values is for kinds
// that do compare but whose particular values don't, such as NaN or 1pt against 1em.
Str cannot_compare_types(std::string_view a, std::string_view b) { return two("cannot compare ", a, " and ", b); }
Str cannot_compare_values(const Str& a, const Str& b) { return two("cannot compare ", a.view(), " with ", b.view()); }

// NaN is neither less nor greater and would come out as equal, which is why float_cmp rejects it
// before calling this.
std::strong_ordering num(double a, double b) {
    return a < b ? std::strong_ordering::less : a > b ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::string_view ops_compare_datetime_kind_name(const Datetime& d) {
    switch (d.kind()) {
    case DatetimeKind::Date: return "date";
    case DatetimeKind::Time: return "time";
    case DatetimeKind::Datetime: return "datetime";
    }
    return "datetime";
}

// Lexicographic: the first unequal pair decides and later items are never looked at, so (1, "a")
// is less than (2, 3) although "a" and 3 have no order. An error in a pair reached before that
// ends the whole comparison.
Ordering compare_arrays(const Array& a, const Array& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Items nest arbitrarily deep: each level checks the stack.
        Ordering o = grow_stack([&] { return compare_values(a[i], b[i]); });
        if (!o) return o;
        if (*o != std::strong_ordering::equal) return o;
    }
    // All shared items are equal here, so the shorter array comes first: (1, 2) is less than (1,
    // 2, 0), and two empty arrays are equal.
    return a.size() <=> b.size();
}

// Order is by unsigned byte, not by locale or case, so "Z" sorts before "a" and a prefix before
// the longer string.
std::strong_ordering compare_bytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
    // Running to the longer length means at() is also asked for components past the end of the
    // shorter version.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a.at(i) != b.at(i)) return a.at(i) <=> b.at(i);
    }
    return std::strong_ordering::equal;
}

Ordering compare_datetimes(const Datetime& a, const Datetime& b) {
    // Both sides have the same kind after this check, so testing a alone for a date or time below
    // also covers b.
    if (a.kind() != b.kind()) return err(cannot_compare_types(ops_compare_datetime_kind_name(a), ops_compare_datetime_kind_name(b)));
    if (a.has_date()) {
        const auto d = datetime_days(a) <=> datetime_days(b);
        if (d != 0) return d;
    }
    // Reached with equal days or with no date at all. Seconds are weighed before nanoseconds, so
    // the latter only break a tie within the same second.
    if (a.has_time()) {
        const auto s = datetime_seconds_of_day(a) <=> datetime_seconds_of_day(b);
        if (s != 0) return s;
        return a.nanosecond() <=> b.nanosecond();
    }
    return std::strong_ordering::equal;
}

// The predicate sees only a successful ordering; a failed comparison becomes a hinted error and
// never reads as false.
OpResult ordered(Value lhs, Value rhs, bool (*accept)(std::strong_ordering)) {
    Ordering o = compare_values(lhs, rhs);
    if (!o) return err(hinted_from_message(std::move(o).error()));
    return Value::boolean(accept(*o));
}

} // namespace

// Takes two quantities, each with two parts in units that can't be converted into each other. They
// have an order only if both lack the second part or both lack the first: (1, 0) and (2, 0) give
// less, while (1, 0) and (0, 1) give nullopt. Two identical mixed pairs such as (1, 1) give
// nullopt too.
std::optional<std::strong_ordering> scalar_pair_cmp(double a1, double a2, double b1, double b2) noexcept {
    if (a2 == 0.0 && b2 == 0.0) return num(a1, b1);
    if (a1 == 0.0 && b1 == 0.0) return num(a2, b2);
    return std::nullopt;
}

// NaN on either side is an error rather than an ordering; infinities are ordered as usual.
Ordering float_cmp(double lhs, double rhs) {
    if (std::isnan(lhs) || std::isnan(rhs)) {
        return err(cannot_compare_values(repr_value(Value::float64(lhs)), repr_value(Value::float64(rhs))));
    }
    return num(lhs, rhs);
}

Ordering length_cmp(Length lhs, Length rhs) {
    const std::optional<std::strong_ordering> o =
        scalar_pair_cmp(lhs.abs.to_raw(), lhs.em.get(), rhs.abs.to_raw(), rhs.em.get());
    if (!o) return err(cannot_compare_values(repr_length_units(lhs.abs, lhs.em), repr_length_units(rhs.abs, rhs.em)));
    return *o;
}

Ordering rel_length_cmp(Rel lhs, Rel rhs) {
    // Without a ratio on either side this is a plain length comparison. If that yields nothing,
    // control drops to the error at the end, not into the else branch.
    if (lhs.rel.is_zero() && rhs.rel.is_zero()) {
        if (std::optional<std::strong_ordering> o =
                scalar_pair_cmp(lhs.abs.abs.to_raw(), lhs.abs.em.get(), rhs.abs.abs.to_raw(), rhs.abs.em.get())) {
            return *o;
        }
    } else if (lhs.abs.is_zero() && rhs.abs.is_zero()) {
        return num(lhs.rel.get(), rhs.rel.get());
    }
    // Ratio and length mix here, as in 50% + 1pt against 50%, or the lengths themselves mix
    // absolute and em parts.
    return err(cannot_compare_values(repr_relative_length(lhs), repr_relative_length(rhs)));
}

// Callers must handle the error, since many pairs have no order. Mixed kinds compare only where a
// case converts one side to the other's form; each such pair needs a case for both operand orders.
Ordering compare_values(const Value& lhs, const Value& rhs) {
    // The hot pair first: sorting compares integers most.
    if (lhs.is(ValueKind::Int) && rhs.is(ValueKind::Int)) [[likely]]
        return lhs.as_int() <=> rhs.as_int();
    switch (ops_compare_pair_of(lhs.kind(), rhs.kind())) {
    case GLV_PAIR(Bool, Bool): return lhs.as_bool() <=> rhs.as_bool();
    case GLV_PAIR(Int, Int): return lhs.as_int() <=> rhs.as_int();
    // The cast rounds integers beyond 2^53, so 9007199254740993 compares equal to the float
    // 9007199254740992.0.
    case GLV_PAIR(Int, Float): return float_cmp(static_cast<double>(lhs.as_int()), rhs.as_float());
    case GLV_PAIR(Float, Int): return float_cmp(lhs.as_float(), static_cast<double>(rhs.as_int()));
    case GLV_PAIR(Float, Float): return float_cmp(lhs.as_float(), rhs.as_float());
    // The integer is lifted to a decimal, not to a float. Float with decimal has no case in either
    // order and ends in the type error.
    case GLV_PAIR(Int, Decimal): return decimal_compare(Decimal::from_i64(lhs.as_int()), rhs.decimal());
    case GLV_PAIR(Decimal, Int): return decimal_compare(lhs.decimal(), Decimal::from_i64(rhs.as_int()));
    case GLV_PAIR(Decimal, Decimal): return decimal_compare(lhs.decimal(), rhs.decimal());
    case GLV_PAIR(Length, Length): return length_cmp(lhs.length(), rhs.length());
    case GLV_PAIR(Length, Relative):
        // A relative value counts as a length only when its ratio is zero. Otherwise the break
        // leaves the switch for the type error below.
        if (!rhs.relative().rel.is_zero()) break;
        return length_cmp(lhs.length(), rhs.relative().abs);
    case GLV_PAIR(Relative, Length):
        if (!lhs.relative().rel.is_zero()) break;
        return length_cmp(lhs.relative().abs, rhs.length());
    case GLV_PAIR(Relative, Relative): return rel_length_cmp(lhs.relative(), rhs.relative());
    case GLV_PAIR(Ratio, Ratio): return num(lhs.ratio().get(), rhs.ratio().get());
    case GLV_PAIR(Ratio, Relative):
        // The mirror of the length case: the relative value must have no length part, so 30%
        // compares with 50% + 0pt but not with 50% + 1pt.
        if (!rhs.relative().abs.is_zero()) break;
        return num(lhs.ratio().get(), rhs.relative().rel.get());
    case GLV_PAIR(Relative, Ratio):
        if (!lhs.relative().abs.is_zero()) break;
        return num(lhs.relative().rel.get(), rhs.ratio().get());
    case GLV_PAIR(Angle, Angle): return num(lhs.angle().to_rad(), rhs.angle().to_rad());
    case GLV_PAIR(Fraction, Fraction): return num(lhs.fraction().get(), rhs.fraction().get());
    case GLV_PAIR(Str, Str): return compare_bytes(lhs.str().view(), rhs.str().view());
    case GLV_PAIR(Version, Version): return compare_versions(lhs.version(), rhs.version());
    case GLV_PAIR(Datetime, Datetime): return compare_datetimes(lhs.datetime(), rhs.datetime());
    case GLV_PAIR(Duration, Duration): return lhs.duration() <=> rhs.duration();
    case GLV_PAIR(Array, Array): return compare_arrays(lhs.array(), rhs.array());
    default: break;
    }
    return err(cannot_compare_types(ops_compare_long_name(lhs), ops_compare_long_name(rhs)));
}

// The lambdas here and in the next three operators capture nothing, which lets them convert to the
// plain function pointer that ordered takes.
OpResult ops_lt(Value lhs, Value rhs) {
    return ordered(std::move(lhs), std::move(rhs), [](std::strong_ordering o) { return o < 0; });
}
OpResult ops_leq(Value lhs, Value rhs) {
    return ordered(std::move(lhs), std::move(rhs), [](std::strong_ordering o) { return o <= 0; });
}
OpResult ops_gt(Value lhs, Value rhs) {
    return ordered(std::move(lhs), std::move(rhs), [](std::strong_ordering o) { return o > 0; });
}
OpResult ops_geq(Value lhs, Value rhs) {
    return ordered(std::move(lhs), std::move(rhs), [](std::strong_ordering o) { return o >= 0; });
}

// Both operands arrive already evaluated and both must be booleans, so `false and 1` is an error
// although the left side alone would settle it.
OpResult ops_and(Value lhs, Value rhs) {
    if (lhs.is(ValueKind::Bool) && rhs.is(ValueKind::Bool)) return Value::boolean(lhs.as_bool() && rhs.as_bool());
    return err(hinted_from_message(two("cannot apply 'and' to ", ops_compare_long_name(lhs), " and ", ops_compare_long_name(rhs))));
}

OpResult ops_or(Value lhs, Value rhs) {
    if (lhs.is(ValueKind::Bool) && rhs.is(ValueKind::Bool)) return Value::boolean(lhs.as_bool() || rhs.as_bool());
    return err(hinted_from_message(two("cannot apply 'or' to ", ops_compare_long_name(lhs), " and ", ops_compare_long_name(rhs))));
}

// Equality can't fail, hence a plain Value in place of an OpResult: kinds that compare_values
// refuses to order still get an answer here.
Value ops_eq(Value lhs, Value rhs) { return Value::boolean(value_eq(lhs, rhs)); }
Value ops_neq(Value lhs, Value rhs) { return Value::boolean(!value_eq(lhs, rhs)); }

// Tells three outcomes apart: true, false, and nullopt for operand kinds that don't support
// membership. lhs is the item sought, rhs the container.
std::optional<bool> ops_contains(const Value& lhs, const Value& rhs) {
    if (lhs.is(ValueKind::Str)) {
        switch (rhs.kind()) {
        case ValueKind::Str: return str_find(rhs.str().view(), lhs.str().view());
        case ValueKind::Dict: return rhs.dict().get(lhs.str().view()) != nullptr;
        case ValueKind::Module: return rhs.module().body().scope.get(lhs.str().view()) != nullptr;
        // A string sought in an array leaves the switch here and is handled by the array search
        // below.
        default: break;
        }
    } else if (lhs.is(ValueKind::Dynamic) && rhs.is(ValueKind::Str)) {
        // A regex against a string asks whether it matches; against an array it is sought as an
        // ordinary item.
        if (const auto* re = dyn_cast<RegexObj>(lhs)) return re->regex().is_match(rhs.str().view());
        return std::nullopt;
    }
    if (rhs.is(ValueKind::Array)) {
        for (const Value& item : rhs.array()) {
            // Items of another kind than lhs go through value_eq like the rest, so a mixed array
            // raises no type error. An empty array gives false.
            if (value_eq(item, lhs)) return true;
        }
        return false;
    }
    return std::nullopt;
}

OpResult ops_in(Value lhs, Value rhs) {
    // The condition tests whether there is an answer, not whether the answer is true; a plain
    // false still returns as a value.
    if (std::optional<bool> in = ops_contains(lhs, rhs)) return Value::boolean(*in);
    return err(hinted_from_message(two("cannot apply 'in' to ", ops_compare_long_name(lhs), " and ", ops_compare_long_name(rhs))));
}

OpResult ops_not_in(Value lhs, Value rhs) {
    // Only a real answer is negated. Unsupported kinds, such as an integer sought in an integer,
    // stay an error instead of turning into true.
    if (std::optional<bool> in = ops_contains(lhs, rhs)) return Value::boolean(!*in);
    return err(hinted_from_message(two("cannot apply 'not in' to ", ops_compare_long_name(lhs), " and ", ops_compare_long_name(rhs))));
}

#undef GLV_PAIR

} // namespace glyve
