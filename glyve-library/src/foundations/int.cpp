// The integer type: `int(..)`, its constants and methods, the byte order
// parameter and the byte bodies shared with floats.

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/numbers.hpp"
#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

namespace {

// Up to 8 bytes held in the body itself; larger sizes in one zeroed block.
class SmallBytesBody final : public BytesBody {
public:
    // Sizes up to 8 are copied into the object, 9 or more into one heap block. bytes_small turns
    // empty input away before it gets here.
    explicit SmallBytesBody(std::span<const uint8_t> bytes) : size_(bytes.size()) {
        if (size_ <= inline_.size()) {
            std::memcpy(inline_.data(), bytes.data(), size_);
        } else {
            heap_ = std::make_unique<uint8_t[]>(size_);
            std::memcpy(heap_.get(), bytes.data(), size_);
        }
    }
    // Needs no fill: inline_ starts zeroed by its initialiser and make_unique value-initialises
    // the array.
    explicit SmallBytesBody(std::size_t zeroed) : size_(zeroed) {
        if (size_ > inline_.size()) heap_ = std::make_unique<uint8_t[]>(size_);
    }
    TypeId128 kind_id() const noexcept override { return type_id_of<SmallBytesBody>(); }
    std::span<const uint8_t> data() const noexcept override {
        return {heap_ ? heap_.get() : inline_.data(), size_};
    }
    uint8_t* mut_data() noexcept { return heap_ ? heap_.get() : inline_.data(); }

private:
    std::array<uint8_t, 8> inline_{};
    std::unique_ptr<uint8_t[]> heap_;
    std::size_t size_;
};

} // namespace

// Takes input of any length. Empty input becomes a default Bytes with no body allocated.
Bytes bytes_small(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return Bytes();
    return Bytes::from_body(IntrusivePtr<BytesBody>(make_counted<SmallBytesBody>(bytes)));
}

Bytes bytes_zeroed(std::size_t size) {
    if (size == 0) return Bytes();
    return Bytes::from_body(IntrusivePtr<BytesBody>(make_counted<SmallBytesBody>(size)));
}

namespace {

// A type of its own for the endian argument, so that Cast can be specialised for it here;
// args_named_endian unwraps it for callers.
struct EndianArg {
    Endianness value;
};

CastInfo int_endian_info() {
    return cast_info_union(
        {CastInfo::of_value(Value(Str("big")), "Big-endian byte order: The highest-value byte is at the beginning of "
                                               "the bytes."),
         CastInfo::of_value(Value(Str("little")), "Little-endian byte order: The lowest-value byte is at the "
                                                  "beginning of the bytes.")});
}

} // namespace

// Has to be declared before args_named_endian, which asks for an EndianArg and would otherwise use
// the primary template. Only the exact strings big and little pass; Big or a non-string gets an
// error built from the accepted values.
template <>
struct Cast<EndianArg> {
    static CastInfo info() { return int_endian_info(); }
    static HintedResult<EndianArg> from_value(Value v) {
        if (v.is(ValueKind::Str)) {
            if (v.str().view() == "big") return EndianArg{Endianness::Big};
            if (v.str().view() == "little") return EndianArg{Endianness::Little};
        }
        return err(cast_info_error(info(), v));
    }
};

// Gives an empty optional when the argument is absent, so that a caller picks its default with
// value_or; the two byte wrappers below pick Little.
SourceResult<std::optional<Endianness>> args_named_endian(Args& args) {
    std::optional<EndianArg> e = TRY(args_named<EndianArg>(args, "endian"));
    if (!e) return std::optional<Endianness>();
    return std::optional<Endianness>(e->value);
}

namespace {

// Letters count from 10 in either case, so f and F are both 15. Any other character gives 99,
// which is above the largest base, 36, and so fails the digit test in accumulate.
int digit_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Accumulates digits into an unsigned magnitude up to `limit`. Where the
// next step would overflow, the character decides: a non-digit is an
// invalid digit, a digit an overflow.
Result<uint64_t, IntParseError> accumulate(std::string_view digits, uint32_t base, uint64_t limit) noexcept {
    // m stays at or below limit after every step. With limit 9223372036854775807 and
    // 922337203685477580 read so far, the multiplication gives 9223372036854775800; a further 7
    // just fits and an 8 is PosOverflow.
    uint64_t m = 0;
    for (char c : digits) {
        const int d = digit_value(c);
        const bool is_digit = d < static_cast<int>(base);
        uint64_t next;
        if (__builtin_mul_overflow(m, uint64_t{base}, &next) || next > limit) {
            return err(is_digit ? IntParseError::PosOverflow : IntParseError::InvalidDigit);
        }
        // Has to come before the addition, or the 99 that stands for a non-digit would be added as
        // a digit.
        if (!is_digit) return err(IntParseError::InvalidDigit);
        if (__builtin_add_overflow(next, static_cast<uint64_t>(d), &next) || next > limit) {
            return err(IntParseError::PosOverflow);
        }
        m = next;
    }
    return m;
}

} // namespace

