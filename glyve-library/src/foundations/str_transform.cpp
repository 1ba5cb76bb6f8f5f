// The string methods that build new strings around the matches of a pattern
// or the string's own structure: `replace`, `trim`, `split`, `rev` and
// `normalize`. Every walk over matches goes through `MatchIter`, which holds
// the empty-match rules and the work limit; results that can outgrow their
// input (`replace`, `split`) check the size caps as they grow.

#include <algorithm>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/str.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// A string inserted for every match, or a function called with each match's
// dictionary.
struct Replacement {
    // Exactly one of the two fields is set, because the cast below builds no other combination.
    // `replace_wrapper` relies on it: when `text` is empty it dereferences `func` without a
    // further check.
    std::optional<Str> text;
    std::optional<Func> func;
};

// The side `trim` works on: not given means both.
enum class TrimSide : uint8_t { Start, End };
// Narrower than an alignment: the cast lets through only the two values `trim` can act on, so the
// wrapper has no other side to handle.
struct TrimAt {
    TrimSide side;
};

struct NormalFormArg {
    NormalForm form;
};

} // namespace

// The unnamed namespace is closed around each `Cast` specialization because a template can only be
// specialized in a namespace that encloses it.
template <>
struct Cast<Replacement> {
    static CastInfo info() { return cast_info_add(CastInfo::of_kind(ValueKind::Str), Cast<Func>::info()); }
    static HintedResult<Replacement> from_value(Value v) {
        // `v` is moved only once its kind is known to fit, so the later branches and the final
        // error message still see the original value.
        if (Cast<Str>::castable(v)) return Replacement{TRY(str_from_value(std::move(v))), std::nullopt};
        // Type values are passed on as well as functions, so `func_from_value` decides whether a
        // given type can be called, and its error is returned unchanged.
        if (v.is(ValueKind::Func) || v.is(ValueKind::Type)) {
            return Replacement{std::nullopt, TRY(func_from_value(std::move(v)))};
        }
        return err(cast_info_error(info(), v));
    }
};

template <>
struct Cast<TrimAt> {
    static CastInfo info() { return CastInfo::of_type(kAlignmentType); }
    static HintedResult<TrimAt> from_value(Value v) {
        const std::optional<Alignment> a = alignment_of(v);
        if (!a) return err(cast_info_error(info(), v));
        // An alignment without a horizontal part gives an empty optional, which compares unequal
        // to both sides and so ends at the message below. Values that are no alignment at all have
        // already left with the general cast error.
        const std::optional<HAlignment> x = a->as_horizontal();
        if (x == HAlignment::Start) return TrimAt{TrimSide::Start};
        if (x == HAlignment::End) return TrimAt{TrimSide::End};
        return err(hinted_from_message("expected either `start` or `end`"));
    }
};

namespace {

// The position in this table is the numeric value of the `NormalForm` it names, since the cast
// turns the index straight into the enum: "nfkc" at index 2 becomes `static_cast<NormalForm>(2)`.
// Reordering the names or the enum alone would silently select the wrong form. `kFormDocs` is read
// with the same index.
constexpr std::string_view kFormNames[] = {"nfc", "nfd", "nfkc", "nfkd"};
constexpr std::string_view kFormDocs[] = {
    "Canonical composition where e.g. accented letters are turned into a single Unicode codepoint.",
    "Canonical decomposition where e.g. accented letters are split into a separate base and diacritic.",
    "Like NFC, but using the Unicode compatibility decompositions.",
    "Like NFD, but using the Unicode compatibility decompositions.",
};

} // namespace

template <>
struct Cast<NormalFormArg> {
    static CastInfo info() {
        CastInfo out = CastInfo::of_value(Value(kFormNames[0]), kFormDocs[0]);
        // Starts at 1 because the first name seeded `out`. The bound 4 is the table length and is
        // written again in `from_value`, so a new form needs both loops changed.
        for (std::size_t i = 1; i < 4; ++i) {
            out = cast_info_add(std::move(out), CastInfo::of_value(Value(kFormNames[i]), kFormDocs[i]));
        }
        return out;
    }
    static HintedResult<NormalFormArg> from_value(Value v) {
        if (v.is(ValueKind::Str)) {
            for (std::size_t i = 0; i < 4; ++i) {
                // The comparison is exact, so "NFC" in capitals is rejected with the cast error.
                if (v.str().view() == kFormNames[i]) return NormalFormArg{static_cast<NormalForm>(i)};
            }
        }
        return err(cast_info_error(info(), v));
    }
};

