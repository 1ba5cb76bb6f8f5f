// The float type: `float(..)`, its constants and methods.

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/numbers.hpp"
#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

namespace {

// Exactly 4 or 8 bytes: a float's bit pattern.
template <std::size_t N>
class FixedBytesBody final : public BytesBody {
public:
    // The array is taken by reference but kept as the body's own member, so the caller's buffer
    // may go away afterwards.
    explicit FixedBytesBody(const std::array<uint8_t, N>& bytes) : bytes_(bytes) {}
    // The id depends on N, so a 4-byte body and an 8-byte body count as different kinds of body.
    TypeId128 kind_id() const noexcept override { return type_id_of<FixedBytesBody<N>>(); }
    // The span points into this body's own array, so it is good only as long as the body lives.
    std::span<const uint8_t> data() const noexcept override { return bytes_; }

private:
    std::array<uint8_t, N> bytes_;
};

// Splits the lowest N bytes of `bits` into an array, least significant byte first, and places each
// by byte order. For 1.0 as a double (0x3FF0000000000000) the last two steps give F0 and 3F:
// little-endian puts them at indices 6 and 7, big-endian at 1 and 0. With N = 4 the upper half of
// `bits` is ignored.
template <std::size_t N>
Bytes fixed_bytes(uint64_t bits, Endianness endian) {
    std::array<uint8_t, N> out{};
    for (std::size_t k = 0; k < N; ++k) {
        const auto b = static_cast<uint8_t>(bits >> (8 * k));
        out[endian == Endianness::Little ? k : N - 1 - k] = b;
    }
    return Bytes::from_body(IntrusivePtr<BytesBody>(make_counted<FixedBytesBody<N>>(out)));
}

// The inverse of `fixed_bytes`: walks from the most significant byte to the least, shifting each
// into the low end. The little-endian bytes 00 00 80 3F are read as 3F, 80, 00, 00 and give
// 0x3F800000, which is 1.0 in single precision. The input may have at most 8 bytes, as more would
// push the first ones out of the word; the caller checks the length.
uint64_t read_bits(std::span<const uint8_t> in, Endianness endian) {
    uint64_t u = 0;
    const std::size_t n = in.size();
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t b = endian == Endianness::Little ? in[n - 1 - k] : in[k];
        u = (u << 8) | b;
    }
    return u;
}

// Lowers just `a`, and just its ASCII letters, so `b` has to be passed in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char c = a[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[k]) return false;
    }
    return true;
}

} // namespace

// Turns text into a double in stages: minus signs are normalised, one sign is split off, the words
// for infinity and NaN are matched, and the rest goes to the number parser. Empty optional means
// the text is no float. Surrounding spaces are not trimmed, so " 1" is refused. A typographic
// minus before 1.5 gives the body "1.5" with `negative` set, and thus -1.5.
std::optional<double> parse_float_text(std::string_view given) {
    std::string text;
    text.reserve(given.size());
    for (std::size_t k = 0; k < given.size(); ++k) {
        // U+2212 takes three bytes in UTF-8, so the step of 2 plus the loop's own increment passes
        // over all of them. Near the end `substr` returns a shorter piece, which cannot match. The
        // replacement is made everywhere, so a typographic minus in an exponent works too.
        if (given.substr(k, 3) == "\u2212") {
            text += '-';
            k += 2;
        } else {
            text += given[k];
        }
    }
    std::string_view body = text;
    bool negative = false;
    // One sign is taken off here because `from_chars` accepts no leading plus. In "--1" the second
    // sign stays in the body and is refused by the check of the first character.
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Catches both the empty text and a lone sign, and must come before `body[0]` is read again
    // below.
    if (body.empty()) return std::nullopt;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    }
    // Only digits, one point, and an exponent reach the parser: no second
    // sign, no words, no "nan(..)".
    const char first = body[0];
    // A lone "." passes this check, but the parser finds no digit in it and the test of `end`
    // refuses it. ".5" is accepted.
    if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
    double out = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out, std::chars_format::general);
    // Tested before the range error, so trailing text is refused even when the number before it is
    // out of range: "1e999x" is no float. When nothing matches, `end` stays at the start of the
    // non-empty body and this test catches that as well.
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // The nearest double: infinity for a huge exponent, zero for a tiny
        // one, told apart by the exponent's sign.
        const std::size_t e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        out = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // The sign goes on last, so "-0" keeps its sign bit and gives -0.0.
    return negative ? -out : out;
}

