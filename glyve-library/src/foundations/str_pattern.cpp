/*
 * Turns script arguments into literal or regex patterns, walks their matches and packs the results
 * into values for the string search methods and the `regex` constructor. A wrapper takes self and
 * pattern through `take_self_and_pattern`; most then search once, while `matches` drives
 * `MatchIter` and `ends-with` runs its own loop because it needs overlapping matches. Match bounds
 * go into a `DictMatches` block, or into plain entries when the text is too long for that form.
 * The two limits, `g_gate_bytes` and `g_allowance_ns`, are process-wide and read by both loops. A
 * caller of `MatchIter` must check `failed()` once `next()` gives none.
 */
#include "glyve-library/src/foundations/str_pattern.hpp"

#include <string.h>
#include <time.h>

#include <atomic>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Patterns as arguments

bool Cast<StrPattern>::castable(const Value& v) { return Cast<Str>::castable(v) || dyn_cast<RegexObj>(v) != nullptr; }

// `v` is moved from in the string branch alone, and that branch returns, so the error at the end
// can still describe the value the caller passed.
HintedResult<StrPattern> Cast<StrPattern>::from_value(Value v) {
    if (const RegexObj* re = dyn_cast<RegexObj>(v)) return StrPattern::regex(re->regex());
    if (Cast<Str>::castable(v)) return StrPattern::literal(TRY(str_from_value(std::move(v))));
    return err(cast_info_error(info(), v));
}

// The order here is the order in the message: "expected string or regex, found integer".
CastInfo Cast<StrPattern>::info() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_type(kRegexType));
}

SourceResult<StrPattern> args_expect_pattern(Args& args) { return args_expect<StrPattern>(args, "pattern"); }

namespace {

// None as no pattern, else a pattern.
struct OptionPattern {
    // Empty when the caller wrote `none` explicitly. An argument left out is told apart one level
    // up, by the optional that `args_eat` gives.
    std::optional<StrPattern> pattern;
};

} // namespace

template <>
struct Cast<OptionPattern> {
    static CastInfo info() { return cast_info_add(Cast<StrPattern>::info(), CastInfo::of_kind(ValueKind::None)); }
    static HintedResult<OptionPattern> from_value(Value v) {
        if (v.is(ValueKind::None)) return OptionPattern{};
        // Checked here although the inner cast would fail too: its error would list string and
        // regex without `none`, which this parameter also accepts.
        if (!Cast<StrPattern>::castable(v)) return err(cast_info_error(info(), v));
        return OptionPattern{TRY(Cast<StrPattern>::from_value(std::move(v)))};
    }
};

CastInfo option_pattern_info() { return Cast<OptionPattern>::info(); }

// Two layers of optional become one. No argument leaves the outer one empty, an explicit `none`
// the inner one, and the caller sees "no pattern" for both.
SourceResult<std::optional<StrPattern>> args_eat_option_pattern(Args& args) {
    std::optional<OptionPattern> taken = TRY(args_eat<OptionPattern>(args));
    if (!taken) return std::optional<StrPattern>();
    return std::move(taken->pattern);
}

// ---------------------------------------------------------------------------
// Literal search

