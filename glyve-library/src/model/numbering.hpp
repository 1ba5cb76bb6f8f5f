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
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-notation/src/numerals.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct NumberingPiece {
    Str prefix;
    NumeralSystem kind = NumeralSystem::Arabic;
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

    // `numbering_eq`.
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

// Two functions by function equality; two patterns by their trimmed flags,
// pieces (prefix and system) and suffixes; a pattern never equals a function.
inline bool numbering_eq(const Numbering& a, const Numbering& b) { return a == b; }
// A copy sharing the pieces and suffix (or the function): counts only.
inline std::optional<Numbering> clone_opt_numbering(const std::optional<Numbering>& n) { return n; }

// The pattern string (each piece's prefix and its system's counting
// symbol, then the suffix; `trimmed` is not written), or the function.
Value numbering_into_value(const Numbering& numbering);

// "Pattern(NumberingPattern { pieces: [..], suffix: .., trimmed: .. })" or
// "Func(..)"; the optional form adds "None" or "Some(..)". The hash of the
// optional form writes presence, then the numbering's hash.
void numbering_debug(const Numbering& numbering, DebugFormatter& f);
void property_debug(DebugFormatter& f, const std::optional<Numbering>& v);
void property_hash(Sip13Hasher128& h, const std::optional<Numbering>& v);

// The element defaults "1", "1." and "1.1", parsed once per process; a
// read hands out a new reference to the shared pieces and suffix.
const Numbering& numbering_default_one();
const Numbering& numbering_default_one_dot();
const Numbering& numbering_default_one_one();

inline constexpr std::string_view kInvalidNumberingPattern = "invalid numbering pattern";

// Splits pattern text at its counting symbols; a text without one fails.
Result<NumberingPattern, std::string_view> numbering_pattern_parse(std::string_view text);

// A numbering from a string or symbol (a pattern, "invalid numbering
// pattern" when it has no counting symbol), a function or a type (its
// constructor); anything else is the cast error naming string and function.
HintedResult<Numbering> numbering_from_value(Value value);

// The text of a pattern applied to the numbers. A number its system cannot
// write goes to `on_unwritable` (its message and the number): returning
// true writes the number in decimal digits instead, false ends the
// application with that message. Without a handler the first such number
// ends it.
using NumeralFallback = bool (*)(void* data, const Str& message);
Result<std::string, Str> numbering_pattern_write(const NumberingPattern& pattern, std::span<const uint64_t> numbers,
                                                 NumeralFallback on_unwritable = nullptr, void* data = nullptr);

// Every named "numbering" removed, the last counting, each through
// `numbering_from_value` (so none is the cast error naming string and
// function); the first failure ends it at that argument.
SourceResult<std::optional<Numbering>> named_numbering_arg(Args& args);

// Every named "numbering" removed, the last counting: none gives no
// numbering; a string, symbol, function or type goes through
// `numbering_from_value`; anything else is the cast error naming none,
// string and function.
SourceResult<std::optional<std::optional<Numbering>>> named_opt_numbering_arg(Args& args);

} // namespace glyve
