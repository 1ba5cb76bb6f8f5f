#pragma once
// Scopes and scope selectors.
//
// A scope name ("string.quoted.double.json") is a list of dot-separated
// atoms. Atoms are interned process-wide into 16-bit numbers (0 means no
// atom), and a scope holds up to eight of them in 128 bits, the first atom
// in the top bits, so that "is `a` a prefix of `b`" is one masked compare
// per word. A name with more than eight atoms is refused where it is read.
//
// A selector is a list of alternatives (","); an alternative is a path of
// scopes separated by blanks (each must prefix a scope of the stack, in
// order, not necessarily adjacent) and any number of exclusions (" - "
// followed by a path that must not match). Its score on a stack grows with
// the depth at which each part matched and with the atoms it matched, so
// deeper and more specific selectors win.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glyve::hl {

inline constexpr std::size_t kScopeAtoms = 8;

struct Scope {
    uint64_t hi = 0;
    uint64_t lo = 0;

    std::size_t len() const noexcept;
    uint16_t atom(std::size_t i) const noexcept {
        const uint64_t w = i < 4 ? hi : lo;
        return static_cast<uint16_t>(w >> (48 - 16 * (i % 4)));
    }
    // Whether every atom of this scope starts `other`.
    bool is_prefix_of(Scope other) const noexcept;
    friend bool operator==(const Scope&, const Scope&) = default;
};

// Interns the atoms of `name`; none for an empty name, an empty atom, more
// than eight atoms, or an exhausted atom table.
std::optional<Scope> scope_new(std::string_view name);
std::string scope_name(Scope scope);

// The scopes in effect, with what `clear_scopes` took away, so that the
// matching restore puts them back.
class ScopeStack {
public:
    std::span<const Scope> scopes() const noexcept { return scopes_; }
    void push(Scope s) { scopes_.push_back(s); }
    void pop(std::size_t n) { scopes_.resize(n >= scopes_.size() ? 0 : scopes_.size() - n); }
    // `n` scopes from the top (all with nullopt) are set aside.
    void clear(std::optional<std::size_t> n);
    void restore();
    friend bool operator==(const ScopeStack&, const ScopeStack&) = default;

private:
    std::vector<Scope> scopes_;
    std::vector<std::vector<Scope>> cleared_;
};

struct SelectorPath {
    std::vector<Scope> scopes;
};
struct SelectorAlt {
    SelectorPath path;
    std::vector<SelectorPath> excludes;
};
struct Selector {
    std::vector<SelectorAlt> alts;
    // The best score of an alternative that matches, else none.
    std::optional<double> score(std::span<const Scope> stack) const;
};

// None (with the offending text in `error`) for a scope that cannot be
// interned.
std::optional<Selector> selector_parse(std::string_view text, std::string* error = nullptr);

} // namespace glyve::hl