namespace {

Diagnostics string_limit_error(Span span) { return hinted_error_at(span, size_limit_message("string")); }
Diagnostics array_limit_error(Span span) { return hinted_error_at(span, size_limit_message("array")); }

// Appends `piece` unless the result would pass the string cap.
bool append_checked(Str& out, std::string_view piece) {
    // The size is tested before anything is written, so on false `out` is unchanged. A result of
    // exactly `kMaxStringBytes` is still accepted.
    if (out.size() + piece.size() > kMaxStringBytes) return false;
    out.append(piece);
    return true;
}

// Builds the result from left to right: the text between matches is copied, each match is swapped
// for its replacement, and the remainder is added at the end. With "a-b-c", pattern "-",
// replacement "+" and `count` 1, the loop writes "a" and "+", sets `last` to 2, and the tail "b-c"
// completes "a+b-c".
SourceResult<Value> replace_wrapper(Engine& engine, Tracked<Context> context, Args& args) {
    const Span call_span = args.span;
    Str self = TRY(args_expect_str(args, "self"));
    StrPattern pattern = TRY(args_expect_pattern(args));
    Replacement replacement = TRY(args_expect<Replacement>(args, "replacement"));
    std::optional<std::size_t> count = TRY(args_named_usize(args, "count"));
    TRY(args_finish(args));

    // A view into `self`, not a copy, so `self` has to stay alive and unmoved while slices of
    // `text` are in use.
    const std::string_view text = self.view();
    // Capture groups are requested only when a function will receive them. A replacement string is
    // inserted as it stands, so it has no use for groups.
    const bool with_groups = pattern.is_regex() && replacement.func;
    MatchIter iter(pattern, text, with_groups ? WantGroups::Yes : WantGroups::No);
    Str out;
    out.reserve(text.size());
    std::size_t last = 0;
    // No count means no practical limit. A count of 0 skips the loop, and the tail append then
    // copies the whole text.
    std::size_t limit = count.value_or(SIZE_MAX);
    while (limit > 0) {
        const std::optional<ByteRange> m = iter.next();
        if (!m) break;
        --limit;
        // Copies the gap since the previous match. The unsigned subtraction needs matches to come
        // in ascending order without overlap. An empty match has equal start and end, so it
        // inserts a replacement without dropping any text.
        if (!append_checked(out, text.substr(last, m->start - last))) return err(string_limit_error(call_span));
        last = m->end;
        if (replacement.text) {
            if (!append_checked(out, replacement.text->view())) return err(string_limit_error(call_span));
            continue;
        }
        const Func& f = *replacement.func;
        Dict match = with_groups ? match_dict_from_captures(self, *m, iter.groups())
                                 : match_dict_from_str_match(self, *m);
        // An error raised inside the function ends the whole replacement. A result that can't be
        // turned into a string is reported at the function's span instead of the call's.
        Value result = TRY(func_call_with_value(f, engine, context, Value(std::move(match))));
        HintedResult<Str> piece = str_from_value(std::move(result));
        if (!piece) return err(hinted_error_at(f.span(), std::move(piece).error()));
        if (!append_checked(out, piece->view())) return err(string_limit_error(call_span));
    }
    // `next()` comes back empty both when the matches run out and when the search fails, so this
    // has to be asked before the tail is added; otherwise a half-replaced string would be returned
    // as a success.
    if (iter.failed()) return err(iter.limit_error(call_span));
    if (!append_checked(out, text.substr(last))) return err(string_limit_error(call_span));
    return Value(std::move(out));
}

// The bytes of white space at the start and at the end of `text`.
std::size_t leading_space(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // `decode_utf8` moves `next` past the character it reads. `pos` follows only if that
        // character is white space, so it stops in front of the first one to keep.
        std::size_t next = pos;
        if (!is_white_space(decode_utf8(text, next))) break;
        pos = next;
    }
    return pos;
}

