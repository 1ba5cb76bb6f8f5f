/*
 * Implements the shared byte value and the script functions that build, measure, index and slice
 * it. A value is either bodyless, which means empty, or points to a body that supplies the bytes,
 * and hashing, equality and the text view go through that body. The script wrappers take their
 * arguments, reject leftovers, then resolve indices through one helper, so negative positions mean
 * the same in `at` and `slice`. Static records at the end describe the wrappers, and the type's
 * scope is filled from them.
 */
#include "glyve-library/src/foundations/bytes.hpp"

#include <cstring>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/utf8_step.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

// Owns its bytes and does not change them after construction, which is what keeps a span from
// `data` valid for the life of the body. The text view is the inherited one, so it validates on
// each call.
class VectorBody final : public BytesBody {
public:
    explicit VectorBody(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit VectorBody(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    TypeId128 kind_id() const noexcept override { return type_id_of<VectorBody>(); }
    std::span<const uint8_t> data() const noexcept override { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A string held unchanged: its text view never fails.
class StrBody final : public BytesBody {
public:
    explicit StrBody(Str text) : text_(std::move(text)) {}
    TypeId128 kind_id() const noexcept override { return type_id_of<StrBody>(); }
    std::span<const uint8_t> data() const noexcept override {
        const std::string_view v = text_.view();
        return {reinterpret_cast<const uint8_t*>(v.data()), v.size()};
    }
    // Overrides the validating default: the bytes come from a `Str`, so they are handed out
    // without another scan.
    Result<std::string_view, Utf8Error> text() const override { return text_.view(); }

private:
    Str text_;
};

// Takes a plain span rather than a body, so that bodies of different kinds and the bodyless value
// go through the same steps and equal bytes give equal hashes.
Hash128 compute_hash(std::span<const uint8_t> bytes) {
    Sip13Hasher128 h;
    h.write_len(bytes.size());
    h.write(bytes.data(), bytes.size());
    return h.finish128();
}

} // namespace

std::optional<Utf8Error> utf8_check(std::span<const uint8_t> bytes) noexcept {
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Step step = utf8_step(bytes, i);
        // Tested before validity, because a sequence cut off by the end has no bad length to
        // report. The bytes 61 E2 82 give an error at 1 without a length: E2 opens a three-byte
        // sequence and the third byte is absent.
        if (step.truncated) return Utf8Error{i, std::nullopt};
        if (!step.valid) return Utf8Error{i, step.len};
        i += step.len;
    }
    return std::nullopt;
}

Result<std::string_view, Utf8Error> BytesBody::text() const {
    const std::span<const uint8_t> bytes = data();
    if (std::optional<Utf8Error> bad = utf8_check(bytes)) return err(*bad);
    // The view points into the body's own storage, so it must not outlive the body.
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Bytes Bytes::from_vector(std::vector<uint8_t> bytes) {
    // Zero bytes become the bodyless value, so no allocation is made for them.
    if (bytes.empty()) return Bytes();
    return from_body(make_counted<VectorBody>(std::move(bytes)));
}

Bytes Bytes::from_span(std::span<const uint8_t> bytes) {
    // Copied straight into the body: a temporary vector moved into it makes
    // g++ 12 at -O3 warn falsely about freeing the moved-from buffer.
    if (bytes.empty()) return Bytes();
    return from_body(make_counted<VectorBody>(bytes));
}

Bytes Bytes::from_str(Str text) {
    if (text.empty()) return Bytes();
    return from_body(make_counted<StrBody>(std::move(text)));
}

// Takes the body as it is. One that holds zero bytes is kept and still reports its kind, unlike in
// the factories above; a null pointer gives the empty value.
Bytes Bytes::from_body(IntrusivePtr<BytesBody> body) noexcept {
    Bytes b;
    b.body_ = std::move(body);
    return b;
}

Result<std::string_view, Utf8Error> Bytes::text() const {
    if (!body_) return std::string_view();
    return body_->text();
}

Hash128 Bytes::hash128() const {
    // Without a body there is no slot to cache in, so this hash is computed on each call. It
    // equals that of a body holding zero bytes, which makes the two compare equal.
    if (!body_) return compute_hash({});
    return body_->hash_slot().get_or_compute([&] { return compute_hash(body_->data()); });
}

bool operator==(const Bytes& a, const Bytes& b) {
    // Settles copies of one value, and two bodyless values, without hashing. Otherwise the first
    // comparison hashes the full bytes of both sides, and later ones read the cached results.
    if (a.body_ == b.body_) return true;
    return a.hash128() == b.hash128();
}

// Both messages print the index unresolved: -5 on three bytes reads `index: -5, len: 3`.
Str bytes_index_error(int64_t index, std::size_t len) {
    return Str("byte index out of bounds (index: " + std::to_string(index) + ", len: " + std::to_string(len) + ")");
}

Str bytes_index_default_error(int64_t index, std::size_t len) {
    return Str("byte index out of bounds (index: " + std::to_string(index) + ", len: " + std::to_string(len) +
               ") and no default value was specified");
}

// ---------------------------------------------------------------------------
// The natives

namespace {

constexpr std::string_view kBytesPath = "glyve-library/src/foundations/bytes.cpp";

// A position from the index the caller wrote: negative counts from the
// back; `end_ok` admits len itself (slices).
std::optional<std::size_t> resolve_index(int64_t index, std::size_t len, bool end_ok) {
    // With five bytes, -1 resolves to 4, -5 to 0 and -6 to nothing; 5 resolves only when `end_ok`
    // is set.
    std::size_t r;
    if (index >= 0) {
        r = static_cast<std::size_t>(index);
    } else {
        // |index| without negating the most negative value.
        const uint64_t back = static_cast<uint64_t>(-(index + 1)) + 1;
        // Must come before the subtraction, which is unsigned and would wrap to a huge position.
        if (back > len) return std::nullopt;
        r = len - static_cast<std::size_t>(back);
    }
    if (end_ok ? r > len : r >= len) return std::nullopt;
    return r;
}

Diagnostics at_list(Span span, Str message) { return hinted_error_at(span, hinted_from_message(std::move(message))); }

HintedResult<Bytes> bytes_from_value(Value value) {
    if (value.is(ValueKind::Bytes)) return value.bytes();
    // Asks whether the value casts to a string, not whether it is one, so other kinds that the
    // string cast accepts work too. The string is kept as storage, not copied into a vector.
    if (Cast<Str>::castable(value)) return Bytes::from_str(TRY(str_from_value(std::move(value))));
    if (!value.is(ValueKind::Array)) {
        const CastInfo info = cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Array),
                                               CastInfo::of_kind(ValueKind::Bytes)});
        return err(cast_info_error(info, value));
    }
    const Array& items = value.array();
    std::vector<uint8_t> out;
    out.reserve(items.size());
    for (const Value& item : items) {
        // Items must be integers as they stand; no conversion is tried. The first bad item ends
        // the loop, and the caller reports it at the span of the whole array.
        if (!item.is(ValueKind::Int)) return err(cast_failure<int64_t>(item));
        const int64_t n = item.as_int();
        // Checked before the narrowing below, which would turn 256 into 0 and -1 into 255.
        if (n < 0 || n > 255) return err(hinted_from_message("number must be between 0 and 255"));
        out.push_back(static_cast<uint8_t>(n));
    }
    return Bytes::from_vector(std::move(out));
}

SourceResult<Value> bytes_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<Value> value = TRY(args_expect_spanned<Value>(args, "value"));
    // Converted before the leftover check, so a bad value is reported ahead of a surplus argument.
    HintedResult<Bytes> bytes = bytes_from_value(std::move(value.value));
    if (!bytes) return err(hinted_error_at(value.span, std::move(bytes).error()));
    TRY(args_finish(args));
    return Value(std::move(bytes).value());
}

