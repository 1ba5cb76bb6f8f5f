// The datetime type's natives: the constructor with its validation, `today`
// through the host, `display` with format patterns, and the component
// readers.

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/datetime_format.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

// An integer that fits 32 bits ("number too large" otherwise).
struct YearArg {
    // Only the 32-bit range is checked on the way in. Whether the year can be used is decided by
    // Datetime::date, so 10000 gets through here and then fails with "date is invalid".
    int32_t year;
};

// An integer from 0 to 255.
struct U8Arg {
    // The range is wider than a day, hour, minute or second needs. An hour of 24 passes this cast
    // and is refused in datetime_from_parts with "time is invalid".
    uint8_t value;
};

// A month from 1 to 12. It has a type of its own so that a bad month is reported at its argument,
// even when the other date parts are absent: month 13 alone gives "month is invalid", not "date is
// incomplete".
struct MonthArg {
    uint8_t month;
};

} // namespace

// args_named finds the conversion through these Cast specialisations. They must stand in the
// namespace of the primary template, so the anonymous namespace is closed before each group and
// opened again after it.
template <>
struct Cast<YearArg> {
    static CastInfo info() { return CastInfo::of_kind(ValueKind::Int); }
    static HintedResult<YearArg> from_value(Value v) {
        if (!v.is(ValueKind::Int)) return err(cast_info_error(info(), v));
        const int64_t i = v.as_int();
        // The comparison is made in 64 bits, before narrowing. Without it 3000000000 would turn
        // into the year -1294967296.
        if (i < INT32_MIN || i > INT32_MAX) return err(hinted_from_message("number too large"));
        return YearArg{static_cast<int32_t>(i)};
    }
};

namespace {

// `u8_from_value`: the type first, then the sign, then the bound.
HintedResult<uint8_t> u8_from_value(Value v) {
    if (!v.is(ValueKind::Int)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Int), v));
    const int64_t i = v.as_int();
    // The sign has its own message, so -1 is told apart from a value that is too large. The cast
    // below relies on both bounds: 256 would otherwise become 0.
    if (i < 0) return err(hinted_from_message("number must be at least zero"));
    if (i > 255) return err(hinted_from_message("number too large"));
    return static_cast<uint8_t>(i);
}

} // namespace

template <>
struct Cast<U8Arg> {
    static CastInfo info() { return CastInfo::of_kind(ValueKind::Int); }
    // TRY hands the error up unchanged, so day, hour, minute and second share the messages of
    // u8_from_value.
    static HintedResult<U8Arg> from_value(Value v) { return U8Arg{TRY(u8_from_value(std::move(v)))}; }
};

template <>
struct Cast<MonthArg> {
    static CastInfo info() { return CastInfo::of_kind(ValueKind::Int); }
    static HintedResult<MonthArg> from_value(Value v) {
        const uint8_t m = TRY(u8_from_value(std::move(v)));
        // The byte check has already run, so 256 is "number too large" while 0 and 13 are "month
        // is invalid".
        if (m < 1 || m > 12) return err(hinted_from_message("month is invalid"));
        return MonthArg{m};
    }
};

