// `cbor`: our own reader of one CBOR data item (RFC 8949) from the start of
// the bytes, feeding the value builder; bytes after the item are ignored.
// It walks with an explicit stack of open arrays and maps, 256 levels at
// most (the outermost counted). Declared lengths are checked against the
// bytes that remain before anything is reserved, so a head announcing
// 2^64 - 1 items allocates nothing. Indefinite-length strings, arrays and
// maps are read; text must be UTF-8. Map keys must be text strings; tags
// other than the bignums 2 and 3 (at most 16 significant bytes) and simple
// values other than false, true, null and undefined are refused.
//
// Every failure is "failed to parse CBOR ({})" without a position.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/loading/cbor_half.hpp"
#include "glyve-library/src/loading/decode.hpp"
#include "glyve-library/src/loading/encode.hpp"
#include "glyve-library/src/loading/load_common.hpp"
#include "glyve-library/src/loading/placeholders.hpp"
#include "glyve-library/src/loading/value_builder.hpp"

namespace glyve {

namespace {

constexpr std::size_t kCborDepthLimit = 256;

// Carries the reason for a failure out of any nesting of helpers, so these don't have to return
// and check results. `cbor_decode` catches it and turns it into a diagnostic.
struct CborStop {
    std::string description;
};

[[noreturn]] void cbor_fail(std::string description) { throw CborStop{std::move(description)}; }
[[noreturn]] void cbor_eof() { cbor_fail("IO error: failed to fill whole buffer"); }
[[noreturn]] void cbor_syntax() { cbor_fail("syntax error"); }

// `to_chars` gives the shortest text that reads back to the same double, at most 24 characters, so
// the buffer can't run out. Single floats are widened first and print as doubles: 0.1f becomes
// 0.10000000149011612.
std::string cbor_float_text(double f) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

struct Head {
    uint8_t major;
    uint8_t info;
    uint64_t arg; // the argument; for floats their bits
    // For major type 7 this marks the break byte that ends an indefinite item; for types 2 to 5 it
    // marks an item whose end is found by such a break.
    bool indefinite;
};

// Reads by a loop, not by recursion, so nested input grows `stack_` instead of the call stack.
// Each pass of `run` closes full containers, then reads one key or one item. For `82 01 02` the
// array opens with two items remaining, each integer counts one off, and closing the array at the
// outermost level sets `done_`.
class CborReader {
public:
    CborReader(std::span<const uint8_t> bytes, ValueBuilder& out) : bytes_(bytes), out_(out) {}

    void run() {
        for (;;) {
            // Must come before any read: an empty or just completed container has no further bytes
            // of its own, and reading on would take the next byte as its content.
            close_finished();
            if (done_) return;
            if (!stack_.empty() && stack_.back().map && stack_.back().expect_key) key();
            else item(head());
        }
    }

private:
    struct Open {
        bool map;
        bool indefinite;
        // Meaningful just for containers with a declared length. Indefinite ones keep 0 here, so
        // the `indefinite` flag has to be tested before this count.
        uint64_t remaining; // entries of a map, items of an array
        bool expect_key;
    };

    std::size_t left() const noexcept { return bytes_.size() - pos_; }

    // Big-endian, as CBOR requires: `01 F4` gives 1 · 256 + 244 = 500. The length is checked
    // before the first byte is touched.
    uint64_t read_be(std::size_t n) {
        if (left() < n) cbor_eof();
        uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | bytes_[pos_ + i];
        pos_ += n;
        return v;
    }

    // The top three bits are the major type and the low five the info. Info below 24 is the
    // argument itself; 24 to 27 announce 1, 2, 4 or 8 bytes, as 1 << (info − 24). So `19 01 F4` is
    // major 0, info 25, two bytes, argument 500. Info 28 to 30 is a syntax error.
    Head head() {
        if (left() == 0) cbor_eof();
        const uint8_t b = bytes_[pos_++];
        Head h{static_cast<uint8_t>(b >> 5), static_cast<uint8_t>(b & 0x1F), 0, false};
        if (h.info < 24) h.arg = h.info;
        else if (h.info <= 27) h.arg = read_be(std::size_t{1} << (h.info - 24));
        else if (h.info == 31 && (h.major == 2 || h.major == 3 || h.major == 4 || h.major == 5 || h.major == 7))
            h.indefinite = true;
        else cbor_syntax();
        return h;
    }

