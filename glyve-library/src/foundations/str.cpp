/*
 * Implements the string type's constructor and its basic methods: length, first and last cluster,
 * indexing, slicing, splitting into clusters or codepoints, and conversion to and from code
 * points. Offsets are byte offsets into UTF-8 text, and a negative one counts from the back. The
 * wrappers take their arguments from Args, call args_finish after the last read, and leave early
 * through TRY when a step fails. Indexing and slicing share `resolve`, so both follow the same
 * bounds rule, and slicing uses str_locate_index for each end. Static NativeFunc records tie a
 * wrapper to its description, and str_type_scope binds the methods by name.
 */
#include "glyve-library/src/foundations/str.hpp"

#include <cstdio>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/number_display.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// The index is printed as the caller wrote it, not resolved: index -9 on a 5-byte string reads
// "index: -9, len: 5".
Str str_index_error(int64_t index, std::size_t len) {
    return Str("string index out of bounds (index: " + std::to_string(index) + ", len: " + std::to_string(len) + ")");
}

// Used by `at`, the method here that takes a default for a bad index, so the message also mentions
// that none was given.
Str str_index_default_error(int64_t index, std::size_t len) {
    return Str("no default value was specified and string index out of bounds (index: " + std::to_string(index) +
               ", len: " + std::to_string(len) + ")");
}

Str str_char_boundary_error(int64_t index) {
    return Str("string index " + std::to_string(index) + " is not a character boundary");
}

namespace {

// Steps 1 to 3 of the index rules: the resolved index, or none when out of
// bounds. Lengths are far below 2^63, so len + i cannot overflow.
std::optional<std::size_t> resolve(std::size_t len, int64_t index) {
    // An index equal to the length is accepted, because it is a valid end of a slice. For length
    // 5, index 5 gives 5 and -5 gives 0, while 6 and -6 give none. The length is made signed
    // first, since adding a negative index to an unsigned one would wrap instead of going below
    // zero.
    const auto n = static_cast<int64_t>(len);
    const int64_t r = index >= 0 ? index : n + index;
    if (r < 0 || r > n) return std::nullopt;
    return static_cast<std::size_t>(r);
}

} // namespace

// Returns either an offset or an error text, so callers test `index` before they use it. Bounds
// are checked first, which means the boundary test only sees offsets from 0 to the length. In a
// string holding just "é" (two bytes), index 2 is found, index 1 is a boundary error and index 3
// is out of bounds.
StrIndex str_locate_index(std::string_view text, int64_t index) {
    const std::optional<std::size_t> r = resolve(text.size(), index);
    if (!r) return StrIndex{std::nullopt, str_index_error(index, text.size())};
    if (!is_char_boundary(text, *r)) return StrIndex{std::nullopt, str_char_boundary_error(index)};
    return StrIndex{*r, Str()};
}

namespace {

Diagnostics str_message_at(Span span, Str message) { return hinted_error_at(span, hinted_from_message(std::move(message))); }

// An integer, or none (which counts as absent).
struct OptionInt {
    // Empty when the caller passed `none`. This is separate from the outer optional that args_eat
    // returns when no argument was given; str_slice_wrapper folds the two into one.
    std::optional<int64_t> value;
};

} // namespace

// Lets args_eat<OptionInt> read a positional argument that may be an integer or `none`. The same
// `info` feeds the cast error and the description of `end`, so the two agree.
template <>
struct Cast<OptionInt> {
    static CastInfo info() {
        return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None));
    }
    static HintedResult<OptionInt> from_value(Value v) {
        if (v.is(ValueKind::None)) return OptionInt{};
        if (v.is(ValueKind::Int)) return OptionInt{v.as_int()};
        return err(cast_info_error(info(), v));
    }
};

namespace {

// The range is half-open and needs start <= end <= text.size(). The subtraction is unsigned: with
// start past end it would wrap to a huge count, and substr would then return the whole rest of the
// string instead of nothing.
Value str_slice_value(std::string_view text, std::size_t start, std::size_t end) {
    return Value(text.substr(start, end - start));
}

// Counts bytes, not characters: "é" stored as one code point gives 2.
SourceResult<Value> str_len_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str self = TRY(args_expect_str(args, "self"));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(self.size()));
}

enum class StrEnd : uint8_t { First, Last };