namespace {

// Strips the U8Arg wrapper so that Parts holds plain numbers. An absent argument stays an empty
// optional and does not become 0, because 0 is a valid hour, minute or second.
SourceResult<std::optional<uint8_t>> args_named_u8(Args& args, std::string_view name) {
    std::optional<U8Arg> taken = TRY(args_named<U8Arg>(args, name));
    if (!taken) return std::optional<uint8_t>();
    return std::optional<uint8_t>(taken->value);
}

// "the `a` argument", "the `a` and `b` arguments", "the `a`, `b`, and `c`
// arguments".
std::string missing_args_phrase(std::initializer_list<std::string_view> names) {
    // Needs at least one name, since the last return reads ticked.back(). One and two names have
    // wordings of their own because they take no commas.
    std::vector<std::string> ticked;
    for (std::string_view n : names) ticked.push_back("`" + std::string(n) + "`");
    if (ticked.size() == 1) return "the " + ticked[0] + " argument";
    if (ticked.size() == 2) return "the " + ticked[0] + " and " + ticked[1] + " arguments";
    std::string head;
    // Stops before the last name, which the return adds after ", and ". For `a`, `b`, `c` the head
    // is "`a`, `b`".
    for (std::size_t i = 0; i + 1 < ticked.size(); ++i) {
        if (i > 0) head += ", ";
        head += ticked[i];
    }
    return "the " + head + ", and " + ticked.back() + " arguments";
}

// Keeps the names whose flag is false, in the order given, and words them. The callers come here
// with one or two of three parts absent: a month and a day without a year give "the `year`
// argument".
std::string missing_phrase(std::initializer_list<std::pair<std::string_view, bool>> parts) {
    std::vector<std::string_view> missing;
    for (const auto& [name, given] : parts) {
        if (!given) missing.push_back(name);
    }
    // An initializer_list cannot be made from a vector at run time, so each size is spelled out.
    // The default case reads three entries, so an empty list must not reach it.
    switch (missing.size()) {
    case 1: return missing_args_phrase({missing[0]});
    case 2: return missing_args_phrase({missing[0], missing[1]});
    default: return missing_args_phrase({missing[0], missing[1], missing[2]});
    }
}

// The message is the first entry of the text and the strings appended after it become its hints,
// in the order given.
Diagnostics hinted_at(Span span, std::string_view message, std::initializer_list<std::string> hints) {
    HintedString text = hinted_from_message(message);
    for (const std::string& h : hints) text.push_back(Str(h));
    return hinted_error_at(span, std::move(text));
}

// The constructor's arguments after their casts. An empty optional means the argument was not
// given. The ranges of single values have been checked by now, but not how they fit together.
struct Parts {
    std::optional<int32_t> year;
    std::optional<uint8_t> month, day, hour, minute, second;
};

// Turns the parts into a date, a time or both. Each half must be given whole or not at all. The
// time is examined first, so when both halves are wrong only its error is seen: hour 25, minute 0,
// second 0 with a lone year gives "time is invalid".
SourceResult<Datetime> datetime_from_parts(const Parts& p, Span span) {
    std::optional<Datetime> time;
    if (p.hour && p.minute && p.second) {
        // The result is empty when a value is out of range, such as second 60.
        time = Datetime::time(*p.hour, *p.minute, *p.second);
        if (!time) return err(hinted_at(span, "time is invalid", {}));
    } else if (p.hour || p.minute || p.second) {
        // One or two of the three are present here. With only the hour given, the hint asks for
        // the `minute` and `second` arguments.
        const std::string list = missing_phrase({{"hour", p.hour.has_value()},
                                                 {"minute", p.minute.has_value()},
                                                 {"second", p.second.has_value()}});
        return err(hinted_at(span, "time is incomplete", {"add " + list + " to get a valid time"}));
    }
    std::optional<Datetime> date;
    if (p.year && p.month && p.day) {
        // The check needs all three values together, because the last valid day depends on the
        // month and the year: 29 February passes for 2024 and fails for 2023.
        date = Datetime::date(*p.year, *p.month, *p.day);
        if (!date) return err(hinted_at(span, "date is invalid", {}));
    } else if (p.year || p.month || p.day) {
        const std::string list = missing_phrase(
            {{"year", p.year.has_value()}, {"month", p.month.has_value()}, {"day", p.day.has_value()}});
        return err(hinted_at(span, "date is incomplete", {"add " + list + " to get a valid date"}));
    }
    // The result is dereferenced unchecked. This relies on Datetime::datetime accepting whatever
    // Datetime::date and Datetime::time have each accepted above.
    if (date && time) return *Datetime::datetime(*p.year, *p.month, *p.day, *p.hour, *p.minute, *p.second);
    if (date) return *date;
    if (time) return *time;
    // Reached only when no part was given at all, since a half with some parts missing has already
    // returned its own error.
    return err(hinted_at(span, "at least one of date or time must be fully specified",
                         {"add the `hour`, `minute`, and `second` arguments to get a valid time",
                          "add the `year`, `month`, and `day` arguments to get a valid date"}));
}

// Takes the arguments one by one and stops at the first that fails its cast, so a bad year is
// reported before a bad month. Only then are the parts judged together.
SourceResult<Value> datetime_scope_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    // Errors about the combination of parts point at this span, as no single argument is to blame
    // for them. Cast errors point at the argument.
    const Span call_span = args.span;
    Parts p;
    if (std::optional<YearArg> y = TRY(args_named<YearArg>(args, "year"))) p.year = y->year;
    if (std::optional<MonthArg> m = TRY(args_named<MonthArg>(args, "month"))) p.month = m->month;
    p.day = TRY(args_named_u8(args, "day"));
    p.hour = TRY(args_named_u8(args, "hour"));
    p.minute = TRY(args_named_u8(args, "minute"));
    p.second = TRY(args_named_u8(args, "second"));
    // Leftover arguments are refused before the parts are combined. A call with only `week: 1`
    // therefore complains about the unexpected argument and not about a missing date or time.
    TRY(args_finish(args));
    return Value(TRY(datetime_from_parts(p, call_span)));
}