// Returns the offset where the trailing white space begins, never less than `floor`. For "ab  "
// with floor 0 that is 2. For three spaces whose start is already trimmed, floor and result are
// both 3, which leaves an empty slice rather than an end before the start.
std::size_t trailing_space_start(std::string_view text, std::size_t floor) {
    std::size_t end = text.size();
    while (end > floor) {
        // UTF-8 can't be decoded backwards, so this steps from the last byte to the first byte of
        // its character. For the three-byte U+3000 that takes two further steps.
        std::size_t start = end - 1;
        while (start > floor && !is_char_boundary(text, start)) --start;
        std::size_t pos = start;
        if (!is_white_space(decode_utf8(text, pos))) break;
        end = start;
    }
    return end;
}

// Each of the three modes (white space, literal text, regex) narrows the range from `start` to
// `end`, and the result is that slice of the input.
SourceResult<Value> trim_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Str self = TRY(args_expect_str(args, "self"));
    std::optional<StrPattern> pattern = TRY(args_eat_option_pattern(args));
    std::optional<TrimAt> at = TRY(args_named<TrimAt>(args, "at"));
    const bool repeat = TRY(args_named_bool(args, "repeat")).value_or(true);
    TRY(args_finish(args));

    const std::string_view text = self.view();
    const bool trim_start = !at || at->side == TrimSide::Start;
    const bool trim_end = !at || at->side == TrimSide::End;
    std::size_t start = 0;
    std::size_t end = text.size();

    if (!pattern) {
        if (trim_start) start = leading_space(text);
        if (trim_end) end = trailing_space_start(text, start);
        return Value(text.substr(start, end - start));
    }

    if (!pattern->is_regex()) {
        const std::string_view p = pattern->text().view();
        // Every string starts with the empty string and removing it makes no progress, so the
        // loops below would never end with `repeat` on.
        if (p.empty()) return Value(std::move(self));
        if (trim_start) {
            while (text.substr(start, end - start).starts_with(p)) {
                start += p.size();
                if (!repeat) break;
            }
        }
        // Looks only at what the start pass left over, so the two ends can't cross: "aaa" trimmed
        // by "aa" loses its first two characters, and the remaining "a" no longer matches.
        if (trim_end) {
            while (text.substr(start, end - start).ends_with(p)) {
                end -= p.size();
                if (!repeat) break;
            }
        }
        return Value(text.substr(start, end - start));
    }

    // A regex: runs of consecutive matches from the start (and, with
    // `repeat`, on) trim the start; a match not continuing the previous run
    // moves the end to its start; text after the last run is kept.
    MatchIter iter(*pattern, text);
    // Take "1a22" and a pattern matching one digit. The match at 0 sets `start` to 1. The match at
    // 2 begins a new run and sets `end` to 2; the one at 3 continues it and leaves `end` alone,
    // giving "a". Without `repeat` the last match moves `end` to 3, giving "a2".
    std::optional<std::size_t> prev_end;
    bool at_start = trim_start;
    bool any = false;
    while (std::optional<ByteRange> m = iter.next()) {
        any = true;
        const bool consecutive = prev_end && *prev_end == m->start;
        // Once a match begins neither at 0 nor where the previous one ended, the prefix is
        // finished, and this flag stays false for the rest of the walk.
        at_start = at_start && (m->start == 0 || consecutive);
        if (at_start) {
            start = m->end;
            at_start = repeat;
        }
        if (trim_end && (!consecutive || !repeat)) end = m->start;
        prev_end = m->end;
    }
    if (iter.failed()) return err(iter.limit_error(call_span));
    // The last run counts as trailing only if it reaches the end of the text; otherwise the
    // provisional `end` is undone. `any` guards the dereference, as `prev_end` is empty when
    // nothing matched.
    if (any && *prev_end < text.size()) end = text.size();
    // If a single run covers the whole text, `start` is its end and `end` its beginning: "11"
    // gives 2 and 0. The maximum keeps the unsigned subtraction from wrapping, and the result is
    // empty.
    return Value(text.substr(start, std::max(start, end) - start));
}

