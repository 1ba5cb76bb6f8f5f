/*
 * Loads syntax definitions from YAML into index-linked tables and runs them over lines of text,
 * giving scope operations that are then turned into styled pieces. `Loader` fills the tables one
 * definition at a time, and `link` resolves references once all are present, so definitions may
 * refer to each other in either direction. `ParseState` keeps a stack of contexts from line to
 * line; lines must therefore be parsed in order, and their operations applied in order to one
 * `ScopeStack`. Parsing only reads the tables, apart from the mutex-guarded cache of patterns
 * built from captured text.
 */
#include "glyve-highlight/src/syntax.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <oniguruma.h>
#include <set>
#include <unordered_map>
#include <yaml-cpp/yaml.h>

namespace glyve::hl {

// Named, not anonymous: the set's hidden record holds these types.
namespace syntax_detail {

// Marks "no index" for patterns, contexts and regexes alike. In a context's `clear` the same value
// means all scopes.
constexpr std::size_t kNone = SIZE_MAX;
// These two bound the backtracking inside the regex engine, while `kSearchesPerByte` bounds how
// many searches one line may start. Passing any of them makes `parse_line` give up on the line.
constexpr unsigned long kRetryInMatch = 100000;
constexpr unsigned long kRetryInSearch = 1000000;
constexpr std::size_t kSearchesPerByte = 64;

// The library's setup is process-wide, so it runs once however many threads compile patterns. The
// two limits bound patterns that call their own groups recursively.
void onig_start() {
    static std::once_flag once;
    std::call_once(once, [] {
        OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
        onig_initialize(encodings, 1);
        onig_set_subexp_call_limit_in_search(100000);
        onig_set_subexp_call_max_nest_level(64);
    });
}

// Sole owner of a compiled pattern. It cannot be copied because both copies would free the same
// handle.
struct OnigRegex {
    regex_t* reg = nullptr;
    OnigRegex() = default;
    OnigRegex(const OnigRegex&) = delete;
    OnigRegex& operator=(const OnigRegex&) = delete;
    ~OnigRegex() {
        if (reg) onig_free(reg);
    }
};

// Compiles `source`; the reason on failure.
Result<std::unique_ptr<OnigRegex>, std::string> onig_compile(const std::string& source) {
    onig_start();
    auto out = std::make_unique<OnigRegex>();
    OnigErrorInfo info;
    const auto* p = reinterpret_cast<const OnigUChar*>(source.data());
    // The capture option keeps plain groups numbered even when a pattern also has named ones; the
    // `captures` keys of a definition rely on those numbers.
    const int r = onig_new(&out->reg, p, p + source.size(), ONIG_OPTION_CAPTURE_GROUP, ONIG_ENCODING_UTF8,
                           ONIG_SYNTAX_ONIGURUMA, &info);
    if (r != ONIG_NORMAL) {
        OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN];
        onig_error_code_to_str(buf, r, &info);
        // Cleared before `out` goes away, so that its destructor does not free a handle from a
        // failed compile.
        out->reg = nullptr;
        return err(std::string(reinterpret_cast<const char*>(buf)));
    }
    return out;
}

// Reused by all searches of one line. The second argument of the free call releases the region
// itself along with its arrays.
struct Region {
    OnigRegion* r = onig_region_new();
    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    ~Region() { onig_region_free(r, 1); }
};

// Carries the retry limits into each search, so that a pattern which backtracks heavily ends with
// an error code instead of holding up the line.
struct MatchParam {
    OnigMatchParam* p = nullptr;
    MatchParam() {
        p = onig_new_match_param();
        onig_initialize_match_param(p);
        onig_set_retry_limit_in_match_of_match_param(p, kRetryInMatch);
        onig_set_retry_limit_in_search_of_match_param(p, kRetryInSearch);
    }
    MatchParam(const MatchParam&) = delete;
    MatchParam& operator=(const MatchParam&) = delete;
    ~MatchParam() { onig_free_match_param(p); }
};

// One search: the start, or -1 for none, or -2 for a search over a limit.
struct Found {
    long start = -1;
    long end = -1;
    // Byte offsets into the line, with the whole match at index 0. A group that took no part has a
    // negative start.
    std::vector<std::pair<long, long>> groups;
};

// The engine gets the whole line and only starts at `from`, so lookbehind and `^` still see the
// text before it. The mismatch code is itself negative and must be tested before the general error
// case.
long onig_find(regex_t* reg, std::string_view text, std::size_t from, Region& region, MatchParam& mp, Found& out) {
    const auto* s = reinterpret_cast<const OnigUChar*>(text.data());
    const auto* end = s + text.size();
    const int r = onig_search_with_param(reg, s, end, s + from, end, region.r, ONIG_OPTION_NONE, mp.p);
    if (r == ONIG_MISMATCH) return -1;
    if (r < 0) return -2;
    out.start = region.r->beg[0];
    out.end = region.r->end[0];
    out.groups.clear();
    for (int i = 0; i < region.r->num_regs; ++i) out.groups.emplace_back(region.r->beg[i], region.r->end[i]);
    return r;
}

// ------------------------------------------------------------------ definitions

enum class PatternOp : uint8_t { None, Push, Set, Pop, Embed };

// A reference as written, turned into a context id by `SyntaxSet::Impl::resolve`. Anonymous
// contexts have no name to look up, so they carry their id in `direct`.
struct ContextRef {
    enum class Kind : uint8_t { Named, ByScope, Direct } kind = Kind::Named;
    std::size_t syntax = 0;  // the definition it was written in
    std::string name;        // Named, and the context of ByScope
    std::string scope;       // ByScope
    std::size_t direct = kNone;
};

// One `match` entry. Regexes, patterns and contexts refer to each other by index rather than by
// pointer, because the tables still grow while definitions load.
struct Pattern {
    std::size_t regex = kNone;
    std::vector<Scope> scope;
    std::vector<std::pair<std::size_t, std::vector<Scope>>> captures;
    PatternOp op = PatternOp::None;
    // Pushed in this order, so the last one ends up on top.
    std::vector<ContextRef> targets;
    std::vector<std::size_t> resolved; // context ids of `targets`
    std::size_t pop = 0;
    // Embed.
    std::size_t escape = kNone;
    std::vector<std::pair<std::size_t, std::vector<Scope>>> escape_captures;
    // Pushed after the content scopes of the embedded context and counted with them, so leaving
    // the embed removes both at once.
    std::vector<Scope> embed_scope;
};

struct Item {
    std::size_t pattern = kNone; // or an include
    ContextRef include;
};

// `meta_scope` covers the token that enters the context as well as what follows, while
// `meta_content_scope` of the top context starts only after that token.
struct Context {
    std::size_t syntax = 0;
    std::string name;
    std::vector<Scope> meta_scope;
    std::vector<Scope> meta_content_scope;
    bool include_prototype = true;
    // A separate flag is needed because `clear` has no value to spare for "nothing to clear": its
    // default already means all.
    bool has_clear = false;
    std::size_t clear = kNone; // SIZE_MAX: all
    std::vector<Item> items;
    // The patterns to try, in order, with prototype and includes expanded; filled by `link`.
    std::vector<std::size_t> flat; // pattern ids
};

// `compiled` stays null for a pattern with backreferences, since its final text depends on what an
// earlier match captured.
struct Regex {
    std::string source;
    bool backrefs = false;
    // `\G` ties a match to the place where the search began, so a result found from one position
    // says nothing about another and is not reused.
    bool anchored_g = false;
    std::unique_ptr<OnigRegex> compiled;
};

struct Definition {
    std::string name;
    std::string scope;
    std::vector<std::string> extensions;
    bool hidden = false;
    std::map<std::string, std::size_t> contexts;
    std::size_t main = kNone;
    std::size_t prototype = kNone;
};

// Folds only A to Z and compares other bytes exactly, so the result does not depend on the locale.
bool ascii_ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace syntax_detail
using namespace syntax_detail;

struct SyntaxSet::Impl {
    std::vector<Definition> defs;
    std::vector<Context> contexts;
    std::vector<Pattern> patterns;
    std::vector<Regex> regexes;
    // Several parse states can share one set, and filling this cache is the one change parsing
    // makes to it.
    std::mutex backref_mutex;
    // Keyed by regex index and substituted text, so each distinct captured text is compiled once
    // per pattern.
    std::map<std::pair<std::size_t, std::string>, std::unique_ptr<OnigRegex>> backref_cache;

