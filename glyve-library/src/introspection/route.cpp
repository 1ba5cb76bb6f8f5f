/*
 * Answers the cycle and depth questions for a chain of nested segments, and turns an exceeded
 * limit into an error. A segment decides by itself when it can; otherwise it asks its outer
 * segment through the free functions, which call the method and record the answer if the handle is
 * recording. The walk therefore alternates between methods and free functions, and calling the
 * method directly on an outer segment would lose the record.
 */
#include "glyve-library/src/introspection/route.hpp"

#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {

namespace {

Diagnostics depth_error(Span span, std::string_view message, std::initializer_list<std::string_view> hints) {
    SourceDiagnostic d = SourceDiagnostic::error(span, Str(message));
    for (std::string_view hint : hints) diag_add_hint(d, Str(hint));
    return diagnostics_from_one(std::move(d));
}

} // namespace

Hash128 route_answer_hash(bool answer) noexcept {
    static const auto digest = [](bool b) {
        Sip13Hasher128 h;
        h.write_bool(b);
        return h.finish128();
    };
    static const Hash128 yes = digest(true);
    static const Hash128 no = digest(false);
    return answer ? yes : no;
}

// A segment without a file just passes the question outwards; a root that does not match ends the
// walk with no.
bool Route::check_cycle(FileId id) const {
    if (file_ && *file_ == id) return true;
    if (!has_outer()) return false;
    return route_check_cycle(outer_, id);
}

bool Route::check_depth(std::size_t limit) const {
    const std::size_t bound = depth_bound_.load(std::memory_order_relaxed);
    // Saturates instead of wrapping: with an unknown bound (the maximum) and depth 1, a plain sum
    // would be 0 and pass any limit.
    const std::size_t total = bound > SIZE_MAX - depth_ ? SIZE_MAX : bound + depth_;
    if (total <= limit) return true;
    // A root has nothing further out: its own depth decides.
    if (!has_outer()) return depth_ <= limit;
    // Keeps the subtraction below from wrapping; this segment alone is already too deep.
    if (limit < depth_) return false;
    // A yes bounds the outer part by what it was asked, so the same check
    // is answered here from now on.
    const std::size_t outer_limit = limit - depth_;
    const bool ok = route_check_depth(outer_, outer_limit);
    // With depth 1, an unknown bound and limit 72, the outer part is asked for 71 and a yes stores
    // 71; the next check for 72 finds 71 + 1 and stops here. A no stores nothing, since it gives
    // no upper bound.
    if (ok && outer_limit < bound) {
        std::size_t expected = bound;
        depth_bound_.compare_exchange_strong(expected, outer_limit, std::memory_order_relaxed);
    }
    return ok;
}

bool route_check_cycle(Tracked<Route> route, FileId id) {
    const bool answer = route->check_cycle(id);
    // The 0 here and the 1 in `route_check_depth` keep the two questions apart in the record.
    if (route.recording()) memo::record(route, memo::Slot::Route, 0, id, route_answer_hash(answer));
    return answer;
}

bool route_check_depth(Tracked<Route> route, std::size_t limit) {
    const bool answer = route->check_depth(limit);
    if (route.recording()) memo::record(route, memo::Slot::Route, 1, uint64_t{limit}, route_answer_hash(answer));
    return answer;
}

SourceResult<std::monostate> route_check_call_depth(Tracked<Route> route, Span span) {
    if (route_check_depth(route, kMaxCallDepth)) return std::monostate{};
    return err(depth_error(span, "maximum function call depth exceeded", {}));
}

SourceResult<std::monostate> route_check_layout_depth(Tracked<Route> route, Span span) {
    if (route_check_depth(route, kMaxLayoutDepth)) return std::monostate{};
    return err(depth_error(span, "maximum layout depth exceeded", {"try to reduce the amount of nesting in your layout"}));
}

SourceResult<std::monostate> route_check_show_rule_depth(Tracked<Route> route, Span span) {
    if (route_check_depth(route, kMaxShowRuleDepth)) return std::monostate{};
    return err(depth_error(span, "maximum show rule depth exceeded",
                           {"maybe a show rule matches its own output", "maybe there are too deeply nested elements"}));
}

} // namespace glyve
