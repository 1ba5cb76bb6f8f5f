#pragma once
// The top and bottom edges of the frame around a run of text: a font metric
// of their kind or a fixed length, both measured upwards from the baseline.
// Resolving an edge against a font and a glyph belongs to the font code.

#include <cstdint>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

enum class TopEdgeMetric : uint8_t { Ascender = 0, CapHeight = 1, XHeight = 2, Baseline = 3, Bounds = 4 };
enum class BottomEdgeMetric : uint8_t { Baseline = 0, Descender = 1, Bounds = 2 };

enum class EdgeKind : uint8_t { Metric = 0, Length = 1 };

// A metric or a length in 24 bytes: the kind, the metric, then the length.
template <class M>
struct TextEdge {
    EdgeKind kind = EdgeKind::Metric;
    M metric{};
    Length length{};

    static TextEdge of_metric(M m) noexcept { return TextEdge{EdgeKind::Metric, m, Length{}}; }
    static TextEdge of_length(Length l) noexcept { return TextEdge{EdgeKind::Length, M{}, l}; }
    friend bool operator==(const TextEdge& a, const TextEdge& b) {
        if (a.kind != b.kind) return false;
        return a.kind == EdgeKind::Metric ? a.metric == b.metric : a.length == b.length;
    }
};

using TopEdge = TextEdge<TopEdgeMetric>;
using BottomEdge = TextEdge<BottomEdgeMetric>;
static_assert(sizeof(TopEdge) == 24 && sizeof(BottomEdge) == 24);

inline constexpr TopEdge kDefaultTopEdge{EdgeKind::Metric, TopEdgeMetric::CapHeight, Length{}};
inline constexpr BottomEdge kDefaultBottomEdge{EdgeKind::Metric, BottomEdgeMetric::Baseline, Length{}};

GLYVE_DECLARE_CAST(TopEdge)
GLYVE_DECLARE_CAST(BottomEdge)

// A metric reads as its name, a length as the length.
Value top_edge_into_value(const TopEdge& edge);
Value bottom_edge_into_value(const BottomEdge& edge);

// The setter steps of "top-edge" and "bottom-edge": every occurrence taken,
// the last one counts.
class Args;
SourceResult<std::optional<TopEdge>> args_named_top_edge(Args& args);
SourceResult<std::optional<BottomEdge>> args_named_bottom_edge(Args& args);

void property_debug(DebugFormatter& f, const TopEdge& v);
void property_hash(Sip13Hasher128& h, const TopEdge& v);
void property_debug(DebugFormatter& f, const BottomEdge& v);
void property_hash(Sip13Hasher128& h, const BottomEdge& v);

} // namespace glyve
