#pragma once
// `Route`: one segment of the chain of nested evaluations and layouts. It
// answers whether a file is already being evaluated further out (cyclic
// imports) and whether the nesting is still within a limit (runaway
// recursion of calls, layouts and show rules).
//
// A segment lives on the stack of the call that opened it and is borrowed by
// everything nested inside, so it is neither copied nor moved. The total
// depth is the segment's own `depth` plus that of every outer segment.
// `depth_bound` remembers a known upper bound of the outer part's total
// (maximum: nothing known), so a check walks outwards only when the bound
// cannot decide; it is the only field written while the route is shared
// (relaxed compare-exchange, a lost race keeps the other thread's value).
// Each realization pass and page worker opens its own segment, so `depth`
// itself is never written while another thread reads it.
//
// A root segment (no `outer`) answers a depth check by its own depth alone:
// a self-matching show rule realized on a root still stops at the limit.

#include <atomic>
#include <cstddef>
#include <limits>
#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-syntax/src/file_id.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

inline constexpr std::size_t kMaxCallDepth = 80;
inline constexpr std::size_t kMaxLayoutDepth = 72;
inline constexpr std::size_t kMaxShowRuleDepth = 64;

class Route {
public:
    // Root: no outer, no file, depth 0.
    Route() noexcept = default;
    // A segment under `outer` (see `route_extend` and its variants).
    Route(Tracked<Route> outer, std::optional<FileId> file, std::size_t depth) noexcept
        : outer_(outer), file_(file), depth_(depth) {}
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    const Tracked<Route>& outer() const noexcept { return outer_; }
    bool has_outer() const noexcept { return outer_.target() != nullptr; }
    std::optional<FileId> file() const noexcept { return file_; }
    std::size_t depth() const noexcept { return depth_; }
    std::size_t depth_bound() const noexcept { return depth_bound_.load(std::memory_order_relaxed); }

    // Only for the segment's owner, before it is shared.
    void enter() noexcept { ++depth_; }
    void leave() noexcept { --depth_; }

    // The plain operations (0 and 1). Calls to `outer` go through its
    // handle and are recorded there.
    bool check_cycle(FileId id) const;
    bool check_depth(std::size_t limit) const;

private:
    Tracked<Route> outer_;
    std::optional<FileId> file_;
    std::size_t depth_ = 0;
    mutable std::atomic<std::size_t> depth_bound_{std::numeric_limits<std::size_t>::max()};
};

inline Route route_root() noexcept { return Route(); }
// A new segment under `outer`: no file, depth 1, nothing known of the outer part.
inline Route route_extend(Tracked<Route> outer) noexcept { return Route(outer, std::nullopt, 1); }
// `route_extend` with the file of a module being evaluated.
inline Route route_with_file(Tracked<Route> outer, FileId file) noexcept { return Route(outer, file, 1); }
// `route_extend` with depth 0: a tracking boundary that adds no nesting.
inline Route route_unnested(Tracked<Route> outer) noexcept { return Route(outer, std::nullopt, 0); }

inline void route_enter(Route& route) noexcept { route.enter(); }
inline void route_leave(Route& route) noexcept { route.leave(); }

// The handle to pass on to memoised calls: a segment with an outer, no file
// and depth 0 adds nothing to either check, so its outer handle goes on.
// A segment's own handle records nothing: what it answers from further out
// is recorded through its outer handle.
inline Tracked<Route> route_track(const Route& route) noexcept {
    if (route.has_outer() && !route.file() && route.depth() == 0) return route.outer();
    return Tracked<Route>(route);
}

// Through a handle (recorded).
// The recorded answer of both checks. Every memoised layout re-asks the
// depth check on a hit, so the two digests are worked out once.
Hash128 route_answer_hash(bool answer) noexcept;

bool route_check_cycle(Tracked<Route> route, FileId id);
bool route_check_depth(Tracked<Route> route, std::size_t limit);

// The three limits, as errors at `span`.
SourceResult<std::monostate> route_check_call_depth(Tracked<Route> route, Span span);
SourceResult<std::monostate> route_check_layout_depth(Tracked<Route> route, Span span);
SourceResult<std::monostate> route_check_show_rule_depth(Tracked<Route> route, Span span);

} // namespace glyve
