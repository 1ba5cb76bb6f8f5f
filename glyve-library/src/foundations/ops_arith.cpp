// `+`, `-`, `*` and `/`, with the collection combinations, repetitions and
// the duration and datetime arithmetic they use.

#include <cmath>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

namespace {

// Packs two kinds into one integer so that a switch can dispatch on the pair: kinds 3 and 5 give 3
// * 32 + 5 = 101, the reverse order 163. This is unique only while every kind's number stays below
// 32; a larger enum needs a larger factor. It must stay constexpr, as the results serve as case
// labels.
constexpr int ops_arith_pair_of(ValueKind a, ValueKind b) noexcept { return static_cast<int>(a) * 32 + static_cast<int>(b); }
// Lets a case label name the two kinds without their enum prefix. The operand order matters, so a
// symmetric operator has to list both orders.
#define GLV_PAIR(a, b) ops_arith_pair_of(ValueKind::a, ValueKind::b)

constexpr int64_t kBillion = 1'000'000'000;

std::string_view ops_arith_long_name(const Value& v) { return value_type(v).long_name; }

// Takes the words and the type names alternately. Each operator passes the names in the order its
// own sentence needs, so subtraction hands over the right operand first.
HintedString ops_arith_message(std::string_view a, std::string_view x, std::string_view b, std::string_view y,
                     std::string_view c = "") {
    std::string text;
    text.append(a).append(x).append(b).append(y).append(c);
    return hinted_from_message(Str(text));
}

HintedString too_large() { return hinted_from_message("value is too large"); }
HintedString duration_out_of_range() { return hinted_from_message("duration is out of range"); }
HintedString datetime_out_of_range() { return hinted_from_message("datetime is out of range"); }

// Layout quantities: computed in doubles, then made NaN-free by `Scalar`.
Length ops_arith_len(double abs_raw, double em) { return Length{Abs{Scalar(abs_raw)}, Em{Scalar(em)}}; }
double raw(Length l) { return l.abs.to_raw(); }
double ems(Length l) { return l.em.get(); }
Length len_add(Length a, Length b) { return ops_arith_len(raw(a) + raw(b), ems(a) + ems(b)); }
Length len_sub(Length a, Length b) { return ops_arith_len(raw(a) - raw(b), ems(a) - ems(b)); }
Ratio ops_arith_ratio(double v) { return Ratio{Scalar(v)}; }
// Wraps a bare ratio number, so sums and negated ratios pass through Scalar before they enter a
// relative length.
Rel rel(double r, Length l) { return Rel{ops_arith_ratio(r), l}; }

// Callers pass the flag of a compiler overflow builtin along with its wrapped result. The flag
// must be looked at first: for 9223372036854775807 + 1 the wrapped value is the smallest integer,
// which must not escape.
OpResult checked_int(bool overflowed, int64_t v) {
    if (overflowed) return err(too_large());
    return Value::integer(v);
}

// An empty optional from the decimal routines is reported with the same message as an integer
// overflow.
OpResult checked_decimal(std::optional<Decimal> d) {
    if (!d) return err(too_large());
    return Value(*d);
}

// In mixed arithmetic the integer is turned into a decimal, never the decimal into an integer, so
// the decimal's fractional digits take part in the result.
Decimal dec_of_int(int64_t v) { return Decimal::from_i64(v); }

// How many children content contributes to a concatenation.
std::size_t content_item_count(const Content& c) {
    // A sequence counts its direct children and anything else counts as one, so adding sequences
    // of 3 and 4 children is measured as 7 items. Children that are sequences themselves are not
    // looked into.
    if (content_is<SequenceElem>(c)) return content_fields<SequenceElem>(c).children.size();
    return 1;
}

HintedResult<Content> checked_content_concat(Content lhs, Content rhs) {
    // The limit is tested before content_concat runs, so an oversized result is refused before any
    // work is done on it.
    if (content_item_count(lhs) + content_item_count(rhs) > kMaxCollectionItems) {
        return err(size_limit_message("content"));
    }
    return content_concat(std::move(lhs), std::move(rhs));
}

// The pairs `+` and joining share: strings, symbols, content and the
// collections. None when the pair is not one of them.
std::optional<OpResult> join_like(Value& lhs, Value& rhs) {
    // Operands are moved from only inside a matching case. When the result is none both are still
    // intact, and callers rely on this to name the two types in their error message.
    switch (ops_arith_pair_of(lhs.kind(), rhs.kind())) {
    case GLV_PAIR(Str, Str): {
        HintedResult<Str> s = str_concat(lhs.str(), rhs.str());
        if (!s) return OpResult(err(std::move(s).error()));
        return OpResult(Value(std::move(s).value()));
    }
    case GLV_PAIR(Str, Symbol):
    case GLV_PAIR(Symbol, Str):
    case GLV_PAIR(Symbol, Symbol): {
        // Whichever side is a symbol is replaced by the text of its current variant. The result is
        // a string in all three cases, even for two symbols.
        Str a = lhs.is(ValueKind::Str) ? lhs.str() : symbol_display(lhs.symbol());
        Str b = rhs.is(ValueKind::Str) ? rhs.str() : symbol_display(rhs.symbol());
        HintedResult<Str> s = str_concat(std::move(a), std::move(b));
        if (!s) return OpResult(err(std::move(s).error()));
        return OpResult(Value(std::move(s).value()));
    }
    case GLV_PAIR(Str, Content):
    case GLV_PAIR(Symbol, Content):
    case GLV_PAIR(Content, Str):
    case GLV_PAIR(Content, Symbol):
    case GLV_PAIR(Content, Content): {
        // Brings either operand to content first, so five pairs share one concatenation. Strings
        // become text elements and symbols become symbol elements, which keeps the two apart in
        // the document; existing content is moved out of its value.
        auto as_content = [](Value& v) -> Content {
            if (v.is(ValueKind::Str)) return text_content_new(v.str());
            if (v.is(ValueKind::Symbol)) return symbol_content_new(Str(symbol_select_variant(v.symbol())));
            return std::move(v.content_mut());
        };
        Content a = as_content(lhs);
        Content b = as_content(rhs);
        HintedResult<Content> c = checked_content_concat(std::move(a), std::move(b));
        if (!c) return OpResult(err(std::move(c).error()));
        return OpResult(Value(std::move(c).value()));
    }
    case GLV_PAIR(Bytes, Bytes): {
        HintedResult<Bytes> b = bytes_concat(lhs.bytes(), rhs.bytes());
        if (!b) return OpResult(err(std::move(b).error()));
        return OpResult(Value(std::move(b).value()));
    }
    case GLV_PAIR(Array, Array): {
        // Both arrays are moved out of their values, so no extra handle to either buffer remains
        // here while array_concat appends.
        HintedResult<Array> a = array_concat(std::move(lhs.array_mut()), std::move(rhs.array_mut()));
        if (!a) return OpResult(err(std::move(a).error()));
        return OpResult(Value::from_array(std::move(a).value()));
    }
    case GLV_PAIR(Dict, Dict): return OpResult(Value(dict_merge(std::move(lhs.dict_mut()), std::move(rhs.dict_mut()))));
    case GLV_PAIR(Args, Args):
        return OpResult(Value::from_args(args_join(std::move(lhs.args_mut()), std::move(rhs.args_mut()))));
    default: return std::nullopt;
    }
}

// Sets just paint and thickness and leaves the stroke's other fields at their defaults. Both
// operand orders of `+` end here, so a color plus 2pt equals 2pt plus that color.
Value stroke_of_paint(Value paint, Length thickness) {
    Stroke s;
    s.paint = Paint::from_value(std::move(paint));
    s.thickness = thickness;
    return stroke_into_value(std::move(s));
}

OpResult add_unsupported(const Value& lhs, const Value& rhs) {
    return err(ops_arith_message("cannot add ", ops_arith_long_name(lhs), " and ", ops_arith_long_name(rhs)));
}
// The right operand is named first: taking a string from an integer reads "cannot subtract string
// from integer".
OpResult sub_unsupported(const Value& lhs, const Value& rhs) {
    return err(ops_arith_message("cannot subtract ", ops_arith_long_name(rhs), " from ", ops_arith_long_name(lhs)));
}
OpResult mul_unsupported(const Value& lhs, const Value& rhs) {
    return err(ops_arith_message("cannot multiply ", ops_arith_long_name(lhs), " with ", ops_arith_long_name(rhs)));
}
OpResult div_unsupported(const Value& lhs, const Value& rhs) {
    return err(ops_arith_message("cannot divide ", ops_arith_long_name(lhs), " by ", ops_arith_long_name(rhs)));
}

std::string_view ops_arith_datetime_kind_name(const Datetime& d) {
    switch (d.kind()) {
    case DatetimeKind::Date: return "date";
    case DatetimeKind::Time: return "time";
    case DatetimeKind::Datetime: return "datetime";
    }
    // Reached only if kind() holds none of the three enumerators; it gives the function a result
    // on every path.
    return "datetime";
}

OpResult move_datetime(const Datetime& dt, const Duration& d, bool back) {
    // Subtracting a duration is done by negating both of its parts and adding, so the calendar
    // arithmetic exists once, in datetime_add_duration.
    int64_t s = d.seconds();
    int32_t ns = d.nanoseconds();
    if (back) {
        // The smallest 64-bit integer has no positive counterpart, and negating it would be
        // undefined behaviour, so it is refused before the sign change.
        if (s == INT64_MIN) return err(datetime_out_of_range());
        s = -s;
        ns = -ns;
    }
    std::optional<Datetime> out = datetime_add_duration(dt, s, ns);
    if (!out) return err(datetime_out_of_range());
    return Value(*out);
}

OpResult datetime_difference(const Datetime& a, const Datetime& b) {
    // Both operands must be of one kind. This also lets the code below test only `a` for a date or
    // a time, knowing that `b` has the same parts.
    if (a.kind() != b.kind()) {
        return err(ops_arith_message("cannot subtract ", ops_arith_datetime_kind_name(b), " from ", ops_arith_datetime_kind_name(a)));
    }
    // Days fit in a few million and seconds of a day below 86400: no
    // overflow in 64 bits.
    int64_t seconds = 0;
    int64_t nanos = 0;
    // Whole days become seconds: dates two days apart give 2 * 86400 = 172800. For a full datetime
    // the time of day is added on top and may be negative.
    if (a.has_date()) seconds += (datetime_days(a) - datetime_days(b)) * 86'400;
    if (a.has_time()) {
        seconds += datetime_seconds_of_day(a) - datetime_seconds_of_day(b);
        // Can have the opposite sign of the seconds. From 10:00:00.75 to 10:00:01.25 the parts are
        // 1 second and −500000000 nanoseconds, and Duration::from_parts has to combine them into
        // half a second.
        nanos = static_cast<int64_t>(a.nanosecond()) - static_cast<int64_t>(b.nanosecond());
    }
    std::optional<Duration> d = Duration::from_parts(seconds, nanos);
    if (!d) return err(duration_out_of_range());
    return Value(*d);
}

// A number that scales a layout quantity: an int, a float, or (where the
// table allows it) a ratio.
std::optional<double> factor_of(const Value& v, bool allow_ratio) {
    // Ratios count as factors only when the caller asks for it: multiplication of layout
    // quantities does, division and durations do not. Integers beyond 2^53 may be rounded on the
    // way to a double.
    switch (v.kind()) {
    case ValueKind::Int: return static_cast<double>(v.as_int());
    case ValueKind::Float: return v.as_float();
    case ValueKind::Ratio:
        if (allow_ratio) return v.ratio().get();
        return std::nullopt;
    default: return std::nullopt;
    }
}

// A scaled layout quantity, or none when `q` is not one.
std::optional<Value> scale_quantity(const Value& q, double k, bool divide) {
    // Division is done directly and not through a reciprocal, which would round twice and could
    // change the last digit. The caller must rule out a zero divisor beforehand.
    auto op = [&](double x) { return divide ? x / k : x * k; };
    switch (q.kind()) {
    case ValueKind::Length: {
        const Length l = q.length();
        return Value(ops_arith_len(op(raw(l)), op(ems(l))));
    }
    // All three parts scale together: 50% + 2pt + 1em times 2 gives 100% + 4pt + 2em.
    case ValueKind::Relative: {
        const Rel r = q.relative();
        return Value(rel(op(r.rel.get()), ops_arith_len(op(raw(r.abs)), op(ems(r.abs)))));
    }
    case ValueKind::Angle: return Value(Angle{Scalar(op(q.angle().to_rad()))});
    case ValueKind::Ratio: return Value(ops_arith_ratio(op(q.ratio().get())));
    case ValueKind::Fraction: return Value(Fraction{Scalar(op(q.fraction().get()))});
    default: return std::nullopt;
    }
}

OpResult scale_duration(const Duration& d, double k, bool divide) {
    // The work is done in floating-point seconds, so 90 seconds times 0.5 gives 45 seconds, but
    // very long durations can lose nanosecond precision.
    const double secs = duration_as_seconds(d);
    std::optional<Duration> out = duration_from_secs_f64(divide ? secs / k : secs * k);
    // Covers a factor of NaN or infinity as well as a result too long to store, because the
    // conversion gives none for all of them.
    if (!out) return err(duration_out_of_range());
    return Value(*out);
}

HintedResult<std::size_t> repeat_count(Value count) { return usize_from_value(std::move(count)); }

// `what` appears in the message and also selects the limit text, so it has to be a word that
// size_limit_text knows.
HintedString repeat_error(std::string_view what, std::size_t count) {
    HintedString h = hinted_from_message(
        Str("cannot repeat this " + std::string(what) + " " + std::to_string(count) + " times"));
    h.push_back(Str("the result would exceed the size limit of " + std::string(size_limit_text(what))));
    return h;
}

OpResult repeat(Value& seq, Value& count_value) {
    // The count is converted before the sequence is touched; a failed conversion returns from here
    // through TRY.
    const std::size_t count = TRY(repeat_count(std::move(count_value)));
    switch (seq.kind()) {
    case ValueKind::Str: return Value(TRY(str_repeat(seq.str(), count)));
    case ValueKind::Array: return Value::from_array(TRY(array_repeat(seq.array(), count)));
    // Stands for content. ops_mul calls this function with a string, an array or content only, and
    // another kind would wrongly land in this branch.
    default: return Value(TRY(content_repeat(std::move(seq.content_mut()), count)));
    }
}

// ops_div asks this before it looks at the pair of kinds, so a zero divisor is reported even where
// no division exists: a string divided by 0 gives "cannot divide by zero". A length or relative
// length counts as zero only when all its parts are. A float −0.0 counts as zero, and NaN does
// not.
bool is_zero_divisor(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Int: return v.as_int() == 0;
    case ValueKind::Float: return v.as_float() == 0.0;
    case ValueKind::Length: return v.length().is_zero();
    case ValueKind::Angle: return v.angle().to_rad() == 0.0;
    case ValueKind::Ratio: return v.ratio().is_zero();
    case ValueKind::Fraction: return v.fraction().get() == 0.0;
    case ValueKind::Relative: return v.relative().rel.is_zero() && v.relative().abs.is_zero();
    case ValueKind::Decimal: return v.decimal().is_zero();
    case ValueKind::Duration: return v.duration().seconds() == 0 && v.duration().nanoseconds() == 0;
    default: return false;
    }
}