namespace {

Diagnostics float_at(Span span, std::string_view message) { return hinted_error_at(span, hinted_from_message(message)); }

// The kinds `float_construct_wrapper` converts. The list serves both the parameter's description
// and the wrapper's cast error, so it has to stay in step with the cases of that switch.
CastInfo float_value_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Float), CastInfo::of_kind(ValueKind::Bool),
                            CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Decimal),
                            CastInfo::of_kind(ValueKind::Ratio), CastInfo::of_kind(ValueKind::Str)});
}
// Describes the two accepted names for parameter lists. The argument itself is read by
// `args_named_endian`, so a new name would be needed in both places.
CastInfo float_endian_info() {
    return cast_info_union({CastInfo::of_value(Value(Str("big")), "Big-endian byte order."),
                            CastInfo::of_value(Value(Str("little")), "Little-endian byte order.")});
}

// The decimal's value by exact integer steps: the whole part, the
// fraction as remainder over 10^s, then rounded to s places (halves away
// from zero); the sign last.
double decimal_as_float(const Decimal& d) {
    // The mantissa is used as a magnitude; the sign comes from `is_negative` at the end.
    const unsigned __int128 m = d.mantissa();
    const uint32_t s = d.scale();
    double v;
    if (s == 0) {
        v = static_cast<double>(m);
    } else {
        // An unsigned 128-bit integer can hold 10^s up to s = 38.
        unsigned __int128 p = 1;
        for (uint32_t k = 0; k < s; ++k) p *= 10;
        // For 12.50 the mantissa is 1250 and the scale 2, so p = 100, q = 12 and r = 50. The
        // fraction 0.5 gives 12.5, and rounding 1250 and dividing by 100 leaves 12.5.
        const unsigned __int128 q = m / p;
        const unsigned __int128 r = m % p;
        const double fraction = static_cast<double>(r) / static_cast<double>(p);
        // A whole value such as 1.00 (q = 1, r = 0) skips the scaling below, which could only add
        // rounding error.
        if (fraction == 0.0) {
            v = static_cast<double>(q);
        } else {
            v = static_cast<double>(q) + fraction;
            const double scale = std::pow(10.0, static_cast<double>(s));
            v = std::round(v * scale) / scale;
        }
    }
    return d.is_negative() ? -v : v;
}

// Converts by the value's kind, with everything that is not a boolean or a number going through
// the string path. Superfluous arguments are looked for after the conversion, so a bad value is
// reported first.
SourceResult<Value> float_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<Value> given = TRY(args_expect_spanned<Value>(args, "value"));
    Value& v = given.value;
    double out;
    switch (v.kind()) {
    case ValueKind::Bool: out = v.as_bool() ? 1.0 : 0.0; break;
    // Integers past 2^53 may have no exact double and are rounded to a neighbour: 9007199254740993
    // becomes 9007199254740992.
    case ValueKind::Int: out = static_cast<double>(v.as_int()); break;
    case ValueKind::Float: out = v.as_float(); break;
    case ValueKind::Ratio: out = v.ratio().get(); break;
    case ValueKind::Decimal: out = decimal_as_float(v.decimal()); break;
    default: {
        // Asked before `str_from_value` takes the value by move, because the error needs the value
        // intact. The error names the whole list of accepted kinds, not just strings.
        if (!Cast<Str>::castable(v)) return err(hinted_error_at(given.span, cast_info_error(float_value_info(), v)));
        HintedResult<Str> s = str_from_value(std::move(v));
        if (!s) return err(hinted_error_at(given.span, std::move(s).error()));
        const std::optional<double> parsed = parse_float_text(s->view());
        // The message quotes the string as given; the parser replaced minus signs in its own copy.
        if (!parsed) return err(float_at(given.span, "invalid float: " + s->to_string()));
        out = *parsed;
        break;
    }
    }
    TRY(args_finish(args));
    return Value::float64(out);
}