// Reads an optional sign and then digits up to the end of the text; spaces and separators are
// invalid digits. The base has to lie between 2 and 36, which int_construct_wrapper checks before
// the call. accumulate returns 0 for no digits, so both paths reject empty text first.
Result<int64_t, IntParseError> parse_int(std::string_view text, uint32_t base) noexcept {
    std::string_view rest;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        rest = text.substr(1);
    } else if (text.starts_with("\u2212")) {
        negative = true;
        rest = text.substr(3);
    }
    if (negative) {
        if (rest.empty()) return err(IntParseError::Empty);
        // A sign alone is an invalid digit, not an empty string. Past this point one plus is
        // dropped, so -+5 reads as -5.
        if (rest == "+" || rest == "-") return err(IntParseError::InvalidDigit);
        if (rest[0] == '+') rest.remove_prefix(1);
        Result<uint64_t, IntParseError> m = accumulate(rest, base, UINT64_MAX);
        if (!m) return err(m.error());
        // The magnitude may be 2^63, one more than INT64_MAX: -9223372036854775808 passes and
        // -9223372036854775809 is NegOverflow.
        if (*m > uint64_t{1} << 63) return err(IntParseError::NegOverflow);
        // Negated as unsigned, since the magnitude 2^63 does not fit a signed integer: 0 - 2^63
        // wraps to 2^63, whose bits are INT64_MIN.
        return static_cast<int64_t>(0 - *m);
    }
    if (text.empty()) return err(IntParseError::Empty);
    // Without this check a lone plus would lose its sign below and parse as 0.
    if (text == "+" || text == "-") return err(IntParseError::InvalidDigit);
    if (text[0] == '+') text.remove_prefix(1);
    Result<uint64_t, IntParseError> m = accumulate(text, base, static_cast<uint64_t>(INT64_MAX));
    if (!m) return err(m.error());
    return static_cast<int64_t>(*m);
}

HintedString int_parse_error(IntParseError kind, uint32_t base) {
    switch (kind) {
    case IntParseError::Empty: return hinted_from_message("string must not be empty");
    case IntParseError::InvalidDigit:
        if (base == 10) return hinted_from_message("string contains invalid digits");
        return hinted_from_message(
            Str("string contains invalid digits for a base " + std::to_string(base) + " integer"));
    case IntParseError::PosOverflow:
    case IntParseError::NegOverflow: {
        HintedString h = hinted_from_message(kind == IntParseError::PosOverflow ? "integer value is too large"
                                                                                : "integer value is too small");
        h.push_back(Str("value does not fit into a signed 64-bit integer"));
        h.push_back(Str("try using a floating point number"));
        return h;
    }
    }
    return hinted_from_message("invalid integer");
}

namespace {

Diagnostics int_at(Span span, std::string_view message) { return hinted_error_at(span, hinted_from_message(message)); }

CastInfo int_value_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Bool),
                            CastInfo::of_kind(ValueKind::Float), CastInfo::of_kind(ValueKind::Decimal),
                            CastInfo::of_kind(ValueKind::Str)});
}

// The receiver arrives as the first positional argument, so this has to run before a wrapper takes
// any other; a missing one is reported as self.
SourceResult<int64_t> int_take_self(Args& args) {
    std::optional<int64_t> x = TRY(args_eat_int(args));
    if (!x) return err(args_missing_error(args, "self"));
    return *x;
}

