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

#include "glyve-library/src/foundations/args.hpp"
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

// A numbering from a string or symbol pattern, a function or a type. The
// pattern parser comes with the counters; until it has landed a pattern (or
// a type) answers the placeholder error.
inline HintedResult<Numbering> numbering_from_value(Value value) {
    if (value.is(ValueKind::Func)) return Numbering(value.func());
    return err(hinted_from_message("numbering pattern: not available yet"));
}

// Every named "numbering" removed, the last counting: none gives no
// numbering; a string, symbol, function or type goes through
// `numbering_from_value`; anything else is the cast error naming none,
// string and function.
inline SourceResult<std::optional<std::optional<Numbering>>> named_opt_numbering_arg(Args& args) {
    return args_named_with<std::optional<Numbering>>(args, "numbering", [](Value v) -> HintedResult<std::optional<Numbering>> {
        if (v.is(ValueKind::None)) return std::optional<Numbering>();
        if (v.is(ValueKind::Str) || v.is(ValueKind::Symbol) || v.is(ValueKind::Func) || v.is(ValueKind::Type)) {
            return std::optional<Numbering>(TRY(numbering_from_value(std::move(v))));
        }
        return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::None), CastInfo::of_kind(ValueKind::Str),
                                                    CastInfo::of_kind(ValueKind::Func)}),
                                   v));
    });
}

} // namespace glyve