SourceResult<Value> str_transform_split_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Str self = TRY(args_expect_str(args, "self"));
    std::optional<StrPattern> pattern = TRY(args_eat_option_pattern(args));
    TRY(args_finish(args));

    const std::string_view text = self.view();
    Array out;
    // Returns false when the array is already full, which callers turn into the size error. Empty
    // ranges are stored as empty strings.
    auto push = [&](std::size_t from, std::size_t to) {
        if (out.size() >= kMaxCollectionItems) return false;
        out.push_back(Value(text.substr(from, to - from)));
        return true;
    };

    // Runs of white space act as one separator and produce no empty pieces: " a  b " gives "a" and
    // "b", and an empty or all-blank string gives an empty array.
    if (!pattern) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t next = pos;
            if (is_white_space(decode_utf8(text, next))) {
                pos = next;
                continue;
            }
            // `pos` is at a character known not to be white space, so the inner loop advances at
            // least once and the word is never empty.
            const std::size_t word = pos;
            while (pos < text.size()) {
                next = pos;
                if (is_white_space(decode_utf8(text, next))) break;
                pos = next;
            }
            if (!push(word, pos)) return err(array_limit_error(call_span));
        }
        return Value::from_array(std::move(out));
    }

    if (!pattern->is_regex()) {
        // Literal search is cheap: count the pieces first, so the array is
        // allocated once at its final size instead of growing (a split into
        // many pieces otherwise spends most of its time moving them).
        StrPatternSearch counter(text, pattern->text().view());
        // Starts at 1 because n matches cut the text into n + 1 pieces: the two commas in "a,b,c"
        // give three. Counting stops as soon as the cap is passed, so an oversized split fails
        // before any piece is stored.
        std::size_t pieces = 1;
        while (counter.next() && pieces <= kMaxCollectionItems) ++pieces;
        if (pieces > kMaxCollectionItems) return err(array_limit_error(call_span));
        out.reserve(pieces);
    }
    // Unlike the white space mode, this keeps empty pieces: ",a," split at "," gives "", "a" and
    // "". A text without a match comes back as a single piece, even if it is empty.
    MatchIter iter(*pattern, text);
    std::size_t last = 0;
    while (std::optional<ByteRange> m = iter.next()) {
        if (!push(last, m->start)) return err(array_limit_error(call_span));
        last = m->end;
    }
    if (iter.failed()) return err(iter.limit_error(call_span));
    // The text after the last match is a piece of its own and counts towards the cap too.
    if (!push(last, text.size())) return err(array_limit_error(call_span));
    return Value::from_array(std::move(out));
}

// Reverses by grapheme cluster, not by byte or code point, so a combining accent stays behind its
// base letter and multi-byte characters stay intact. The clusters are only reordered, so the
// result is as long as the input and needs no cap check.
SourceResult<Value> str_transform_rev_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str self = TRY(args_expect_str(args, "self"));
    TRY(args_finish(args));
    const std::string_view text = self.view();
    Str out;
    out.reserve(text.size());
    for_each_grapheme(text, GraphemeOrder::Reverse,
                      [&](std::size_t start, std::size_t end) { out.append(text.substr(start, end - start)); });
    return Value(std::move(out));
}

SourceResult<Value> normalize_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str self = TRY(args_expect_str(args, "self"));
    std::optional<NormalFormArg> form = TRY(args_named<NormalFormArg>(args, "form"));
    TRY(args_finish(args));
    // The fallback has to agree with the default "nfc" that `normalize_params` declares for
    // `form`.
    return Value(normalize(self.view(), form ? form->form : NormalForm::Nfc));
}

ParamInfo str_transform_self_param() { return param_positional("self", "", str_info()); }
CastInfo str_transform_array_returns() { return CastInfo::of_kind(ValueKind::Array); }

// Used by `trim` and `split`, whose wrappers both treat a missing pattern as white space. The
// declared default of `none` matches that.
ParamInfo optional_pattern(std::string_view docs) {
    ParamInfo p = param_positional("pattern", docs, option_pattern_info());
    p.required = false;
    p.default_value = [] { return Value::none(); };
    return p;
}

