#pragma once
// Format patterns for datetimes: parsed at run time, then rendered.
//
// The language: text outside brackets is literal (a lone "]" too); a
// backslash escapes "[", "]" or itself and nothing else. "[" opens a
// component: its name right after the bracket, then modifiers separated by
// spaces, each `name:value`, then "]". Two nested items hold further items
// in brackets: `[optional [items]]` renders its items only when every
// component inside has data, `[first [items] [items] ...]` renders the first
// alternative that has. Error indices are byte offsets into the pattern.
//
// Components and modifiers (defaults first):
//   year         base: calendar | iso_week; padding: zero | space | none;
//                repr: full | last_two; sign: automatic | mandatory
//   month        padding; repr: numerical | long | short
//   day, minute, second   padding
//   week_number  padding; repr: ISO | sunday | monday
//   weekday      repr: long | short | sunday | monday; one_indexed: true | false
//   hour         padding; repr: 24 | 12
//   period       case: upper | lower
// Numbers pad to 4 digits for full years and 2 for the others (1 for
// weekday numbers). Names are English. A date has no hour, minute, second
// or period; a time no year, month, day, week number or weekday.

#include <cstdint>
#include <memory>
#include <vector>

#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

enum class FormatComponent : uint8_t { Year, Month, Day, WeekNumber, Weekday, Hour, Period, Minute, Second };
enum class FormatPadding : uint8_t { Zero, Space, None };

struct FormatModifiers {
    FormatPadding padding = FormatPadding::Zero;
    // year
    bool iso_week_base = false;
    bool last_two = false;
    bool sign_mandatory = false;
    // month: 0 numerical, 1 long, 2 short; weekday: 0 long, 1 short,
    // 2 sunday, 3 monday; week_number: 0 ISO, 1 sunday, 2 monday
    uint8_t repr = 0;
    bool one_indexed = true;
    bool hour_12 = false;
    bool lower_case = false;
};

struct FormatItem {
    enum class Kind : uint8_t { Literal, Component, Optional, First };
    Kind kind = Kind::Literal;
    Str literal;
    FormatComponent component = FormatComponent::Year;
    FormatModifiers modifiers;
    // Optional: one list; First: one list per alternative.
    std::vector<std::vector<FormatItem>> nested;
};

using FormatDescription = std::vector<FormatItem>;

// The parse failures, one kind per message.
struct FormatParseError {
    enum class Kind : uint8_t {
        MissingBracket,    // "missing closing bracket for bracket at index {}"
        InvalidName,       // "invalid component name '{}' at index {}"
        InvalidModifier,   // "invalid modifier '{}' at index {}"
        MissingName,       // "expected component name at index {}"
        MissingModifier,   // "missing required modifier {} for component at index {}"
        Expected,          // "expected {} at index {}"
        NotSupported,      // "{} is not supported in {} at index {}"
    };
    Kind kind;
    std::size_t index = 0;
    Str what;    // the name, modifier or expected thing
    Str context; // where the item is not supported
};

Result<FormatDescription, FormatParseError> parse_datetime_format(std::string_view pattern);
Str format_parse_error_message(const FormatParseError& error);

// "failed to format datetime (insufficient information)" and its kin.
Result<Str, Str> render_datetime(const FormatDescription& format, const Datetime& value);

// The pattern `display` uses without one.
std::string_view default_datetime_pattern(DatetimeKind kind) noexcept;

} // namespace glyve