    // The bytes of a string whose head is `h`.
    std::string string_bytes(const Head& h) {
        if (!h.indefinite) {
            // Compared in 64 bits before the casts below, so a huge length fails here and can't be
            // cut short by the conversion to `size_t`.
            if (h.arg > left()) cbor_eof();
            std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), static_cast<std::size_t>(h.arg));
            pos_ += static_cast<std::size_t>(h.arg);
            return out;
        }
        std::string out;
        for (;;) {
            const Head chunk = head();
            if (chunk.major == 7 && chunk.indefinite) return out;
            // Chunks must have the major type of the string and a length of their own. That also
            // limits the recursive call below to one level.
            if (chunk.major != h.major || chunk.indefinite) cbor_syntax();
            out += string_bytes(chunk);
        }
    }

    std::string text(const Head& h) {
        std::string s = string_bytes(h);
        // `utf8_check` returns something true when it finds an error. It sees the whole string
        // after its chunks have been joined.
        if (utf8_check(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()))) cbor_syntax();
        return s;
    }

    // What the invalid-type message calls the item of `h`.
    std::string name(const Head& h) {
        switch (h.major) {
        case 0: return "integer `" + std::to_string(h.arg) + "`";
        case 1: {
            // −1 − arg reaches down to −2^64, which doesn't fit into 64 bits. Values below the
            // `int64_t` range are printed as floats on the next line.
            const __int128 v = -1 - static_cast<__int128>(h.arg);
            return "integer `" + (v < INT64_MIN ? cbor_float_text(static_cast<double>(v)) : std::to_string(static_cast<int64_t>(v))) + "`";
        }
        case 2: return "byte array";
        // Naming a string reads its bytes, so a truncated or malformed one fails with that error
        // instead of the invalid-type message.
        case 3: return "string \"" + text(h) + "\"";
        case 4: return "sequence";
        case 5: return "map";
        case 6: return "tag `" + std::to_string(h.arg) + "`";
        default: break;
        }
        if (h.indefinite) return "break";
        switch (h.info) {
        case 20: return "boolean `false`";
        case 21: return "boolean `true`";
        case 22:
        case 23: return "null";
        case 25: return "floating point `" + cbor_float_text(cbor_half_to_double(static_cast<uint16_t>(h.arg))) + "`";
        case 26: return "floating point `" + cbor_float_text(std::bit_cast<float>(static_cast<uint32_t>(h.arg))) + "`";
        case 27: return "floating point `" + cbor_float_text(std::bit_cast<double>(h.arg)) + "`";
        default: return "simple value `" + std::to_string(h.arg) + "`";
        }
    }

    [[noreturn]] void invalid(const Head& h, std::string_view expected) {
        cbor_fail("invalid type: " + name(h) + ", expected " + std::string(expected));
    }

    void key() {
        Open& top = stack_.back();
        const Head h = head();
        // A break is accepted where a key could start, and just in a map without a declared
        // length. After a key the reader is in `item`, which refuses it, so a key can't be left
        // without a value.
        if (h.major == 7 && h.indefinite && top.indefinite) return end(top);
        if (h.major != 3) invalid(h, "str");
        const std::string k = text(h);
        out_.key(k);
        stack_.back().expect_key = false;
    }

    void item(const Head& h) {
        switch (h.major) {
        case 0: out_.u64(h.arg); return value_done();
        case 1: out_.i128(-1 - static_cast<__int128>(h.arg)); return value_done();
        case 2: {
            const std::string b = string_bytes(h);
            out_.bytes(Bytes::from_span(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size())));
            return value_done();
        }
        case 3: out_.str(text(h)); return value_done();
        case 4:
        case 5: return open(h);
        case 6: return tag(h);
        default: break;
        }
        if (h.indefinite) {
            // Maps are excluded because a break reaching this point stands where a map value is
            // due.
            if (!stack_.empty() && stack_.back().indefinite && !stack_.back().map) return end(stack_.back());
            invalid(h, kGlyveValueExpected);
        }
        switch (h.info) {
        case 20:
        case 21: out_.boolean(h.info == 21); return value_done();
        case 22:
        case 23: out_.null(); return value_done();
        case 25: out_.f64(cbor_half_to_double(static_cast<uint16_t>(h.arg))); return value_done();
        case 26: out_.f64(std::bit_cast<float>(static_cast<uint32_t>(h.arg))); return value_done();
        case 27: out_.f64(std::bit_cast<double>(h.arg)); return value_done();
        default: invalid(h, kGlyveValueExpected);
        }
    }

    void open(const Head& h) {
        // Checked before the push, so 256 open containers are accepted and the 257th is refused.
        if (stack_.size() >= kCborDepthLimit) cbor_fail("recursion limit exceeded");
        const bool map = h.major == 5;
        // Every item takes at least one byte: a longer count cannot be true.
        if (!h.indefinite && h.arg > left()) cbor_eof();
        // An indefinite array has no count to pass on, so the builder is told 0 and grows as items
        // arrive.
        if (map) out_.begin_map();
        else out_.begin_seq(h.indefinite ? 0 : static_cast<std::size_t>(h.arg));
        stack_.push_back(Open{map, h.indefinite, h.indefinite ? 0 : h.arg, map});
    }

    void tag(const Head& h) {
        if (h.arg != 2 && h.arg != 3) invalid(h, kGlyveValueExpected);
        const Head inner = head();
        if (inner.major != 2) invalid(inner, "bytes");
        const std::string b = string_bytes(inner);
        std::size_t first = 0;
        while (first < b.size() && b[first] == 0) ++first;
        // Leading zeros are skipped before measuring, so a padded number is judged by its value.
        // Sixteen bytes are exactly what the 128-bit accumulator below holds.
        if (b.size() - first > 16) cbor_fail("bigint too large");
        unsigned __int128 n = 0;
        for (std::size_t i = first; i < b.size(); ++i) n = (n << 8) | static_cast<uint8_t>(b[i]);
        // The largest signed 128-bit value, 2^127 − 1. Larger magnitudes become floats. For tag 3
        // the limit still works: −1 − (2^127 − 1) is exactly the smallest signed value. Bytes `FF`
        // give 255 under tag 2 and −256 under tag 3.
        constexpr unsigned __int128 kMax = static_cast<unsigned __int128>(-1) >> 1;
        if (h.arg == 2) {
            if (n <= kMax) out_.i128(static_cast<__int128>(n));
            else out_.f64(static_cast<double>(n));
        } else {
            if (n <= kMax) out_.i128(-1 - static_cast<__int128>(n));
            else out_.f64(-1.0 - static_cast<double>(n));
        }
        value_done();
    }

    // `top` refers to the last stack entry, so it must not be used after `pop_back`. The closed
    // container then counts as one finished value in its parent.
    void end(const Open& top) {
        if (top.map) out_.end_map();
        else out_.end_seq();
        stack_.pop_back();
        value_done();
    }

    // Runs once for each finished value, never for a key, so a map's count drops once per entry.
    // With no container open, the value was the outermost one and reading stops.
    void value_done() {
        if (stack_.empty()) {
            done_ = true;
            return;
        }
        Open& top = stack_.back();
        if (top.map) top.expect_key = true;
        if (!top.indefinite) --top.remaining;
    }

    // A loop, because closing one container can complete its parent: in `[[1]]` the single integer
    // ends both arrays.
    void close_finished() {
        while (!stack_.empty() && !stack_.back().indefinite && stack_.back().remaining == 0) end(stack_.back());
    }

    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
    ValueBuilder& out_;
    std::vector<Open> stack_;
    bool done_ = false;
};

} // namespace