// The positional parameters are listed in the order `replace_wrapper` takes them from `args`; the
// two have to be changed together.
std::vector<ParamInfo> replace_params() {
    return {str_transform_self_param(), param_positional("pattern", "The pattern to search for.", Cast<StrPattern>::info()),
            param_positional("replacement",
                             "The string to replace the matches with or a function that gets a dictionary for each "
                             "match and can return individual replacement strings.",
                             Cast<Replacement>::info()),
            param_named("count", "If given, only the first `count` matches of the pattern are placed.",
                        CastInfo::of_kind(ValueKind::Int))};
}
// The default of true for `repeat` is also written in `trim_wrapper` as `value_or(true)`. This
// entry describes the parameter, while the wrapper's value is the one applied when the argument is
// omitted.
std::vector<ParamInfo> trim_params() {
    return {str_transform_self_param(),
            optional_pattern("The pattern to search for. If `none`, trims white spaces."),
            param_named("at", "Can be `start` or `end` to only trim the start or end of the string. If omitted, both "
                              "sides are trimmed.",
                        Cast<TrimAt>::info()),
            param_named("repeat", "Whether to repeatedly removes matches of the pattern or just once. Defaults to "
                                  "`true`.",
                        CastInfo::of_kind(ValueKind::Bool), [] { return Value::boolean(true); })};
}
std::vector<ParamInfo> str_transform_split_params() {
    return {str_transform_self_param(), optional_pattern("The pattern to split at. Defaults to whitespace.")};
}
std::vector<ParamInfo> str_transform_self_params() { return {str_transform_self_param()}; }
std::vector<ParamInfo> normalize_params() {
    return {str_transform_self_param(), param_named("form", "The Unicode normal form to use.", Cast<NormalFormArg>::info(),
                                      [] { return Value(std::string_view("nfc")); })};
}

// `constinit` makes the compiler reject anything that would need code to run at startup, so these
// records are usable during other static initialization. Parameters and return types are therefore
// given as function pointers, and their descriptions are built when those are called.
constinit const NativeFunc kReplace{.name = "replace",
                                    .title = "Replace",
                                    .docs = "Replace at most `count` occurrences of the given pattern with a "
                                            "replacement string or function (beginning from the start). If no count "
                                            "is given, all occurrences are replaced.",
                                    .wrapper = &replace_wrapper,
                                    .build_params = &replace_params,
                                    .build_returns = &str_info};
constinit const NativeFunc kTrim{.name = "trim",
                                 .title = "Trim",
                                 .docs = "Removes matches of a pattern from one or both sides of the string, once or "
                                         "repeatedly and returns the resulting string.",
                                 .wrapper = &trim_wrapper,
                                 .build_params = &trim_params,
                                 .build_returns = &str_info};
constinit const NativeFunc kSplit{.name = "split",
                                  .title = "Split",
                                  .docs = "Splits a string at matches of a specified pattern and returns an array of "
                                          "the resulting parts.",
                                  .wrapper = &str_transform_split_wrapper,
                                  .build_params = &str_transform_split_params,
                                  .build_returns = &str_transform_array_returns};
constinit const NativeFunc kRev{.name = "rev",
                                .title = "Reverse",
                                .docs = "Reverse the string.",
                                .wrapper = &str_transform_rev_wrapper,
                                .build_params = &str_transform_self_params,
                                .build_returns = &str_info};
constinit const NativeFunc kNormalize{.name = "normalize",
                                      .title = "Normalize",
                                      .docs = "Normalizes the string to the given Unicode normal form.",
                                      .wrapper = &normalize_wrapper,
                                      .build_params = &normalize_params,
                                      .build_returns = &str_info};

} // namespace

// The records have internal linkage, so other source files reach them through these accessors. The
// references stay valid for the whole run of the program.
const NativeFunc& str_replace_native() { return kReplace; }
const NativeFunc& str_trim_native() { return kTrim; }
const NativeFunc& str_split_native() { return kSplit; }
const NativeFunc& str_rev_native() { return kRev; }
const NativeFunc& str_normalize_native() { return kNormalize; }

} // namespace glyve
