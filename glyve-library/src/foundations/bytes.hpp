#pragma once
// `Bytes`: a shared, immutable byte object. The bytes sit behind a body of
// one storage kind (an owned vector, a string held unchanged, or what other
// producers add, such as a loaded file), which answers three things: the
// kind's 128-bit identity, the byte view, and the text view (the bytes as
// UTF-8 text, or where decoding fails). Consumers go through the two views
// only. The body also carries the cached 128-bit hash (0 = not computed):
// SipHash-1-3 over the byte count as a 64-bit word, then the bytes. Values
// with the same bytes hash alike whatever their kind, and equality compares
// the hashes. The empty value has no body and allocates nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// Where UTF-8 decoding failed: the valid prefix's length, and the length of
// the bad sequence (none when the text ends inside a sequence).
struct Utf8Error {
    std::size_t valid_up_to = 0;
    std::optional<std::size_t> error_len;

    friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// The UTF-8 check of the text view: the first invalid sequence, or none.
std::optional<Utf8Error> utf8_check(std::span<const uint8_t> bytes) noexcept;

class BytesBody : public Counted {
public:
    BytesBody() = default;
    BytesBody(const BytesBody&) = delete;
    BytesBody& operator=(const BytesBody&) = delete;
    virtual ~BytesBody() = default;

    virtual TypeId128 kind_id() const noexcept = 0;
    // The bytes, as one slice; the same slice for the body's whole life.
    virtual std::span<const uint8_t> data() const noexcept = 0;
    // The bytes as text; the default validates on each call.
    virtual Result<std::string_view, Utf8Error> text() const;

    const HashSlot128& hash_slot() const noexcept { return hash_; }

private:
    HashSlot128 hash_;
};

class Bytes {
public:
    Bytes() noexcept = default;
    static Bytes from_vector(std::vector<uint8_t> bytes);
    static Bytes from_span(std::span<const uint8_t> bytes);
    // Shares the string's storage (no copy).
    static Bytes from_str(Str text);
    static Bytes from_body(IntrusivePtr<BytesBody> body) noexcept;

    std::span<const uint8_t> data() const noexcept {
        return body_ ? body_->data() : std::span<const uint8_t>();
    }
    std::size_t size() const noexcept { return data().size(); }
    bool empty() const noexcept { return size() == 0; }
    Result<std::string_view, Utf8Error> text() const;
    // The body's storage kind; none for the empty value.
    std::optional<TypeId128> kind_id() const noexcept {
        if (!body_) return std::nullopt;
        return body_->kind_id();
    }
    bool same_body(const Bytes& other) const noexcept { return body_ == other.body_; }

    // The cached 128-bit hash, filled on first use.
    Hash128 hash128() const;
    void hash(Sip13Hasher128& h) const { h.write_hash128(hash128()); }

    // Same body, or the same 128-bit hash.
    friend bool operator==(const Bytes& a, const Bytes& b);

private:
    IntrusivePtr<BytesBody> body_;
};

struct NativeFunc;
class Scope;

// The message of an index that `at` or `slice` cannot resolve.
Str bytes_index_error(int64_t index, std::size_t len);
Str bytes_index_default_error(int64_t index, std::size_t len);
// `bytes(..)` and the type's scope: len, at, slice.
const NativeFunc& bytes_constructor();
void bytes_type_scope(Scope& scope);

} // namespace glyve
