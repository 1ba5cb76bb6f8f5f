#pragma once
// `Str`: the engine's compact copy-on-write string, 16 bytes.
//
// Up to 15 bytes live inline; the last byte holds the length with the top bit
// set as the inline flag. Longer texts live in a counted heap buffer
// {count, capacity, bytes}; the first eight bytes of the `Str` then point to
// it and the last eight hold the length (whose top byte is 0, so the flag
// reads clear). Copies share the buffer; a write first makes it unique. An
// append grows in place when the buffer is unique and has room.
//
// `Str::in_arena` puts the buffer into an `Arena` (arena.hpp) instead, for
// the many leaf texts of a syntax tree: the buffer's capacity then carries a
// flag, and the arena chunk it lies in is noted just before the buffer.
//
// The contents are bytes; the engine keeps valid UTF-8 in them. Equality and
// ordering are byte-wise; hashing writes the bytes and then one 0xFF byte.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Arena;

class Str {
public:
    static constexpr std::size_t kInlineCapacity = 15;

    Str() noexcept { set_inline_len(0); }
    explicit Str(std::string_view text) { assign_fresh(text.data(), text.size()); }
    explicit Str(const char* text) : Str(std::string_view(text)) {}
    explicit Str(const std::string& text) : Str(std::string_view(text)) {}
    // A copy of `text` whose buffer, if it needs one, comes from `arena`.
    static Str in_arena(Arena& arena, std::string_view text);

    Str(const Str& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        if (!is_inline()) buffer()->retain();
    }
    Str(Str&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.set_inline_len(0);
    }
    Str& operator=(const Str& other) noexcept {
        Str copy(other);
        swap(copy);
        return *this;
    }
    Str& operator=(Str&& other) noexcept {
        Str moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Str() { drop(); }

    void swap(Str& other) noexcept {
        unsigned char tmp[16];
        std::memcpy(tmp, bytes_, 16);
        std::memcpy(bytes_, other.bytes_, 16);
        std::memcpy(other.bytes_, tmp, 16);
    }

    std::string_view view() const noexcept {
        if (is_inline()) return {reinterpret_cast<const char*>(bytes_), inline_len()};
        return {buffer()->data(), heap_len()};
    }
    operator std::string_view() const noexcept { return view(); }
    const char* data() const noexcept { return view().data(); }
    std::size_t size() const noexcept { return is_inline() ? inline_len() : heap_len(); }
    bool empty() const noexcept { return size() == 0; }
    bool is_inline() const noexcept { return (bytes_[15] & kInlineFlag) != 0; }
    std::string to_string() const { return std::string(view()); }

    void append(std::string_view text);
    void push_back(char c) { append(std::string_view(&c, 1)); }
    Str& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    // Room for `n` bytes without growing again (the buffer made unique).
    void reserve(std::size_t n);
    // Shortens the text to its first `n` bytes (no-op when it is shorter).
    void truncate(std::size_t n);
    void clear() noexcept {
        drop();
        set_inline_len(0);
    }

    void hash(Sip13Hasher128& h) const noexcept { h.write_str(view()); }

    friend bool operator==(const Str& a, const Str& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const Str& a, std::string_view b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const Str& a, const Str& b) noexcept { return a.view() <=> b.view(); }
    friend std::strong_ordering operator<=>(const Str& a, std::string_view b) noexcept { return a.view() <=> b; }

private:
    static constexpr unsigned char kInlineFlag = 0x80;

    // Set in `capacity` for a buffer inside an arena.
    static constexpr std::size_t kInArena = std::size_t{1} << 63;

    struct Buffer : Counted {
        std::size_t capacity;
        explicit Buffer(std::size_t cap) noexcept : capacity(cap) {}
        std::size_t room() const noexcept { return capacity & ~kInArena; }
        char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
        const char* data() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    };

    std::size_t inline_len() const noexcept { return bytes_[15] & 0x7f; }
    void set_inline_len(std::size_t n) noexcept { bytes_[15] = static_cast<unsigned char>(kInlineFlag | n); }
    Buffer* buffer() const noexcept {
        Buffer* b;
        std::memcpy(&b, bytes_, sizeof b);
        return b;
    }
    std::size_t heap_len() const noexcept {
        uint64_t n;
        std::memcpy(&n, bytes_ + 8, 8);
        return static_cast<std::size_t>(n);
    }
    void set_heap(Buffer* b, std::size_t len) noexcept {
        std::memcpy(bytes_, &b, sizeof b);
        const uint64_t n = len;
        std::memcpy(bytes_ + 8, &n, 8);
    }
    void drop() noexcept {
        if (!is_inline()) release_buffer(buffer());
    }

    static Buffer* allocate(std::size_t capacity);
    // The arena bytes of a buffer of `capacity`, with the chunk note before it.
    static std::size_t arena_bytes(std::size_t capacity) noexcept;
    static void release_buffer(Buffer* b) noexcept;
    void assign_fresh(const char* data, std::size_t size);

    alignas(8) unsigned char bytes_[16] = {};
};

static_assert(sizeof(Str) == 16);

} // namespace glyve
