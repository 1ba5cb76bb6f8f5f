#include "glyve-layout/src/inline/hyphenate.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "glyve-assets/src/hyph_data.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

std::optional<HyphLang> hyph_lang_for_code(std::string_view code) noexcept {
    if (code.size() != 2) return std::nullopt;
    // Asked once per word: the two letters are compared as one number, in
    // the table's byte order.
    const auto key = [](const char* c) {
        return static_cast<unsigned>(static_cast<unsigned char>(c[0])) << 8 | static_cast<unsigned char>(c[1]);
    };
    const unsigned want = key(code.data());
    // Consecutive words nearly always ask for the same language.
    thread_local unsigned last_key = UINT_MAX;
    thread_local std::optional<HyphLang> last;
    if (want == last_key) return last;
    const std::span<const HyphLanguageEntry> table = hyph_languages();
    const auto it = std::lower_bound(table.begin(), table.end(), want,
                                     [&](const HyphLanguageEntry& e, unsigned k) { return key(e.code) < k; });
    last_key = want;
    last = it == table.end() || key(it->code) != want || !it->set ? std::nullopt : std::optional(HyphLang{it->set});
    return last;
}

namespace {

constexpr uint32_t kNoNode = UINT32_MAX;

// A node of a packed trie, read in place.
struct PackedNode {
    const unsigned char* p;

    unsigned edges() const noexcept { return p[0]; }
    unsigned values() const noexcept { return p[1]; }
    const unsigned char* labels() const noexcept { return p + 2; }
    uint32_t child_at(unsigned i) const noexcept {
        const unsigned char* c = p + 2 + edges() + 4 * i;
        return uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16 | uint32_t{c[3]} << 24;
    }
    const unsigned char* value_bytes() const noexcept { return p + 2 + 5 * edges(); }