// Shared body of `first` and `last`. The default is used only for an empty string and has to be a
// string itself, which is why both methods can declare a string as their return type.
SourceResult<Value> str_first_or_last(Args& args, StrEnd which) {
    const Span call_span = args.span;
    Str self = TRY(args_expect_str(args, "self"));
    std::optional<Str> fallback = TRY(args_named<Str>(args, "default"));
    TRY(args_finish(args));
    const std::string_view text = self.view();
    // Handled before any segmentation, since an empty string has no cluster to locate. Past this
    // point the text holds at least one byte.
    if (text.empty()) {
        if (fallback) return Value(std::move(*fallback));
        return err(str_message_at(call_span, Str("string is empty")));
    }
    if (which == StrEnd::First) return str_slice_value(text, 0, grapheme_end(text, 0));
    return str_slice_value(text, grapheme_last_start(text), text.size());
}

SourceResult<Value> str_first_wrapper(Engine&, Tracked<Context>, Args& args) { return str_first_or_last(args, StrEnd::First); }
SourceResult<Value> str_last_wrapper(Engine&, Tracked<Context>, Args& args) { return str_first_or_last(args, StrEnd::Last); }

// Has three outcomes: the cluster starting at the index, the default, or an error. Unlike `first`
// and `last`, the default may be a value of any kind.
SourceResult<Value> str_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Str self = TRY(args_expect_str(args, "self"));
    std::optional<int64_t> index = TRY(args_eat_int(args));
    if (!index) return err(args_missing_error(args, "index"));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    TRY(args_finish(args));
    const std::string_view text = self.view();
    const std::optional<std::size_t> r = resolve(text.size(), *index);
    // This test comes before the default is considered, so an index inside a character is an error
    // even when a default was given. The default covers only positions where no cluster can start.
    if (r && !is_char_boundary(text, *r)) return err(str_message_at(call_span, str_char_boundary_error(*index)));
    // An index equal to the length resolves but has nothing after it, so it is treated as out of
    // bounds here. For "abc", index 3 falls through to the default or the error, although `slice`
    // accepts 3 as a start or an end.
    if (r && *r < text.size()) {
        // Segmented over the suffix: the cluster that starts at the index.
        const std::string_view rest = text.substr(*r);
        return str_slice_value(rest, 0, grapheme_end(rest, 0));
    }
    if (fallback) return std::move(*fallback);
    return err(str_message_at(call_span, str_index_default_error(*index, text.size())));
}

// Both ends go through str_locate_index, so either can fail on bounds or on a character boundary.
// The start is checked first, and its error is the one reported when both are bad.
SourceResult<Value> str_slice_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    Str self = TRY(args_expect_str(args, "self"));
    std::optional<int64_t> start = TRY(args_eat_int(args));
    if (!start) return err(args_missing_error(args, "start"));
    std::optional<OptionInt> end = TRY(args_eat<OptionInt>(args));
    std::optional<int64_t> count = TRY(args_named_i64(args, "count"));
    TRY(args_finish(args));
    // A missing `end` and an explicit `none` become the same empty value here. So passing `none`
    // together with `count` is not a conflict, and without `count` it means the slice runs to the
    // end of the string.
    const std::optional<int64_t> end_index = end ? end->value : std::nullopt;
    if (end_index && count) return err(str_message_at(call_span, Str("`end` and `count` are mutually exclusive")));
    const std::string_view text = self.view();
    StrIndex from = str_locate_index(text, *start);
    if (!from.index) return err(str_message_at(call_span, std::move(from.error)));
    int64_t to_index = static_cast<int64_t>(text.size());
    // The count is added to the resolved start, not to the index as written. For "hello" with
    // start -3 and count 3, the start resolves to 2 and the end becomes 5, giving "llo"; adding to
    // -3 would give 0 and an empty slice.
    if (end_index) {
        to_index = *end_index;
    } else if (count) {
        // Wrapping sum, as unsigned: a sum past the signed range reads as
        // negative and is then counted from the back like any other.
        to_index = static_cast<int64_t>(static_cast<uint64_t>(*from.index) + static_cast<uint64_t>(*count));
    }
    StrIndex to = str_locate_index(text, to_index);
    if (!to.index) return err(str_message_at(call_span, std::move(to.error)));
    // An end before the start gives an empty string, not an error: "hello" from 3 to 1 becomes the
    // range 3 to 3. The max also upholds the start <= end rule of str_slice_value.
    return str_slice_value(text, *from.index, std::max(*from.index, *to.index));
}

