/*
 * Turns a pattern such as "[year]-[month]" into a tree of format items, and writes a Datetime out
 * by walking that tree. Parsing stops at the first error, which carries an index into the pattern
 * for the message. Parsing knows nothing of the value, so a pattern that asks a date for its hour
 * parses well and fails on rendering, unless an `optional` or `first` item absorbs the failure.
 * The two halves share the numeric codes stored in the modifiers, so the order of the value lists
 * in the parser and the branches in the renderer must change together.
 */
#include "glyve-library/src/foundations/datetime_format.hpp"

#include <cstdlib>
#include <string>

namespace glyve {

namespace {

struct Named {
    std::string_view name;
    FormatComponent component;
};

constexpr Named kDatetimeFormatComponents[] = {
    {"year", FormatComponent::Year},       {"month", FormatComponent::Month},
    {"day", FormatComponent::Day},         {"week_number", FormatComponent::WeekNumber},
    {"weekday", FormatComponent::Weekday}, {"hour", FormatComponent::Hour},
    {"period", FormatComponent::Period},   {"minute", FormatComponent::Minute},
    {"second", FormatComponent::Second},
};

// Tests ASCII ranges directly, so the result does not depend on the locale and bytes of multi-byte
// characters end a name.
bool is_name_char(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `index` is a byte offset into the pattern. `context` is filled in just for NotSupported, where
// it names the enclosing item.
FormatParseError error(FormatParseError::Kind kind, std::size_t index, std::string_view what = {},
                       std::string_view context = {}) {
    return FormatParseError{kind, index, Str(what), Str(context)};
}

// A recursive descent parser with a single cursor, `pos_`, shared by its methods. Each method that
// succeeds leaves the cursor just after what it consumed, and the caller goes on from there. The
// pattern is held as a view, so its text must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) noexcept : text_(text) {}

    // Items up to the end (top level) or up to the "]" that closes a nested
    // list opened at `open`.
    Result<std::vector<FormatItem>, FormatParseError> items(std::optional<std::size_t> open) {
        std::vector<FormatItem> out;
        Str literal;
        // Closes the run of plain text gathered so far as one literal item. It has to run before a
        // component is added and before the list ends, or text would be lost or out of order. An
        // empty run adds nothing.
        auto flush = [&] {
            if (literal.empty()) return;
            FormatItem item;
            item.literal = std::move(literal);
            literal = Str();
            out.push_back(std::move(item));
        };
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // A backslash must be followed by a bracket or another backslash. Anything else,
            // including the end of the pattern, is an error at the backslash itself.
            if (c == '\\') {
                if (pos_ + 1 >= text_.size() ||
                    (text_[pos_ + 1] != '[' && text_[pos_ + 1] != ']' && text_[pos_ + 1] != '\\')) {
                    return err(error(FormatParseError::Kind::Expected, pos_, "valid escape sequence"));
                }
                literal.push_back(text_[pos_ + 1]);
                pos_ += 2;
                continue;
            }
            // A closing bracket ends a nested list only. At the top level it falls through and
            // becomes plain text, so "a]b" is a single literal.
            if (c == ']' && open) {
                flush();
                ++pos_;
                return out;
            }
            if (c == '[') {
                flush();
                out.push_back(TRY(component()));
                continue;
            }
            literal.push_back(c);
            ++pos_;
        }
        // Reports the bracket that was never closed rather than the end of the pattern, which
        // would not help to find it.
        if (open) return err(error(FormatParseError::Kind::MissingBracket, *open));
        flush();
        return out;
    }

private:
    void skip_spaces() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }

    // At "[": a component or a nested item, through its closing "]".
    Result<FormatItem, FormatParseError> component() {
        // Remembers where the bracket stands for a later missing-bracket error, and steps past it.
        const std::size_t open = pos_++;
        const std::size_t name_start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        const std::string_view name = text_.substr(name_start, pos_ - name_start);
        // Spaces are not skipped before the name, so "[ year]" is a missing name at index 1, while
        // a pattern that ends right after "[" is a missing bracket.
        if (name.empty()) {
            if (pos_ >= text_.size()) return err(error(FormatParseError::Kind::MissingBracket, open));
            return err(error(FormatParseError::Kind::MissingName, name_start));
        }
        // These two hold lists of items instead of modifiers, so they leave before the component
        // table is searched.
        if (name == "optional" || name == "first") return nested(open, name);
        FormatItem item;
        item.kind = FormatItem::Kind::Component;
        bool known = false;
        for (const Named& n : kDatetimeFormatComponents) {
            if (n.name == name) {
                item.component = n.component;
                known = true;
            }
        }
        if (!known) return err(error(FormatParseError::Kind::InvalidName, name_start, name));
        // Each round sees either the closing bracket or at least one space followed by a modifier.
        // Spaces before the closing bracket are accepted: "[year ]" comes back to the top of the
        // loop and ends there.
        while (true) {
            if (pos_ >= text_.size()) return err(error(FormatParseError::Kind::MissingBracket, open));
            if (text_[pos_] == ']') {
                ++pos_;
                return item;
            }
            if (text_[pos_] != ' ') return err(error(FormatParseError::Kind::Expected, pos_, "whitespace"));
            skip_spaces();
            if (pos_ >= text_.size()) return err(error(FormatParseError::Kind::MissingBracket, open));
            if (text_[pos_] == ']') continue;
            TRY(modifier(item));
        }
    }

    Result<void, FormatParseError> modifier(FormatItem& item) {
        // Reads `key:value` with no spaces around the colon. In "[hour repr:12]" the key starts at
        // index 6 and the value at 11, and an error points at whichever of the two was refused.
        const std::size_t key_start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        const std::string_view key = text_.substr(key_start, pos_ - key_start);
        if (key.empty()) return err(error(FormatParseError::Kind::Expected, pos_, "modifier name"));
        if (pos_ >= text_.size() || text_[pos_] != ':') {
            return err(error(FormatParseError::Kind::Expected, pos_, "modifier value"));
        }
        ++pos_;
        const std::size_t value_start = pos_;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        const std::string_view value = text_.substr(value_start, pos_ - value_start);
        if (value.empty()) return err(error(FormatParseError::Kind::Expected, value_start, "modifier value"));
        switch (apply(item, key, value)) {
        case Applied::Ok: return {};
        case Applied::BadKey: return err(error(FormatParseError::Kind::InvalidModifier, key_start, key));
        case Applied::BadValue: return err(error(FormatParseError::Kind::InvalidModifier, value_start, value));
        }
        return {};
    }

    // Tells which half of a modifier was refused, which decides the text and the index of the
    // error.
    enum class Applied : uint8_t { Ok, BadKey, BadValue };