// The check reads `self` as a float argument first, then refuses leftover arguments.
SourceResult<Value> is_nan_wrapper(Engine&, Tracked<Context>, Args& args) {
    const double x = TRY(args_take_float(args, "self"));
    TRY(args_finish(args));
    return Value::boolean(std::isnan(x));
}

// True for both positive and negative infinity, false for NaN.
SourceResult<Value> is_infinite_wrapper(Engine&, Tracked<Context>, Args& args) {
    const double x = TRY(args_take_float(args, "self"));
    TRY(args_finish(args));
    return Value::boolean(std::isinf(x));
}

// Goes by the sign bit, so zeros have a sign too: 0.0 gives 1.0 and -0.0 gives -1.0.
SourceResult<Value> float_signum_wrapper(Engine&, Tracked<Context>, Args& args) {
    const double x = TRY(args_take_float(args, "self"));
    TRY(args_finish(args));
    // NaN has to be handled first, since it also carries a sign bit and would otherwise give 1 or
    // -1. The result is one fixed quiet NaN, whatever the sign and payload of the input.
    if (std::isnan(x)) return Value::float64(std::bit_cast<double>(uint64_t{0x7FF8000000000000}));
    return Value::float64(std::signbit(x) ? -1.0 : 1.0);
}

// Picks double or single precision by the number of bytes alone; there is no size argument. A
// wrong length, including no bytes at all, is reported at the call and not at the argument.
SourceResult<Value> float_from_bytes_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    std::optional<Bytes> bytes = TRY(args_eat_bytes(args));
    if (!bytes) return err(args_missing_error(args, "bytes"));
    const Endianness endian = TRY(args_named_endian(args)).value_or(Endianness::Little);
    TRY(args_finish(args));
    const std::span<const uint8_t> in = bytes->data();
    if (in.size() == 8) return Value::float64(std::bit_cast<double>(read_bits(in, endian)));
    if (in.size() == 4) {
        // For 4 bytes the upper half of the word is zero, so the narrowing loses nothing, and
        // every finite float widens exactly to a double.
        return Value::float64(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(read_bits(in, endian)))));
    }
    return err(float_at(call_span, "bytes must have a length of 4 or 8"));
}

// A double made single precision: one outside the float range becomes
// infinity first, so the conversion is always defined.
float to_single(double x) {
    // 1e39 lies past the largest float, about 3.4e38, and gives infinity, -1e39 the negative one.
    // NaN and the infinities skip this branch and go straight to the cast.
    if (std::isfinite(x) && std::fabs(x) > static_cast<double>(std::numeric_limits<float>::max())) {
        return x < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(x);
}

// The opposite of `float_from_bytes_wrapper`. With size 8 the bit pattern is kept whole; with size
// 4 the value is first rounded to single precision, so reading the bytes back may give a slightly
// different number. The size is checked after the arguments are finished, so an unexpected
// argument is reported before a bad size.
SourceResult<Value> float_to_bytes_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const double x = TRY(args_take_float(args, "self"));
    const Endianness endian = TRY(args_named_endian(args)).value_or(Endianness::Little);
    const uint32_t size = TRY(args_named<uint32_t>(args, "size")).value_or(8);
    TRY(args_finish(args));
    if (size == 8) return Value(fixed_bytes<8>(std::bit_cast<uint64_t>(x), endian));
    // 1.0 has the single precision pattern 0x3F800000, so the default order writes 00 00 80 3F.
    if (size == 4) return Value(fixed_bytes<4>(std::bit_cast<uint32_t>(to_single(x)), endian));
    return err(float_at(call_span, "size must be either 4 or 8"));
}

