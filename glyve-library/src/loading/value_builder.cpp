/*
 * Builds one value tree from a stream of reader events. Scalars and closed containers alike go
 * through emit, which puts them in the innermost open container or, with none open, in the root.
 * Begin calls push a stack entry and end calls pop it before emitting, so a finished container
 * lands in its parent. In a map, a key call comes before each value, and finish comes last, once
 * the stack is empty. Closing a map also tests whether it stands for a date-time, through the
 * fixed-width text readers further down.
 */
#include "glyve-library/src/loading/value_builder.hpp"

#include <limits>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

void ValueBuilder::u64(uint64_t u) {
    // The limit itself is included: 9223372036854775807 stays an integer, and 9223372036854775808
    // takes the float branch.
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) emit(Value::integer(static_cast<int64_t>(u)));
    else emit(Value::float64(static_cast<double>(u)));
}

void ValueBuilder::i128(__int128 i) {
    if (i >= std::numeric_limits<int64_t>::min() && i <= std::numeric_limits<int64_t>::max())
        emit(Value::integer(static_cast<int64_t>(i)));
    else emit(Value::float64(static_cast<double>(i)));
}

void ValueBuilder::begin_seq(std::size_t size_hint) {
    Open& open = stack_.emplace_back();
    // A reader's count is outside input: reserve only what it cannot abuse.
    if (size_hint > 0) open.items.reserve(std::min<std::size_t>(size_hint, 4096));
}

void ValueBuilder::begin_map() { stack_.emplace_back().is_map = true; }

void ValueBuilder::key(std::string_view text) {
    GLV_ASSERT(!stack_.empty() && stack_.back().is_map, "a key belongs to an open map");
    // Held until the next emit moves it into the map; another key call before that replaces it.
    stack_.back().key = Str(text);
}

Value ValueBuilder::close_seq() {
    GLV_ASSERT(!stack_.empty() && !stack_.back().is_map, "the open container is a sequence");
    Value out = Value::from_array(std::move(stack_.back().items));
    stack_.pop_back();
    return out;
}

Value ValueBuilder::close_map() {
    GLV_ASSERT(!stack_.empty() && stack_.back().is_map, "the open container is a map");
    // Moved out first, because the pop destroys the entry that owns it.
    Dict map = std::move(stack_.back().map);
    stack_.pop_back();
    // Decided before anything is emitted, so the parent and the caller of the shared form both get
    // the date-time, not the dictionary.
    if (const std::optional<Datetime> dt = datetime_from_toml_dict(map)) return Value(*dt);
    return Value(std::move(map));
}

void ValueBuilder::end_seq() { emit(close_seq()); }
void ValueBuilder::end_map() { emit(close_map()); }

Value ValueBuilder::end_seq_shared() {
    Value out = close_seq();
    // Passed as a copy, since the same value is also returned.
    emit(out);
    return out;
}

Value ValueBuilder::end_map_shared() {
    Value out = close_map();
    emit(out);
    return out;
}

void ValueBuilder::emit(Value v) {
    // With nothing open the value is the root, and a later one at this level replaces it.
    if (stack_.empty()) {
        root_ = std::move(v);
        return;
    }
    Open& open = stack_.back();
    if (open.is_map) {
        OrderedMap<Value>& map = dict_make_mut(open.map);
        // Records of a few fields are the common map: grow in fewer steps.
        if (map.empty()) map.reserve(4);
        dict_map_insert(map, std::move(open.key), std::move(v));
    }
    else open.items.push_back(std::move(v));
}

Value ValueBuilder::finish() {
    GLV_ASSERT(stack_.empty(), "every container is closed before the root is taken");
    Value out = root_ ? std::move(*root_) : Value::none();
    // A moved-from optional still counts as filled, so without the reset a second finish would
    // return the moved-from value instead of none.
    root_.reset();
    return out;
}

std::optional<std::size_t> dict_get_index(const Dict& dict, std::string_view key) {
    return dict.map().index_of(key);
}