std::optional<std::size_t> str_find_from(std::string_view haystack, std::string_view needle,
                                         std::size_t from) noexcept {
    // Keeps the unsigned subtraction below from wrapping. `from` equal to the size passes, so the
    // empty needle is still found at the very end: in "ab" from 2 the answer is 2.
    if (from > haystack.size()) return std::nullopt;
    // Gives `from` back as it is, so the caller has to supply a character boundary if it wants
    // one.
    if (needle.empty()) return from;
    // The search begins at `from`, but the offset is taken from the start of the haystack, so it
    // is absolute: "bc" in "abcabc" from 3 gives 4, not 1.
    const void* hit = memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    if (!hit) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

bool str_find(std::string_view haystack, std::string_view needle) noexcept {
    return str_find_from(haystack, needle, 0).has_value();
}

// For the empty needle "ab" gives 0-0, 1-1, 2-2 and then nothing. `done_` is sticky, so calls
// after the end do not search again.
std::optional<ByteRange> StrPatternSearch::next() noexcept {
    if (done_) return std::nullopt;
    if (needle_.empty()) {
        const std::size_t at = pos_;
        // The end position still yields its match in this call. Marking the walk done instead of
        // stepping also avoids reading a lead byte past the text.
        if (at >= haystack_.size()) done_ = true;
        else pos_ += utf8_len_from_lead(static_cast<unsigned char>(haystack_[at]));
        return ByteRange{at, at};
    }
    const std::optional<std::size_t> at = str_find_from(haystack_, needle_, pos_);
    if (!at) {
        done_ = true;
        return std::nullopt;
    }
    // Continues behind the whole occurrence, so matches do not overlap: "aa" in "aaa" gives 0-2,
    // and the single "a" left from 2 on holds no other.
    pos_ = *at + needle_.size();
    return ByteRange{*at, pos_};
}

// ---------------------------------------------------------------------------
// The match iterator

namespace {

// Atomic because searches on several threads may read these while a test stores new values. They
// are independent numbers, so the relaxed loads in `MatchIter::search` need no ordering between
// them.
constinit std::atomic<uint64_t> g_gate_bytes{uint64_t{1} << 30};
constinit std::atomic<int64_t> g_allowance_ns{2'000'000'000};
// With the 2 s floor this share becomes the larger one above 100,000,000 bytes of text.
constexpr int64_t kAllowanceNsPerByte = 20;

// The coarse monotonic clock: a few nanoseconds to read where the precise one
// can cost a hundred (virtual machines), and a loop of short searches reads
// it twice per match. Its ticks are milliseconds apart, so one short search
// mostly measures 0 and now and then one tick; summed over a loop, the ticks
// that fell inside searches estimate the time spent in them without bias,
// and a long search is measured to within one tick.
int64_t now_ns() {
    // Only differences between two readings are used, so the clock's starting point does not
    // matter.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

// The new values hold for the whole process until the next call, so a test has to put the defaults
// back itself.
void MatchIter::set_limits_for_testing(uint64_t gate_bytes, int64_t allowance_ns) {
    g_gate_bytes.store(gate_bytes);
    g_allowance_ns.store(allowance_ns);
}

// A filled `literal_` is what sends `next()` down the literal path. A literal must not reach
// `search()`, because `re()` throws when the variant holds a string.
MatchIter::MatchIter(const StrPattern& pattern, std::string_view text, WantGroups groups)
    : pattern_(pattern), text_(text), want_groups_(groups) {
    if (!pattern.is_regex()) literal_.emplace(text, pattern.text().view());
}

// Runs one regex search and charges its time to this iterator. `from` must not exceed the text
// size, or the count of offered bytes would wrap; `next()` checks that first.
std::optional<ByteRange> MatchIter::search(std::size_t from) {
    const Regex& re = pattern_.re();
    // Decided before this search's own bytes are added, so a gate of 0 times even the first
    // search. On 1 MiB of text, moving one byte per search, 1025 searches are needed to offer 1
    // GiB, and timing starts with the 1026th.
    const bool metered = offered_ >= g_gate_bytes.load(std::memory_order_relaxed);
    offered_ += text_.size() - from;
    const int64_t started = metered ? now_ns() : 0;
    std::optional<ByteRange> found =
        want_groups_ == WantGroups::Yes ? re.search_groups(text_, from, groups_) : re.search(text_, from);
    if (metered) {
        spent_ns_ += now_ns() - started;
        const int64_t allowance = std::max(g_allowance_ns.load(std::memory_order_relaxed),
                                           kAllowanceNsPerByte * static_cast<int64_t>(text_.size()));
        // The allowance covers the timed searches together, not one of them. Going over it drops
        // even a match just found, and `failed_` is then the one sign that the walk did not end
        // normally.
        if (spent_ns_ > allowance) {
            failed_ = true;
            return std::nullopt;
        }
    }
    return found;
}

// Trace for `a*` on "baa": the search from 0 gives the empty 0-0 and moves to 1, the next gives
// 1-3, and the one from 3 finds an empty match at 3, which is dropped because the last match ended
// there. The caller sees 0-0 and 1-3.
std::optional<ByteRange> MatchIter::next() {
    if (literal_) return literal_->next();
    while (!done_) {
        // A position equal to the size is still searched, since an empty match may lie at the end.
        // Size + 1 is the mark for having passed it.
        if (pos_ > text_.size()) break;
        const std::optional<ByteRange> m = search(pos_);
        if (!m) break;
        const bool empty = m->start == m->end;
        if (empty) {
            // Step over the character behind an empty match (past the end:
            // nothing is left to search).
            pos_ = m->end < text_.size()
                       ? m->end + utf8_len_from_lead(static_cast<unsigned char>(text_[m->end]))
                       : text_.size() + 1;
            // `pos_` has already moved on at this point. Were it updated after this test, the loop
            // would find the same empty match for ever.
            if (last_end_ && *last_end_ == m->start) continue;
        } else {
            pos_ = m->end;
        }
        last_end_ = m->end;
        return m;
    }
    // Reached at the normal end and after a failure alike, so a further call returns at once
    // without spending more time.
    done_ = true;
    return std::nullopt;
}

Diagnostics MatchIter::limit_error(Span span) const {
    return hinted_error_at(span, hinted_from_message("regular expression search took too long"));
}

// ---------------------------------------------------------------------------
// Match dictionaries

namespace {

Value str_pattern_slice_value(std::string_view text, ByteRange r) { return Value(text.substr(r.start, r.end - r.start)); }

// Appends one match in the layout of `DictMatches`; the text is at most
// `DictMatches::kMaxText` long.
void push_bounds(std::vector<uint32_t>& bounds, ByteRange range, const std::vector<std::optional<ByteRange>>& groups) {
    // One record is start, end, then two numbers per group. A group that took no part still fills
    // its two places, which keeps all records of a pattern the same length: `(a)(x)?` on "ab"
    // gives 0, 1, 0, 1, kNoGroup, kNoGroup.
    bounds.push_back(static_cast<uint32_t>(range.start));
    bounds.push_back(static_cast<uint32_t>(range.end));
    for (const std::optional<ByteRange>& g : groups) {
        bounds.push_back(g ? static_cast<uint32_t>(g->start) : DictMatches::kNoGroup);
        bounds.push_back(g ? static_cast<uint32_t>(g->end) : DictMatches::kNoGroup);
    }
}

// The same dictionary built entry by entry, for texts whose offsets do not
// fit the compact form.
Dict match_dict_entries(std::string_view text, ByteRange range, const std::vector<std::optional<ByteRange>>& groups) {
    Array captures;
    captures.reserve(groups.size());
    // Unmatched groups stay in the array as none, so the index of a capture is the index of its
    // group.
    for (const std::optional<ByteRange>& g : groups) captures.push_back(g ? str_pattern_slice_value(text, *g) : Value::none());
    Dict out;
    OrderedMap<Value>& map = out.make_mut();
    // The insertion order start, end, text, captures is visible to users when the dictionary is
    // printed, and must agree with the compact form.
    map.reserve(4);
    (void)map.insert(Str("start"), Value::integer(static_cast<int64_t>(range.start)));
    (void)map.insert(Str("end"), Value::integer(static_cast<int64_t>(range.end)));
    (void)map.insert(Str("text"), str_pattern_slice_value(text, range));
    (void)map.insert(Str("captures"), Value::from_array(std::move(captures)));
    return out;
}

// A static object, so callers may hold the reference for as long as they like, as
// `matches_wrapper` does across its loop.
const std::vector<std::optional<ByteRange>>& no_groups() {
    static const std::vector<std::optional<ByteRange>> none;
    return none;
}

} // namespace

Dict match_dict_from_str_match(const Str& text, ByteRange range) {
    return match_dict_from_captures(text, range, no_groups());
}

// Builds a block of a single record and refers to record 0 of it. The size test comes first
// because `push_bounds` narrows offsets to 32 bits.
Dict match_dict_from_captures(const Str& text, ByteRange range, const std::vector<std::optional<ByteRange>>& groups) {
    if (text.size() > DictMatches::kMaxText) return match_dict_entries(text.view(), range, groups);
    std::vector<uint32_t> bounds;
    bounds.reserve(2 + 2 * groups.size());
    push_bounds(bounds, range, groups);
    const auto matches = make_counted<DictMatches>(text, static_cast<uint32_t>(groups.size()), std::move(bounds));
    return Dict::match(matches, 0);
}

// ---------------------------------------------------------------------------
// Compiling

HintedResult<Regex> regex_new(std::string_view text) {
    Result<Regex, Str> re = Regex::compile(text);
    if (!re) return err(hinted_from_message(std::move(re).error()));
    return std::move(re).value();
}

// Same compile step, with the error tied to a place in the source, which `regex_new` does not
// know.
SourceResult<Regex> regex_new_at(std::string_view text, Span span) {
    HintedResult<Regex> re = regex_new(text);
    if (!re) return err(hinted_error_at(span, std::move(re).error()));
    return std::move(re).value();
}

Value regex_value(Regex re) { return Value(IntrusivePtr<DynObj>(make_counted<RegexObj>(std::move(re)))); }

// ---------------------------------------------------------------------------
// The natives

namespace {

ParamInfo str_pattern_self_param() { return param_positional("self", "", str_info()); }
ParamInfo pattern_param(std::string_view docs) { return param_positional("pattern", docs, Cast<StrPattern>::info()); }

struct SelfAndPattern {
    Str self;
    StrPattern pattern;
};

// Takes the arguments in the order in which `str_pattern_search_params` declares them, and calls
// `args_finish` last, once both are out.
SourceResult<SelfAndPattern> take_self_and_pattern(Args& args) {
    Str self = TRY(args_expect_str(args, "self"));
    StrPattern pattern = TRY(args_expect_pattern(args));
    TRY(args_finish(args));
    return SelfAndPattern{std::move(self), std::move(pattern)};
}

// The first match; none when there is none.
std::optional<ByteRange> first_match(const StrPattern& p, std::string_view text) {
    // A single search from the start, so no metering is needed. The empty literal gives 0-0, and
    // "bc" in "abcabc" gives 1-3.
    if (p.is_regex()) return p.re().search(text, 0);
    const std::optional<std::size_t> at = str_find_from(text, p.text().view(), 0);
    if (!at) return std::nullopt;
    return ByteRange{*at, *at + p.text().size()};
}

SourceResult<Value> str_pattern_contains_wrapper(Engine&, Tracked<Context>, Args& args) {
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    if (a.pattern.is_regex()) return Value::boolean(a.pattern.re().is_match(a.self.view()));
    return Value::boolean(str_find(a.self.view(), a.pattern.text().view()));
}

SourceResult<Value> starts_with_wrapper(Engine&, Tracked<Context>, Args& args) {
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    if (a.pattern.is_regex()) {
        // The search is not anchored. It gives the leftmost match, so if one begins at 0 it is
        // this one; `b` on "ab" gives 1-2 and the answer is false.
        const std::optional<ByteRange> m = a.pattern.re().search(a.self.view(), 0);
        return Value::boolean(m && m->start == 0);
    }
    return Value::boolean(a.self.view().starts_with(a.pattern.text().view()));
}

SourceResult<Value> ends_with_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    const std::string_view text = a.self.view();
    if (!a.pattern.is_regex()) return Value::boolean(text.ends_with(a.pattern.text().view()));
    // A later match may end at the end even when an earlier, longer one
    // overlaps it: search again one character after each match's start.
    // The searches are metered like the match iterator's.
    const Regex& re = a.pattern.re();
    // Same bookkeeping as in `MatchIter::search`, kept in locals. The iterator itself would not
    // do: for `aa` on "aaa" it gives 0-2 and then has no room for 1-3, the match that reaches the
    // end.
    std::size_t offset = 0;
    uint64_t offered = 0;
    int64_t spent = 0;
    const int64_t allowance = std::max(g_allowance_ns.load(), kAllowanceNsPerByte * static_cast<int64_t>(text.size()));
    while (true) {
        const bool metered = offered >= g_gate_bytes.load();
        offered += text.size() - offset;
        const int64_t started = metered ? now_ns() : 0;
        const std::optional<ByteRange> m = re.search(text, offset);
        if (metered) {
            spent += now_ns() - started;
            if (spent > allowance) {
                return err(hinted_error_at(call_span, hinted_from_message("regular expression search took too long")));
            }
        }
        if (!m) return Value::boolean(false);
        // For `aa` on "aaa" the first match ends at 2, so the search resumes at 1, finds 1-3 and
        // answers true here.
        if (m->end == text.size()) return Value::boolean(true);
        if (m->start == text.size()) return Value::boolean(false);
        // Counts from the match's start, not its end, and by a whole character, so the next search
        // does not begin inside a multi-byte one.
        offset = m->start + utf8_len_from_lead(static_cast<unsigned char>(text[m->start]));
    }
}

SourceResult<Value> str_pattern_find_wrapper(Engine&, Tracked<Context>, Args& args) {
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    const std::optional<ByteRange> m = first_match(a.pattern, a.self.view());
    if (!m) return Value::none();
    // A literal match has the very text of the pattern, so nothing has to be cut out of self.
    if (!a.pattern.is_regex()) return Value(std::move(a.pattern).text());
    return str_pattern_slice_value(a.self.view(), *m);
}

SourceResult<Value> str_pattern_position_wrapper(Engine&, Tracked<Context>, Args& args) {
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    const std::optional<ByteRange> m = first_match(a.pattern, a.self.view());
    if (!m) return Value::none();
    return Value::integer(static_cast<int64_t>(m->start));
}

SourceResult<Value> match_wrapper(Engine&, Tracked<Context>, Args& args) {
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    const std::string_view text = a.self.view();
    if (!a.pattern.is_regex()) {
        const std::optional<ByteRange> m = first_match(a.pattern, text);
        if (!m) return Value::none();
        return Value(match_dict_from_str_match(a.self, *m));
    }
    // Filled by `search_groups`, and read only after the search reported a match.
    std::vector<std::optional<ByteRange>> groups;
    const std::optional<ByteRange> m = a.pattern.re().search_groups(text, 0, groups);
    if (!m) return Value::none();
    return Value(match_dict_from_captures(a.self, *m, groups));
}

SourceResult<Value> matches_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    SelfAndPattern a = TRY(take_self_and_pattern(args));
    const std::string_view text = a.self.view();
    const std::size_t group_count = a.pattern.is_regex() ? a.pattern.re().group_count() : 0;
    MatchIter iter(a.pattern, text, group_count > 0 ? WantGroups::Yes : WantGroups::No);
    // The iterator's own vector, which the next call of `next()` may overwrite, so each loop below
    // stores the groups before it asks for another match. Without groups the plain search runs and
    // the shared empty vector stands in.
    const std::vector<std::optional<ByteRange>>& groups = group_count > 0 ? iter.groups() : no_groups();
    Array out;
    if (text.size() > DictMatches::kMaxText) {
        while (std::optional<ByteRange> m = iter.next()) {
            // Tested before the push, so an array of exactly `kMaxCollectionItems` passes and one
            // more match is an error.
            if (out.size() >= kMaxCollectionItems) return err(hinted_error_at(call_span, size_limit_message("array")));
            out.push_back(Value(match_dict_entries(text, *m, groups)));
        }
        // Without this test a walk stopped by the time limit would pass for a complete but shorter
        // list.
        if (iter.failed()) return err(iter.limit_error(call_span));
        return Value::from_array(std::move(out));
    }
    // The bounds of every match first, then one shared block for all the
    // dictionaries and an array of exactly their number: a few bytes a
    // match instead of a dictionary body each.
    std::vector<uint32_t> bounds;
    std::size_t count = 0;
    while (std::optional<ByteRange> m = iter.next()) {
        if (count >= kMaxCollectionItems) return err(hinted_error_at(call_span, size_limit_message("array")));
        ++count;
        push_bounds(bounds, *m, groups);
    }
    if (iter.failed()) return err(iter.limit_error(call_span));
    // No matches, so no block is made and the empty array is returned.
    if (count == 0) return Value::from_array(std::move(out));
    const auto matches = make_counted<DictMatches>(a.self, static_cast<uint32_t>(group_count), std::move(bounds));
    // Item i refers to record i of the shared block: for "bc" in "abcabc" the bounds are 1, 3, 4,
    // 6, and the two items stand for 1-3 and 4-6.
    out.extend_with(count, [&](std::size_t i) { return Value(Dict::match(matches, static_cast<uint32_t>(i))); });
    return Value::from_array(std::move(out));
}

std::vector<ParamInfo> str_pattern_search_params(std::string_view docs) { return {str_pattern_self_param(), pattern_param(docs)}; }

CastInfo str_pattern_bool_returns() { return CastInfo::of_kind(ValueKind::Bool); }
CastInfo option_str_returns() { return cast_info_add(str_info(), CastInfo::of_kind(ValueKind::None)); }
CastInfo option_int_returns() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None));
}
CastInfo option_dict_returns() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Dict), CastInfo::of_kind(ValueKind::None));
}
CastInfo str_pattern_array_returns() { return CastInfo::of_kind(ValueKind::Array); }