    uint32_t child(unsigned char b) const noexcept {
        const unsigned n = edges();
        const unsigned char* l = labels();
        if (n <= 8) {
            for (unsigned i = 0; i < n; ++i) {
                if (l[i] == b) return child_at(i);
                if (l[i] > b) return kNoNode;
            }
            return kNoNode;
        }
        const unsigned char* at = std::lower_bound(l, l + n, b);
        return at != l + n && *at == b ? child_at(static_cast<unsigned>(at - l)) : kNoNode;
    }
};

PackedNode node_at(const HyphPatternSet& set, uint32_t offset) noexcept {
    return PackedNode{reinterpret_cast<const unsigned char*>(set.chunks[offset >> 16]) + (offset & 0xffff)};
}

// The pattern root's child for a first byte, from its table.
uint32_t first_child(const HyphPatternSet& set, unsigned char b) noexcept {
    const uint32_t at = set.first + 4 * uint32_t{b};
    const auto* c = reinterpret_cast<const unsigned char*>(set.chunks[at >> 16]) + (at & 0xffff);
    return uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16 | uint32_t{c[3]} << 24;
}

constexpr std::size_t kStackChars = 256;

// The word's buffers: on the stack up to `kStackChars` characters.
struct WordBuffers {
    char* lower;          // '.', the lower-cased word, '.'
    uint8_t* levels;      // one per byte of `lower`, and one more
    uint32_t* lower_at;   // per character, its offset in the lower-cased word
    uint32_t* word_at;    // per character, its offset in the word
};

void hyphenate_in(std::string_view word, const HyphPatternSet& set, const WordBuffers& b,
                  void (*fn)(void* ctx, std::size_t byte, std::size_t chars), void* ctx) {
    // Lower-case into `lower` after its leading dot.
    std::size_t n = 0;
    std::size_t len = 1;
    b.lower[0] = '.';
    for (std::size_t pos = 0; pos < word.size();) {
        b.word_at[n] = static_cast<uint32_t>(pos);
        b.lower_at[n] = static_cast<uint32_t>(len - 1);
        const auto byte = static_cast<unsigned char>(word[pos]);
        if (byte < 0x80) {
            b.lower[len++] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
            ++pos;
        } else {
            len += encode_utf8(simple_lowercase(decode_utf8(word, pos)), b.lower + len);
        }
        ++n;
    }
    b.word_at[n] = static_cast<uint32_t>(word.size());
    b.lower_at[n] = static_cast<uint32_t>(len - 1);
    const std::size_t left = std::max<std::size_t>(set.left_min, 1);
    const std::size_t right = std::max<std::size_t>(set.right_min, 1);
    if (n < left + right) return;

    const auto report = [&](const uint8_t* level_of_byte) {
        for (std::size_t c = left; c + right <= n; ++c)
            if (level_of_byte[b.lower_at[c]] % 2 == 1) fn(ctx, b.word_at[c], c);
    };

    // An exception word gives its own points.
    const std::size_t lower_len = len - 1;
    uint32_t at = set.exceptions;
    for (std::size_t i = 0; i < lower_len && at != kNoNode; ++i)
        at = node_at(set, at).child(static_cast<unsigned char>(b.lower[1 + i]));
    if (at != kNoNode) {
        const PackedNode node = node_at(set, at);
        if (node.values() > 0) {
            std::memset(b.levels, 0, lower_len + 1);
            const unsigned char* v = node.value_bytes();
            for (unsigned i = 1; i < node.values(); ++i) b.levels[v[2 * i]] = v[2 * i + 1];
            report(b.levels);
            return;
        }
    }

    b.lower[len++] = '.';
    std::memset(b.levels, 0, len + 1);
    // A child mostly sits in its parent's chunk: the chunk's address is
    // looked up again only when the chunk changes, which keeps one load off
    // each step of the walk.
    uint32_t chunk = UINT32_MAX;
    const unsigned char* chunk_bytes = nullptr;
    for (std::size_t start = 0; start < len; ++start) {
        // Patterns start on characters only.
        if ((static_cast<unsigned char>(b.lower[start]) & 0xc0) == 0x80) continue;
        uint32_t offset = first_child(set, static_cast<unsigned char>(b.lower[start]));
        for (std::size_t i = start; offset != kNoNode;) {
            if (offset >> 16 != chunk) {
                chunk = offset >> 16;
                chunk_bytes = reinterpret_cast<const unsigned char*>(set.chunks[chunk]);
            }
            const PackedNode node{chunk_bytes + (offset & 0xffff)};
            const unsigned char* v = node.value_bytes();
            for (unsigned k = 0; k < node.values(); ++k) {
                uint8_t& level = b.levels[start + v[2 * k]];
                level = std::max(level, v[2 * k + 1]);
            }
            if (++i == len) break;
            offset = node.child(static_cast<unsigned char>(b.lower[i]));
        }
    }
    // The levels count from the leading dot.
    report(b.levels + 1);
}

} // namespace

void hyphenate_word(std::string_view word, HyphLang lang, void (*fn)(void* ctx, std::size_t byte, std::size_t chars),
                    void* ctx) {
    if (!lang.set || word.empty()) return;
    // A word has at most one character per byte.
    std::size_t chars = word.size();
    if (chars > kStackChars) {
        chars = 0;
        for (std::size_t pos = 0; pos < word.size(); ++chars) decode_utf8(word, pos);
    }
    if (chars <= kStackChars) {
        char lower[4 * kStackChars + 2];
        uint8_t levels[4 * kStackChars + 3];
        uint32_t lower_at[kStackChars + 1];
        uint32_t word_at[kStackChars + 1];
        hyphenate_in(word, *lang.set, WordBuffers{lower, levels, lower_at, word_at}, fn, ctx);
        return;
    }
    std::vector<char> lower(4 * chars + 2);
    std::vector<uint8_t> levels(4 * chars + 3);
    std::vector<uint32_t> lower_at(chars + 1);
    std::vector<uint32_t> word_at(chars + 1);
    hyphenate_in(word, *lang.set, WordBuffers{lower.data(), levels.data(), lower_at.data(), word_at.data()}, fn, ctx);
}

} // namespace glyve