// Clusters can span several code points: "e" followed by a combining acute accent is one 3-byte
// element here, but two elements from codepoints_wrapper. Walking forward keeps the array in text
// order.
SourceResult<Value> clusters_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str self = TRY(args_expect_str(args, "self"));
    TRY(args_finish(args));
    const std::string_view text = self.view();
    Array out;
    for_each_grapheme(text, GraphemeOrder::Forward,
                      [&](std::size_t start, std::size_t end) { out.push_back(str_slice_value(text, start, end)); });
    return Value::from_array(std::move(out));
}

SourceResult<Value> codepoints_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str self = TRY(args_expect_str(args, "self"));
    TRY(args_finish(args));
    const std::string_view text = self.view();
    Array out;
    // A code point takes at most four bytes in UTF-8, so the length divided by four, rounded up,
    // is the fewest elements possible. Ten bytes reserve 2 + 1 = 3; text with shorter sequences
    // grows the array further.
    out.reserve(text.size() / 4 + (text.size() % 4 != 0 ? 1 : 0));
    std::size_t pos = 0;
    while (pos < text.size()) {
        // decode_utf8 advances `pos` past one code point, so the old position is kept to cut out
        // its bytes. The decoded value itself is not needed. An empty string never enters the loop
        // and gives an empty array.
        const std::size_t start = pos;
        decode_utf8(text, pos);
        out.push_back(str_slice_value(text, start, pos));
    }
    return Value::from_array(std::move(out));
}

SourceResult<Value> to_unicode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const char32_t c = TRY(args_expect<char32_t>(args, "character"));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(c));
}

SourceResult<Value> from_unicode_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const uint32_t value = TRY(args_expect_u32(args, "value"));
    TRY(args_finish(args));
    // Unicode ends at 0x10ffff, and 0xd800 to 0xdfff are surrogates, which UTF-8 cannot encode.
    // Both checks must come before encode_utf8.
    if (value >= 0x110000 || (value >= 0xd800 && value <= 0xdfff)) {
        // The longest text is "0xffffffff" plus 25 characters of message and the terminator, 36
        // bytes in all, so nothing is cut off.
        char text[48];
        std::snprintf(text, sizeof text, "%#x is not a valid codepoint", static_cast<unsigned>(value));
        return err(str_message_at(call_span, Str(text)));
    }
    // Four bytes hold the longest UTF-8 sequence. The buffer is not terminated, so the view is
    // built with the returned length.
    char buf[4];
    const std::size_t n = encode_utf8(static_cast<char32_t>(value), buf);
    return Value(std::string_view(buf, n));
}

ParamInfo str_self_param() { return param_positional("self", "", str_info()); }
CastInfo str_int_returns() { return CastInfo::of_kind(ValueKind::Int); }
CastInfo str_any_returns() { return CastInfo::any(); }
CastInfo str_array_returns() { return CastInfo::of_kind(ValueKind::Array); }

std::vector<ParamInfo> str_self_params() { return {str_self_param()}; }
std::vector<ParamInfo> first_last_params() {
    return {str_self_param(),
            param_named("default", "A default value to return if the string is empty.", str_info())};
}
std::vector<ParamInfo> str_at_params() {
    return {str_self_param(), param_positional("index", "The byte index. If negative, indexes from the back.",
                                           CastInfo::of_kind(ValueKind::Int)),
            param_named("default", "A default value to return if the index is out of bounds.", CastInfo::any())};
}
std::vector<ParamInfo> str_slice_params() {
    ParamInfo end = param_positional("end", "The end byte index (exclusive). If omitted, the whole slice until the "
                                            "end of the string is extracted. If negative, indexes from the back.",
                                     Cast<OptionInt>::info());
    // The wrapper accepts a call without `end`, so the description has to mark it optional too.
    // Its default of `none` is the value that the OptionInt cast reads as absent.
    end.required = false;
    end.default_value = [] { return Value::none(); };
    return {str_self_param(),
            param_positional("start", "The start byte index (inclusive). If negative, indexes from the back.",
                             CastInfo::of_kind(ValueKind::Int)),
            std::move(end),
            param_named("count", "The number of bytes to extract. This is equivalent to passing `start + count` as "
                                 "the `end` position. Mutually exclusive with `end`.",
                        CastInfo::of_kind(ValueKind::Int))};
}
std::vector<ParamInfo> to_unicode_params() {
    return {param_positional("character", "The character that should be converted.", str_info())};
}
std::vector<ParamInfo> from_unicode_params() {
    return {param_positional("value", "The code point that should be converted.", CastInfo::of_kind(ValueKind::Int))};
}

