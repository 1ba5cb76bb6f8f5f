#pragma once
// The parser's state and the primitives every grammar rule shares. Only the
// parser's own .cpp files include this header.
//
// The parser holds exactly one look-ahead token. Reading a token first pushes
// the trivia before it (spaces, comments) into `nodes`, so an index taken as
// `nodes.size()` points at the current token, and `before_trivia()` at the
// place where the previous construct ended. Grammar rules append finished
// nodes and later `wrap` a tail of the list into one inner node: the tree is
// built bottom-up in one flat vector, without copies.
//
// Line breaks: the policy decides whether a line break before the current
// token ends the construct; if so the token reads as End to the grammar
// while its node keeps the real kind. `with_policy` and `with_mode` restore
// the outer policy (and lexer mode, re-lexing the current token) afterwards,
// so the token after a nested construct is always seen the outer way.
//
// Depth: markup items, code expressions, math expressions and patterns count
// nesting; at 256 the rule skips one balanced group (or, in runs, everything
// up to the run's stop set) into one "maximum parsing depth exceeded" error.
// The skip is a loop, so no input can exhaust the stack.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "glyve-syntax/src/lexer.hpp"
#include "glyve-utils/src/arena.hpp"
#include "glyve-syntax/src/node_stack.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/set.hpp"

namespace glyve::parser {

using K = SyntaxKind;

inline constexpr uint32_t kMaxDepth = 256;

enum class NewlineMode : uint8_t { Continue, Stop, ContinueBeforeElseOrDot, StopAtParbreak, MinColumn };

struct NewlinePolicy {
    NewlineMode mode = NewlineMode::Continue;
    std::size_t column = 0; // MinColumn only
    friend bool operator==(const NewlinePolicy&, const NewlinePolicy&) = default;

    static NewlinePolicy of(NewlineMode mode) { return {mode, 0}; }
    static NewlinePolicy min_column(std::size_t column) { return {NewlineMode::MinColumn, column}; }
};

struct NewlineInfo {
    std::optional<std::size_t> column; // markup mode only
    bool parbreak = false;
};

struct Token {
    SyntaxKind kind = K::End; // End when the policy stops at this token
    SyntaxNode node;
    std::size_t trivia_count = 0;
    std::optional<NewlineInfo> newline;
    std::size_t start = 0;
    std::size_t prev_end = 0;
};

struct Checkpoint {
    std::size_t node_count;
    std::size_t cursor;
    LexerMode mode;
    Token token;
};

struct MemoEntry {
    std::size_t store_start;
    std::size_t store_end;
    Checkpoint after;
};

// Names bound in one pattern or parameter list, keys of one dictionary,
// names of one argument list.
using SeenNames = std::unordered_set<std::string>;

class Parser {
public:
    Parser(std::string_view text, LexerMode mode, ParseStatsForTesting* stats = nullptr);

    // Entry points (parser.cpp).
    SyntaxNode finish(SyntaxKind root);

    // ------------------------------------------------------------ tokens
    bool at(SyntaxKind kind) const noexcept { return token_.kind == kind; }
    bool at_set(SyntaxSet set) const noexcept { return set.contains(token_.kind); }
    bool end() const noexcept { return at(K::End); }
    bool had_trivia() const noexcept { return token_.trivia_count > 0; }
    bool had_newline() const noexcept { return token_.newline.has_value(); }
    bool directly_at(SyntaxKind kind) const noexcept { return at(kind) && !had_trivia(); }
    SyntaxKind current() const noexcept { return token_.kind; }
    std::string_view current_text() const noexcept { return token_.node.text(); }
    std::size_t current_start() const noexcept { return token_.start; }

    void eat();
    bool eat_if(SyntaxKind kind) {
        if (!at(kind)) return false;
        eat();
        return true;
    }
    void assert_and_eat(SyntaxKind kind);
    void convert_and_eat(SyntaxKind kind);
    // Eats the token and answers the index of its node.
    std::size_t eat_and_get();

    std::size_t marker() const noexcept { return nodes_.size(); }
    std::size_t before_trivia() const noexcept { return nodes_.size() - token_.trivia_count; }
    SyntaxNode& node_at(std::size_t index) { return nodes_[index]; }
    void wrap(std::size_t from, SyntaxKind kind);
    // Makes the trivia before the current token part of what precedes it.
    void flush_trivia() noexcept {
        token_.trivia_count = 0;
        token_.prev_end = token_.start;
    }

    std::size_t column_now() const;