SourceResult<Value> bytes_len_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Bytes self = TRY(args_expect<Bytes>(args, "self"));
    TRY(args_finish(args));
    return Value::integer(static_cast<int64_t>(self.size()));
}

SourceResult<Value> bytes_at_wrapper(Engine&, Tracked<Context>, Args& args) {
    // An index that does not resolve is reported at the argument list, not at the index itself.
    const Span call_span = args.span;
    const Bytes self = TRY(args_expect<Bytes>(args, "self"));
    const int64_t index = TRY(args_expect<int64_t>(args, "index"));
    std::optional<Value> fallback = TRY(args_named_value(args, "default"));
    // Comes after every argument has been taken, since whatever is still there counts as
    // unexpected.
    TRY(args_finish(args));
    if (std::optional<std::size_t> r = resolve_index(index, self.size(), false)) {
        return Value::integer(self.data()[*r]);
    }
    // Returned as given, whatever its type; it is not required to be an integer or a byte.
    if (fallback) return std::move(*fallback);
    return err(at_list(call_span, bytes_index_default_error(index, self.size())));
}

SourceResult<Value> bytes_slice_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const Bytes self = TRY(args_expect<Bytes>(args, "self"));
    const int64_t start = TRY(args_expect<int64_t>(args, "start"));
    std::optional<int64_t> end;
    // Read by hand because an end that is left out and an explicit `none` mean the same: `end`
    // stays unset and the slice runs on to `count` or the length.
    if (std::optional<Spanned<Value>> given = TRY(args_eat_spanned<Value>(args))) {
        if (given->value.is(ValueKind::Int)) {
            end = given->value.as_int();
        } else if (!given->value.is(ValueKind::None)) {
            const CastInfo info = cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None));
            return err(hinted_error_at(given->span, cast_info_error(info, given->value)));
        }
    }
    const std::optional<int64_t> count = TRY(args_named_i64(args, "count"));
    TRY(args_finish(args));

    const std::size_t len = self.size();
    // A start equal to the length is allowed and gives an empty slice.
    const std::optional<std::size_t> from = resolve_index(start, len, true);
    if (!from) return err(at_list(call_span, bytes_index_error(start, len)));
    int64_t stop = static_cast<int64_t>(len);
    // A written end takes precedence; `count` is then cast but has no effect.
    if (end) {
        stop = *end;
    } else if (count) {
        // Wraps like the 64-bit sum it is; done unsigned, where that is defined.
        stop = static_cast<int64_t>(static_cast<uint64_t>(*from) + static_cast<uint64_t>(*count));
    }
    // A computed stop is resolved like a written one and is refused, not clamped, past the end. On
    // ten bytes, start 2 with count 3 stops at 5, while count 9 gives 11 and the error names index
    // 11.
    const std::optional<std::size_t> to = resolve_index(stop, len, true);
    if (!to) return err(at_list(call_span, bytes_index_error(stop, len)));
    // An end before the start yields empty bytes, not an error. The test also keeps the unsigned
    // length on the next line from wrapping.
    if (*to <= *from) return Value(Bytes());
    // Copies the range, so a small slice does not keep a large original alive.
    return Value(Bytes::from_span(self.data().subspan(*from, *to - *from)));
}

