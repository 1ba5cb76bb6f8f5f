/*
 * Checks the datetime natives the way a caller meets them, along with the calendar arithmetic
 * beneath them. Most tests are tables: a row's arguments go through a fresh TestEngine, and the
 * result or error is flattened to one string by `repr` and compared. Source spans are checked
 * separately, with argument positions that differ from the span of the whole call. The calendar
 * functions are called directly, against a day-by-day walk and a table of reference dates. For
 * `today`, DateHost stands in for the world and records what it was asked.
 */
#include "glyve-library/src/foundations/datetime.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "glyve-library/src/foundations/datetime_format.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve/src/world.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::datetime_test {
namespace {

using test::i;
using test::s;
using testing::only_error;
using testing::TestEngine;

// The span of the whole argument list. It starts at 100, away from the positions the tests give to
// arguments, so an assertion can tell an error on the call from an error on one argument.
const Span kList = span_from_range(*FileId::from_raw(2), 100, 200);
Span at(uint32_t start) { return span_from_range(*FileId::from_raw(2), start, start + 1); }
// The default positions, 1 here and 50 for named arguments, serve rows that do not look at spans.
// Tests that do pass their own.
Arg pos(Value v, uint32_t where = 1) { return arg_positional(std::move(v), at(where)); }
Arg named(std::string_view name, Value v, uint32_t where = 50) { return arg_named(name, std::move(v), at(where)); }

// Each call gets a new engine, so no state carries over from one row to the next.
SourceResult<Value> construct(std::initializer_list<Arg> items) {
    TestEngine t;
    return t.call(Func::native(datetime_constructor()), testing::args_of(items, kList));
}
SourceResult<Value> call(std::string_view name, std::initializer_list<Arg> items) {
    TestEngine t;
    // Looking the function up in the type's scope also checks that it was registered. The name
    // must exist, because the result of `get` is used without a check.
    return t.call(type_scope(value_kind_type(ValueKind::Datetime)).get(name)->value.func(),
                  testing::args_of(items, kList));
}
// Flattens a result so that values and errors fit in the same column of a table. An error becomes
// "<error: message | hint | hint>".
std::string repr(const SourceResult<Value>& r) {
    if (r) return repr_value(*r).to_string();
    std::string out = "<error: " + only_error(r);
    // Hints belong to one diagnostic, so they are added only when there is exactly one.
    if (r.error().size() == 1) {
        for (const Hint& h : r.error()[0].hints) out += " | " + h.text.to_string();
    }
    return out + ">";
}

// The dereference means that this helper and the next may only be given valid values; rows about
// invalid ones go through `construct`.
Value date(int32_t y, uint8_t m, uint8_t d) { return Value(*Datetime::date(y, m, d)); }
Value time(uint8_t h, uint8_t m, uint8_t sec) { return Value(*Datetime::time(h, m, sec)); }

TEST(Datetime, Validation) {
    struct Case {
        // The backing array of each list lives as long as the `cases` array it is initialised in.
        // A Case copied out of that array would not keep its arguments alive.
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // The leap year rows cover the three rules: 2024 is divisible by 4, 1900 by 100 but not 400,
    // and 2000 by 400. The large years fail at different stages: 3000000000 does not fit the cast
    // to 32 bits, while 10000 does and is refused as a date. The row with hour 25 and a lone year
    // fixes the order, time before date.
    const Case cases[] = {
        {{named("year", i(2024)), named("month", i(2)), named("day", i(29))}, "datetime(year: 2024, month: 2, day: 29)"},
        {{named("year", i(2023)), named("month", i(2)), named("day", i(29))}, "<error: date is invalid>"},
        {{named("year", i(1900)), named("month", i(2)), named("day", i(29))}, "<error: date is invalid>"},
        {{named("year", i(2000)), named("month", i(2)), named("day", i(29))}, "datetime(year: 2000, month: 2, day: 29)"},
        {{named("month", i(13))}, "<error: month is invalid>"},
        {{named("month", i(-1))}, "<error: number must be at least zero>"},
        {{named("month", i(256))}, "<error: number too large>"},
        {{named("hour", i(24)), named("minute", i(0)), named("second", i(0))}, "<error: time is invalid>"},
        {{named("hour", i(0)), named("minute", i(0)), named("second", i(60))}, "<error: time is invalid>"},
        {{named("hour", i(1))},
         "<error: time is incomplete | add the `minute` and `second` arguments to get a valid time>"},
        {{named("minute", i(1))},
         "<error: time is incomplete | add the `hour` and `second` arguments to get a valid time>"},
        {{named("second", i(1))},
         "<error: time is incomplete | add the `hour` and `minute` arguments to get a valid time>"},
        {{named("month", i(1)), named("day", i(1))},
         "<error: date is incomplete | add the `year` argument to get a valid date>"},
        {{named("year", i(1))},
         "<error: date is incomplete | add the `month` and `day` arguments to get a valid date>"},
        {{named("hour", i(25)), named("minute", i(0)), named("second", i(0)), named("year", i(1))},
         "<error: time is invalid>"},
        {{},
         "<error: at least one of date or time must be fully specified | add the `hour`, `minute`, and `second` "
         "arguments to get a valid time | add the `year`, `month`, and `day` arguments to get a valid date>"},
        {{named("year", i(10000)), named("month", i(1)), named("day", i(1))}, "<error: date is invalid>"},
        {{named("year", i(3000000000)), named("month", i(1)), named("day", i(1))}, "<error: number too large>"},
        {{named("year", i(2024)), named("month", i(1)), named("day", i(2)), named("hour", i(3)),
          named("minute", i(4)), named("second", i(5))},
         "datetime(\n  year: 2024,\n  month: 1,\n  day: 2,\n  hour: 3,\n  minute: 4,\n  second: 5,\n)"},
        {{named("year", s("x"))}, "<error: expected integer, found string>"},
        {{named("week", i(1))}, "<error: unexpected argument: week>"},
    };
    for (const Case& c : cases) EXPECT_EQ(repr(construct(c.args)), c.expected);
    // A value that is wrong by itself is reported at its argument, while an incomplete date is
    // reported at the argument list.
    EXPECT_EQ(construct({named("month", i(13), 70)}).error()[0].span, at(70));
    EXPECT_EQ(construct({named("year", i(1))}).error()[0].span, kList);
}

TEST(Datetime, Components) {
    // Asking for the half that a value lacks gives none, in both directions.
    EXPECT_EQ(repr(call("hour", {pos(date(2024, 1, 1))})), "none");
    EXPECT_EQ(repr(call("weekday", {pos(date(2024, 1, 1))})), "1");
    // 2024 is a leap year, so its last day is number 366.
    EXPECT_EQ(repr(call("ordinal", {pos(date(2024, 12, 31))})), "366");
    EXPECT_EQ(repr(call("year", {pos(time(1, 2, 3))})), "none");
    EXPECT_EQ(repr(call("second", {pos(time(1, 2, 3))})), "3");
    EXPECT_EQ(repr(call("day", {pos(i(1))})), "<error: expected datetime, found integer>");
}

TEST(Datetime, CivilDaysRoundTrip) {
    // The start value comes from the function under test, so the walk proves only that days follow
    // each other without gaps or repeats. The two fixed dates at the end tie the count to the
    // epoch.
    int64_t expected = days_from_civil(-9999, 1, 1);
    for (int32_t y = -9999; y <= 9999; ++y) {
        for (uint8_t m = 1; m <= 12; ++m) {
            for (uint8_t d = 1; d <= days_in_month(y, m); ++d) {
                const int64_t days = days_from_civil(y, m, d);
                // ASSERT ends the test at the first mismatch. The walk covers about 7.3 million
                // days, and one slip would otherwise be reported for each day after it.
                ASSERT_EQ(days, expected) << y << "-" << int(m) << "-" << int(d);
                ASSERT_EQ(civil_from_days(days), (CivilDate{y, m, d}));
                ++expected;
            }
        }
    }
    EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
    // From 1970 to 2000 there are 30 * 365 + 7 = 10957 days, and January and February of the leap
    // year 2000 add 31 + 29 = 60. The date lies just after a leap day.
    EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
}

// Rows "y m d isoweekday yday isoyear isoweek %U %W", written by Python's
// datetime for a sample of dates (see gen_datetime_table.py).
TEST(Datetime, WeeksAgreeWithPython) {
    std::ifstream in(GLYVE_FOUNDATIONS_TESTDATA "/datetime_table.txt");
    // Month and day are read as int and narrowed later, because streaming into a uint8_t would
    // read a single character and not a number.
    int y, m, d, weekday, yday, iso_year, iso_week, sunday, monday;
    std::size_t rows = 0;
    // The loop ends at the end of the file, but also at a row that does not parse or when the file
    // could not be opened.
    while (in >> y >> m >> d >> weekday >> yday >> iso_year >> iso_week >> sunday >> monday) {
        ++rows;
        const auto mm = static_cast<uint8_t>(m);
        const auto dd = static_cast<uint8_t>(d);
        // Adds the date to any failure below, since the compared numbers alone would not show
        // which row they belong to.
        SCOPED_TRACE(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
        EXPECT_EQ(weekday_of(y, mm, dd), weekday);
        EXPECT_EQ(ordinal_of(y, mm, dd), yday);
        // The ISO year can differ from the calendar year around New Year: 2021-01-01 lies in week
        // 53 of 2020.
        EXPECT_EQ(iso_week_of(y, mm, dd).year, iso_year);
        EXPECT_EQ(iso_week_of(y, mm, dd).week, iso_week);
        EXPECT_EQ(sunday_week_of(y, mm, dd), sunday);
        EXPECT_EQ(monday_week_of(y, mm, dd), monday);
    }
    // Without this a missing or cut-off table would let the test pass with few or no comparisons.
    EXPECT_GT(rows, 500u);
}

TEST(Datetime, Display) {
    // A Tuesday afternoon with one-digit month, day, minute and second, so padding, the 12-hour
    // clock and the period all show in the output.
    const Value dt = Value(*Datetime::datetime(2024, 3, 5, 14, 7, 9));
    struct Case {
        Value value;
        // nullopt calls `display` with no pattern argument at all.
        std::optional<std::string_view> pattern;
        std::string expected;
    };
    // The week numbers of 2024-03-05 differ by rule: weeks counted from Sunday give 9, printed
    // "09", while ISO and Monday give 10. Counted from Sunday as 1 Tuesday is 3, and counted from
    // Monday as 0 it is 1. In the error rows the index marks the offending text: in `[year
    // padding:zeros]` the value starts at byte 14. An unclosed item is reported at its opening
    // bracket, so the nested `[optional [day]` gives 0.
    const Case cases[] = {
        {date(2024, 3, 5), std::nullopt, "\"2024-03-05\""},
        {time(4, 5, 6), std::nullopt, "\"04:05:06\""},
        {dt, std::nullopt, "\"2024-03-05 14:07:09\""},
        {dt, "[weekday], [month repr:long] [day padding:none] [year repr:last_two]", "\"Tuesday, March 5 24\""},
        {dt, "[hour repr:12]:[minute] [period case:lower]", "\"02:07 pm\""},
        {dt, "[weekday repr:short] [month repr:short] [day padding:space]", "\"Tue Mar  5\""},
        {dt, "[weekday repr:sunday] [weekday repr:monday one_indexed:false]", "\"3 1\""},
        {dt, "[week_number] [week_number repr:sunday] [week_number repr:monday]", "\"10 09 10\""},
        {date(-5, 1, 1), "[year] [year sign:mandatory]", "\"-0005 -0005\""},
        {date(5, 1, 1), "[year sign:mandatory]", "\"+0005\""},
        {date(2021, 1, 1), "[year base:iso_week]-W[week_number]", "\"2020-W53\""},
        {date(2024, 3, 5), "[year][optional [ [hour]]]!", "\"2024!\""},
        {date(2024, 3, 5), "[first [[hour]h] [[day]d]]", "\"05d\""},
        {date(2024, 3, 5), "\\[[day]\\]]", "\"[05]]\""},
        {date(2024, 3, 5), "[hour]", "<error: failed to format datetime (insufficient information)>"},
        {time(1, 2, 3), "[year]", "<error: failed to format datetime (insufficient information)>"},
        {dt, "[year", "<error: missing closing bracket for bracket at index 0>"},
        {dt, "ab[yaer]", "<error: invalid component name 'yaer' at index 3>"},
        {dt, "[year padding:zeros]", "<error: invalid modifier 'zeros' at index 14>"},
        {dt, "[year bogus:x]", "<error: invalid modifier 'bogus' at index 6>"},
        {dt, "[ year]", "<error: expected component name at index 1>"},
        {dt, "a\\b", "<error: expected valid escape sequence at index 1>"},
        {dt, "x\\", "<error: expected valid escape sequence at index 1>"},
        {dt, "[optional [day]", "<error: missing closing bracket for bracket at index 0>"},
    };
    for (const Case& c : cases) {
        const SourceResult<Value> r = c.pattern ? call("display", {pos(c.value), pos(s(*c.pattern), 40)})
                                                : call("display", {pos(c.value)});
        EXPECT_EQ(repr(r), c.expected) << (c.pattern ? *c.pattern : "auto");
    }
    // A pattern that does not parse is blamed on the pattern argument; one that parses but asks
    // for data the value lacks is blamed on the call.
    EXPECT_EQ(call("display", {pos(dt), pos(s("[year"), 40)}).error()[0].span, at(40));
    EXPECT_EQ(call("display", {pos(date(1, 1, 1)), pos(s("[hour]"), 40)}).error()[0].span, kList);
    // An explicit auto must give the same text as leaving the pattern out.
    EXPECT_EQ(repr(call("display", {pos(dt), pos(Value::auto_())})), "\"2024-03-05 14:07:09\"");
    EXPECT_EQ(repr(call("display", {pos(dt), pos(i(1))})), "<error: expected string or auto, found integer>");
}

} // namespace
} // namespace glyve::datetime_test

namespace glyve::datetime_test {
namespace {

// A host whose only answer is today's date; it keeps the offset it was asked for.
class DateHost final : public World {
public:
    explicit DateHost(std::optional<Datetime> today) : today_(today) {}
    // Mutable because `today` is const in the World interface and still has to record its calls.
    mutable std::vector<std::optional<int64_t>> asked;