// Defines the parameter builder and the `NativeFunc` that points to it. The object is `constinit`,
// so it can hold addresses of functions but not a ready-made vector of parameters.
#define GLYVE_STR_SEARCH(ident, wrapper_, name_, title_, docs_, pattern_docs, returns_)           \
    std::vector<ParamInfo> ident##_params() { return str_pattern_search_params(pattern_docs); }                \
    constinit const NativeFunc ident{.name = name_,                                                \
                                     .title = title_,                                              \
                                     .docs = docs_,                                                \
                                     .wrapper = &wrapper_,                                         \
                                     .build_params = &ident##_params,                              \
                                     .build_returns = &returns_};

GLYVE_STR_SEARCH(kContains, str_pattern_contains_wrapper, "contains", "Contains", "Whether the string contains the specified pattern.",
                 "The pattern to search for.", str_pattern_bool_returns)
GLYVE_STR_SEARCH(kStartsWith, starts_with_wrapper, "starts-with", "Starts With", "Whether the string starts with the specified pattern.",
                 "The pattern the string might start with.", str_pattern_bool_returns)
GLYVE_STR_SEARCH(kEndsWith, ends_with_wrapper, "ends-with", "Ends With", "Whether the string ends with the specified pattern.",
                 "The pattern the string might end with.", str_pattern_bool_returns)