    // Writes straight into the item, so a modifier given twice keeps its last value. Nothing is
    // undone on a bad value, because the error ends the parse and the item is dropped.
    static Applied apply(FormatItem& item, std::string_view key, std::string_view value) {
        FormatModifiers& m = item.modifiers;
        const FormatComponent c = item.component;
        // Stores the position of the matching name in the list, so the order of each list is its
        // encoding: for a month, "short" is stored as 2, the number render_component tests for.
        // Reordering a list would silently change the output.
        auto pick = [&](std::initializer_list<std::string_view> values, uint8_t& slot) {
            uint8_t i = 0;
            for (std::string_view v : values) {
                if (v == value) {
                    slot = i;
                    return Applied::Ok;
                }
                ++i;
            }
            return Applied::BadValue;
        };
        // The first name stands for false and the second for true.
        auto flag = [&](std::string_view no, std::string_view yes, bool& slot) {
            if (value == no) slot = false;
            else if (value == yes) slot = true;
            else return Applied::BadValue;
            return Applied::Ok;
        };
        // Weekday and period take no padding; for them the key goes on to the switch and ends as
        // BadKey.
        const bool padded = c != FormatComponent::Weekday && c != FormatComponent::Period;
        if (key == "padding" && padded) {
            uint8_t p = 0;
            const Applied a = pick({"zero", "space", "none"}, p);
            // The cast relies on the names above being in the same order as the FormatPadding
            // enumerators.
            m.padding = static_cast<FormatPadding>(p);
            return a;
        }
        switch (c) {
        case FormatComponent::Year:
            if (key == "base") return flag("calendar", "iso_week", m.iso_week_base);
            if (key == "repr") return flag("full", "last_two", m.last_two);
            if (key == "sign") return flag("automatic", "mandatory", m.sign_mandatory);
            break;
        case FormatComponent::Month:
            if (key == "repr") return pick({"numerical", "long", "short"}, m.repr);
            break;
        case FormatComponent::WeekNumber:
            if (key == "repr") return pick({"ISO", "sunday", "monday"}, m.repr);
            break;
        case FormatComponent::Weekday:
            if (key == "repr") return pick({"long", "short", "sunday", "monday"}, m.repr);
            if (key == "one_indexed") return flag("false", "true", m.one_indexed);
            break;
        case FormatComponent::Hour:
            if (key == "repr") {
                if (value == "24") m.hour_12 = false;
                else if (value == "12") m.hour_12 = true;
                else return Applied::BadValue;
                return Applied::Ok;
            }
            break;
        case FormatComponent::Period:
            if (key == "case") return flag("upper", "lower", m.lower_case);
            break;
        // Day, minute and second have no modifier besides padding, which was dealt with above.
        default: break;
        }
        return Applied::BadKey;
    }