// With constinit the record is initialised at compile time and is ready before any dynamic
// initialiser runs. The parameter list is a vector, which cannot be stored that way, so the record
// holds a function that builds it. The records below follow the same pattern.
constinit const NativeFunc kStrLen{.name = "len",
                                .title = "Length",
                                .docs = "The length of the string in UTF-8 encoded bytes.",
                                .wrapper = &str_len_wrapper,
                                .build_params = &str_self_params,
                                .build_returns = &str_int_returns};
constinit const NativeFunc kStrFirst{.name = "first",
                                  .title = "First",
                                  .docs = "Extracts the first grapheme cluster of the string.",
                                  .wrapper = &str_first_wrapper,
                                  .build_params = &first_last_params,
                                  .build_returns = &str_info};
constinit const NativeFunc kStrLast{.name = "last",
                                 .title = "Last",
                                 .docs = "Extracts the last grapheme cluster of the string.",
                                 .wrapper = &str_last_wrapper,
                                 .build_params = &first_last_params,
                                 .build_returns = &str_info};
// The return type is declared as any value because the default is handed back unchanged, whatever
// its kind.
constinit const NativeFunc kStrAt{.name = "at",
                               .title = "At",
                               .docs = "Extracts the first grapheme cluster after the specified index. Returns the "
                                       "default value if the index is out of bounds or fails with an error if no "
                                       "default value was specified.",
                               .wrapper = &str_at_wrapper,
                               .build_params = &str_at_params,
                               .build_returns = &str_any_returns};
constinit const NativeFunc kStrSlice{.name = "slice",
                                  .title = "Slice",
                                  .docs = "Extracts a substring of the string. Fails with an error if the start or "
                                          "end index is out of bounds.",
                                  .wrapper = &str_slice_wrapper,
                                  .build_params = &str_slice_params,
                                  .build_returns = &str_info};
constinit const NativeFunc kClusters{.name = "clusters",
                                     .title = "Clusters",
                                     .docs = "Returns the grapheme clusters of the string as an array of substrings.",
                                     .wrapper = &clusters_wrapper,
                                     .build_params = &str_self_params,
                                     .build_returns = &str_array_returns};
constinit const NativeFunc kCodepoints{.name = "codepoints",
                                       .title = "Codepoints",
                                       .docs = "Returns the Unicode codepoints of the string as an array of "
                                               "substrings.",
                                       .wrapper = &codepoints_wrapper,
                                       .build_params = &str_self_params,
                                       .build_returns = &str_array_returns};
constinit const NativeFunc kToUnicode{.name = "to-unicode",
                                      .title = "To Unicode",
                                      .docs = "Converts a character into its corresponding code point.",
                                      .wrapper = &to_unicode_wrapper,
                                      .build_params = &to_unicode_params,
                                      .build_returns = &str_int_returns};
constinit const NativeFunc kFromUnicode{.name = "from-unicode",
                                        .title = "From Unicode",
                                        .docs = "Converts a unicode code point into its corresponding string.",
                                        .wrapper = &from_unicode_wrapper,
                                        .build_params = &from_unicode_params,
                                        .build_returns = &str_info};

// What `str` converts, in the order its cast error names them.
CastInfo construct_info() {
    // Serves both the cast error and the parameter description, so a change to the list shows up
    // in both.
    return cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Float),
                            CastInfo::of_kind(ValueKind::Decimal), CastInfo::of_kind(ValueKind::Version),
                            CastInfo::of_kind(ValueKind::Bytes), CastInfo::of_kind(ValueKind::Label),
                            CastInfo::of_kind(ValueKind::Type), CastInfo::of_kind(ValueKind::Str)});
}