// A string pattern (or a symbol's text), or auto for the default.
struct PatternArg {
    // Empty when the argument was auto.
    std::optional<Str> text;
};

} // namespace

bool Cast<Datetime>::castable(const Value& v) { return v.is(ValueKind::Datetime); }
CastInfo Cast<Datetime>::info() { return CastInfo::of_kind(ValueKind::Datetime); }
HintedResult<Datetime> Cast<Datetime>::from_value(Value v) {
    if (v.is(ValueKind::Datetime)) return v.datetime();
    return err(cast_info_error(info(), v));
}

template <>
struct Cast<PatternArg> {
    // Both kinds are listed so that a wrong value is told of each: "expected string or auto, found
    // integer".
    static CastInfo info() { return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Auto)); }
    static HintedResult<PatternArg> from_value(Value v) {
        if (v.is(ValueKind::Auto)) return PatternArg{};
        if (Cast<Str>::castable(v)) return PatternArg{TRY(str_from_value(std::move(v)))};
        return err(cast_info_error(info(), v));
    }
};

namespace {

// Methods get the datetime they are called on as their first positional argument, so this must run
// before other positional arguments are taken.
SourceResult<Datetime> args_expect_datetime(Args& args) { return args_expect<Datetime>(args, "self"); }

SourceResult<Value> display_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const Datetime self = TRY(args_expect_datetime(args));
    std::optional<Spanned<PatternArg>> pattern = TRY(args_eat_spanned<PatternArg>(args));
    // The default applies in two cases: no argument at all, which leaves `pattern` empty, and an
    // explicit auto, which leaves only its text empty.
    const bool custom = pattern && pattern->value.text;
    // This is a view into the string held by `pattern`, which must stay alive while the text is
    // parsed. The default depends on whether the value is a date, a time or both.
    const std::string_view text = custom ? pattern->value.text->view() : default_datetime_pattern(self.kind());
    Result<FormatDescription, FormatParseError> format = parse_datetime_format(text);
    if (!format) {
        // A malformed pattern is reported at the pattern argument. Reading its span relies on the
        // default patterns parsing without error, because `pattern` may be empty when one of them
        // is used.
        return err(hinted_error_at(pattern->span, hinted_from_message(format_parse_error_message(format.error()))));
    }
    TRY(args_finish(args));
    Result<Str, Str> rendered = render_datetime(*format, self);
    // The pattern itself was well formed but asks for something the value does not have, such as
    // `[hour]` of a date, so the error covers the whole call.
    if (!rendered) return err(hinted_error_at(call_span, hinted_from_message(std::move(rendered).error())));
    return Value(std::move(rendered).value());
}

// Selects the component that an instance of part_wrapper reads. A new entry needs a case in its
// switch and, if it belongs to the date, a place in `date_part`.
enum class Part : uint8_t { Year, Month, Weekday, Day, Hour, Minute, Second, Ordinal };