    // Gives `kNone` for anything not found, and leaves it to the callers to skip it.
    std::size_t resolve(const ContextRef& ref) const {
        switch (ref.kind) {
        case ContextRef::Kind::Direct: return ref.direct;
        case ContextRef::Kind::Named: {
            const Definition& d = defs[ref.syntax];
            auto f = d.contexts.find(ref.name);
            return f == d.contexts.end() ? kNone : f->second;
        }
        case ContextRef::Kind::ByScope:
            for (const Definition& d : defs) {
                if (d.scope != ref.scope) continue;
                // A reference by scope without a context name enters at `main`. The first
                // definition with that scope decides; later ones are not tried even if it lacks
                // the context.
                auto f = d.contexts.find(ref.name.empty() ? "main" : ref.name);
                return f == d.contexts.end() ? kNone : f->second;
            }
            return kNone;
        }
        return kNone;
    }

    // Expands includes depth first, in the order written. `seen` stops contexts that include each
    // other, and also drops a repeated include, whose patterns are already in the list at an
    // earlier place.
    void flatten_into(std::size_t ctx, std::vector<std::size_t>& out, std::set<std::size_t>& seen) const {
        if (ctx == kNone || !seen.insert(ctx).second) return;
        for (const Item& item : contexts[ctx].items) {
            if (item.pattern != kNone) out.push_back(item.pattern);
            else flatten_into(resolve(item.include), out, seen);
        }
    }

    // Must run once, after every definition is loaded: it appends to `resolved`, and a reference
    // may name a context from a later definition.
    void link() {
        for (Pattern& p : patterns) {
            for (const ContextRef& r : p.targets) p.resolved.push_back(resolve(r));
        }
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            std::vector<std::size_t> flat;
            std::set<std::size_t> seen;
            const Definition& d = defs[contexts[i].syntax];
            // The prototype's patterns come first, so they win when a pattern of the context
            // matches at the same place. The prototype itself is left out, as it would only
            // include itself.
            if (contexts[i].include_prototype && d.prototype != kNone && d.prototype != i) {
                // Marking the context as seen keeps a prototype that includes it from pulling its
                // patterns in early. The mark is then removed, or the `flatten_into` call for the
                // context itself would return at once.
                seen.insert(i);
                flatten_into(d.prototype, flat, seen);
                seen.erase(i);
            }
            flatten_into(i, flat, seen);
            contexts[i].flat = std::move(flat);
        }
    }
};

SyntaxSet::SyntaxSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SyntaxSet::~SyntaxSet() = default;
std::size_t SyntaxSet::size() const { return impl_->defs.size(); }
std::string_view SyntaxSet::name(std::size_t syntax) const { return impl_->defs[syntax].name; }