// Works in two stages: non-integers are turned into text first, then integers are formatted once
// the base is known. An empty `converted` after the switch therefore means the value is an
// integer.
SourceResult<Value> str_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    // The span of the argument is kept with it, so a conversion error points at the value and not
    // at the whole call.
    Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    // Everything but an integer becomes its text at once.
    std::optional<Str> converted;
    switch (value.value.kind()) {
    case ValueKind::Int: break;
    case ValueKind::Float: converted = format_float(value.value.as_float()); break;
    case ValueKind::Decimal: converted = Str(value.value.decimal().plain_text()); break;
    case ValueKind::Version: converted = Str(version_display(value.value.version())); break;
    case ValueKind::Bytes: {
        Result<Str, Utf8Error> text = str_from_bytes_utf8(value.value.bytes());
        if (!text) return err(str_message_at(value.span, Str("bytes are not valid UTF-8")));
        converted = std::move(text).value();
        break;
    }
    case ValueKind::Label: converted = Str(value.value.label().resolve().view()); break;
    case ValueKind::Type: converted = Str(value.value.type().long_name); break;
    case ValueKind::Str:
    case ValueKind::Symbol: converted = *str_from_value(std::move(value.value)); break;
    default: return err(hinted_error_at(value.span, cast_info_error(construct_info(), value.value)));
    }
    // Read after the conversion, so an unsupported value is reported ahead of any problem with the
    // base.
    std::optional<Spanned<int64_t>> base = TRY(args_named_base(args));
    TRY(args_finish(args));
    if (converted) {
        // Even base 10 is refused for non-integers, because the test is whether a base was given
        // and not what it is.
        if (base) return err(str_message_at(base->span, Str("base is only supported for integers")));
        return Value(std::move(*converted));
    }
    // Still intact here: the only branch that moves the value out fills `converted`, and that case
    // has already returned.
    const int64_t n = value.value.as_int();
    if (!base) return Value(format_int_with_base(n, 10));
    if (base->value < 2 || base->value > 36) {
        HintedString message = hinted_from_message("base must be between 2 and 36");
        // Base 1 gets an extra hint, but only for positive numbers: for 3 it suggests repeating
        // "1" three times. Zero and negative numbers get the range message alone.
        if (base->value == 1 && n >= 1) {
            message.push_back(Str("generate a unary representation with `\"1\" * " + std::to_string(n) + "`"));
        }
        return err(hinted_error_at(base->span, std::move(message)));
    }
    // The range check above makes the narrowing to an unsigned type lossless.
    return Value(format_int_with_base(n, static_cast<uint32_t>(base->value)));
}

std::vector<ParamInfo> str_construct_params() {
    // The default of 10 shown here only describes the parameter. The wrapper applies its own 10
    // when no base is given, so the two must be changed together.
    return {param_positional("value", "The value that should be converted to a string.", construct_info()),
            param_named("base", "The base (radix) to display integers in, between 2 and 36.",
                        CastInfo::of_kind(ValueKind::Int), [] { return Value::integer(10); })};
}

constinit const NativeFunc kStrConstruct{.name = "str",
                                      .title = "Construct",
                                      .docs = "Converts a value to a string.",
                                      .wrapper = &str_construct_wrapper,
                                      .build_params = &str_construct_params,
                                      .build_returns = &str_info};

} // namespace

// The record is local to this source file, so other code reaches it through this function. It has
// static storage, so the reference stays valid for the whole run.
const NativeFunc& str_constructor() { return kStrConstruct; }

void str_type_scope(Scope& scope) {
    // A method is bound here only if its record is in this array, so a new one has to be added as
    // well as defined. The entries written as calls get their records from functions defined
    // elsewhere. The constructor is left out and is reached through str_constructor.
    const NativeFunc* methods[] = {
        &kStrLen,          &kStrFirst,
        &kStrLast,         &kStrAt,
        &kStrSlice,        &kClusters,
        &kCodepoints,   &kToUnicode,
        &kFromUnicode,  &str_normalize_native(),
        &str_contains_native(), &str_starts_with_native(),
        &str_ends_with_native(), &str_find_native(),
        &str_position_native(), &str_match_native(),
        &str_matches_native(),  &str_replace_native(),
        &str_trim_native(),     &str_split_native(),
        &str_rev_native(),
    };
    // The name comes from the record itself, so the name a script uses and the one in the
    // description cannot differ.
    for (const NativeFunc* f : methods) scope_define(scope, f->name, Value(Func::native(*f)));
}

} // namespace glyve