OpResult from_quotient(Result<double, Str> q) {
    if (!q) return err(hinted_from_message(std::move(q).error()));
    return Value::float64(*q);
}

} // namespace

// ---------------------------------------------------------------------------
// Collection combinations

HintedResult<Str> str_concat(Str lhs, Str rhs) {
    // An empty side returns the other one as it is, without an append or a size check.
    if (rhs.empty()) return lhs;
    if (lhs.empty()) return rhs;
    // The sum is formed in 64 bits, so it cannot wrap where size_t is narrower and slip under the
    // limit.
    if (uint64_t{lhs.size()} + rhs.size() > kMaxStringBytes) return err(size_limit_message("string"));
    lhs.append(rhs.view());
    return lhs;
}

HintedResult<Bytes> bytes_concat(Bytes lhs, Bytes rhs) {
    if (rhs.empty()) return lhs;
    if (lhs.empty()) return rhs;
    // Bytes share the string limit but report it under their own name.
    if (uint64_t{lhs.size()} + rhs.size() > kMaxStringBytes) return err(size_limit_message("bytes"));
    std::vector<uint8_t> out;
    // Reserving the exact total means one allocation for both copies.
    out.reserve(lhs.size() + rhs.size());
    out.insert(out.end(), lhs.data().begin(), lhs.data().end());
    out.insert(out.end(), rhs.data().begin(), rhs.data().end());
    return Bytes::from_vector(std::move(out));
}

