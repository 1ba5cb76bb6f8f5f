#pragma once
// Syntax definitions in the sublime-syntax form, and the line parser.
//
// A set holds one or more definitions loaded together; `scope:` references
// in includes, pushes and embeds resolve within the set (an unresolved one
// stands for an empty context). Loading checks every key, substitutes
// `{{variables}}`, rewrites `\n` for lines given without their terminator
// (`$` outside a character class, dropped inside one) and compiles every
// pattern once (a pattern with backreferences with empty captures, to check
// it); a bad pattern fails the load naming its context and pattern.
//
// Parsing a line finds, at each position, the earliest match among the
// current context's patterns (prototype and includes flattened in order),
// the first pattern on ties, and turns it into scope operations at byte
// offsets of the line. Budgets keep outside definitions from hanging a
// line: retry limits per search, at most 64 × (length + 1) searches per
// line, and a match that consumes nothing and brings the context stack back
// to a state already seen at that position is skipped by one character.
// A line over a budget is unparseable: the state stays as it was before it.
//
// Compiled patterns are shared read-only by every thread; patterns with
// backreferences are compiled per captured text, cached in the set behind
// a mutex.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-highlight/src/scope.hpp"
#include "glyve-highlight/src/theme.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve::hl {

// A failed load: the reason, and where the YAML reader stopped: the 0-based
// line, column (in characters) and byte offset (-1 when it gave none).
struct LoadFailure {
    std::string message;
    int64_t line = -1;
    int64_t column = -1;
    int64_t offset = -1;
};

class SyntaxSet : public Counted {
public:
    struct Impl;
    explicit SyntaxSet(std::unique_ptr<Impl> impl);
    ~SyntaxSet();
    Impl& impl() const { return *impl_; }

    std::size_t size() const;
    std::string_view name(std::size_t syntax) const;
    // The definition for a language token: the file extensions of every
    // definition, last definition first, then the names in the same order,
    // ignoring ASCII case.
    std::optional<std::size_t> find_by_token(std::string_view token) const;

private:
    std::unique_ptr<Impl> impl_;
};
using SyntaxSetPtr = IntrusivePtr<const SyntaxSet>;

Result<SyntaxSetPtr, LoadFailure> syntax_set_load(std::span<const std::string_view> texts);

enum class OpKind : uint8_t { Push, Pop, Clear, Restore };
struct ScopeOp {
    std::size_t index = 0;
    OpKind kind = OpKind::Push;
    Scope scope;
    std::size_t count = 0; // pop: how many; clear: how many (SIZE_MAX: all)
};

void scope_stack_apply(ScopeStack& stack, const ScopeOp& op);

class ParseState {
public:
    ParseState(SyntaxSetPtr set, std::size_t syntax);
    ~ParseState();
    ParseState(const ParseState&);
    ParseState& operator=(const ParseState&);

    // The operations of one line given without its terminator; none when
    // the line cannot be parsed (the state is then unchanged).
    std::optional<std::vector<ScopeOp>> parse_line(std::string_view line);

    struct Level;

private:
    SyntaxSetPtr set_;
    std::vector<Level> stack_;
};

// The line's pieces, each with the style of the scopes over it; the stack
// carries over to the next line.
std::vector<std::pair<Style, std::string_view>> highlight_line(Highlighter& h, ScopeStack& stack,
                                                               std::string_view line, std::span<const ScopeOp> ops);

} // namespace glyve::hl