// `finish` is reached when the reader returns normally; after a failure the partly filled builder
// is simply dropped.
SourceResult<Value> cbor_decode(const LoadedSource& data) {
    ValueBuilder out;
    try {
        CborReader(data.data.data(), out).run();
    } catch (const CborStop& stop) {
        return err(diagnostics_from_one(
            format_data_error_location(data, std::monostate{}, "failed to parse CBOR (" + stop.description + ")")));
    }
    return out.finish();
}

namespace {

std::vector<ParamInfo> cbor_params() { return {source_param("A path to a CBOR file or raw CBOR bytes.")}; }
// Puts the encoder into the scope of the `cbor` function itself.
void cbor_scope(Scope& scope) { bind_encode(scope, cbor_encode_native()); }

// `constinit` makes the record ready before any dynamic initialization runs, so the reference from
// `cbor_native` can be used by other static initializers.
constinit const NativeFunc kCbor{
    .name = "cbor",
    .title = "CBOR",
    .docs = "Reads structured data from a CBOR file.",
    .qualified_name = "cbor",
    .definition_path = "glyve-library/src/loading/cbor_read.cpp",
    .wrapper = &decoder_wrapper<&cbor_decode>,
    .build_params = &cbor_params,
    .build_scope = &cbor_scope,
};

} // namespace

const NativeFunc& cbor_native() { return kCbor; }

} // namespace glyve