// Searches from the back, so a later definition overrides an earlier one with the same token.
// Extensions of all definitions are tried before any name.
std::optional<std::size_t> SyntaxSet::find_by_token(std::string_view token) const {
    const auto& defs = impl_->defs;
    for (std::size_t i = defs.size(); i-- > 0;) {
        for (const std::string& ext : defs[i].extensions)
            if (ascii_ieq(ext, token)) return i;
    }
    for (std::size_t i = defs.size(); i-- > 0;) {
        if (ascii_ieq(defs[i].name, token)) return i;
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ loading

namespace {

// Thrown by `Loader::fail` and caught in `syntax_set_load`, which turns it into a returned
// failure.
struct LoadError {
    std::string message;
};

// `\n` for lines without terminators: `$` outside a class, dropped inside
// one (kept when the class would be left empty).
std::string rewrite_newlines(std::string_view re) {
    std::string out;
    out.reserve(re.size());
    int depth = 0;
    // Where the members of the current class begin in `out`; equality with `out.size()` means that
    // no member has been written yet.
    std::size_t class_start = 0;
    for (std::size_t i = 0; i < re.size(); ++i) {
        const char c = re[i];
        if (c == '\\' && i + 1 < re.size()) {
            if (re[i + 1] == 'n') {
                // For example, `a\n` becomes `a$` and `[a\n]` becomes `[a]`, while `[^\n]` stays
                // as it is because dropping its only member would break the class. Since `$`
                // consumes nothing, such patterns can match with zero width at the end of a line.
                if (depth == 0) out += '$';
                else if (out.size() == class_start) out += "\\n";
                ++i;
                continue;
            }
            // Other escapes are copied as a pair, so that an escaped bracket neither opens nor
            // closes a class.
            out += c;
            out += re[++i];
            continue;
        }
        if (c == '[') {
            ++depth;
            out += c;
            // The `^` is copied before `class_start` is taken, so a negated class without members
            // still counts as empty.
            if (i + 1 < re.size() && re[i + 1] == '^') out += re[++i];
            class_start = out.size();
            // A leading `]` is a member, not the end.
            if (i + 1 < re.size() && re[i + 1] == ']') out += re[++i];
            continue;
        }
        if (c == ']' && depth > 0) {
            if (out.size() == class_start) out += "\\n";
            --depth;
        }
        out += c;
    }
    return out;
}

// Looks for `\1` to `\9`. Skipping the character after each backslash keeps `\\1`, an escaped
// backslash followed by a digit, from counting.
bool has_backrefs(std::string_view re) {
    for (std::size_t i = 0; i + 1 < re.size(); ++i) {
        if (re[i] == '\\') {
            if (re[i + 1] >= '1' && re[i + 1] <= '9') return true;
            ++i;
        }
    }
    return false;
}

// The pattern with `\N` replaced by the quoted text of capture N.
std::string substitute_backrefs(std::string_view re, std::span<const std::string> captures) {
    std::string out;
    for (std::size_t i = 0; i < re.size(); ++i) {
        if (re[i] == '\\' && i + 1 < re.size()) {
            const char d = re[i + 1];
            if (d >= '1' && d <= '9') {
                const std::size_t n = static_cast<std::size_t>(d - '0');
                // A group the captures do not have is replaced by nothing. One digit is read, so
                // `\12` means capture 1 followed by a plain 2.
                if (n < captures.size()) {
                    for (char c : captures[n]) {
                        // Captured text has to match literally: a captured `a.b` goes in as
                        // `a\.b`.
                        if (std::string_view("\\^$.|?*+()[]{}-/#").find(c) != std::string_view::npos) out += '\\';
                        out += c;
                    }
                }
                ++i;
                continue;
            }
            out += re[i];
            out += re[++i];
            continue;
        }
        out += re[i];
    }
    return out;
}

// Reads one definition into the shared tables. The variables belong to this definition alone, and
// a failure at any point abandons the whole set, so half-filled tables need no cleaning up.
struct Loader {
    SyntaxSet::Impl& set;
    // The index the definition gets in `set.defs`. It holds because definitions load in order and
    // each adds exactly one entry.
    std::size_t syntax = 0;
    std::map<std::string, std::string> variables;
    // The context being read, for error messages only.
    std::string where_context;

    [[noreturn]] void fail(std::string message) { throw LoadError{std::move(message)}; }

    // Numbers and booleans are scalars too and arrive as text, so `pop: 2` is read here as "2".
    std::string str(const YAML::Node& n, std::string_view what) {
        if (!n.IsScalar()) fail("`" + std::string(what) + "` must be a string");
        return n.as<std::string>();
    }

    // Takes names separated by blanks and keeps their order, which is the order they are pushed
    // in, outermost first.
    std::vector<Scope> scopes(const YAML::Node& n, std::string_view what) {
        std::vector<Scope> out;
        const std::string text = str(n, what);
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
            if (j > i) {
                std::optional<Scope> s = scope_new(std::string_view(text).substr(i, j - i));
                if (!s) fail("invalid scope `" + text.substr(i, j - i) + "`");
                out.push_back(*s);
            }
            i = j;
        }
        return out;
    }

    // Expands when a pattern is read, so variables may use each other in any order. The text goes
    // in as it stands, with no group around it: with `x` set to `ab`, `{{x}}*` becomes `ab*`.
    std::string expand_variables(std::string_view re, int depth = 0) {
        // Ends the recursion for variables that refer to themselves.
        if (depth > 16) fail("variables nest too deeply");
        std::string out;
        std::size_t i = 0;
        while (i < re.size()) {
            const std::size_t open = re.find("{{", i);
            if (open == std::string_view::npos) {
                out.append(re.substr(i));
                break;
            }
            const std::size_t close = re.find("}}", open + 2);
            // An opening without its closing braces is kept as ordinary pattern text.
            if (close == std::string_view::npos) {
                out.append(re.substr(i));
                break;
            }
            out.append(re.substr(i, open - i));
            const std::string name(re.substr(open + 2, close - open - 2));
            auto found = variables.find(name);
            if (found == variables.end()) fail("unknown variable `" + name + "`");
            out += expand_variables(found->second, depth + 1);
            i = close + 2;
        }
        return out;
    }

    std::size_t regex(const YAML::Node& n) {
        const std::string given = str(n, "match");
        Regex r;
        // Variables are expanded first, so that a `\n` that comes from one is rewritten as well.
        r.source = rewrite_newlines(expand_variables(given));
        r.backrefs = has_backrefs(r.source);
        r.anchored_g = r.source.find("\\G") != std::string::npos;
        // A pattern with backreferences is compiled once with empty captures, just to report a
        // syntax error at load time. The result is then thrown away, and `parse_line` compiles the
        // real text when it knows the captures.
        const std::string probe = r.backrefs ? substitute_backrefs(r.source, {}) : r.source;
        auto compiled = onig_compile(probe);
        if (!compiled)
            fail("invalid pattern `" + given + "` in context `" + where_context + "`: " + compiled.error());
        if (!r.backrefs) r.compiled = std::move(compiled).value();
        set.regexes.push_back(std::move(r));
        return set.regexes.size() - 1;
    }

    std::vector<std::pair<std::size_t, std::vector<Scope>>> captures(const YAML::Node& n) {
        if (!n.IsMap()) fail("`captures` must be a mapping");
        std::vector<std::pair<std::size_t, std::vector<Scope>>> out;
        for (const auto& kv : n) {
            const std::string key = str(kv.first, "captures");
            std::size_t index = 0;
            // At most three digits keep `std::stoul` from overflowing. Whether the group exists is
            // not checked here; `capture_ops` skips numbers the match does not have.
            if (key.empty() || key.size() > 3 || key.find_first_not_of("0123456789") != std::string::npos)
                fail("capture `" + key + "` is not a group number");
            index = std::stoul(key);
            out.emplace_back(index, scopes(kv.second, "captures"));
        }
        return out;
    }

    // `scope:a.b#c` gives scope `a.b` and context `c`, and without `#` the name stays empty, which
    // `resolve` reads as `main`. Nothing is looked up yet, since the target may not be loaded.
    ContextRef ref_from_name(const std::string& name) {
        ContextRef r;
        r.syntax = syntax;
        if (name.rfind("scope:", 0) == 0) {
            r.kind = ContextRef::Kind::ByScope;
            std::string rest = name.substr(6);
            const std::size_t hash = rest.find('#');
            r.scope = rest.substr(0, hash);
            if (hash != std::string::npos) r.name = rest.substr(hash + 1);
            return r;
        }
        r.kind = ContextRef::Kind::Named;
        r.name = name;
        return r;
    }

    // A push, set or embed target: a name, a list of names, or an anonymous
    // list of patterns.
    std::vector<ContextRef> targets(const YAML::Node& n) {
        std::vector<ContextRef> out;
        if (n.IsScalar()) {
            out.push_back(ref_from_name(n.as<std::string>()));
            return out;
        }
        if (!n.IsSequence()) fail("a context reference must be a name or a list");
        // Only a non-empty list made wholly of scalars is a list of names. Others go to `context`,
        // where an empty list makes a context without patterns and a mixed one fails on its first
        // scalar.
        bool names = n.size() > 0;
        for (const auto& e : n) names = names && e.IsScalar();
        if (names) {
            for (const auto& e : n) out.push_back(ref_from_name(e.as<std::string>()));
            return out;
        }
        ContextRef r;
        r.kind = ContextRef::Kind::Direct;
        r.direct = context(n, where_context + " (anonymous)");
        out.push_back(r);
        return out;
    }

    // Reads the keys in file order, so checks that depend on more than one key wait until the loop
    // is done.
    std::size_t pattern(const YAML::Node& n) {
        Pattern p;
        bool has_match = false;
        for (const auto& kv : n) {
            const std::string key = str(kv.first, "key");
            if (key == "match") {
                p.regex = regex(kv.second);
                has_match = true;
            } else if (key == "scope") {
                p.scope = scopes(kv.second, "scope");
            } else if (key == "captures") {
                p.captures = captures(kv.second);
            } else if (key == "push") {
                p.op = PatternOp::Push;
                p.targets = targets(kv.second);
            } else if (key == "set") {
                p.op = PatternOp::Set;
                p.targets = targets(kv.second);
            } else if (key == "pop") {
                p.op = PatternOp::Pop;
                const std::string v = str(kv.second, "pop");
                if (v == "true") p.pop = 1;
                else if (!v.empty() && v.size() < 4 && v.find_first_not_of("0123456789") == std::string::npos)
                    p.pop = std::stoul(v);
                else fail("`pop` must be true or a count");
                // A count of 0 leaves nothing to pop, so the pattern acts as a plain match.
                if (p.pop == 0) p.op = PatternOp::None;
            } else if (key == "embed") {
                p.op = PatternOp::Embed;
                p.targets = targets(kv.second);
            } else if (key == "escape") {
                p.escape = regex(kv.second);
            } else if (key == "escape_captures") {
                p.escape_captures = captures(kv.second);
            } else if (key == "embed_scope") {
                p.embed_scope = scopes(kv.second, "embed_scope");
            } else {
                fail("unknown key `" + key + "` in context `" + where_context + "`");
            }
        }
        if (!has_match) fail("pattern without `match` in context `" + where_context + "`");
        // An embed needs its escape: `parse_line` uses the escape as a regex index for as long as
        // the embed is on the stack.
        if (p.op == PatternOp::Embed && p.escape == kNone) fail("`embed` without `escape` in context `" + where_context + "`");
        set.patterns.push_back(std::move(p));
        return set.patterns.size() - 1;
    }

    std::size_t context(const YAML::Node& list, const std::string& name) {
        if (!list.IsSequence()) fail("context `" + name + "` must be a list");
        // Saved because anonymous contexts recurse into this method; once they are done, messages
        // must name the outer context again.
        const std::string outer = where_context;
        where_context = name;
        Context ctx;
        ctx.syntax = syntax;
        ctx.name = name;
        // The slot is reserved before the entries are read, because anonymous contexts inside
        // append their own. The content is built in a local for the same reason: a reference into
        // the vector would dangle when it grows.
        const std::size_t id = set.contexts.size();
        set.contexts.emplace_back();
        for (const auto& entry : list) {
            if (!entry.IsMap()) fail("entries of context `" + name + "` must be mappings");
            if (entry["meta_scope"]) ctx.meta_scope = scopes(entry["meta_scope"], "meta_scope");
            if (entry["meta_content_scope"]) ctx.meta_content_scope = scopes(entry["meta_content_scope"], "meta_content_scope");
            if (entry["meta_include_prototype"]) ctx.include_prototype = entry["meta_include_prototype"].as<bool>();
            if (entry["clear_scopes"]) {
                ctx.has_clear = true;
                const std::string v = str(entry["clear_scopes"], "clear_scopes");
                if (v == "true") ctx.clear = kNone;
                else if (!v.empty() && v.size() < 4 && v.find_first_not_of("0123456789") == std::string::npos)
                    ctx.clear = std::stoul(v);
                else fail("`clear_scopes` must be true or a count");
            }
            // An entry with a meta key describes the context itself, so it may hold only meta keys
            // and adds no item.
            if (entry["meta_scope"] || entry["meta_content_scope"] || entry["meta_include_prototype"] ||
                entry["clear_scopes"]) {
                for (const auto& kv : entry) {
                    const std::string key = str(kv.first, "key");
                    if (key != "meta_scope" && key != "meta_content_scope" && key != "meta_include_prototype" &&
                        key != "clear_scopes")
                        fail("unknown key `" + key + "` in context `" + name + "`");
                }
                continue;
            }
            if (entry["include"]) {
                for (const auto& kv : entry) {
                    const std::string key = str(kv.first, "key");
                    if (key != "include") fail("unknown key `" + key + "` in context `" + name + "`");
                }
                Item item;
                item.include = ref_from_name(str(entry["include"], "include"));
                ctx.items.push_back(std::move(item));
                continue;
            }
            Item item;
            item.pattern = pattern(entry);
            ctx.items.push_back(std::move(item));
        }
        set.contexts[id] = std::move(ctx);
        where_context = outer;
        return id;
    }

    void definition(const YAML::Node& root) {
        if (!root.IsMap()) fail("a syntax definition must be a mapping");
        Definition def;
        for (const auto& kv : root) {
            const std::string key = str(kv.first, "key");
            if (key != "name" && key != "file_extensions" && key != "scope" && key != "hidden" && key != "variables" &&
                key != "contexts")
                fail("unknown key `" + key + "`");
        }
        if (root["name"]) def.name = str(root["name"], "name");
        if (!root["scope"]) fail("missing `scope`");
        def.scope = str(root["scope"], "scope");
        if (!scope_new(def.scope)) fail("invalid scope `" + def.scope + "`");
        if (root["hidden"]) def.hidden = root["hidden"].as<bool>();
        if (const YAML::Node ext = root["file_extensions"]) {
            if (!ext.IsSequence()) fail("`file_extensions` must be a list");
            for (const auto& e : ext) def.extensions.push_back(str(e, "file_extensions"));
        }
        // Takes the last atom of the scope: `source.json` gives `json`. Without a dot, `rfind`
        // returns `npos`, adding 1 wraps to 0, and the whole scope becomes the name.
        if (def.name.empty()) def.name = def.scope.substr(def.scope.rfind('.') + 1);
        if (const YAML::Node vars = root["variables"]) {
            if (!vars.IsMap()) fail("`variables` must be a mapping");
            // Variables have to be in place before the contexts are read, since patterns are
            // expanded as they are met.
            for (const auto& kv : vars) variables[str(kv.first, "variables")] = str(kv.second, "variables");
        }
        const YAML::Node contexts = root["contexts"];
        if (!contexts || !contexts.IsMap()) fail("missing `contexts`");
        // Added before its contexts, which are entered into `set.defs[syntax]`. No other
        // definition is added meanwhile, so the reference `d` stays valid.
        set.defs.push_back(std::move(def));
        Definition& d = set.defs.back();
        for (const auto& kv : contexts) {
            const std::string name = str(kv.first, "contexts");
            const std::size_t id = context(kv.second, name);
            set.defs[syntax].contexts[name] = id;
        }
        auto main = d.contexts.find("main");
        if (main == d.contexts.end()) fail("missing context `main`");
        set.defs[syntax].main = main->second;
        if (auto proto = set.defs[syntax].contexts.find("prototype"); proto != set.defs[syntax].contexts.end())
            set.defs[syntax].prototype = proto->second;
    }
};

} // namespace

Result<SyntaxSetPtr, LoadFailure> syntax_set_load(std::span<const std::string_view> texts) {
    auto impl = std::make_unique<SyntaxSet::Impl>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A fresh loader for each text keeps variables from leaking into the next definition.
        Loader loader{*impl, i, {}, {}};
        try {
            const YAML::Node root = YAML::Load(std::string(texts[i]));
            loader.definition(root);
        } catch (const LoadError& e) {
            return err(LoadFailure{e.message});
        } catch (const YAML::Exception& e) {
            LoadFailure f{e.msg.empty() ? std::string(e.what()) : e.msg};
            if (!e.mark.is_null()) {
                f.line = e.mark.line;
                f.column = e.mark.column;
                // The reader counts its columns in bytes; the failure's
                // are characters, as every position shown to the user.
                const std::string_view text = texts[i];
                // The position is checked against the text before any byte is read, and `pos -
                // column` must not fall before its start.
                if (e.mark.pos >= e.mark.column && static_cast<std::size_t>(e.mark.pos) <= text.size()) {
                    f.offset = e.mark.pos;
                    f.column = 0;
                    // Counts the bytes from the start of the line that do not continue a UTF-8
                    // character. With one two-byte letter among five bytes, column 5 becomes 4.
                    for (int k = e.mark.pos - e.mark.column; k < e.mark.pos; ++k)
                        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++f.column;
                }
            }
            return err(std::move(f));
        } catch (const std::exception& e) {
            return err(LoadFailure{e.what()});
        }
    }
    // Reached only when every text has loaded, so references between definitions can be resolved
    // here.
    impl->link();
    return make_counted<SyntaxSet>(std::move(impl));
}

