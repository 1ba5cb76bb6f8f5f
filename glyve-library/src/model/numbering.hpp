#pragma once
// `Numbering`: how a counter or a page number is written. Either a pattern
// (pieces of a prefix text and a counting kind, then a suffix text, and
// whether the pattern trims surplus levels) or a function called with the
// numbers. Pages carry one (or none), and the introspector hands it to the
// location methods and to the counter and reference rules.
//
// Two numberings are equal, and hash alike, when they are the same pattern
// (pieces, suffix and trimmed flag) or the same function.

#include <cstdint>
#include <string_view>
#include <variant>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// The counting kinds a pattern string can name, each with its one-character
// shorthand (`numbering_kind_shorthand`).
enum class NumberingKind : uint8_t { Arabic, LowerLatin, UpperLatin, LowerRoman, UpperRoman, LowerGreek, Cjk, Symbol };

constexpr std::string_view numbering_kind_shorthand(NumberingKind kind) noexcept {
    switch (kind) {
    case NumberingKind::Arabic: return "1";
    case NumberingKind::LowerLatin: return "a";
    case NumberingKind::UpperLatin: return "A";
    case NumberingKind::LowerRoman: return "i";
    case NumberingKind::UpperRoman: return "I";
    case NumberingKind::LowerGreek: return "\u03b1";
    case NumberingKind::Cjk: return "\u4e00";
    case NumberingKind::Symbol: return "*";
    }
    return "1";
}

struct NumberingPiece {
    Str prefix;
    NumberingKind kind = NumberingKind::Arabic;
    friend bool operator==(const NumberingPiece&, const NumberingPiece&) = default;
};

struct NumberingPattern {
    CowVec<NumberingPiece> pieces;
    Str suffix;
    bool trimmed = false;

    friend bool operator==(const NumberingPattern& a, const NumberingPattern& b) {
        if (a.pieces.size() != b.pieces.size() || a.suffix != b.suffix || a.trimmed != b.trimmed) return false;
        for (std::size_t i = 0; i < a.pieces.size(); ++i) {
            if (!(a.pieces[i] == b.pieces[i])) return false;
        }
        return true;
    }
};

class Numbering {
public:
    explicit Numbering(NumberingPattern pattern) : repr_(std::move(pattern)) {}
    explicit Numbering(Func func) : repr_(std::move(func)) {}

    bool is_pattern() const noexcept { return repr_.index() == 0; }
    const NumberingPattern& pattern() const noexcept { return std::get<0>(repr_); }
    const Func& func() const noexcept { return std::get<1>(repr_); }

    friend bool operator==(const Numbering& a, const Numbering& b) {
        if (a.is_pattern() != b.is_pattern()) return false;
        return a.is_pattern() ? a.pattern() == b.pattern() : func_eq(a.func(), b.func());
    }

    // The variant, then the pattern's pieces, suffix and flag, or the function.
    void hash(Sip13Hasher128& h) const {
        h.write_u64(repr_.index());
        if (!is_pattern()) {
            func_hash(func(), h);
            return;
        }
        const NumberingPattern& p = pattern();
        h.write_len(p.pieces.size());
        for (const NumberingPiece& piece : p.pieces) {
            h.write_str(piece.prefix.view());
            h.write_u64(static_cast<uint64_t>(piece.kind));
        }
        h.write_str(p.suffix.view());
        h.write_bool(p.trimmed);
    }

private:
    std::variant<NumberingPattern, Func> repr_;
};

} // namespace glyve
