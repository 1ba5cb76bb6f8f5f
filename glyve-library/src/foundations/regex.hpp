#pragma once
// `Regex`: a compiled regular expression with its pattern text, shared by
// reference count and safe to search from many threads at once. The engine
// behind it is RE2 (raised memory budget), kept out of this header; a
// pattern it cannot compile is an ordinary error, never an assertion.
//
// Searches give the leftmost-first match from a byte position, over the
// whole text: anchors and word boundaries see the text before the position.
// The first-match mode only asks whether any match exists, stopping at the first
// one found; the selector check "regex matches empty text" uses it.
//
// As a markup value the expression is the dynamic type "regex": equal when
// the pattern texts are, hashed by pattern, represented as "regex({})" with
// the pattern as a quoted string literal.

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-library/src/foundations/dynamic.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Regex {
public:
    // The compiled expression, or the engine's error message.
    static Result<Regex, Str> compile(std::string_view pattern);

    Regex(const Regex& o) noexcept;
    Regex(Regex&& o) noexcept;
    Regex& operator=(Regex o) noexcept;
    ~Regex();

    const Str& pattern() const noexcept;
    // The leftmost-first match starting at or after byte `start`.
    std::optional<ByteRange> search(std::string_view text, std::size_t start = 0) const;
    // Whether any match starts at or after `start`; stops at the first found.
    bool is_match(std::string_view text, std::size_t start = 0) const;
    // The number of capturing groups.
    std::size_t group_count() const noexcept;
    // The leftmost-first match at or after `start` with its groups: `groups`
    // gets one entry per capturing group, none for a group that took no part.
    std::optional<ByteRange> search_groups(std::string_view text, std::size_t start,
                                           std::vector<std::optional<ByteRange>>& groups) const;

    bool shares_engine_with(const Regex& o) const noexcept { return impl_ == o.impl_; }

    struct Impl;

private:
    explicit Regex(Impl* impl) noexcept : impl_(impl) {}
    Impl* impl_;
};

// A text as a pattern that matches exactly that text: every character of
// \ . + * ? ( ) | [ ] { } ^ $ # & - ~ gets a backslash.
Str regex_escape(std::string_view text);
// The length of `regex_escape(text)`, computed without building it.
std::size_t regex_escaped_size(std::string_view text) noexcept;

class RegexObj final : public DynObj {
public:
    explicit RegexObj(Regex regex) noexcept : regex_(std::move(regex)) {}
    const Regex& regex() const noexcept { return regex_; }

    void debug(DebugFormatter& f) const override;
    Str repr() const override;
    bool eq(const Value& other) const override;
    void hash(Sip13Hasher128& h) const override;
    const Type& type() const override;
    TypeId128 type_id() const noexcept override { return type_id_of<RegexObj>(); }

private:
    Regex regex_;
};

} // namespace glyve