// ------------------------------------------------------------------ parsing

struct ParseState::Level {
    std::size_t context = kNone;
    std::vector<std::string> captures; // for backreferences in the context
    std::size_t escape = kNone;        // the embed's escape pattern (a pattern id)
    // These two counts must equal the scopes actually pushed for the level, because leaving it
    // pops by count.
    std::size_t meta = 0;              // scopes this level pushed for its meta_scope
    std::size_t content = 0;           // and for its meta_content_scope
    // A clear was issued on entry, so a restore has to follow once the level's own scopes are
    // popped.
    bool cleared = false;
    friend bool operator==(const Level&, const Level&) = default;
};

ParseState::ParseState(SyntaxSetPtr set, std::size_t syntax) : set_(std::move(set)) {
    const std::size_t main = set_->impl().defs[syntax].main;
    // The main context's meta scopes are not pushed: it is never left, and
    // themes select by the scopes of the tokens.
    Level l;
    l.context = main;
    stack_.push_back(std::move(l));
}
ParseState::~ParseState() = default;
ParseState::ParseState(const ParseState&) = default;
ParseState& ParseState::operator=(const ParseState&) = default;

namespace {

void push_scopes(std::vector<ScopeOp>& ops, std::size_t at, std::span<const Scope> scopes) {
    for (Scope s : scopes) ops.push_back(ScopeOp{at, OpKind::Push, s, 0});
}
// Emits nothing for a count of zero, so callers need not check for levels without scopes.
void pop_scopes(std::vector<ScopeOp>& ops, std::size_t at, std::size_t n) {
    if (n) ops.push_back(ScopeOp{at, OpKind::Pop, Scope{}, n});
}

// Turns capture groups into nested pushes and pops. With group 1 at 0 to 5 and group 2 at 0 to 3,
// the order is push 1, push 2, pop at 3, pop at 5.
void capture_ops(std::vector<ScopeOp>& ops, const std::vector<std::pair<std::size_t, std::vector<Scope>>>& caps,
                 const Found& m) {
    struct Entry {
        std::size_t at;
        long order;
        ScopeOp op;
    };
    std::vector<Entry> list;
    for (const auto& [index, scopes] : caps) {
        if (index >= m.groups.size() || scopes.empty()) continue;
        const auto [b, e] = m.groups[index];
        // Skips groups that took no part or matched nothing. For an empty group the pop would sort
        // ahead of its own push.
        if (b < 0 || b == e) continue;
        const auto ub = static_cast<std::size_t>(b), ue = static_cast<std::size_t>(e);
        // Of groups that start together, the one that ends later gets the smaller order and is
        // pushed first, so it encloses the shorter one.
        for (Scope s : scopes) list.push_back({ub, -e, ScopeOp{ub, OpKind::Push, s, 0}});
        // The smallest possible order puts a pop ahead of any push at the same offset, so adjacent
        // groups close before the next one opens.
        list.push_back({ue, LONG_MIN, ScopeOp{ue, OpKind::Pop, Scope{}, scopes.size()}});
    }
    // Stable, so that several scopes of one group keep their written order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    for (const Entry& e : list) ops.push_back(e.op);
}

// Steps over the continuation bytes of a UTF-8 character, so that the next search does not start
// in the middle of one.
std::size_t next_char(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

} // namespace

// At each position the earliest match wins, and ties go to the escape first and then to list
// order. The chosen pattern emits its operations and may change the stack, and the search goes on
// from the end of the match. Returns none when a search fails or a limit is passed.
std::optional<std::vector<ScopeOp>> ParseState::parse_line(std::string_view line) {
    SyntaxSet::Impl& set = set_->impl();
    // Put back whenever the line is given up, so a failed call leaves the state as it was.
    std::vector<Level> before = stack_;
    std::vector<ScopeOp> ops;
    Region region;
    MatchParam mp;
    std::size_t searches = 0;
    // An empty line still gets 64 searches, and one of 9 bytes gets 640.
    const std::size_t budget = kSearchesPerByte * (line.size() + 1);
    // Per pattern, the last search on this line: from where, and what it
    // found (a match at or after the current position is still the first).
    struct Cached {
        std::size_t from = kNone;
        bool none = false;
        Found found;
    };
    std::unordered_map<std::size_t, Cached> cache;
    std::set<std::pair<std::size_t, std::size_t>> seen_empty;

    // Returns 1 with a match in `out`, 0 for none, and -1 when the line has to be given up.
    auto search = [&](std::size_t pattern_regex, const Level& level, std::size_t pos, std::size_t cache_key,
                      Found& out) -> int {
        const Regex& re = set.regexes[pattern_regex];
        Cached& c = cache[cache_key];
        // A search begun at 2 that found a match at 7 also answers for position 5, and one that
        // found nothing answers for every later position. Reused answers do not count against the
        // budget.
        if (!re.anchored_g && !re.backrefs && c.from != kNone && c.from <= pos &&
            (c.none || static_cast<std::size_t>(c.found.start) >= pos)) {
            if (c.none) return 0;
            out = c.found;
            return 1;
        }
        if (++searches > budget) return -1;
        regex_t* reg = re.compiled ? re.compiled->reg : nullptr;
        if (re.backrefs) {
            // The captures come from the match that pushed the level, so a closing pattern can
            // look for the text its opening matched.
            std::string text = substitute_backrefs(re.source, level.captures);
            std::lock_guard lock(set.backref_mutex);
            auto key = std::make_pair(pattern_regex, std::move(text));
            auto found = set.backref_cache.find(key);
            if (found == set.backref_cache.end()) {
                auto compiled = onig_compile(key.second);
                if (!compiled) return -1;
                found = set.backref_cache.emplace(std::move(key), std::move(compiled).value()).first;
            }
            // Usable after the lock is released: entries are not removed from the cache, and each
            // regex stays at its own address.
            reg = found->second->reg;
        }
        if (!reg) return -1;
        Found f;
        const long r = onig_find(reg, line, pos, region, mp, f);
        if (r == -2) return -1;
        c.from = pos;
        c.none = r < 0;
        if (r < 0) return 0;
        c.found = f;
        out = std::move(f);
        return 1;
    };

    std::size_t pos = 0;
    // The end of the line is a position too, so `$` can match there and an empty line is still
    // processed.
    while (pos <= line.size()) {
        const Level& top = stack_.back();
        const Context& ctx = set.contexts[top.context];
        // The innermost embed's escape comes before every pattern inside.
        std::size_t escape_level = kNone;
        // Searches from the top, so an inner embed's escape hides the one of an embed around it.
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].escape != kNone) {
                escape_level = i;
                break;
            }
        }
        Found best;
        std::size_t best_pattern = kNone;
        bool best_is_escape = false;
        if (escape_level != kNone) {
            const Pattern& ep = set.patterns[stack_[escape_level].escape];
            Found f;
            // Keys counted down from the top of the range keep escapes apart from pattern ids,
            // which count up from 0.
            const int r = search(ep.escape, stack_[escape_level], pos, SIZE_MAX - escape_level, f);
            if (r < 0) {
                stack_ = std::move(before);
                return std::nullopt;
            }
            if (r > 0) {
                best = std::move(f);
                best_pattern = stack_[escape_level].escape;
                best_is_escape = true;
            }
        }
        for (std::size_t pid : ctx.flat) {
            // Nothing can start before `pos`, and equal starts go to the earlier candidate, so the
            // remaining patterns need no search.
            if (best_pattern != kNone && static_cast<std::size_t>(best.start) == pos) break;
            const Pattern& p = set.patterns[pid];
            Found f;
            // For a level with captures the stack height goes into the upper bits of the key,
            // which keeps its results apart from those of other levels.
            const std::size_t key = top.captures.empty() ? pid : pid + (stack_.size() << 32);
            const int r = search(p.regex, top, pos, key, f);
            if (r < 0) {
                stack_ = std::move(before);
                return std::nullopt;
            }
            if (r == 0) continue;
            if (best_pattern == kNone || f.start < best.start) {
                best = std::move(f);
                best_pattern = pid;
                best_is_escape = false;
            }
        }
        // With no match left, the rest of the line keeps the scopes in effect.
        if (best_pattern == kNone) break;
        const auto start = static_cast<std::size_t>(best.start);
        const auto end = static_cast<std::size_t>(best.end);
        const Pattern& p = set.patterns[best_pattern];

        if (best_is_escape) {
            // Leaves every level from the top down to the embed's own, as if popped one by one:
            // scopes first, then the restore of what the level had cleared. The main level has no
            // escape, so at least that one remains.
            for (std::size_t i = stack_.size(); i-- > escape_level;) {
                pop_scopes(ops, start, stack_[i].content + stack_[i].meta);
                if (stack_[i].cleared) ops.push_back(ScopeOp{start, OpKind::Restore, Scope{}, 0});
            }
            stack_.resize(escape_level);
            capture_ops(ops, p.escape_captures, best);
            // Leaving the embed shrinks the stack, so even a zero-width
            // escape cannot repeat at the same place forever.
            pos = end;
            // Results belong to the level they were found for, and the stack has just changed.
            cache.clear();
            continue;
        }

        // A match that consumes nothing may only change the stack into a
        // state not yet seen at this position; otherwise step over a
        // character.
        if (start == end) {
            // The context on top afterwards: a zero-width match may bring
            // each context to the top at most once per position, so that
            // pushes that consume nothing cannot grow the stack forever.
            std::size_t after = top.context;
            switch (p.op) {
            case PatternOp::None: break;
            case PatternOp::Pop:
                // Mirrors the pop loop further down, which keeps the main level: with four levels
                // and a count of 2, the context at index 1 comes to the top.
                after = stack_.size() > p.pop ? stack_[stack_.size() - 1 - p.pop].context : stack_.front().context;
                break;
            case PatternOp::Set:
            case PatternOp::Push:
            case PatternOp::Embed:
                if (!p.resolved.empty()) after = p.resolved.back();
                break;
            }
            // Only the current position matters, so entries from an earlier one are dropped. The
            // present top is entered as well, which makes an empty match that leads straight back
            // to it count as a repeat.
            if (seen_empty.empty() || seen_empty.begin()->first != start) {
                seen_empty.clear();
                seen_empty.insert({start, top.context});
            }
            // Covers matches that change nothing, targets that did not resolve, and repeats. At
            // the end of the line there is no character to step over, so the loop ends.
            if (p.op == PatternOp::None || after == kNone || !seen_empty.insert({start, after}).second) {
                if (start >= line.size()) break;
                pos = next_char(line, start);
                continue;
            }
        }

        const bool pops = p.op == PatternOp::Pop || p.op == PatternOp::Set;
        Level& cur = stack_.back();
        if (pops) {
            // Content scopes end before the closing token, while for a pop the meta scope still
            // covers it. The count is then zeroed so that the pop loop does not remove them twice.
            pop_scopes(ops, start, cur.content);
            cur.content = 0;
        }
        if (p.op == PatternOp::Set) {
            // A set replaces the level before its token, so the old meta scope and its clear are
            // undone before the new context's scopes are pushed.
            pop_scopes(ops, start, cur.meta);
            if (cur.cleared) ops.push_back(ScopeOp{start, OpKind::Restore, Scope{}, 0});
            if (stack_.size() > 1 || !p.resolved.empty()) stack_.pop_back();
        }
        std::vector<Level> pushed;
        if (p.op == PatternOp::Push || p.op == PatternOp::Set || p.op == PatternOp::Embed) {
            // Kept by group number, with an empty string for a group that took no part, so that
            // `\2` still finds group 2.
            std::vector<std::string> caps;
            for (auto [b, e] : best.groups)
                caps.push_back(b < 0 ? std::string() : std::string(line.substr(static_cast<std::size_t>(b),
                                                                                static_cast<std::size_t>(e - b))));
            for (std::size_t t = 0; t < p.resolved.size(); ++t) {
                Level l;
                l.context = p.resolved[t];
                // The escape goes on the lowest of the new levels, so taking it removes all levels
                // of the embed. It is stored as a pattern id because the escape's captures are
                // needed as well as its regex.
                if (p.op == PatternOp::Embed && t == 0) l.escape = best_pattern;
                l.captures = caps;
                if (l.context != kNone) {
                    const Context& c = set.contexts[l.context];
                    if (c.has_clear) {
                        // Comes before the meta scope is pushed; otherwise the clear would take
                        // the context's own scopes away.
                        ops.push_back(ScopeOp{start, OpKind::Clear, Scope{}, c.clear});
                        l.cleared = true;
                    }
                    push_scopes(ops, start, c.meta_scope);
                    l.meta = c.meta_scope.size();
                    // Contexts under the last one cover the token with
                    // their content scopes too.
                    if (t + 1 < p.resolved.size()) {
                        push_scopes(ops, start, c.meta_content_scope);
                        l.content = c.meta_content_scope.size();
                    }
                }
                pushed.push_back(std::move(l));
            }
        }
        // Pushed after the new meta scopes, so the token's own scope is inside them and its
        // captures are innermost.
        push_scopes(ops, start, p.scope);
        capture_ops(ops, p.captures, best);
        pop_scopes(ops, end, p.scope.size());
        if (p.op == PatternOp::Pop) {
            // Stops at the main level however large the count is, since the stack must keep one
            // context to search in.
            for (std::size_t k = 0; k < p.pop && stack_.size() > 1; ++k) {
                Level& l = stack_.back();
                pop_scopes(ops, end, l.content + l.meta);
                if (l.cleared) ops.push_back(ScopeOp{end, OpKind::Restore, Scope{}, 0});
                stack_.pop_back();
            }
        }
        if (!pushed.empty()) {
            Level& last = pushed.back();
            if (last.context != kNone) {
                const Context& c = set.contexts[last.context];
                // Starts at the end of the match, so the token that enters the context is not part
                // of its content.
                push_scopes(ops, end, c.meta_content_scope);
                last.content = c.meta_content_scope.size();
                if (p.op == PatternOp::Embed) {
                    push_scopes(ops, end, p.embed_scope);
                    last.content += p.embed_scope.size();
                }
            }
            // Unresolved targets are dropped: their place would match nothing
            // and could never be left.
            for (Level& l : pushed)
                if (l.context != kNone) stack_.push_back(std::move(l));
        }
        // A set on the only level whose targets all failed to resolve leaves the stack empty. The
        // level from the start of the line is put back, because the next round reads the top
        // without a check.
        if (stack_.empty()) stack_.push_back(before.front());
        // A plain match leaves the stack alone, so results for the patterns further along the line
        // stay usable.
        if (p.op != PatternOp::None) cache.clear();
        pos = end;
    }
    return ops;
}