GLYVE_STR_SEARCH(kFind, str_pattern_find_wrapper, "find", "Find",
                 "Searches for the specified pattern in the string and returns the first match as a string or none "
                 "if there is no match.",
                 "The pattern to search for.", option_str_returns)
GLYVE_STR_SEARCH(kPosition, str_pattern_position_wrapper, "position", "Position",
                 "Searches for the specified pattern in the string and returns the index of the first match as an "
                 "integer or none if there is no match.",
                 "The pattern to search for.", option_int_returns)
GLYVE_STR_SEARCH(kMatch, match_wrapper, "match", "Match",
                 "Searches for the specified pattern in the string and returns a dictionary with details about the "
                 "first match or none if there is no match.",
                 "The pattern to search for.", option_dict_returns)
GLYVE_STR_SEARCH(kMatches, matches_wrapper, "matches", "Matches",
                 "Searches for the specified pattern in the string and returns an array of dictionaries with details "
                 "about all matches.",
                 "The pattern to search for.", str_pattern_array_returns)

#undef GLYVE_STR_SEARCH

SourceResult<Value> regex_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    // Keeps the argument's span, so a compile error points at the pattern string rather than at
    // the whole call.
    Spanned<Str> text = TRY(args_expect_spanned<Str>(args, "regex"));
    TRY(args_finish(args));
    Regex re = TRY(regex_new_at(text.value.view(), text.span));
    return regex_value(std::move(re));
}

std::vector<ParamInfo> regex_params() {
    return {param_positional("regex",
                             "The regular expression as a string. A backslash must be doubled in a string literal "
                             "(or the pattern written as raw text) so that the regex escape survives the string's "
                             "own escapes.",
                             str_info())};
}
CastInfo regex_returns() { return CastInfo::of_type(kRegexType); }

constinit const NativeFunc kRegexConstruct{
    .name = "regex",
    .title = "Construct",
    .docs = "Create a regular expression from a string.",
    .wrapper = &regex_construct_wrapper,
    .build_params = &regex_params,
    .build_returns = &regex_returns,
};

} // namespace

// The natives have internal linkage; these accessors are the way to them from other files, and the
// references stay valid for the whole run.
const NativeFunc& regex_constructor() { return kRegexConstruct; }
const NativeFunc& str_contains_native() { return kContains; }
const NativeFunc& str_starts_with_native() { return kStartsWith; }
const NativeFunc& str_ends_with_native() { return kEndsWith; }
const NativeFunc& str_find_native() { return kFind; }
const NativeFunc& str_position_native() { return kPosition; }
const NativeFunc& str_match_native() { return kMatch; }
const NativeFunc& str_matches_native() { return kMatches; }

} // namespace glyve