// One template serves all the readers, and each Part gives a separate function whose address can
// be stored in a NativeFunc.
template <Part P>
SourceResult<Value> part_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Datetime d = TRY(args_expect_datetime(args));
    TRY(args_finish(args));
    const bool date_part = P == Part::Year || P == Part::Month || P == Part::Weekday || P == Part::Day ||
                           P == Part::Ordinal;
    // A component the value lacks yields none and no error. This must come before the switch,
    // whose readers count on the matching half being present.
    if (date_part ? !d.has_date() : !d.has_time()) return Value::none();
    switch (P) {
    case Part::Year: return Value::integer(d.year());
    case Part::Month: return Value::integer(d.month());
    // Monday counts as 1, so 2024-01-01 gives 1.
    case Part::Weekday: return Value::integer(weekday_of(d.year(), d.month(), d.day()));
    case Part::Day: return Value::integer(d.day());
    case Part::Hour: return Value::integer(d.hour());
    case Part::Minute: return Value::integer(d.minute());
    case Part::Second: return Value::integer(d.second());
    case Part::Ordinal: return Value::integer(ordinal_of(d.year(), d.month(), d.day()));
    }
    return Value::none();
}

CastInfo datetime_info() { return CastInfo::of_kind(ValueKind::Datetime); }
// The readers declare integer or none because part_wrapper returns none for the missing half.
CastInfo datetime_scope_option_int_info() { return cast_info_add(int_info(), CastInfo::of_kind(ValueKind::None)); }
ParamInfo datetime_scope_self_param() { return param_positional("self", "", datetime_info()); }

// The names must match those that datetime_scope_construct_wrapper takes from the arguments; the
// two lists are not otherwise tied together.
std::vector<ParamInfo> datetime_scope_construct_params() {
    return {param_named("year", "The year of the datetime.", int_info()),
            param_named("month", "The month of the datetime.", int_info()),
            param_named("day", "The day of the datetime.", int_info()),
            param_named("hour", "The hour of the datetime.", int_info()),
            param_named("minute", "The minute of the datetime.", int_info()),
            param_named("second", "The second of the datetime.", int_info())};
}
std::vector<ParamInfo> display_params() {
    ParamInfo pattern = param_positional("pattern", "The format used to display the datetime.",
                                         Cast<PatternArg>::info());
    // The parameter may be left out. Its declared default, auto, has the same effect in
    // display_wrapper as a missing argument.
    pattern.required = false;
    pattern.default_value = [] { return Value::auto_(); };
    return {datetime_scope_self_param(), std::move(pattern)};
}
std::vector<ParamInfo> datetime_scope_self_params() { return {datetime_scope_self_param()}; }

// constinit guarantees initialisation before any dynamic initialiser runs, so other static objects
// may refer to the entry whatever the order of files.
constinit const NativeFunc kDatetimeScopeConstruct{.name = "datetime",
                                      .title = "Construct",
                                      .docs = "Creates a new datetime.",
                                      .wrapper = &datetime_scope_construct_wrapper,
                                      .build_params = &datetime_scope_construct_params,
                                      .build_returns = &datetime_info};
CastInfo datetime_info();

// The offset of `today` in whole hours; none asks for the local offset.
struct TodayOffset {
    // Negative values are allowed and stand for offsets behind UTC.
    std::optional<int64_t> hours;
};

} // namespace

template <>
struct Cast<TodayOffset> {
    static CastInfo info() {
        // The order here is the order in the error text: "expected duration, integer, or auto".
        return cast_info_union({CastInfo::of_kind(ValueKind::Duration), CastInfo::of_kind(ValueKind::Int),
                                CastInfo::of_kind(ValueKind::Auto)});
    }
    static HintedResult<TodayOffset> from_value(Value v) {
        switch (v.kind()) {
        case ValueKind::Auto: return TodayOffset{};
        case ValueKind::Int: {
            // n hours must still be a duration in seconds.
            int64_t seconds = 0;
            // Only the overflow flag matters and the product is dropped. The largest accepted
            // count is 2562047788015215 hours; one more no longer fits 64 bits of seconds.
            if (__builtin_mul_overflow(v.as_int(), int64_t{3600}, &seconds)) {
                return err(hinted_from_message("offset is too large"));
            }
            return TodayOffset{v.as_int()};
        }
        case ValueKind::Duration: {
            // The host takes whole hours.
            const Duration d = v.duration();
            // Both parts are checked, since one hour and a nanosecond has a seconds part of
            // exactly 3600. Ninety minutes fail on the remainder: 5400 % 3600 is 1800.
            if (d.nanoseconds() != 0 || d.seconds() % 3600 != 0) {
                return err(hinted_from_message("offset must be a whole number of hours"));
            }
            return TodayOffset{d.seconds() / 3600};
        }
        default: return err(cast_info_error(info(), v));
        }
    }
};