    // `today` needs nothing else from the world, so the other queries abort, and a call that
    // strays into one of them stops the test run.
    LibraryRef library() const override { std::abort(); }
    const FontBook& book() const override { std::abort(); }
    FileId main() const override { std::abort(); }
    FileResult source(FileId) const override { std::abort(); }
    BytesResult file(FileId) const override { std::abort(); }
    std::optional<Font> font(uint64_t) const override { std::abort(); }
    std::optional<Datetime> today(std::optional<int64_t> offset) const override {
        // Recorded before answering, so a call is counted even when the host has no date to
        // return.
        asked.push_back(offset);
        return today_;
    }

private:
    std::optional<Datetime> today_;
};

SourceResult<Value> today_with(const DateHost& host, std::initializer_list<Arg> items) {
    TestEngine t;
    // today_wrapper reads the world from the engine, so it has to be replaced before the call. The
    // caller keeps the host and can inspect `asked` afterwards.
    t.engine.world = Tracked<World>(host);
    return t.call(type_scope(value_kind_type(ValueKind::Datetime)).get("today")->value.func(),
                  testing::args_of(items, kList));
}

TEST(Datetime, TodayAsksTheHostWithTheOffsetInHours) {
    struct Case {
        std::initializer_list<Arg> args;
        // The offset the host should receive; nullopt asks for the local one.
        std::optional<int64_t> asked;
    };
    // Two hours given as an integer and as a duration of 7200 seconds must reach the host as the
    // same 2.
    const Case cases[] = {
        {{}, std::nullopt},
        {{named("offset", Value::auto_())}, std::nullopt},
        {{named("offset", i(2))}, 2},
        {{named("offset", i(-5))}, -5},
        {{named("offset", Value(Duration::from_seconds(2 * 3600)))}, 2},
    };
    for (const Case& c : cases) {
        // A new host for each row keeps `asked` down to the calls of that row.
        DateHost host(*Datetime::date(2026, 12, 15));
        EXPECT_EQ(repr(today_with(host, c.args)), "datetime(year: 2026, month: 12, day: 15)");
        // ASSERT guards the index below, which would be out of range if the host had not been
        // asked.
        ASSERT_EQ(host.asked.size(), 1u);
        EXPECT_EQ(host.asked[0], c.asked);
    }
}

TEST(Datetime, TodayRejectsABadOffsetAtTheArgumentWithoutAskingTheHost) {
    struct Case {
        Value offset;
        std::string error;
    };
    // The first two rows lie one hour beyond the limits on either side; division truncates toward
    // zero, so subtracting 1 from the negative quotient goes past the minimum. The durations fail
    // for different reasons, one on 1800 leftover seconds and one on a single nanosecond. The
    // string shows that digits in text are not taken as a number.
    const Case cases[] = {
        {i(INT64_MAX / 3600 + 1), "offset is too large"},
        {i(INT64_MIN / 3600 - 1), "offset is too large"},
        {Value(Duration::from_seconds(90 * 60)), "offset must be a whole number of hours"},
        {Value(*Duration::from_parts(3600, 1)), "offset must be a whole number of hours"},
        {s("2"), "expected duration, integer, or auto, found string"},
    };
    for (const Case& c : cases) {
        DateHost host(*Datetime::date(2026, 12, 15));
        const SourceResult<Value> r = today_with(host, {named("offset", c.offset, 60)});
        EXPECT_EQ(only_error(r), c.error);
        // An unexpected success has no error to read, so the span is compared only on failure.
        if (!r) {
            EXPECT_EQ(r.error()[0].span, at(60)) << c.error;
        }
        // Shows that the offset was refused before the host was consulted.
        EXPECT_TRUE(host.asked.empty()) << c.error;
    }
    // The largest offset that fits is passed on as it is.
    DateHost host(*Datetime::date(2026, 12, 15));
    EXPECT_TRUE(today_with(host, {named("offset", i(INT64_MAX / 3600))}));
    // The host receives the count of hours itself, not the seconds computed for the overflow
    // check.
    EXPECT_EQ(host.asked, std::vector<std::optional<int64_t>>{INT64_MAX / 3600});
}

TEST(Datetime, TodayWithoutAHostDateIsAnError) {
    // An empty date stands for a host that cannot tell what day it is.
    DateHost host(std::nullopt);
    EXPECT_EQ(repr(today_with(host, {})), "<error: unable to get the current date>");
}

} // namespace
} // namespace glyve::datetime_test
