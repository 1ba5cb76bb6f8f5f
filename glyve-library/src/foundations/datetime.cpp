/*
 * Builds checked date and time values and does the calendar arithmetic behind them. The factories
 * return nullopt for anything out of range, and as the default constructor is private, outside
 * code gets its first values through them. Weekdays, ordinals and week numbers all rest on
 * days_from_civil, so a change there reaches every one of them. The calendar functions do not
 * check their month and day, so callers must pass a real date.
 */
#include "glyve-library/src/foundations/datetime.hpp"

namespace glyve {

bool is_leap_year(int32_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint8_t days_in_month(int32_t year, uint8_t month) noexcept {
    static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for an impossible month lets Datetime::date reject it with its day check alone,
    // since any day from 1 up is greater than 0.
    if (month < 1 || month > 12) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return kDays[month - 1];
}

std::optional<Datetime> Datetime::date(int32_t year, uint8_t month, uint8_t day) {
    if (year < kMinYear || year > kMaxYear || day < 1 || day > days_in_month(year, month)) return std::nullopt;
    Datetime d;
    d.kind_ = DatetimeKind::Date;
    d.year_ = year;
    d.month_ = month;
    d.day_ = day;
    return d;
}

std::optional<Datetime> Datetime::time(uint8_t hour, uint8_t minute, uint8_t second, uint32_t nanosecond) {
    if (hour > 23 || minute > 59 || second > 59 || nanosecond > 999'999'999) return std::nullopt;
    Datetime d;
    d.kind_ = DatetimeKind::Time;
    d.hour_ = hour;
    d.minute_ = minute;
    d.second_ = second;
    d.nanosecond_ = nanosecond;
    return d;
}

std::optional<Datetime> Datetime::datetime(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                           uint8_t second, uint32_t nanosecond) {
    auto d = date(year, month, day);
    auto t = time(hour, minute, second, nanosecond);
    if (!d || !t) return std::nullopt;
    // Starts from the checked time and adds the date fields; the kind must be changed too, or
    // has_date would stay false.
    Datetime out = *t;
    out.kind_ = DatetimeKind::Datetime;
    out.year_ = year;
    out.month_ = month;
    out.day_ = day;
    return out;
}

// Howard Hinnant's algorithms: eras of 400 years, March-based years so
// that the leap day comes last.
int64_t days_from_civil(int32_t year, uint8_t month, uint8_t day) noexcept {
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Integer division rounds toward zero, so negative years are shifted first to round down: year
    // -1 gives era -1 and year-of-era 399, not era 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    // Days before month `mp`, counted from March as 0: April is (153 + 2) / 5 = 31.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the number of days from 0000-03-01 to 1970-01-01.
    return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(int64_t days) noexcept {
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days first, so that dividing by 365 cannot land in the wrong year near
    // the end of a cycle.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return CivilDate{static_cast<int32_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
}

uint8_t weekday_of(int32_t year, uint8_t month, uint8_t day) noexcept {
    // 1970-01-01 was a Thursday (4).
    const int64_t days = days_from_civil(year, month, day);
    // The remainder is negative for days before 1970, so 7 is added before the last step. Day 0
    // gives 3, returned as 4 for Thursday.
    const int64_t w = ((days % 7) + 7 + 3) % 7; // 0 = Monday
    return static_cast<uint8_t>(w + 1);
}

uint16_t ordinal_of(int32_t year, uint8_t month, uint8_t day) noexcept {
    return static_cast<uint16_t>(days_from_civil(year, month, day) - days_from_civil(year, 1, 1) + 1);
}

namespace {

uint8_t iso_weeks_in(int32_t year) noexcept {
    // A year has 53 ISO weeks when it starts on a Thursday, or on a
    // Wednesday in a leap year.
    const uint8_t jan1 = weekday_of(year, 1, 1);
    return jan1 == 4 || (jan1 == 3 && is_leap_year(year)) ? 53 : 52;
}

} // namespace

IsoWeek iso_week_of(int32_t year, uint8_t month, uint8_t day) noexcept {
    const int ordinal = ordinal_of(year, month, day);
    const int weekday = weekday_of(year, month, day);
    // Week 0 belongs to the year before: 2021-01-01 is a Friday, (1 - 5 + 10) / 7 = 0, so it falls
    // in week 53 of 2020. At the other end, 2024-12-30 gives 53 in a year of 52 weeks and becomes
    // week 1 of 2025.
    const int week = (ordinal - weekday + 10) / 7;
    if (week < 1) return IsoWeek{year - 1, iso_weeks_in(year - 1)};
    if (week > iso_weeks_in(year)) return IsoWeek{year + 1, 1};
    return IsoWeek{year, static_cast<uint8_t>(week)};
}

uint8_t sunday_week_of(int32_t year, uint8_t month, uint8_t day) noexcept {
    const int yday = ordinal_of(year, month, day) - 1;
    const int wday = weekday_of(year, month, day) % 7; // 0 = Sunday
    // If January 1 is a Sunday this is 7 / 7 = 1; if it is a Saturday, (0 + 7 - 6) / 7 = 0.
    return static_cast<uint8_t>((yday + 7 - wday) / 7);
}

uint8_t monday_week_of(int32_t year, uint8_t month, uint8_t day) noexcept {
    const int yday = ordinal_of(year, month, day) - 1;
    const int wday = weekday_of(year, month, day) - 1; // 0 = Monday
    return static_cast<uint8_t>((yday + 7 - wday) / 7);
}

int64_t datetime_days(const Datetime& d) noexcept {
    // A bare time counts as day 0, and a bare date below as second 0.
    return d.has_date() ? days_from_civil(d.year(), d.month(), d.day()) : 0;
}

int64_t datetime_seconds_of_day(const Datetime& d) noexcept {
    return d.has_time() ? int64_t{d.hour()} * 3600 + int64_t{d.minute()} * 60 + d.second() : 0;
}

} // namespace glyve