// Operations must be applied in the order produced: pops go by count, and a restore returns the
// most recent clear.
void scope_stack_apply(ScopeStack& stack, const ScopeOp& op) {
    switch (op.kind) {
    case OpKind::Push: stack.push(op.scope); break;
    case OpKind::Pop: stack.pop(op.count); break;
    case OpKind::Clear: stack.clear(op.count == SIZE_MAX ? std::nullopt : std::optional<std::size_t>(op.count)); break;
    case OpKind::Restore: stack.restore(); break;
    }
}

std::vector<std::pair<Style, std::string_view>> highlight_line(Highlighter& h, ScopeStack& stack,
                                                               std::string_view line, std::span<const ScopeOp> ops) {
    std::vector<std::pair<Style, std::string_view>> out;
    std::size_t cur = 0;
    // The text before an operation is styled with the stack as it was, and only then is the
    // operation applied. Several operations at one index therefore give no empty pieces.
    for (const ScopeOp& op : ops) {
        const std::size_t at = std::min(op.index, line.size());
        if (at > cur) {
            out.emplace_back(h.style_for(stack.scopes()), line.substr(cur, at - cur));
            cur = at;
        }
        scope_stack_apply(stack, op);
    }
    // The pieces together cover the line without gaps. They are views into `line`, which must
    // outlive them, and `stack` is left ready for the next line.
    if (cur < line.size()) out.emplace_back(h.style_for(stack.scopes()), line.substr(cur));
    return out;
}

} // namespace glyve::hl
