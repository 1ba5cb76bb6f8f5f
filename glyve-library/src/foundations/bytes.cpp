#include "glyve-library/src/foundations/bytes.hpp"

#include <cstring>

namespace glyve {

namespace {

class VectorBody final : public BytesBody {
public:
    explicit VectorBody(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit VectorBody(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    std::span<const uint8_t> data() const noexcept override { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class StrBody final : public BytesBody {
public:
    explicit StrBody(Str text) : text_(std::move(text)) {}
    std::span<const uint8_t> data() const noexcept override {
        const std::string_view v = text_.view();
        return {reinterpret_cast<const uint8_t*>(v.data()), v.size()};
    }

private:
    Str text_;
};

Hash128 compute_hash(std::span<const uint8_t> bytes) {
    Sip13Hasher128 h;
    h.write_len(bytes.size());
    h.write(bytes.data(), bytes.size());
    return h.finish128();
}

} // namespace

Bytes Bytes::from_vector(std::vector<uint8_t> bytes) {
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

Bytes Bytes::from_body(IntrusivePtr<BytesBody> body) noexcept {
    Bytes b;
    b.body_ = std::move(body);
    return b;
}

Hash128 Bytes::hash128() const {
    if (!body_) return compute_hash({});
    return body_->hash_slot().get_or_compute([&] { return compute_hash(body_->data()); });
}

bool operator==(const Bytes& a, const Bytes& b) {
    if (a.body_ == b.body_) return true;
    const auto x = a.data();
    const auto y = b.data();
    if (x.size() != y.size()) return false;
    if (x.empty()) return true;
    if (a.hash128() != b.hash128()) return false;
    return std::memcmp(x.data(), y.data(), x.size()) == 0;
}

} // namespace glyve
