#pragma once
// `Datetime`: a date, a time of day, or both. Years run from -9999 to 9999 in
// the proleptic Gregorian calendar; there are no leap seconds. Only
// arithmetic with durations makes a non-zero nanosecond.

#include <cstdint>
#include <optional>

namespace glyve {

enum class DatetimeKind : uint8_t { Date = 0, Time = 1, Datetime = 2 };

class Datetime {
public:
    static constexpr int32_t kMinYear = -9999;
    static constexpr int32_t kMaxYear = 9999;

    // None when a component is out of range.
    static std::optional<Datetime> date(int32_t year, uint8_t month, uint8_t day);
    static std::optional<Datetime> time(uint8_t hour, uint8_t minute, uint8_t second, uint32_t nanosecond = 0);
    static std::optional<Datetime> datetime(int32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                                            uint8_t second, uint32_t nanosecond = 0);

    DatetimeKind kind() const noexcept { return kind_; }
    bool has_date() const noexcept { return kind_ != DatetimeKind::Time; }
    bool has_time() const noexcept { return kind_ != DatetimeKind::Date; }
    // The date's parts; 0 for a time.
    int32_t year() const noexcept { return year_; }
    uint8_t month() const noexcept { return month_; }
    uint8_t day() const noexcept { return day_; }
    // The time's parts; 0 for a date.
    uint8_t hour() const noexcept { return hour_; }
    uint8_t minute() const noexcept { return minute_; }
    uint8_t second() const noexcept { return second_; }
    uint32_t nanosecond() const noexcept { return nanosecond_; }

    friend bool operator==(const Datetime&, const Datetime&) = default;

private:
    Datetime() = default;

    DatetimeKind kind_ = DatetimeKind::Date;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    int32_t year_ = 0;
    uint32_t nanosecond_ = 0;
};

bool is_leap_year(int32_t year) noexcept;
uint8_t days_in_month(int32_t year, uint8_t month) noexcept;

// Calendar arithmetic, proleptic Gregorian (year 0 is a leap year), for any
// year a 32-bit integer holds. Days count from 1970-01-01.
struct CivilDate {
    int32_t year;
    uint8_t month;
    uint8_t day;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};
int64_t days_from_civil(int32_t year, uint8_t month, uint8_t day) noexcept;
CivilDate civil_from_days(int64_t days) noexcept;
// 1 (Monday) to 7 (Sunday).
uint8_t weekday_of(int32_t year, uint8_t month, uint8_t day) noexcept;
// The day of the year, 1 to 366.
uint16_t ordinal_of(int32_t year, uint8_t month, uint8_t day) noexcept;
// The ISO 8601 week (1 to 53) and the year it belongs to.
struct IsoWeek {
    int32_t year;
    uint8_t week;
};
IsoWeek iso_week_of(int32_t year, uint8_t month, uint8_t day) noexcept;
// Week numbers counting from the year's first Sunday (or Monday): 0 for the
// days before it, as C's %U and %W.
uint8_t sunday_week_of(int32_t year, uint8_t month, uint8_t day) noexcept;
uint8_t monday_week_of(int32_t year, uint8_t month, uint8_t day) noexcept;

// A date as days since 1970-01-01, a time of day as seconds since
// midnight: the units datetime arithmetic works in.
int64_t datetime_days(const Datetime& d) noexcept;
int64_t datetime_seconds_of_day(const Datetime& d) noexcept;

struct NativeFunc;
class Scope;

// The constructor `datetime` and the datetime type's scope.
const NativeFunc& datetime_constructor();
void datetime_type_scope(Scope& scope);

} // namespace glyve