    template <class F>
    void with_policy(NewlinePolicy policy, F&& f) {
        const NewlinePolicy saved = policy_;
        policy_ = policy;
        f();
        policy_ = saved;
        if (token_.newline && !(saved == policy)) redecide();
    }
    template <class F>
    void with_mode(LexerMode mode, NewlinePolicy policy, F&& f) {
        const LexerMode saved = lexer_.mode();
        lexer_.set_mode(mode);
        with_policy(policy, f);
        if (mode != saved) {
            lexer_.set_mode(saved);
            relex();
        }
    }

    // ------------------------------------------------------------ errors
    void trim_empty_errors();
    void expected(std::string_view thing);
    void expected_at(std::size_t index, std::string_view thing);
    void unexpected();
    bool expect(SyntaxKind kind);
    bool expect_closing(std::size_t open, SyntaxKind kind);
    void hint_last(std::string_view hint);
    bool after_error() const noexcept;
    static void convert_expected(SyntaxNode& node, std::string_view thing);
    static void convert_error(SyntaxNode& node, std::string message);

    // ------------------------------------------------------------ depth
    bool depth_exceeded() const noexcept { return depth_ >= kMaxDepth; }
    // Skips one balanced group (`single`) or up to `stop` at nesting 0 into
    // one "maximum parsing depth exceeded" error.
    void skip_too_deep(bool single, SyntaxSet stop);
    // Replaces the nodes from `from` up to the trivia by one depth error.
    void collapse_too_deep(std::size_t from);
    uint32_t& depth() noexcept { return depth_; }

    // ------------------------------------------------------------ checkpoints
    Checkpoint checkpoint() const;
    void restore(const Checkpoint& cp);
    bool restore_memo();
    void memoize(std::size_t key, std::size_t from);
    void count_paren_parse() noexcept {
        if (stats_) ++stats_->paren_group_parses;
    }

    // ------------------------------------------------------------ markup (parser.cpp)
    void markup_run(bool at_start, SyntaxSet stop);
    void markup_block(bool at_start, SyntaxSet stop, bool with_trivia);
    void markup_item(bool at_start, std::size_t& nesting);
    void strong_or_emph(SyntaxKind delim, SyntaxKind kind);
    void heading();
    void list_or_enum_item(SyntaxKind marker, SyntaxKind kind);
    void term_item();
    void reference();
    void equation();
    void content_block();
    void embedded_code();
    // Answers how many math expressions the run parsed.
    std::size_t math_run(SyntaxSet stop);
    // ------------------------------------------------------------ math (parser_math.cpp)
    void math_expr(uint8_t min_prec, SyntaxSet stop);
    void math_delimited();
    void math_args();
    void math_arg(SeenNames& seen);
    void unparen_math(std::size_t index);
    // Eats `node` in place of the current token; it covers the text from
    // the token's start on (possibly beyond the token), and lexing goes on
    // behind it.
    void eat_replaced(SyntaxNode node);

    // ------------------------------------------------------------ code (parser_code.cpp)
    void code_stmts(SyntaxSet stop);
    void code(SyntaxSet stop);
    void code_statement(SyntaxSet stop);
    void code_block();
    void code_expr() { code_expr_prec(false, 0); }
    void code_expr_prec(bool atomic, uint8_t min_prec);
    void code_primary(bool atomic);
    void paren_group(bool atomic);
    SyntaxKind group_items();
    void args();
    void block_body();
    void let_binding();
    void set_rule();
    void show_rule();
    void conditional();
    void while_loop();
    void for_loop();
    void module_import();
    void import_items();

    // ------------------------------------------------------------ patterns (parser_pattern.cpp)
    void pattern(bool reassign, SeenNames& seen, std::string_view dupe_label);
    void pattern_leaf(bool reassign, SeenNames& seen, std::string_view dupe_label);
    void destructuring(bool reassign, SeenNames& seen);
    void params();

private:
    void lex();
    void relex();
    void redecide() noexcept;
    bool stops(const Token& token) const noexcept;
    std::size_t column_of(std::size_t offset) const noexcept;

    std::string_view text_;
    Arena arena_;
    Lexer lexer_;
    NewlinePolicy policy_;
    Token token_;
    detail::NodeStack nodes_;
    uint32_t depth_ = 0;
    std::vector<SyntaxNode> memo_store_;
    std::unordered_map<std::size_t, MemoEntry> memo_map_;
    ParseStatsForTesting* stats_;
};

} // namespace glyve::parser
