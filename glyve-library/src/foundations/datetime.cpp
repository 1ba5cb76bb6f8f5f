#include "glyve-library/src/foundations/datetime.hpp"

namespace glyve {

bool is_leap_year(int32_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint8_t days_in_month(int32_t year, uint8_t month) noexcept {
    static constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
    Datetime out = *t;
    out.kind_ = DatetimeKind::Datetime;
    out.year_ = year;
    out.month_ = month;
    out.day_ = day;
    return out;
}

} // namespace glyve
