#pragma once
// `SyntaxSet`: a set of syntax kinds as a 128-bit mask (two words), bit k for
// the kind numbered k. The parser tests its current token against these sets
// (stop sets, token classes) on every step, so membership is two shifts.
//
// Kinds numbered 128 or more are never members: testing them answers false,
// and adding one is a compile error in a constant expression and a program
// fault at run time. The few sets that change at run time (the math
// attachment stop sets) use `without`.

#include <cstdint>
#include <initializer_list>

#include "glyve-syntax/src/kind.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace detail {
[[noreturn]] void syntax_set_kind_fault();
}

class SyntaxSet {
public:
    constexpr SyntaxSet() noexcept = default;
    constexpr SyntaxSet(std::initializer_list<SyntaxKind> kinds) {
        for (SyntaxKind k : kinds) *this = with(k);
    }

    [[nodiscard]] constexpr SyntaxSet with(SyntaxKind kind) const {
        const unsigned k = static_cast<unsigned>(kind);
        if (k >= 128) {
            // Not a constant expression: a constant set with such a kind fails to compile.
            detail::syntax_set_kind_fault();
        }
        SyntaxSet s = *this;
        if (k < 64)
            s.lo_ |= uint64_t{1} << k;
        else
            s.hi_ |= uint64_t{1} << (k - 64);
        return s;
    }
    [[nodiscard]] constexpr SyntaxSet without(SyntaxKind kind) const noexcept {
        const unsigned k = static_cast<unsigned>(kind);
        SyntaxSet s = *this;
        if (k < 64)
            s.lo_ &= ~(uint64_t{1} << k);
        else if (k < 128)
            s.hi_ &= ~(uint64_t{1} << (k - 64));
        return s;
    }
    [[nodiscard]] constexpr SyntaxSet operator|(SyntaxSet other) const noexcept {
        SyntaxSet s;
        s.lo_ = lo_ | other.lo_;
        s.hi_ = hi_ | other.hi_;
        return s;
    }
    constexpr bool contains(SyntaxKind kind) const noexcept {
        const unsigned k = static_cast<unsigned>(kind);
        if (k < 64) return (lo_ >> k) & 1;
        if (k < 128) return (hi_ >> (k - 64)) & 1;
        return false;
    }
    constexpr bool empty() const noexcept { return lo_ == 0 && hi_ == 0; }
    friend constexpr bool operator==(const SyntaxSet&, const SyntaxSet&) = default;

private:
    uint64_t lo_ = 0;
    uint64_t hi_ = 0;
};

// The sets the parser shares between its grammars.
namespace syntax_set {

using K = SyntaxKind;

inline constexpr SyntaxSet kTrivia{K::Shebang, K::LineComment, K::BlockComment, K::Space, K::Parbreak};
inline constexpr SyntaxSet kOpeners{K::LeftBrace, K::LeftBracket, K::LeftParen};
inline constexpr SyntaxSet kClosers{K::RightBrace, K::RightBracket, K::RightParen};
inline constexpr SyntaxSet kStmtStarts{K::Let, K::Set, K::Show, K::Import, K::Include, K::Return};
inline constexpr SyntaxSet kAtomicCodeExprStarts{
    K::Raw,  K::Label,  K::LeftBrace, K::LeftBracket, K::LeftParen, K::Underscore, K::Dollar,
    K::None, K::Auto,   K::Let,       K::Set,         K::Show,      K::Context,    K::If,
    K::For,  K::While,  K::Break,     K::Continue,    K::Return,    K::Import,     K::Include,
    K::Ident, K::Bool,  K::Int,       K::Float,       K::Numeric,   K::Str};
inline constexpr SyntaxSet kUnaryOps{K::Plus, K::Minus, K::Not};
inline constexpr SyntaxSet kCodeExprStarts = kAtomicCodeExprStarts | kUnaryOps;
inline constexpr SyntaxSet kArgStarts = kCodeExprStarts.with(K::Dots);
inline constexpr SyntaxSet kMathExprStarts{
    K::Linebreak, K::Escape,    K::MathText,  K::MathIdent,  K::MathFieldAccess, K::MathShorthand, K::MathAlignPoint,
    K::MathPrimes, K::Hash,     K::LeftBrace, K::RightBrace, K::LeftParen,       K::RightParen,    K::Comma,
    K::Semicolon, K::Dot,       K::Root,      K::Bang,       K::Str};
inline constexpr SyntaxSet kBinaryOps{K::Star,  K::Slash,  K::Plus,   K::Minus,  K::Eq,     K::EqEq,
                                      K::ExclEq, K::Lt,    K::LtEq,   K::Gt,     K::GtEq,   K::PlusEq,
                                      K::HyphEq, K::StarEq, K::SlashEq, K::And, K::Or,     K::In};
inline constexpr SyntaxSet kTerminators{K::End, K::Semicolon, K::RightBrace, K::RightParen, K::RightBracket};
inline constexpr SyntaxSet kCodeBlockStop{K::End, K::RightBrace, K::RightBracket, K::RightParen};
inline constexpr SyntaxSet kPatternStarts = kAtomicCodeExprStarts;
inline constexpr SyntaxSet kPatternLeafStarts = kAtomicCodeExprStarts.without(K::Underscore);
inline constexpr SyntaxSet kDestructuringItemStarts = kPatternStarts.with(K::Dots);

} // namespace syntax_set

} // namespace glyve