// The parameter lists below describe what the wrappers read by hand, so names, order and kinds
// must be changed on both sides together.
ParamInfo float_self_param() { return param_positional("self", "", float_info()); }
std::vector<ParamInfo> float_self_params() { return {float_self_param()}; }
std::vector<ParamInfo> float_construct_params() {
    return {param_positional("value", "The value that should be converted to a float.", float_value_info())};
}
// The default given here is descriptive: the wrapper applies its own
// `value_or(Endianness::Little)`, and the two must agree.
std::vector<ParamInfo> float_from_bytes_params() {
    return {param_positional("bytes", "The bytes that should be converted to a float.", bytes_info()),
            param_named("endian", "The endianness of the conversion.", float_endian_info(),
                        [] { return Value(Str("little")); })};
}
// As above, the defaults "little" and 8 repeat the fallbacks in `float_to_bytes_wrapper`.
std::vector<ParamInfo> float_to_bytes_params() {
    return {float_self_param(),
            param_named("endian", "The endianness of the conversion.", float_endian_info(),
                        [] { return Value(Str("little")); }),
            param_named("size", "The size of the resulting bytes.", int_info(), [] { return Value::integer(8); })};
}

// The descriptors are constant-initialised, so they are ready before any dynamic initialisation
// runs. Parameters and return types are given as functions because their lists are built at run
// time.
constinit const NativeFunc kFloatConstruct{.name = "float",
                                      .title = "Construct",
                                      .docs = "Converts a value to a float.",
                                      .wrapper = &float_construct_wrapper,
                                      .build_params = &float_construct_params,
                                      .build_returns = &float_info};
constinit const NativeFunc kIsNan{.name = "is-nan",
                                  .title = "Is Nan",
                                  .docs = "Checks if a float is not a number.",
                                  .wrapper = &is_nan_wrapper,
                                  .build_params = &float_self_params,
                                  .build_returns = &bool_info};
constinit const NativeFunc kIsInfinite{.name = "is-infinite",
                                       .title = "Is Infinite",
                                       .docs = "Checks if a float is infinite.",
                                       .wrapper = &is_infinite_wrapper,
                                       .build_params = &float_self_params,
                                       .build_returns = &bool_info};
constinit const NativeFunc kFloatSignum{.name = "signum",
                                   .title = "Signum",
                                   .docs = "Calculates the sign of a floating point number.",
                                   .wrapper = &float_signum_wrapper,
                                   .build_params = &float_self_params,
                                   .build_returns = &float_info};
// The one method without a `self` parameter: it makes a float instead of asking one.
constinit const NativeFunc kFloatFromBytes{.name = "from-bytes",
                                      .title = "From Bytes",
                                      .docs = "Interprets bytes as a float.",
                                      .wrapper = &float_from_bytes_wrapper,
                                      .build_params = &float_from_bytes_params,
                                      .build_returns = &float_info};
constinit const NativeFunc kFloatToBytes{.name = "to-bytes",
                                    .title = "To Bytes",
                                    .docs = "Converts a float to bytes.",
                                    .wrapper = &float_to_bytes_wrapper,
                                    .build_params = &float_to_bytes_params,
                                    .build_returns = &bytes_info};

} // namespace

// The descriptor has static storage, so the reference stays good for the whole run.
const NativeFunc& float_constructor() { return kFloatConstruct; }

// Fills the type's scope with its constants and methods. The constructor is not among them; it is
// handed out by `float_constructor`.
void float_type_scope(Scope& scope) {
    scope_define(scope, "inf", Value::float64(std::numeric_limits<double>::infinity()));
    // The same bit pattern that `signum` returns for NaN.
    scope_define(scope, "nan", Value::float64(std::bit_cast<double>(uint64_t{0x7FF8000000000000})));
    // Scopes are hashed binding by binding in order, so reordering this list changes the scope's
    // hash.
    for (const NativeFunc* f : {&kIsNan, &kIsInfinite, &kFloatSignum, &kFloatFromBytes, &kFloatToBytes}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
