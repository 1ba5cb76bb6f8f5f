#pragma once
// `StrPattern`: what the string methods search for, a literal text or a
// regular expression, and the one match iterator behind `matches`,
// `replace`, `split`, `trim` and `ends-with`.
//
// Literal search is glibc's `memmem` (Two-Way, linear). The empty literal
// occurs at every character boundary, the end included.
//
// Regular-expression matches are RE2's leftmost-first matches, found left to
// right without overlap, each search seeing the whole text (anchors and word
// boundaries look before the search position). Two rules about empty
// matches: after an empty match the next search starts one character
// further on, and an empty match that begins exactly where the previous
// match ended is not reported.
//
// Limits: one RE2 search is linear, but a loop of searches rescans: a search
// for `a+x|a` over a run of `a`s reads to the end of the text each time, so
// the loop is quadratic. The iterator therefore meters its searches. While
// the bytes offered to RE2 stay under a gate (1 GiB) nothing is measured;
// past it, the time spent inside RE2 is (on the coarse monotonic clock, whose
// ticks summed over the searches estimate it), and a loop that spends more
// than its allowance (2 s, or 20 ns per byte of text when that is more) stops
// with the ordinary error "regular expression search took too long". Linear
// loops stay far below the allowance even on the largest strings, so in
// practice only such rescanning patterns on long texts ever see it.
//
// The match dictionary describes one match: start, end, text, captures (for
// a regex one item per group, none for a group that took no part; for a
// literal the empty array).

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

class Args;
struct NativeFunc;

class StrPattern {
public:
    static StrPattern literal(Str text) { return StrPattern(std::move(text)); }
    static StrPattern regex(Regex re) { return StrPattern(std::move(re)); }

    bool is_regex() const noexcept { return std::holds_alternative<Regex>(pattern_); }
    const Str& text() const { return std::get<Str>(pattern_); }
    const Regex& re() const { return std::get<Regex>(pattern_); }

private:
    explicit StrPattern(Str text) : pattern_(std::move(text)) {}
    explicit StrPattern(Regex re) : pattern_(std::move(re)) {}
    std::variant<Str, Regex> pattern_;
};

// A string or symbol (its text) as a literal, a regex as itself; the cast
// error names string and regex.
template <>
struct Cast<StrPattern> {
    static bool castable(const Value& value);
    static HintedResult<StrPattern> from_value(Value value);
    static CastInfo info();
};

// What the optional pattern accepts: string, regex or none.
CastInfo option_pattern_info();
// The required pattern: "missing argument: pattern" when there is none.
SourceResult<StrPattern> args_expect_pattern(Args& args);
// The optional pattern of `trim` and `split`: the next positional argument
// if any, none meaning no pattern; the cast error names string, regex and
// none.
SourceResult<std::optional<StrPattern>> args_eat_option_pattern(Args& args);

// Whether `needle` occurs in `haystack` (the empty text always does).
bool str_find(std::string_view haystack, std::string_view needle) noexcept;
// The first occurrence of `needle` at or after `from`, as a byte offset.
std::optional<std::size_t> str_find_from(std::string_view haystack, std::string_view needle,
                                         std::size_t from) noexcept;

// Successive occurrences of one literal in one string, each behind the
// previous one; for the empty literal every character boundary in turn.
class StrPatternSearch {
public:
    StrPatternSearch(std::string_view haystack, std::string_view needle) noexcept
        : haystack_(haystack), needle_(needle) {}
    std::optional<ByteRange> next() noexcept;

private:
    std::string_view haystack_;
    std::string_view needle_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

inline std::optional<ByteRange> str_pattern_next(StrPatternSearch& search) noexcept { return search.next(); }

// Whether the match iterator should collect the groups of each match.
enum class WantGroups : uint8_t { No, Yes };

// The matches of a pattern in a text, left to right. The pattern and text
// must outlive the iterator. After the last match `next` gives none; then
// `failed()` tells whether the work limit ended the walk early.
class MatchIter {
public:
    MatchIter(const StrPattern& pattern, std::string_view text, WantGroups groups = WantGroups::No);

    std::optional<ByteRange> next();
    // The groups of the last match (regex with `WantGroups::Yes` only).
    const std::vector<std::optional<ByteRange>>& groups() const noexcept { return groups_; }
    bool failed() const noexcept { return failed_; }
    // "regular expression search took too long" at `span`.
    Diagnostics limit_error(Span span) const;

    // Lowers the metering thresholds so that tests reach them on small texts.
    static void set_limits_for_testing(uint64_t gate_bytes, int64_t allowance_ns);

private:
    std::optional<ByteRange> search(std::size_t from);

    const StrPattern& pattern_;
    std::string_view text_;
    WantGroups want_groups_;
    std::optional<StrPatternSearch> literal_;
    std::vector<std::optional<ByteRange>> groups_;
    std::size_t pos_ = 0;
    std::optional<std::size_t> last_end_;
    bool done_ = false;
    bool failed_ = false;
    uint64_t offered_ = 0;
    int64_t spent_ns_ = 0;
};

// The match dictionary of a literal match (empty captures) and of a regex
// match with its groups, in `text`.
Dict match_dict_from_str_match(const Str& text, ByteRange range);
Dict match_dict_from_captures(const Str& text, ByteRange range,
                              const std::vector<std::optional<ByteRange>>& groups);

// Compiles a regular expression; the failure is RE2's own message.
HintedResult<Regex> regex_new(std::string_view text);
// The same with the failure placed at `span`.
SourceResult<Regex> regex_new_at(std::string_view text, Span span);
Value regex_value(Regex re);

// The constructor `regex`.
const NativeFunc& regex_constructor();

// The search methods of the string type, in scope order.
const NativeFunc& str_contains_native();
const NativeFunc& str_starts_with_native();
const NativeFunc& str_ends_with_native();
const NativeFunc& str_find_native();
const NativeFunc& str_position_native();
const NativeFunc& str_match_native();
const NativeFunc& str_matches_native();

} // namespace glyve
