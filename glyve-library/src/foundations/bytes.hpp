#pragma once
// `Bytes`: a shared, immutable byte object. The bytes sit behind a
// type-erased body (an owned buffer, a string, or any source that can hand
// out one slice, such as a loaded file), which also carries the cached
// 128-bit hash: the byte count as a 64-bit word, then the bytes. The empty
// value has no body and allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class BytesBody : public Counted {
public:
    BytesBody() = default;
    BytesBody(const BytesBody&) = delete;
    BytesBody& operator=(const BytesBody&) = delete;
    virtual ~BytesBody() = default;

    // The bytes, as one slice; the same slice for the body's whole life.
    virtual std::span<const uint8_t> data() const noexcept = 0;

    const HashSlot128& hash_slot() const noexcept { return hash_; }

private:
    HashSlot128 hash_;
};

class Bytes {
public:
    Bytes() noexcept = default;
    static Bytes from_vector(std::vector<uint8_t> bytes);
    static Bytes from_span(std::span<const uint8_t> bytes);
    static Bytes from_str(Str text);
    static Bytes from_body(IntrusivePtr<BytesBody> body) noexcept;

    std::span<const uint8_t> data() const noexcept {
        return body_ ? body_->data() : std::span<const uint8_t>();
    }
    std::size_t size() const noexcept { return data().size(); }
    bool empty() const noexcept { return size() == 0; }

    // The cached 128-bit hash, filled on first use.
    Hash128 hash128() const;
    void hash(Sip13Hasher128& h) const { h.write_hash128(hash128()); }

    // Same body, or same length and hash and bytes.
    friend bool operator==(const Bytes& a, const Bytes& b);

private:
    IntrusivePtr<BytesBody> body_;
};

} // namespace glyve
