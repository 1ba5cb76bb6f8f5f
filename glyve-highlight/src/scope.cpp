/*
 * Interns dotted names into packed scopes, keeps the stack of scopes in effect, and scores
 * selectors against such a stack. Selector parsing sends its names through `scope_new` too, so
 * selectors and stacks carry numbers from one atom table and compare without touching text. That
 * table is the state shared between threads: `scope_new` and `scope_name` hold its mutex, while
 * prefix tests and scoring work on the numbers alone and take no lock.
 */
#include "glyve-highlight/src/scope.hpp"

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace glyve::hl {

namespace {

struct AtomTable {
    std::mutex mutex;
    std::unordered_map<std::string, uint16_t> ids;
    // Slot 0 is filled from the start, so the first real atom gets number 1 and 0 stays free to
    // mean "no atom".
    std::vector<std::string> names{std::string()};
};

AtomTable& atom_table() {
    // Never destroyed: scopes are interned from any thread until exit.
    static auto* table = new AtomTable();
    return *table;
}

uint64_t prefix_mask(std::size_t atoms) {
    // Shifting a 64-bit value by 64 is undefined, so zero atoms need their own case. One atom
    // shifts by 48 and keeps the top 16 bits.
    if (atoms == 0) return 0;
    if (atoms >= 4) return ~uint64_t{0};
    return ~uint64_t{0} << (64 - 16 * atoms);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::optional<SelectorPath> path_parse(std::string_view text, std::string* error) {
    SelectorPath out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
        if (j > i) {
            std::string_view name = text.substr(i, j - i);
            std::optional<Scope> s = scope_new(name);
            if (!s) {
                if (error) *error = "invalid scope `" + std::string(name) + "`";
                return std::nullopt;
            }
            out.scopes.push_back(*s);
        }
        i = j;
    }
    return out;
}

// A path's score on the stack, or none when it does not match.
std::optional<double> path_score(const SelectorPath& path, std::span<const Scope> stack) {
    // An empty path fits any stack, so an alternative made only of exclusions scores 1 wherever
    // none of them matches.
    if (path.scopes.empty()) return 1.0;
    std::size_t at = 0;
    double score = 0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Scope& want = path.scopes[at];
        if (want.is_prefix_of(stack[i])) {
            // Each level weighs eight times the one outside it: two atoms matched at depth 1 give
            // 2 * 8 = 16. The cap at 300 limits the power to 2^900, which a double can still hold.
            const double depth = static_cast<double>(i < 300 ? i : 300);
            score += static_cast<double>(want.len()) * std::exp2(3.0 * depth);
            if (++at == path.scopes.size()) return score;
        }
    }
    return std::nullopt;
}

} // namespace

std::size_t Scope::len() const noexcept {
    std::size_t n = 0;
    while (n < kScopeAtoms && atom(n) != 0) ++n;
    return n;
}

bool Scope::is_prefix_of(Scope other) const noexcept {
    // The masks cover only this scope's atoms. If `other` is shorter, its missing atoms are 0 and
    // differ from the wanted ones, so the compare fails without a length check.
    const std::size_t n = len();
    const uint64_t mhi = prefix_mask(n);
    const uint64_t mlo = n > 4 ? prefix_mask(n - 4) : 0;
    return ((hi ^ other.hi) & mhi) == 0 && ((lo ^ other.lo) & mlo) == 0;
}

std::optional<Scope> scope_new(std::string_view name) {
    name = trim(name);
    if (name.empty()) return std::nullopt;
    uint16_t atoms[kScopeAtoms] = {};
    std::size_t count = 0;
    AtomTable& table = atom_table();
    std::lock_guard lock(table.mutex);
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        const std::string_view part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // The count is tested before the write, so a ninth atom is refused instead of running past
        // the array.
        if (part.empty() || count == kScopeAtoms) return std::nullopt;
        auto found = table.ids.find(std::string(part));
        uint16_t id = 0;
        if (found != table.ids.end()) {
            id = found->second;
        } else {
            // Numbers go up to 65535, the largest a 16-bit atom can hold; known atoms still
            // resolve when the table is full.
            if (table.names.size() > 0xFFFF) return std::nullopt;
            id = static_cast<uint16_t>(table.names.size());
            table.names.emplace_back(part);
            table.ids.emplace(std::string(part), id);
        }
        atoms[count++] = id;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    Scope s;
    for (std::size_t i = 0; i < count; ++i) {
        uint64_t& w = i < 4 ? s.hi : s.lo;
        // For the sixth atom, `i` = 5 selects `lo` and a shift of 32, the second place from the
        // top.
        w |= uint64_t{atoms[i]} << (48 - 16 * (i % 4));
    }
    return s;
}

std::string scope_name(Scope scope) {
    AtomTable& table = atom_table();
    std::lock_guard lock(table.mutex);
    std::string out;
    for (std::size_t i = 0; i < kScopeAtoms && scope.atom(i) != 0; ++i) {
        if (i) out += '.';
        out += table.names[scope.atom(i)];
    }
    return out;
}

void ScopeStack::clear(std::optional<std::size_t> n) {
    const std::size_t take = n ? std::min(*n, scopes_.size()) : scopes_.size();
    // An entry is recorded even when nothing is taken, so that each restore undoes exactly its own
    // clear.
    cleared_.emplace_back(scopes_.end() - static_cast<std::ptrdiff_t>(take), scopes_.end());
    scopes_.resize(scopes_.size() - take);
}

void ScopeStack::restore() {
    if (cleared_.empty()) return;
    scopes_.insert(scopes_.end(), cleared_.back().begin(), cleared_.back().end());
    cleared_.pop_back();
}

std::optional<double> Selector::score(std::span<const Scope> stack) const {
    std::optional<double> best;
    for (const SelectorAlt& alt : alts) {
        std::optional<double> s = path_score(alt.path, stack);
        if (!s) continue;
        bool excluded = false;
        for (const SelectorPath& ex : alt.excludes) excluded = excluded || path_score(ex, stack).has_value();
        if (excluded) continue;
        if (!best || *s > *best) best = s;
    }
    return best;
}

std::optional<Selector> selector_parse(std::string_view text, std::string* error) {
    Selector out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string_view alt_text =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        SelectorAlt alt;
        bool first = true;
        while (true) {
            const std::size_t minus = alt_text.find(" - ");
            std::string_view part = trim(alt_text.substr(0, minus));
            std::optional<SelectorPath> path = path_parse(part, error);
            if (!path) return std::nullopt;
            if (first) alt.path = std::move(*path);
            else alt.excludes.push_back(std::move(*path));
            first = false;
            if (minus == std::string_view::npos) break;
            alt_text.remove_prefix(minus + 3);
        }
        // A blank alternative, as after a trailing comma, would have an empty path and match
        // everything, so it is dropped. The test goes back to `text` because the loop has cut
        // `alt_text` down.
        if (!trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)).empty())
            out.alts.push_back(std::move(alt));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

} // namespace glyve::hl
