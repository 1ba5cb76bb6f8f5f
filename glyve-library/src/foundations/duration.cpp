/*
 * Builds and normalises signed time spans and exposes them to markup as a constructor and a set of
 * unit methods. The constructor sums five named integers into whole seconds with overflow checks,
 * so its spans have no nanosecond part. The methods go the other way: they turn the span into
 * floating-point seconds and divide by their unit. Constant function records tie these wrappers to
 * their names and parameters, and the type's scope registers the methods.
 */
#include "glyve-library/src/foundations/duration.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

// Carries whole seconds out of the nanoseconds, then aligns the signs. For (2, -500'000'000) the
// carry is 0 and the signs differ, so one second is lent and the result is (1, 500'000'000), or
// 1.5 s. With a total of 0 the rest keeps its own sign, as both signs are valid there.
std::optional<Duration> Duration::from_parts(int64_t seconds, int64_t nanoseconds) noexcept {
    constexpr int64_t kBillion = 1'000'000'000;
    // Division truncates toward zero, so -1'500'000'000 gives carry -1 and rest -500'000'000; the
    // rest stays below one billion in magnitude.
    int64_t carry = nanoseconds / kBillion;
    int64_t rest = nanoseconds % kBillion;
    int64_t total;
    if (__builtin_add_overflow(seconds, carry, &total)) return std::nullopt;
    // Give the rest the sign of the seconds.
    if (total > 0 && rest < 0) {
        // Cannot overflow: the total is positive here, and negative in the branch that increments.
        --total;
        rest += kBillion;
    } else if (total < 0 && rest > 0) {
        ++total;
        rest -= kBillion;
    }
    // The narrowing loses nothing, since the rest's magnitude is below 10^9 and fits 32 bits.
    return Duration(total, static_cast<int32_t>(rest));
}

std::optional<Duration> duration_from_parts(int64_t seconds, int64_t minutes, int64_t hours, int64_t days,
                                            int64_t weeks) noexcept {
    int64_t total = seconds;
    const std::pair<int64_t, int64_t> steps[] = {{minutes, 60}, {hours, 3'600}, {days, 86'400}, {weeks, 604'800}};
    for (const auto& [count, unit] : steps) {
        int64_t part;
        // Each partial sum is checked, so the largest 64-bit seconds with 1 minute and -1 hour
        // give none at the minutes step, although the full sum would fit.
        if (__builtin_mul_overflow(count, unit, &part) || __builtin_add_overflow(total, part, &total)) {
            return std::nullopt;
        }
    }
    return Duration::from_seconds(total);
}

double duration_as_seconds(const Duration& d) noexcept {
    // 1 s and 500'000'000 ns give 1.5. Seconds beyond 2^53 may be rounded by the conversion.
    return static_cast<double>(d.seconds()) + static_cast<double>(d.nanoseconds()) / 1e9;
}

namespace {

constexpr std::string_view kDurationPath = "glyve-library/src/foundations/duration.cpp";

SourceResult<Value> duration_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    // The range error points at the whole call, because arguments that fit one by one can still
    // overflow together.
    const Span call_span = args.span;
    int64_t parts[5] = {};
    const std::string_view names[5] = {"seconds", "minutes", "hours", "days", "weeks"};
    // The names must stay in the parameter order of `duration_from_parts`, as `parts` is passed on
    // by position. An argument not given counts as 0.
    for (int i = 0; i < 5; ++i) parts[i] = TRY(args_named_i64(args, names[i])).value_or(0);
    TRY(args_finish(args));
    std::optional<Duration> d = duration_from_parts(parts[0], parts[1], parts[2], parts[3], parts[4]);
    if (!d) return err(hinted_error_at(call_span, hinted_from_message("duration is out of range")));
    return Value(*d);
}

// One instantiation per unit gives each method a plain function pointer with its divisor built in.
// A span of 90 s read in minutes is 90 / 60 = 1.5.
template <int64_t Unit>
SourceResult<Value> in_unit_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Duration self = TRY(args_expect<Duration>(args, "self"));
    TRY(args_finish(args));
    const double x = duration_as_seconds(self);
    return Value::float64(Unit == 1 ? x : x / static_cast<double>(Unit));
}

// Describes the default in the parameter list; the wrapper's `value_or(0)` applies it, so the two
// must change together.
Value zero() { return Value::integer(0); }

std::vector<ParamInfo> duration_construct_params() {
    CastInfo int_info = CastInfo::of_kind(ValueKind::Int);
    return {
        param_named("seconds", "The number of seconds.", int_info, &zero),
        param_named("minutes", "The number of minutes.", int_info, &zero),
        param_named("hours", "The number of hours.", int_info, &zero),
        param_named("days", "The number of days.", int_info, &zero),
        param_named("weeks", "The number of weeks.", int_info, &zero),
    };
}
std::vector<ParamInfo> duration_self_params() { return {param_positional("self", "", CastInfo::of_kind(ValueKind::Duration))}; }
CastInfo duration_returns() { return CastInfo::of_kind(ValueKind::Duration); }
CastInfo float_returns() { return CastInfo::of_kind(ValueKind::Float); }

constinit const NativeFunc kDurationConstruct{
    .name = "duration",
    .title = "Construct",
    .docs = "Creates a new duration.",
    .qualified_name = "Duration::construct",
    .definition_path = kDurationPath,
    .wrapper = &duration_construct_wrapper,
    .build_params = &duration_construct_params,
    .build_returns = &duration_returns,
};

// The definition's closing semicolon is part of the macro, so its uses carry none.
#define GLYVE_DURATION_METHOD(var, name_, title_, qualified, unit, docs_)                          \
    constinit const NativeFunc var{                                                                \
        .name = name_,                                                                             \
        .title = title_,                                                                           \
        .docs = docs_,                                                                             \
        .qualified_name = qualified,                                                               \
        .definition_path = kDurationPath,                                                                  \
        .wrapper = &in_unit_wrapper<unit>,                                                         \
        .build_params = &duration_self_params,                                                              \
        .build_returns = &float_returns,                                                           \
    };

// The units must equal the factors in `duration_from_parts`, so that 2 weeks, stored as 1'209'600
// s, read back as 2.0 weeks.
GLYVE_DURATION_METHOD(kSeconds, "seconds", "Seconds", "Duration::seconds", 1, "The duration in seconds.")
GLYVE_DURATION_METHOD(kMinutes, "minutes", "Minutes", "Duration::minutes", 60, "The duration in minutes.")
GLYVE_DURATION_METHOD(kHours, "hours", "Hours", "Duration::hours", 3'600, "The duration in hours.")
GLYVE_DURATION_METHOD(kDays, "days", "Days", "Duration::days", 86'400, "The duration in days.")
GLYVE_DURATION_METHOD(kWeeks, "weeks", "Weeks", "Duration::weeks", 604'800, "The duration in weeks.")
#undef GLYVE_DURATION_METHOD

} // namespace

const NativeFunc& duration_constructor() { return kDurationConstruct; }

void duration_type_scope(Scope& scope) {
    // A new method record must be added to this list as well, since the loop defines just the
    // functions named here.
    for (const NativeFunc* f : {&kSeconds, &kMinutes, &kHours, &kDays, &kWeeks}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