ParamInfo bytes_self_param() { return param_positional("self", "", bytes_info()); }
// A function because `default_value` in a parameter record takes the address of one.
Value none_value() { return Value::none(); }

// These lists describe the parameters, while the wrappers read their arguments themselves. A name
// or accepted type changed in one place must be changed in the other.
std::vector<ParamInfo> bytes_construct_params() {
    return {param_positional("value", "The value that should be converted to bytes.",
                             cast_info_union({CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::Array),
                                              bytes_info()}))};
}
std::vector<ParamInfo> bytes_self_params() { return {bytes_self_param()}; }
std::vector<ParamInfo> bytes_at_params() {
    return {bytes_self_param(), param_positional("index", "The index at which to retrieve the byte.", int_info()),
            param_named("default", "A default value to return if the index is out of bounds.", any_info())};
}
std::vector<ParamInfo> bytes_slice_params() {
    // Built as a plain positional, then made optional with `none` as its default, matching how the
    // slice wrapper reads it.
    ParamInfo end = param_positional("end", "The end index (exclusive).",
                                     cast_info_add(int_info(), CastInfo::of_kind(ValueKind::None)));
    end.required = false;
    end.default_value = &none_value;
    return {bytes_self_param(), param_positional("start", "The start index (inclusive).", int_info()), std::move(end),
            param_named("count", "The number of items to extract.", int_info())};
}

// `constinit` has the records initialised at compile time, so they are ready even for code that
// runs during static initialisation.
constinit const NativeFunc kBytesConstruct{
    .name = "bytes",
    .title = "Construct",
    .docs = "Converts a value to bytes.",
    .qualified_name = "Bytes::construct",
    .definition_path = kBytesPath,
    .wrapper = &bytes_construct_wrapper,
    .build_params = &bytes_construct_params,
    .build_returns = &bytes_info,
};
constinit const NativeFunc kBytesLen{
    .name = "len",
    .title = "Length",
    .docs = "The length in bytes.",
    .qualified_name = "Bytes::len",
    .definition_path = kBytesPath,
    .wrapper = &bytes_len_wrapper,
    .build_params = &bytes_self_params,
    .build_returns = &int_info,
};
// Returns any type, because the default may be of any type.
constinit const NativeFunc kBytesAt{
    .name = "at",
    .title = "At",
    .docs = "Returns the byte at the specified index. Returns the default value if the index is out of bounds or "
            "fails with an error if no default value was specified.",
    .qualified_name = "Bytes::at",
    .definition_path = kBytesPath,
    .wrapper = &bytes_at_wrapper,
    .build_params = &bytes_at_params,
    .build_returns = &any_info,
};
constinit const NativeFunc kBytesSlice{
    .name = "slice",
    .title = "Slice",
    .docs = "Extracts a subslice of the bytes. Fails with an error if the start or end index is out of bounds.",
    .qualified_name = "Bytes::slice",
    .definition_path = kBytesPath,
    .wrapper = &bytes_slice_wrapper,
    .build_params = &bytes_slice_params,
    .build_returns = &bytes_info,
};

} // namespace

const NativeFunc& bytes_constructor() { return kBytesConstruct; }

void bytes_type_scope(Scope& scope) {
    // The functions refer to records with static storage, so the entries stay valid for the whole
    // run. Each is defined under its record's own name.
    for (const NativeFunc* f : {&kBytesLen, &kBytesAt, &kBytesSlice}) scope_define(scope, f->name, Value(Func::native(*f)));
}

} // namespace glyve