    // `[optional [items]]` or `[first [items] [items] ...]`, after the name.
    Result<FormatItem, FormatParseError> nested(std::size_t open, std::string_view name) {
        FormatItem item;
        item.kind = name == "optional" ? FormatItem::Kind::Optional : FormatItem::Kind::First;
        while (true) {
            // Kept so that the check further down can tell whether a space came before the
            // bracket. "[first [a][b]]" is refused at the second list for want of one.
            const std::size_t before = pos_;
            skip_spaces();
            if (pos_ >= text_.size()) return err(error(FormatParseError::Kind::MissingBracket, open));
            if (text_[pos_] == ']') {
                // At least one list is required, so "[optional]" is an error at its closing
                // bracket.
                if (item.nested.empty()) {
                    return err(error(FormatParseError::Kind::Expected, pos_, "opening bracket"));
                }
                ++pos_;
                return item;
            }
            if (text_[pos_] != '[') {
                // A word or a colon here looks like an attempt at a modifier and gets a message of
                // its own, such as "modifier is not supported in optional at index 10".
                if (text_[pos_] == ':' || is_name_char(text_[pos_])) {
                    return err(error(FormatParseError::Kind::NotSupported, pos_, "modifier", name));
                }
                return err(error(FormatParseError::Kind::Expected, pos_, "opening bracket"));
            }
            if (pos_ == before) return err(error(FormatParseError::Kind::Expected, pos_, "whitespace"));
            // An optional holds exactly one list. render_items depends on this when it reads
            // `nested[0]` without a check.
            if (item.kind == FormatItem::Kind::Optional && !item.nested.empty()) {
                return err(error(FormatParseError::Kind::Expected, pos_, "closing bracket"));
            }
            const std::size_t list_open = pos_++;
            // Recurses into the list parser, which consumes the closing bracket of the list. Lists
            // may therefore hold further optional and first items to any depth.
            item.nested.push_back(TRY(items(list_open)));
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

Result<FormatDescription, FormatParseError> parse_datetime_format(std::string_view pattern) {
    // An empty pattern is valid: it gives an empty list, which renders as an empty string.
    Parser parser(pattern);
    return parser.items(std::nullopt);
}

Str format_parse_error_message(const FormatParseError& e) {
    const std::string index = std::to_string(e.index);
    const std::string what(e.what.view());
    // The index goes into each message as it stands, counted from 0: "[foo]" gives "invalid
    // component name 'foo' at index 1".
    switch (e.kind) {
    case FormatParseError::Kind::MissingBracket: return Str("missing closing bracket for bracket at index " + index);
    case FormatParseError::Kind::InvalidName: return Str("invalid component name '" + what + "' at index " + index);
    case FormatParseError::Kind::InvalidModifier: return Str("invalid modifier '" + what + "' at index " + index);
    case FormatParseError::Kind::MissingName: return Str("expected component name at index " + index);
    case FormatParseError::Kind::MissingModifier:
        return Str("missing required modifier " + what + " for component at index " + index);
    case FormatParseError::Kind::Expected: return Str("expected " + what + " at index " + index);
    case FormatParseError::Kind::NotSupported:
        return Str(what + " is not supported in " + std::string(e.context.view()) + " at index " + index);
    }
    return Str("failed to parse datetime format (unknown error)");
}

// ---------------------------------------------------------------------------
// Rendering

namespace {

// Full names only; the short forms are their first three letters, which works for English but
// would need a table of its own for names with multi-byte characters.
constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
// Must start with Monday, since it is indexed by weekday_of minus 1.
constexpr std::string_view kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};

// Pads on the left up to `width` and never cuts: 7 at width 2 becomes "07", " 7" or "7" depending
// on the padding, and a longer number is written in full.
void put_number(Str& out, uint64_t n, std::size_t width, FormatPadding padding) {
    const std::string digits = std::to_string(n);
    if (padding != FormatPadding::None) {
        for (std::size_t i = digits.size(); i < width; ++i) out.push_back(padding == FormatPadding::Zero ? '0' : ' ');
    }
    out.append(digits);
}

bool needs_date(FormatComponent c) noexcept {
    return c == FormatComponent::Year || c == FormatComponent::Month || c == FormatComponent::Day ||
           c == FormatComponent::WeekNumber || c == FormatComponent::Weekday;
}

enum class Rendered : uint8_t { Ok, Insufficient };

Rendered render_component(const FormatItem& item, const Datetime& v, Str& out) {
    const FormatModifiers& m = item.modifiers;
    // Checked before anything is read, because a time holds month 0, which would index before the
    // start of the month table.
    if (needs_date(item.component) ? !v.has_date() : !v.has_time()) return Rendered::Insufficient;
    switch (item.component) {
    case FormatComponent::Year: {
        // The ISO year can differ from the calendar year around January 1: 2021-01-01 belongs to
        // ISO year 2020. A pattern that prints the ISO week needs this base for the two to match.
        const int32_t year = m.iso_week_base ? iso_week_of(v.year(), v.month(), v.day()).year : v.year();
        const uint64_t magnitude = static_cast<uint64_t>(year < 0 ? -static_cast<int64_t>(year) : year);
        // Leaves before the sign is written, so neither a minus nor a mandatory plus appears: 2005
        // gives "05" and -45 gives "45".
        if (m.last_two) {
            put_number(out, magnitude % 100, 2, m.padding);
            break;
        }
        // The sign goes before the padding and is not part of the width, so -44 becomes "-0044".
        if (year < 0) out.push_back('-');
        else if (m.sign_mandatory) out.push_back('+');
        put_number(out, magnitude, 4, m.padding);
        break;
    }
    case FormatComponent::Month:
        if (m.repr == 1) out.append(kMonths[v.month() - 1]);
        else if (m.repr == 2) out.append(kMonths[v.month() - 1].substr(0, 3));
        else put_number(out, v.month(), 2, m.padding);
        break;
    case FormatComponent::Day: put_number(out, v.day(), 2, m.padding); break;
    case FormatComponent::WeekNumber: {
        uint8_t week = 0;
        if (m.repr == 1) week = sunday_week_of(v.year(), v.month(), v.day());
        else if (m.repr == 2) week = monday_week_of(v.year(), v.month(), v.day());
        else week = iso_week_of(v.year(), v.month(), v.day()).week;
        put_number(out, week, 2, m.padding);
        break;
    }
    case FormatComponent::Weekday: {
        const uint8_t monday_based = weekday_of(v.year(), v.month(), v.day()) - 1; // 0 = Monday
        if (m.repr == 0) out.append(kWeekdays[monday_based]);
        else if (m.repr == 1) out.append(kWeekdays[monday_based].substr(0, 3));
        else {
            // Counting from Sunday shifts the Monday-based number by one: Sunday goes from 6 to 0
            // and Monday from 0 to 1. `one_indexed` then adds 1, giving 1 to 7 in either case.
            const uint8_t from_zero = m.repr == 2 ? static_cast<uint8_t>((monday_based + 1) % 7) : monday_based;
            put_number(out, from_zero + (m.one_indexed ? 1 : 0), 1, FormatPadding::Zero);
        }
        break;
    }
    case FormatComponent::Hour: {
        unsigned hour = v.hour();
        // On the 12-hour clock both midnight and noon show as 12, and 13 becomes 1.
        if (m.hour_12) hour = hour % 12 == 0 ? 12 : hour % 12;
        put_number(out, hour, 2, m.padding);
        break;
    }
    case FormatComponent::Period:
        // Noon counts as PM and midnight as AM.
        if (v.hour() < 12) out.append(m.lower_case ? "am" : "AM");
        else out.append(m.lower_case ? "pm" : "PM");
        break;
    case FormatComponent::Minute: put_number(out, v.minute(), 2, m.padding); break;
    case FormatComponent::Second: put_number(out, v.second(), 2, m.padding); break;
    }
    return Rendered::Ok;
}

// Stops at the first component the value cannot supply. `out` may then hold part of the text, so a
// caller must discard it on Insufficient.
Rendered render_items(const std::vector<FormatItem>& items, const Datetime& v, Str& out) {
    for (const FormatItem& item : items) {
        switch (item.kind) {
        case FormatItem::Kind::Literal: out.append(item.literal.view()); break;
        case FormatItem::Kind::Component:
            if (render_component(item, v, out) == Rendered::Insufficient) return Rendered::Insufficient;
            break;
        case FormatItem::Kind::Optional: {
            // Rendered into a buffer of its own. For a plain date, "[optional [[day] [hour]]]"
            // writes the day into `part` before the hour fails, and dropping `part` keeps that
            // half out of the result. The failure goes no further.
            Str part;
            if (render_items(item.nested[0], v, part) == Rendered::Ok) out.append(part.view());
            break;
        }
        case FormatItem::Kind::First: {
            bool done = false;
            // Tries the lists in order and keeps the first that renders in full: for a plain date,
            // "[first [[hour]] [[day]]]" gives the day. If none does, the item itself fails, and
            // an enclosing optional or first can still catch that.
            for (const std::vector<FormatItem>& alternative : item.nested) {
                Str part;
                if (render_items(alternative, v, part) == Rendered::Ok) {
                    out.append(part.view());
                    done = true;
                    break;
                }
            }
            if (!done) return Rendered::Insufficient;
            break;
        }
        }
    }
    return Rendered::Ok;
}

} // namespace

Result<Str, Str> render_datetime(const FormatDescription& format, const Datetime& value) {
    Str out;
    // Any partial text is abandoned with `out`; the caller gets either the complete string or the
    // error.
    if (render_items(format, value, out) == Rendered::Insufficient) {
        return err(Str("failed to format datetime (insufficient information)"));
    }
    return out;
}

std::string_view default_datetime_pattern(DatetimeKind kind) noexcept {
    // Each pattern asks only for parts its kind has, so rendering a value with the default for its
    // own kind does not run short of information.
    switch (kind) {
    case DatetimeKind::Date: return "[year]-[month]-[day]";
    case DatetimeKind::Time: return "[hour]:[minute]:[second]";
    case DatetimeKind::Datetime: return "[year]-[month]-[day] [hour]:[minute]:[second]";
    }
    return "[year]-[month]-[day]";
}

} // namespace glyve