// The switch turns the value into either number or text, and text waits until the base is known.
// Errors about the value's kind or range come first, then those about the base argument's type and
// leftover arguments, and last those about the base's range or use and from parsing.
SourceResult<Value> int_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<Value> given = TRY(args_expect_spanned<Value>(args, "value"));
    std::optional<int64_t> number;
    std::optional<Str> text;
    Value& v = given.value;
    switch (v.kind()) {
    case ValueKind::Bool: number = v.as_bool() ? 1 : 0; break;
    case ValueKind::Int: number = v.as_int(); break;
    case ValueKind::Float: {
        const double f = v.as_float();
        // Checked before the cast, which is undefined out of range.
        if (std::fabs(f) >= 9223372036854775808.0) return err(int_at(given.span, "number too large"));
        // NaN compares false with the bound above and gets this far, where a cast would be
        // undefined, so it becomes 0. Other values lose their fraction toward zero: -2.7 gives -2.
        number = std::isnan(f) ? 0 : static_cast<int64_t>(f);
        break;
    }
    case ValueKind::Decimal: {
        const std::optional<int64_t> whole = decimal_to_i64(decimal_trunc(v.decimal()));
        if (!whole) return err(int_at(given.span, "number too large"));
        number = *whole;
        break;
    }
    default:
        // Str is tried through its cast, so other kinds that cast to a string are parsed as well.
        // The value is moved from in this branch only, so the error below can still describe it.
        if (Cast<Str>::castable(v)) {
            HintedResult<Str> s = str_from_value(std::move(v));
            if (!s) return err(hinted_error_at(given.span, std::move(s).error()));
            text = std::move(s).value();
            break;
        }
        return err(hinted_error_at(given.span, cast_info_error(int_value_info(), v)));
    }
    const std::optional<Spanned<int64_t>> base = TRY(args_named_base(args));
    TRY(args_finish(args));
    if (text) {
        const int64_t b = base ? base->value : 10;
        // The default 10 lies inside the range, so base is set whenever this branch reads its
        // span.
        if (b < 2 || b > 36) return err(int_at(base->span, "base must be between 2 and 36"));
        Result<int64_t, IntParseError> n = parse_int(text->view(), static_cast<uint32_t>(b));
        if (!n) return err(hinted_error_at(given.span, int_parse_error(n.error(), static_cast<uint32_t>(b))));
        return Value::integer(*n);
    }
    // A base next to a non-string is refused even when it is 10, so int(5, base: 10) fails.
    if (base) return err(int_at(base->span, "base is only supported for strings"));
    return Value::integer(*number);
}

SourceResult<Value> int_signum_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t x = TRY(int_take_self(args));
    TRY(args_finish(args));
    return Value::integer(x > 0 ? 1 : x < 0 ? -1 : 0);
}

SourceResult<Value> bit_not_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t x = TRY(int_take_self(args));
    TRY(args_finish(args));
    // In two's complement this is -x - 1: 5 gives -6.
    return Value::integer(~x);
}

// One body for the three two-operand operations; as a template argument, Op gives each its own
// wrapper address for the tables below. Negative operands act as their two's complement bits: -1
// and 255 under and_op give 255.
template <uint64_t (*Op)(uint64_t, uint64_t)>
SourceResult<Value> bitwise_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t x = TRY(int_take_self(args));
    std::optional<int64_t> rhs = TRY(args_eat_int(args));
    if (!rhs) return err(args_missing_error(args, "rhs"));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(Op(static_cast<uint64_t>(x), static_cast<uint64_t>(*rhs))));
}

uint64_t and_op(uint64_t a, uint64_t b) { return a & b; }
uint64_t or_op(uint64_t a, uint64_t b) { return a | b; }
uint64_t xor_op(uint64_t a, uint64_t b) { return a ^ b; }

SourceResult<Value> lshift_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const int64_t x = TRY(int_take_self(args));
    const uint32_t shift = TRY(args_expect_u32(args, "shift"));
    TRY(args_finish(args));
    // Shifting a 64-bit value by 64 or more is undefined in C++, so it is refused, with the error
    // placed on the whole call.
    if (shift >= 64) return err(int_at(call_span, "the result is too large"));
    // Bits pushed out at the top are dropped without an error, and 1 shifted by 63 becomes the
    // smallest integer.
    return Value::integer(static_cast<int64_t>(static_cast<uint64_t>(x) << shift));
}

// Unlike the left shift, this accepts shifts of 64 and above. For -8 shifted by 1, the arithmetic
// form gives -4 and the logical one 9223372036854775804.
SourceResult<Value> rshift_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t x = TRY(int_take_self(args));
    const uint32_t shift = TRY(args_expect_u32(args, "shift"));
    const bool logical = TRY(args_named_bool(args, "logical")).value_or(false);
    TRY(args_finish(args));
    if (logical) {
        if (shift >= 64) return Value::integer(0);
        return Value::integer(static_cast<int64_t>(static_cast<uint64_t>(x) >> shift));
    }
    // Capped at 63 because a larger shift is undefined; by then only copies of the sign bit
    // remain, so the result is 0 or -1.
    return Value::integer(x >> std::min<uint32_t>(shift, 63));
}