HintedResult<Array> array_concat(Array lhs, Array rhs) {
    // Checked before anything is moved or reserved, so a refused concatenation costs no memory.
    if (uint64_t{lhs.size()} + rhs.size() > kMaxCollectionItems) return err(size_limit_message("array"));
    if (lhs.empty()) return rhs;
    lhs.reserve(lhs.size() + rhs.size());
    // Consumes the right array, which lets the loop move the items it yields into the left one.
    ArrayIntoIter items(std::move(rhs));
    while (std::optional<Value> item = items.next()) lhs.push_back(std::move(*item));
    return lhs;
}

Dict dict_merge(Dict lhs, Dict rhs) {
    // Returning early avoids make_mut, so merging in an empty dictionary never asks for a writable
    // map.
    if (rhs.empty()) return lhs;
    OrderedMap<Value>& map = lhs.make_mut();
    for (const auto& entry : rhs.map()) (void)dict_map_insert(map, entry.key, entry.value);
    return lhs;
}

// Named arguments on the right replace those of the same name on the left, and positional ones are
// all kept. Joining (1, a: 2) with (a: 3, 4) gives 1, a: 3, 4: the replaced argument takes its
// place among the right items, not its old one. Names repeated within one side stay repeated.
// Everything besides the items comes from the left operand.
Args args_join(Args lhs, Args rhs) {
    CowVec<Arg> kept;
    kept.reserve(lhs.items.size() + rhs.items.size());
    for (const Arg& a : lhs.items) {
        bool replaced = false;
        if (a.name) {
            // A scan for each named argument, so the cost grows with the product of the two list
            // lengths.
            for (const Arg& b : rhs.items) {
                if (b.name && *b.name == *a.name) {
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) kept.push_back(a);
    }
    for (const Arg& b : rhs.items) kept.push_back(b);
    lhs.items = std::move(kept);
    return lhs;
}

Result<Alignment, Str> alignment_add(Alignment lhs, Alignment rhs) {
    enum class Shape { H, V, Both };
    // An alignment without a horizontal part is taken to be vertical, so at least one axis must be
    // set. The shapes decide which of x() and y() may be dereferenced below.
    auto shape = [](Alignment a) { return a.x() && a.y() ? Shape::Both : a.x() ? Shape::H : Shape::V; };
    const Shape l = shape(lhs);
    const Shape r = shape(rhs);
    if (l == Shape::H && r == Shape::V) return Alignment::both(*lhs.x(), *rhs.y());
    if (l == Shape::V && r == Shape::H) return Alignment::both(*rhs.x(), *lhs.y());
    if (l == Shape::H && r == Shape::H) return err(Str("cannot add two horizontal alignments"));
    if (l == Shape::V && r == Shape::V) return err(Str("cannot add two vertical alignments"));
    if (l == Shape::Both && r == Shape::Both) return err(Str("cannot add two 2D alignments"));
    // By now exactly one side has both axes, so finding one horizontal side is enough to pick the
    // message; otherwise the other side is vertical.
    if (l == Shape::H || r == Shape::H) return err(Str("cannot add a horizontal and a 2D alignment"));
    return err(Str("cannot add a vertical and a 2D alignment"));
}

std::optional<Duration> duration_add(Duration lhs, Duration rhs) noexcept {
    int64_t seconds;
    // The seconds are added with an overflow check, while the nanoseconds are summed separately
    // and may pass one second: 1.6 s + 1.7 s hands over 2 seconds and 1300000000 nanoseconds.
    if (__builtin_add_overflow(lhs.seconds(), rhs.seconds(), &seconds)) return std::nullopt;
    return Duration::from_parts(seconds, int64_t{lhs.nanoseconds()} + rhs.nanoseconds());
}

std::optional<Datetime> datetime_add_duration(const Datetime& dt, int64_t seconds, int32_t nanoseconds) noexcept {
    constexpr __int128 kDayNanos = __int128{86'400} * kBillion;
    // A 64-bit second count times a billion can reach about 9.2e27, far beyond 64 bits but well
    // inside 128.
    const __int128 shift = __int128{seconds} * kBillion + nanoseconds;
    if (dt.kind() == DatetimeKind::Time) {
        const __int128 start = __int128{datetime_seconds_of_day(dt)} * kBillion + dt.nanosecond();
        // The remainder takes the sign of the dividend, so it can be negative and needs the
        // correction that follows. Ten seconds past midnight moved back by 20 seconds gives −10
        // seconds, plus a day 86390, which is 23:59:50.
        __int128 t = (start + shift % kDayNanos) % kDayNanos;
        if (t < 0) t += kDayNanos;
        const auto secs = static_cast<int64_t>(t / kBillion);
        return Datetime::time(static_cast<uint8_t>(secs / 3600), static_cast<uint8_t>(secs / 60 % 60),
                              static_cast<uint8_t>(secs % 60), static_cast<uint32_t>(t % kBillion));
    }
    __int128 start = __int128{datetime_days(dt)} * kDayNanos;
    // A plain date starts at midnight, so it adds nothing here.
    if (dt.has_time()) start += __int128{datetime_seconds_of_day(dt)} * kBillion + dt.nanosecond();
    const __int128 total = start + shift;
    __int128 days = total / kDayNanos;
    __int128 rest = total % kDayNanos;
    // Integer division truncates toward zero, but a calendar day needs rounding down. One second
    // before midnight of day 0 gives days 0 and a rest of −1 second; the fix makes it day −1 at
    // 23:59:59.
    if (rest < 0) {
        rest += kDayNanos;
        --days;
    }
    // Years -9999 to 9999 lie well within four million days of 1970.
    if (days > 4'000'000 || days < -4'000'000) return std::nullopt;
    const CivilDate date = civil_from_days(static_cast<int64_t>(days));
    if (date.year < Datetime::kMinYear || date.year > Datetime::kMaxYear) return std::nullopt;
    // A date stays a date only if the result falls exactly on midnight. A date plus 24 hours is
    // the next date, while a date plus one hour becomes a datetime at 01:00:00.
    if (dt.kind() == DatetimeKind::Date && rest == 0) return Datetime::date(date.year, date.month, date.day);
    const auto secs = static_cast<int64_t>(rest / kBillion);
    return Datetime::datetime(date.year, date.month, date.day, static_cast<uint8_t>(secs / 3600),
                              static_cast<uint8_t>(secs / 60 % 60), static_cast<uint8_t>(secs % 60),
                              static_cast<uint32_t>(rest % kBillion));
}

// None of the operators in this group use this message: a decimal with a float has no case in them
// and gets their ordinary message about the two types.
HintedString decimal_float_error() {
    HintedString h = hinted_from_message("cannot apply this operation to a decimal and a float");
    h.push_back(Str("if loss of precision is acceptable, explicitly cast the decimal to a float with `float(value)`"));
    return h;
}

Str symbol_display(const Symbol& symbol) { return Str(symbol_select_variant(symbol)); }

// ---------------------------------------------------------------------------
// Addition and subtraction

OpResult ops_add_any(Value lhs, Value rhs) {
    // None is neutral on either side and is handled before the switch, so it combines with any
    // type; two nones give none.
    if (rhs.is(ValueKind::None)) return lhs;
    if (lhs.is(ValueKind::None)) return rhs;
    switch (ops_arith_pair_of(lhs.kind(), rhs.kind())) {
    case GLV_PAIR(Int, Int): {
        int64_t v = 0;
        const bool overflowed = __builtin_add_overflow(lhs.as_int(), rhs.as_int(), &v);
        return checked_int(overflowed, v);
    }
    // Mixing an integer with a float gives a float, so this pair has no overflow error.
    case GLV_PAIR(Int, Float): return Value::float64(static_cast<double>(lhs.as_int()) + rhs.as_float());
    case GLV_PAIR(Float, Int): return Value::float64(lhs.as_float() + static_cast<double>(rhs.as_int()));
    case GLV_PAIR(Float, Float): return Value::float64(lhs.as_float() + rhs.as_float());
    case GLV_PAIR(Int, Decimal): return checked_decimal(decimal_add(dec_of_int(lhs.as_int()), rhs.decimal()));
    case GLV_PAIR(Decimal, Int): return checked_decimal(decimal_add(lhs.decimal(), dec_of_int(rhs.as_int())));
    case GLV_PAIR(Decimal, Decimal): return checked_decimal(decimal_add(lhs.decimal(), rhs.decimal()));
    case GLV_PAIR(Length, Length): return Value(len_add(lhs.length(), rhs.length()));
    // An absolute and a proportional part cannot be merged into one number, so 3pt + 20% is kept
    // as a relative length with both parts, the same in either order.
    case GLV_PAIR(Length, Ratio): return Value(Rel{rhs.ratio(), lhs.length()});
    case GLV_PAIR(Ratio, Length): return Value(Rel{lhs.ratio(), rhs.length()});
    case GLV_PAIR(Length, Relative):
        return Value(Rel{rhs.relative().rel, len_add(lhs.length(), rhs.relative().abs)});
    case GLV_PAIR(Relative, Length):
        return Value(Rel{lhs.relative().rel, len_add(lhs.relative().abs, rhs.length())});
    case GLV_PAIR(Ratio, Ratio): return Value(ops_arith_ratio(lhs.ratio().get() + rhs.ratio().get()));
    case GLV_PAIR(Ratio, Relative):
        return Value(rel(lhs.ratio().get() + rhs.relative().rel.get(), rhs.relative().abs));
    case GLV_PAIR(Relative, Ratio):
        return Value(rel(lhs.relative().rel.get() + rhs.ratio().get(), lhs.relative().abs));
    case GLV_PAIR(Relative, Relative):
        return Value(rel(lhs.relative().rel.get() + rhs.relative().rel.get(),
                         len_add(lhs.relative().abs, rhs.relative().abs)));
    case GLV_PAIR(Angle, Angle): return Value(Angle{Scalar(lhs.angle().to_rad() + rhs.angle().to_rad())});
    case GLV_PAIR(Fraction, Fraction): return Value(Fraction{Scalar(lhs.fraction().get() + rhs.fraction().get())});
    case GLV_PAIR(Length, Color):
    case GLV_PAIR(Length, Gradient):
    case GLV_PAIR(Length, Tiling): return stroke_of_paint(std::move(rhs), lhs.length());
    case GLV_PAIR(Color, Length):
    case GLV_PAIR(Gradient, Length):
    case GLV_PAIR(Tiling, Length): return stroke_of_paint(std::move(lhs), rhs.length());
    case GLV_PAIR(Datetime, Duration): return move_datetime(lhs.datetime(), rhs.duration(), false);
    case GLV_PAIR(Duration, Datetime): return move_datetime(rhs.datetime(), lhs.duration(), false);
    case GLV_PAIR(Duration, Duration): {
        std::optional<Duration> d = duration_add(lhs.duration(), rhs.duration());
        if (!d) return err(duration_out_of_range());
        return Value(*d);
    }
    case GLV_PAIR(Dynamic, Dynamic): {
        // Dynamic values hold different types. Only two alignments can be added, and any other
        // combination gets the normal message.
        const std::optional<Alignment> a = alignment_of(lhs);
        const std::optional<Alignment> b = alignment_of(rhs);
        if (!a || !b) return add_unsupported(lhs, rhs);
        Result<Alignment, Str> sum = alignment_add(*a, *b);
        if (!sum) return err(hinted_from_message(std::move(sum).error()));
        return alignment_into_value(*sum);
    }
    default: break;
    }
    // Tried last, after the numeric and layout pairs. The operands have not been moved from if
    // this gives none, so the message below can still read their types.
    if (std::optional<OpResult> joined = join_like(lhs, rhs)) return std::move(*joined);
    return add_unsupported(lhs, rhs);
}

OpResult ops_sub(Value lhs, Value rhs) {
    // Unlike addition, none gets no special treatment here, so subtracting it or from it is an
    // error.
    switch (ops_arith_pair_of(lhs.kind(), rhs.kind())) {
    case GLV_PAIR(Int, Int): {
        int64_t v = 0;
        const bool overflowed = __builtin_sub_overflow(lhs.as_int(), rhs.as_int(), &v);
        return checked_int(overflowed, v);
    }
    case GLV_PAIR(Int, Float): return Value::float64(static_cast<double>(lhs.as_int()) - rhs.as_float());
    case GLV_PAIR(Float, Int): return Value::float64(lhs.as_float() - static_cast<double>(rhs.as_int()));
    case GLV_PAIR(Float, Float): return Value::float64(lhs.as_float() - rhs.as_float());
    case GLV_PAIR(Int, Decimal): return checked_decimal(decimal_sub(dec_of_int(lhs.as_int()), rhs.decimal()));
    case GLV_PAIR(Decimal, Int): return checked_decimal(decimal_sub(lhs.decimal(), dec_of_int(rhs.as_int())));
    case GLV_PAIR(Decimal, Decimal): return checked_decimal(decimal_sub(lhs.decimal(), rhs.decimal()));
    case GLV_PAIR(Length, Length): return Value(len_sub(lhs.length(), rhs.length()));
    // The length stays and the ratio changes sign: 3pt − 20% is −20% + 3pt.
    case GLV_PAIR(Length, Ratio): return Value(rel(-rhs.ratio().get(), lhs.length()));
    // Subtracting from a zero length negates the absolute and the em part together, so 20% − 3pt
    // is 20% + (−3pt).
    case GLV_PAIR(Ratio, Length): return Value(Rel{lhs.ratio(), len_sub(Length{}, rhs.length())});
    case GLV_PAIR(Length, Relative):
        // Both parts of the right side are subtracted: 5pt − (20% + 2pt) is −20% + 3pt.
        return Value(rel(-rhs.relative().rel.get(), len_sub(lhs.length(), rhs.relative().abs)));
    case GLV_PAIR(Relative, Length):
        return Value(Rel{lhs.relative().rel, len_sub(lhs.relative().abs, rhs.length())});
    case GLV_PAIR(Ratio, Ratio): return Value(ops_arith_ratio(lhs.ratio().get() - rhs.ratio().get()));
    case GLV_PAIR(Ratio, Relative):
        return Value(rel(lhs.ratio().get() - rhs.relative().rel.get(), len_sub(Length{}, rhs.relative().abs)));
    case GLV_PAIR(Relative, Ratio):
        return Value(rel(lhs.relative().rel.get() - rhs.ratio().get(), lhs.relative().abs));
    case GLV_PAIR(Relative, Relative):
        return Value(rel(lhs.relative().rel.get() - rhs.relative().rel.get(),
                         len_sub(lhs.relative().abs, rhs.relative().abs)));
    case GLV_PAIR(Angle, Angle): return Value(Angle{Scalar(lhs.angle().to_rad() - rhs.angle().to_rad())});
    case GLV_PAIR(Fraction, Fraction): return Value(Fraction{Scalar(lhs.fraction().get() - rhs.fraction().get())});
    case GLV_PAIR(Datetime, Duration): return move_datetime(lhs.datetime(), rhs.duration(), true);
    case GLV_PAIR(Datetime, Datetime): return datetime_difference(lhs.datetime(), rhs.datetime());
    case GLV_PAIR(Duration, Duration): {
        int64_t seconds;
        // The parts are subtracted on their own, so the nanoseconds can turn negative: 2 s 100 ns
        // minus 1 s 300 ns gives 1 second and −200 nanoseconds for from_parts to settle.
        if (__builtin_sub_overflow(lhs.duration().seconds(), rhs.duration().seconds(), &seconds)) {
            return err(duration_out_of_range());
        }
        std::optional<Duration> d = Duration::from_parts(
            seconds, int64_t{lhs.duration().nanoseconds()} - rhs.duration().nanoseconds());
        if (!d) return err(duration_out_of_range());
        return Value(*d);
    }
    default: return sub_unsupported(lhs, rhs);
    }
}

// ---------------------------------------------------------------------------
// Multiplication and division

HintedResult<Str> str_repeat(const Str& text, std::size_t count) {
    uint64_t total;
    // The overflow test has to come first, because `total` holds a wrapped product after an
    // overflow, which could look small enough.
    if (__builtin_mul_overflow(uint64_t{text.size()}, uint64_t{count}, &total) || total > kMaxStringBytes) {
        return err(repeat_error("string", count));
    }
    Str out;
    out.reserve(static_cast<std::size_t>(total));
    // Testing for empty text ends the loop at once. The total is 0 for any count then, so a count
    // of billions passes the limit and would otherwise spin through empty appends.
    for (std::size_t i = 0; i < count && !text.empty(); ++i) out.append(text.view());
    return out;
}

HintedResult<Array> array_repeat(const Array& items, std::size_t count) {
    uint64_t total;
    if (__builtin_mul_overflow(uint64_t{items.size()}, uint64_t{count}, &total) || total > kMaxCollectionItems) {
        return err(repeat_error("array", count));
    }
    Array out;
    out.reserve(static_cast<std::size_t>(total));
    // Same guard as for strings: an empty array passes the limit with any count, and must not loop
    // that often.
    for (std::size_t i = 0; i < count && !items.empty(); ++i) {
        for (const Value& v : items) out.push_back(v);
    }
    return out;
}

HintedResult<Content> content_repeat(Content content, std::size_t count) {
    // The limit applies to the number of copies, each of which becomes one child of the new
    // sequence.
    if (count > kMaxCollectionItems) return err(repeat_error("content", count));
    if (count == 0) return content_empty_static();
    // One copy is the content itself, without a sequence of a single child around it.
    if (count == 1) return content;
    ContentList children;
    children.reserve(count);
    for (std::size_t i = 0; i < count; ++i) children.push_back(content);
    return content_new<SequenceElem>({std::move(children)});
}

Result<double, Str> length_div_length(Length lhs, Length rhs) {
    // Two lengths have a plain quotient only if they share one unit: 6em / 2em is 3 and 6pt / 2pt
    // is 3, but 1pt / 1em depends on the font size and is refused. ops_div has already refused a
    // zero divisor, so the unit chosen here is nonzero in `rhs`.
    if (lhs.abs.is_zero() && rhs.abs.is_zero()) return ems(lhs) / ems(rhs);
    if (lhs.em.is_zero() && rhs.em.is_zero()) return raw(lhs) / raw(rhs);
    return err(Str("cannot divide these two lengths"));
}

Result<double, Str> rel_div_rel(Rel lhs, Rel rhs) {
    if (lhs.rel.is_zero() && rhs.rel.is_zero()) {
        Result<double, Str> q = length_div_length(lhs.abs, rhs.abs);
        // The inner message speaks of lengths, so it is replaced by one that fits the operands the
        // user wrote.
        if (!q) return err(Str("cannot divide these two relative lengths"));
        return q;
    }
    // With no length on either side the ratios divide: 50% / 25% is 2.
    if (lhs.abs.is_zero() && rhs.abs.is_zero()) return lhs.rel.get() / rhs.rel.get();
    return err(Str("cannot divide these two relative lengths"));
}

std::optional<Duration> duration_from_secs_f64(double seconds) noexcept {
    if (!std::isfinite(seconds)) return std::nullopt;
    // Truncation gives both parts the sign of the input: −1.5 becomes −1 second and −500000000
    // nanoseconds.
    const double whole = std::trunc(seconds);
    // Check the range before the cast: outside it the conversion would be
    // undefined.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0) return std::nullopt;
    // Rounding can reach a full second: 0.9999999999 gives 1000000000 nanoseconds, which
    // from_parts must carry over.
    const double nanos = std::nearbyint((seconds - whole) * 1e9);
    return Duration::from_parts(static_cast<int64_t>(whole), static_cast<int64_t>(nanos));
}

OpResult ops_mul(Value lhs, Value rhs) {
    switch (ops_arith_pair_of(lhs.kind(), rhs.kind())) {
    case GLV_PAIR(Int, Int): {
        int64_t v = 0;
        const bool overflowed = __builtin_mul_overflow(lhs.as_int(), rhs.as_int(), &v);
        return checked_int(overflowed, v);
    }
    case GLV_PAIR(Int, Float): return Value::float64(static_cast<double>(lhs.as_int()) * rhs.as_float());
    case GLV_PAIR(Float, Int): return Value::float64(lhs.as_float() * static_cast<double>(rhs.as_int()));
    case GLV_PAIR(Float, Float): return Value::float64(lhs.as_float() * rhs.as_float());
    case GLV_PAIR(Int, Decimal): return checked_decimal(decimal_mul(dec_of_int(lhs.as_int()), rhs.decimal()));
    case GLV_PAIR(Decimal, Int): return checked_decimal(decimal_mul(lhs.decimal(), dec_of_int(rhs.as_int())));
    case GLV_PAIR(Decimal, Decimal): return checked_decimal(decimal_mul(lhs.decimal(), rhs.decimal()));
    case GLV_PAIR(Int, Duration):
    // The factor can be dereferenced at once, because these labels admit only an int or a float
    // beside the duration.
    case GLV_PAIR(Float, Duration): return scale_duration(rhs.duration(), *factor_of(lhs, false), false);
    case GLV_PAIR(Duration, Int):
    case GLV_PAIR(Duration, Float): return scale_duration(lhs.duration(), *factor_of(rhs, false), false);
    case GLV_PAIR(Str, Int):
    case GLV_PAIR(Array, Int):
    // `repeat` wants the sequence first and the count second, so the mirrored pairs below swap
    // their operands.
    case GLV_PAIR(Content, Int): return repeat(lhs, rhs);
    case GLV_PAIR(Int, Str):
    case GLV_PAIR(Int, Array):
    case GLV_PAIR(Int, Content): return repeat(rhs, lhs);
    default: break;
    }
    // A number (int, float or ratio) times a layout quantity, either way
    // round; a ratio on the right of a ratio takes only ints and floats.
    if (std::optional<double> k = factor_of(lhs, true)) {
        // If the right side is no layout quantity, the second attempt takes it as the factor. For
        // 50% * 2 the ratio is tried first as a factor, 2 cannot be scaled, and then 2 scales the
        // ratio to 100%.
        if (std::optional<Value> v = scale_quantity(rhs, *k, false)) return std::move(*v);
    }
    if (std::optional<double> k = factor_of(rhs, true)) {
        if (std::optional<Value> v = scale_quantity(lhs, *k, false)) return std::move(*v);
    }
    return mul_unsupported(lhs, rhs);
}

OpResult ops_div(Value lhs, Value rhs) {
    // Has to stay ahead of the switch, since none of the divisions below test for zero themselves.
    if (is_zero_divisor(rhs)) return err(hinted_from_message("cannot divide by zero"));
    switch (ops_arith_pair_of(lhs.kind(), rhs.kind())) {
    case GLV_PAIR(Int, Int):
        // Dividing two integers gives a float even when it comes out even: 7 / 2 is 3.5 and 6 / 3
        // is 2.0.
        return Value::float64(static_cast<double>(lhs.as_int()) / static_cast<double>(rhs.as_int()));
    case GLV_PAIR(Int, Float): return Value::float64(static_cast<double>(lhs.as_int()) / rhs.as_float());
    case GLV_PAIR(Float, Int): return Value::float64(lhs.as_float() / static_cast<double>(rhs.as_int()));
    case GLV_PAIR(Float, Float): return Value::float64(lhs.as_float() / rhs.as_float());
    case GLV_PAIR(Int, Decimal): return checked_decimal(decimal_div(dec_of_int(lhs.as_int()), rhs.decimal()));
    case GLV_PAIR(Decimal, Int): return checked_decimal(decimal_div(lhs.decimal(), dec_of_int(rhs.as_int())));
    case GLV_PAIR(Decimal, Decimal): return checked_decimal(decimal_div(lhs.decimal(), rhs.decimal()));
    case GLV_PAIR(Length, Int):
    case GLV_PAIR(Length, Float):
    case GLV_PAIR(Relative, Int):
    case GLV_PAIR(Relative, Float):
    case GLV_PAIR(Angle, Int):
    case GLV_PAIR(Angle, Float):
    case GLV_PAIR(Ratio, Int):
    case GLV_PAIR(Ratio, Float):
    case GLV_PAIR(Fraction, Int):
    // Both dereferences rely on the labels above: every left kind is one scale_quantity handles,
    // and every right kind is an int or a float. A kind added here must be added there too.
    case GLV_PAIR(Fraction, Float): return std::move(*scale_quantity(lhs, *factor_of(rhs, false), true));
    case GLV_PAIR(Length, Length): return from_quotient(length_div_length(lhs.length(), rhs.length()));
    case GLV_PAIR(Length, Relative):
        // A relative length can stand in for a plain one only if its ratio part is zero; with it
        // gone, the zero check above guarantees a nonzero length to divide by.
        if (!rhs.relative().rel.is_zero()) return div_unsupported(lhs, rhs);
        return from_quotient(length_div_length(lhs.length(), rhs.relative().abs));
    case GLV_PAIR(Relative, Length):
        if (!lhs.relative().rel.is_zero()) return div_unsupported(lhs, rhs);
        return from_quotient(length_div_length(lhs.relative().abs, rhs.length()));
    case GLV_PAIR(Relative, Ratio):
        // The mirror case: a leftover length part has no quotient with a ratio, so 50% / 25% is 2
        // but (50% + 1pt) / 25% is refused.
        if (!lhs.relative().abs.is_zero()) return div_unsupported(lhs, rhs);
        return Value::float64(lhs.relative().rel.get() / rhs.ratio().get());
    case GLV_PAIR(Relative, Relative): return from_quotient(rel_div_rel(lhs.relative(), rhs.relative()));
    case GLV_PAIR(Angle, Angle): return Value::float64(lhs.angle().to_rad() / rhs.angle().to_rad());
    case GLV_PAIR(Ratio, Ratio): return Value::float64(lhs.ratio().get() / rhs.ratio().get());
    case GLV_PAIR(Ratio, Relative):
        if (!rhs.relative().abs.is_zero()) return div_unsupported(lhs, rhs);
        return Value::float64(lhs.ratio().get() / rhs.relative().rel.get());
    case GLV_PAIR(Fraction, Fraction): return Value::float64(lhs.fraction().get() / rhs.fraction().get());
    case GLV_PAIR(Duration, Int):
    case GLV_PAIR(Duration, Float): return scale_duration(lhs.duration(), *factor_of(rhs, false), true);
    case GLV_PAIR(Duration, Duration):
        // The quotient of two durations is a plain number: 90 seconds by 60 seconds gives 1.5.
        return Value::float64(duration_as_seconds(lhs.duration()) / duration_as_seconds(rhs.duration()));
    default: return div_unsupported(lhs, rhs);
    }
}

// Joining lives beside `+` because it shares the string, content and
// collection pairs.
Result<Value, Str> ops_join(Value lhs, Value rhs) {
    // None is neutral here as in addition, so a block whose statements yield nothing leaves the
    // other side unchanged.
    if (rhs.is(ValueKind::None)) return lhs;
    if (lhs.is(ValueKind::None)) return rhs;
    // Only the shared pairs can be joined. Numbers and layout quantities fall through, so 1 joined
    // with 2 is an error although 1 + 2 is not.
    if (std::optional<OpResult> joined = join_like(lhs, rhs)) {
        // The failure type here is a plain string, so just the message survives and its hints are
        // dropped.
        if (!*joined) return err(Str(joined->error()[0]));
        return std::move(*joined).value();
    }
    return err(Str("cannot join " + std::string(ops_arith_long_name(lhs)) + " with " + std::string(ops_arith_long_name(rhs))));
}

#undef GLV_PAIR

} // namespace glyve