namespace {

// Reads `n` decimal digits at `at`; none unless all are digits.
std::optional<int> read_digits(std::string_view text, std::size_t at, std::size_t n) {
    // Checked before any character is read, so a text that is too short gives none.
    if (at + n > text.size()) return std::nullopt;
    int out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        // "2024" goes 2, 20, 202, 2024; callers ask for at most four digits, so the int cannot
        // overflow.
        out = out * 10 + (c - '0');
    }
    return out;
}

struct Ymd {
    int year, month, day;
};
struct Hms {
    int hour, minute, second;
};

// "YYYY-MM-DD" at the start of `text`.
std::optional<Ymd> read_date(std::string_view text) {
    const auto y = read_digits(text, 0, 4);
    const auto m = read_digits(text, 5, 2);
    const auto d = read_digits(text, 8, 2);
    // The order matters: a day read at offset 8 proves there are ten characters, so offsets 4 and
    // 7 exist.
    if (!y || !m || !d || text[4] != '-' || text[7] != '-') return std::nullopt;
    return Ymd{*y, *m, *d};
}

// "HH:MM:SS" at `at`.
std::optional<Hms> read_time(std::string_view text, std::size_t at) {
    const auto h = read_digits(text, at, 2);
    const auto m = read_digits(text, at + 3, 2);
    const auto s = read_digits(text, at + 6, 2);
    // With `at` 11 the colons are at 13 and 16, which are in range once the seconds have been
    // read.
    if (!h || !m || !s || text[at + 2] != ':' || text[at + 5] != ':') return std::nullopt;
    return Hms{*h, *m, *s};
}

// The calendar checks are the constructors'; a textual match that names no
// real value falls through to the next pattern.
std::optional<Datetime> make_datetime(const Ymd& d, const Hms& t) {
    // Two digits can reach 99, so the ranges are checked here; a second of 60 is refused as well.
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return Datetime::datetime(d.year, static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day),
                              static_cast<uint8_t>(t.hour), static_cast<uint8_t>(t.minute),
                              static_cast<uint8_t>(t.second));
}

std::optional<Datetime> datetime_from_text(std::string_view text) {
    constexpr std::size_t kDate = 10;            // YYYY-MM-DD
    constexpr std::size_t kDatetime = kDate + 9; // YYYY-MM-DDTHH:MM:SS
    // Either 20 characters ending in "Z" or 19 without it, so fractions and numeric offsets fail
    // on length alone.
    if (text.size() == kDatetime + 1 || text.size() == kDatetime) {
        const bool zulu = text.size() == kDatetime + 1;
        if ((!zulu || text.back() == 'Z') && text[kDate] == 'T') {
            const auto d = read_date(text);
            const auto t = read_time(text, kDate + 1);
            if (d && t) {
                if (auto out = make_datetime(*d, *t)) return out;
            }
        }
    }
    if (text.size() == kDate) {
        if (const auto d = read_date(text))
            return Datetime::date(d->year, static_cast<uint8_t>(d->month), static_cast<uint8_t>(d->day));
    }
    if (text.size() == 8) {
        if (const auto t = read_time(text, 0); t && t->hour <= 23 && t->minute <= 59 && t->second <= 59)
            return Datetime::time(static_cast<uint8_t>(t->hour), static_cast<uint8_t>(t->minute),
                                  static_cast<uint8_t>(t->second));
    }
    return std::nullopt;
}

} // namespace

std::optional<Datetime> datetime_from_toml_dict(const Dict& dict) {
    // A date-time key beside other keys is ordinary data, and the map stays a dictionary.
    if (dict.size() != 1) return std::nullopt;
    const std::optional<std::size_t> at = dict_get_index(dict, kTomlDatetimeKey);
    if (!at) return std::nullopt;
    const Value& text = dict.map().value(*at);
    if (text.kind() != ValueKind::Str) return std::nullopt;
    return datetime_from_text(text.str().view());
}

} // namespace glyve