// Widens the input to eight bytes in its own byte order, then reads them from the highest to the
// lowest. One byte 0xFF gives -1 when signed and 255 when not.
SourceResult<Value> int_from_bytes_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    std::optional<Bytes> bytes = TRY(args_eat_bytes(args));
    if (!bytes) return err(args_missing_error(args, "bytes"));
    const Endianness endian = TRY(args_named_endian(args)).value_or(Endianness::Little);
    const bool is_signed = TRY(args_named_bool(args, "signed")).value_or(true);
    TRY(args_finish(args));
    const std::span<const uint8_t> in = bytes->data();
    const std::size_t n = in.size();
    if (n == 0) return Value::integer(0);
    if (n > 8) return err(int_at(call_span, "too many bytes to convert to a 64 bit number"));
    std::array<uint8_t, 8> buf{};
    const bool big = endian == Endianness::Big;
    const uint8_t top = big ? in[0] : in[n - 1];
    // The sign sits in the top bit of the highest byte. The buffer is filled with ones before the
    // copy, which then overwrites all but the padding.
    if (is_signed && (top & 0x80) != 0) buf.fill(0xFF);
    // Big-endian input goes to the end of the buffer and little-endian to the start, which leaves
    // the padding on the high side: two big-endian bytes land at 6 and 7.
    std::memcpy(buf.data() + (big ? 8 - n : 0), in.data(), n);
    uint64_t u = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        // Highest byte first in both orders. Little-endian E8 03 is followed by zeros in buf; read
        // from the end, that gives 0x03E8, or 1000.
        const uint8_t b = big ? buf[k] : buf[7 - k];
        u = (u << 8) | b;
    }
    return Value::integer(static_cast<int64_t>(u));
}

// Lays out the low-order bytes of the two's complement form. A size under 8 drops the high bytes
// without an error; a size over 8 adds zero bytes on the high side, for negative numbers too.
SourceResult<Value> int_to_bytes_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t x = TRY(int_take_self(args));
    const Endianness endian = TRY(args_named_endian(args)).value_or(Endianness::Little);
    const std::optional<Spanned<Usize>> size_arg = TRY(args_named_spanned<Usize>(args, "size"));
    TRY(args_finish(args));
    const std::size_t size = size_arg ? size_arg->value.value : 8;
    if (size > kMaxStringBytes) {
        return err(hinted_error_at(size_arg->span, size_limit_message("bytes")));
    }
    const auto u = static_cast<uint64_t>(x);
    std::array<uint8_t, 8> little{};
    // Shifts pick out the bytes, so the machine's own byte order plays no part.
    for (std::size_t k = 0; k < 8; ++k) little[k] = static_cast<uint8_t>(u >> (8 * k));
    const std::size_t kept = std::min<std::size_t>(size, 8);
    if (size <= 8) {
        std::array<uint8_t, 8> out{};
        // Both orders keep the low-order bytes.
        for (std::size_t k = 0; k < kept; ++k) {
            // For 1000 and size 2, little-endian gives E8 03 and big-endian 03 E8.
            out[k] = endian == Endianness::Little ? little[k] : little[kept - 1 - k];
        }
        return Value(bytes_small(std::span<const uint8_t>(out.data(), size)));
    }
    std::vector<uint8_t> out(size, 0);
    for (std::size_t k = 0; k < 8; ++k) {
        if (endian == Endianness::Little) out[k] = little[k];
        else out[size - 1 - k] = little[k];
    }
    return Value(bytes_small(out));
}

// The default given here is separate from the 10 that int_construct_wrapper uses when base is
// absent, so the two have to be changed together.
std::vector<ParamInfo> int_construct_params() {
    return {param_positional("value", "The value that should be converted to an integer.", int_value_info()),
            param_named("base", "The base (radix) of a string being converted, between 2 and 36.", int_info(),
                        [] { return Value::integer(10); })};
}
ParamInfo int_self_param() { return param_positional("self", "", int_info()); }
std::vector<ParamInfo> int_self_params() { return {int_self_param()}; }
std::vector<ParamInfo> rhs_params() { return {int_self_param(), param_positional("rhs", "The right-hand operand.", int_info())}; }
std::vector<ParamInfo> lshift_params() {
    return {int_self_param(), param_positional("shift", "The amount of bits to shift. Must not be negative.", int_info())};
}
std::vector<ParamInfo> rshift_params() {
    return {int_self_param(), param_positional("shift", "The amount of bits to shift. Must not be negative.", int_info()),
            param_named("logical", "Toggles whether a logical (unsigned) right shift should be performed instead of "
                                   "arithmetic right shift.",
                        bool_info(), [] { return Value::boolean(false); })};
}
// The defaults little and true repeat the value_or calls in int_from_bytes_wrapper and must match
// them.
std::vector<ParamInfo> int_from_bytes_params() {
    return {param_positional("bytes", "The bytes that should be converted to an integer.", bytes_info()),
            param_named("endian", "The endianness of the conversion.", int_endian_info(),
                        [] { return Value(Str("little")); }),
            param_named("signed", "Whether the bytes should be treated as a signed integer.", bool_info(),
                        [] { return Value::boolean(true); })};
}
std::vector<ParamInfo> int_to_bytes_params() {
    return {int_self_param(),
            param_named("endian", "The endianness of the conversion.", int_endian_info(),
                        [] { return Value(Str("little")); }),
            param_named("size", "The size in bytes of the resulting bytes (must be at least zero).", int_info(),
                        [] { return Value::integer(8); })};
}