namespace {

SourceResult<Value> today_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const std::optional<TodayOffset> offset = TRY(args_named<TodayOffset>(args, "offset"));
    // Arguments are fully checked before the host is asked, so a faulty call never reaches it.
    TRY(args_finish(args));
    // A missing argument and an explicit auto both arrive at the host as an empty offset.
    const std::optional<Datetime> today = world_today(engine.world, offset ? offset->hours : std::nullopt);
    // The host may have no date to give, and that is an error here, not a none value.
    if (!today) return err(hinted_error_at(call_span, hinted_from_message("unable to get the current date")));
    return Value(*today);
}

std::vector<ParamInfo> today_params() {
    return {param_named("offset",
                        "An offset to apply to the current UTC date. If set to `{auto}`, the offset will be the local "
                        "offset. An integer counts hours.",
                        Cast<TodayOffset>::info(), [] { return Value::auto_(); })};
}

constinit const NativeFunc kToday{.name = "today",
                                  .title = "Today",
                                  .docs = "Returns the current date.",
                                  .wrapper = &today_wrapper,
                                  .build_params = &today_params,
                                  .build_returns = &datetime_info};

constinit const NativeFunc kDisplay{.name = "display",
                                    .title = "Display",
                                    .docs = "Displays the datetime in a specified format.",
                                    .wrapper = &display_wrapper,
                                    .build_params = &display_params,
                                    .build_returns = &str_info};

// Defines the entry for one component reader. The parameters `name_`, `title_` and `docs_` end in
// an underscore because plain names would also be replaced inside the field designators such as
// `.name`.
#define GLYVE_DATETIME_PART(ident, part, name_, title_, docs_)                                     \
    constinit const NativeFunc ident{.name = name_,                                                \
                                     .title = title_,                                              \
                                     .docs = docs_,                                                \
                                     .wrapper = &part_wrapper<Part::part>,                         \
                                     .build_params = &datetime_scope_self_params,                                 \
                                     .build_returns = &datetime_scope_option_int_info};

GLYVE_DATETIME_PART(kYear, Year, "year", "Year", "The year if it was specified, or `{none}` for times without a date.")
GLYVE_DATETIME_PART(kMonth, Month, "month", "Month",
                    "The month if it was specified, or `{none}` for times without a date.")
GLYVE_DATETIME_PART(kWeekday, Weekday, "weekday", "Weekday",
                    "The weekday (counting Monday as 1) or `{none}` for times without a date.")
GLYVE_DATETIME_PART(kDay, Day, "day", "Day", "The day if it was specified, or `{none}` for times without a date.")
GLYVE_DATETIME_PART(kHour, Hour, "hour", "Hour", "The hour if it was specified, or `{none}` for dates without a time.")
GLYVE_DATETIME_PART(kMinute, Minute, "minute", "Minute",
                    "The minute if it was specified, or `{none}` for dates without a time.")
GLYVE_DATETIME_PART(kSecond, Second, "second", "Second",
                    "The second if it was specified, or `{none}` for dates without a time.")
GLYVE_DATETIME_PART(kOrdinal, Ordinal, "ordinal", "Ordinal",
                    "The ordinal (day of the year), or `{none}` for times without a date.")

#undef GLYVE_DATETIME_PART

} // namespace

// The constructor is handed out on its own and is not among the entries that datetime_type_scope
// defines.
const NativeFunc& datetime_constructor() { return kDatetimeScopeConstruct; }

// Fills the scope of the datetime type. A native defined above can be found by name only once it
// is listed here, under the name in its own entry.
void datetime_type_scope(Scope& scope) {
    for (const NativeFunc* f : {&kToday, &kDisplay, &kYear, &kMonth, &kWeekday, &kDay, &kHour,
                                &kMinute, &kSecond, &kOrdinal}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