// constinit demands a constant initialiser, so the parameter and return descriptions, which build
// vectors and values at run time, are held as function pointers.
constinit const NativeFunc kIntConstruct{.name = "int",
                                      .title = "Construct",
                                      .docs = "Converts a value to an integer.",
                                      .wrapper = &int_construct_wrapper,
                                      .build_params = &int_construct_params,
                                      .build_returns = &int_info};
constinit const NativeFunc kIntSignum{.name = "signum",
                                   .title = "Signum",
                                   .docs = "Calculates the sign of an integer.",
                                   .wrapper = &int_signum_wrapper,
                                   .build_params = &int_self_params,
                                   .build_returns = &int_info};
constinit const NativeFunc kBitNot{.name = "bit-not",
                                   .title = "Bitwise NOT",
                                   .docs = "Calculates the bitwise NOT of an integer.",
                                   .wrapper = &bit_not_wrapper,
                                   .build_params = &int_self_params,
                                   .build_returns = &int_info};
constinit const NativeFunc kBitAnd{.name = "bit-and",
                                   .title = "Bitwise AND",
                                   .docs = "Calculates the bitwise AND between two integers.",
                                   .wrapper = &bitwise_wrapper<&and_op>,
                                   .build_params = &rhs_params,
                                   .build_returns = &int_info};
constinit const NativeFunc kBitOr{.name = "bit-or",
                                  .title = "Bitwise OR",
                                  .docs = "Calculates the bitwise OR between two integers.",
                                  .wrapper = &bitwise_wrapper<&or_op>,
                                  .build_params = &rhs_params,
                                  .build_returns = &int_info};
constinit const NativeFunc kBitXor{.name = "bit-xor",
                                   .title = "Bitwise XOR",
                                   .docs = "Calculates the bitwise XOR between two integers.",
                                   .wrapper = &bitwise_wrapper<&xor_op>,
                                   .build_params = &rhs_params,
                                   .build_returns = &int_info};
constinit const NativeFunc kLshift{.name = "bit-lshift",
                                   .title = "Bitwise Left Shift",
                                   .docs = "Shifts the operand's bits to the left by the specified amount.",
                                   .wrapper = &lshift_wrapper,
                                   .build_params = &lshift_params,
                                   .build_returns = &int_info};
constinit const NativeFunc kRshift{.name = "bit-rshift",
                                   .title = "Bitwise Right Shift",
                                   .docs = "Shifts the operand's bits to the right by the specified amount.",
                                   .wrapper = &rshift_wrapper,
                                   .build_params = &rshift_params,
                                   .build_returns = &int_info};
constinit const NativeFunc kIntFromBytes{.name = "from-bytes",
                                      .title = "From Bytes",
                                      .docs = "Converts bytes to an integer.",
                                      .wrapper = &int_from_bytes_wrapper,
                                      .build_params = &int_from_bytes_params,
                                      .build_returns = &int_info};
constinit const NativeFunc kIntToBytes{.name = "to-bytes",
                                    .title = "To Bytes",
                                    .docs = "Converts an integer to bytes.",
                                    .wrapper = &int_to_bytes_wrapper,
                                    .build_params = &int_to_bytes_params,
                                    .build_returns = &bytes_info};

} // namespace

const NativeFunc& int_constructor() { return kIntConstruct; }

// Puts each function under the name in its own table. A new method needs its table added to this
// list to be defined in the scope; kIntConstruct is not in it and is handed out by
// int_constructor.
void int_type_scope(Scope& scope) {
    scope_define(scope, "max", Value::integer(INT64_MAX));
    scope_define(scope, "min", Value::integer(INT64_MIN));
    for (const NativeFunc* f : {&kIntSignum, &kBitNot, &kBitAnd, &kBitOr, &kBitXor, &kLshift, &kRshift, &kIntFromBytes,
                                &kIntToBytes}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
