/*
 * Turns values into text edges and back, and gives both edge types their cast info, debug output
 * and hash. The templates do the work for either metric enum, and the functions outside the
 * unnamed namespace pick the top or the bottom table. A metric's position in its table is its enum
 * value, so parsing casts an index to a metric and the way back indexes with the metric.
 */
#include "glyve-library/src/text/font/edges.hpp"

#include <array>
#include <string_view>

#include "glyve-library/src/foundations/args.hpp"

namespace glyve {

namespace {

struct MetricName {
    std::string_view name;
    std::string_view docs;
};

// The order must follow `TopEdgeMetric`: `edge_from` casts the matching index to the enum and
// `edge_into` indexes with it. "x-height" is entry 2 and `XHeight` is 2; swapping two rows would
// silently change what a name selects.
constexpr std::array<MetricName, 5> kTopMetrics = {{
    {"ascender", "The font's ascender, which typically exceeds the height of all glyphs."},
    {"cap-height", "The approximate height of uppercase letters."},
    {"x-height", "The approximate height of non-ascending lowercase letters."},
    {"baseline", "The baseline on which the letters rest."},
    {"bounds", "The top edge of the glyph's bounding box."},
}};

// "baseline" is entry 0 here but entry 3 in the top table, so an index has a meaning only together
// with its own enum.
constexpr std::array<MetricName, 3> kBottomMetrics = {{
    {"baseline", "The baseline on which the letters rest."},
    {"descender", "The font's descender, which typically exceeds the depth of all glyphs."},
    {"bounds", "The bottom edge of the glyph's bounding box."},
}};

// Kept in enum order like the metric tables, since `edge_debug` looks names up by the same value.
constexpr std::array<std::string_view, 5> kTopDebug = {"Ascender", "CapHeight", "XHeight", "Baseline", "Bounds"};
constexpr std::array<std::string_view, 3> kBottomDebug = {"Baseline", "Descender", "Bounds"};

// The metric strings in order, then length.
template <std::size_t N>
CastInfo edge_info(const std::array<MetricName, N>& metrics) {
    // The first metric seeds the info, so a table needs at least one entry and the loop starts at
    // 1.
    CastInfo out = CastInfo::of_value(Value(metrics[0].name), metrics[0].docs);
    for (std::size_t i = 1; i < N; ++i) out = cast_info_add(std::move(out), CastInfo::of_value(Value(metrics[i].name), metrics[i].docs));
    return cast_info_add(std::move(out), CastInfo::of_kind(ValueKind::Length));
}

template <class M, std::size_t N>
std::optional<TextEdge<M>> edge_from(const Value& v, const std::array<MetricName, N>& metrics) {
    if (v.is(ValueKind::Length)) return TextEdge<M>::of_length(v.length());
    if (v.is(ValueKind::Str)) {
        for (std::size_t i = 0; i < N; ++i) {
            if (metrics[i].name == v.str().view()) return TextEdge<M>::of_metric(static_cast<M>(i));
        }
    }
    // An unknown string and a value of another kind both end here. Names must match exactly, so
    // "Baseline" is no metric.
    return std::nullopt;
}

template <class M, std::size_t N>
Value edge_into(const TextEdge<M>& e, const std::array<MetricName, N>& metrics) {
    if (e.kind == EdgeKind::Length) return Value(e.length);
    return Value(metrics[static_cast<uint8_t>(e.metric)].name);
}

template <class M, std::size_t N>
void edge_debug(DebugFormatter& f, const TextEdge<M>& e, const std::array<std::string_view, N>& names) {
    if (e.kind == EdgeKind::Metric) {
        f.tuple("Metric").entry([&] { f.write(names[static_cast<uint8_t>(e.metric)]); }).finish();
    } else {
        f.tuple("Length").entry([&] { debug_value(Value(e.length), f); }).finish();
    }
}

template <class M>
void edge_hash(Sip13Hasher128& h, const TextEdge<M>& e) {
    // The kind goes in first, then only the field it selects, as in the equality of `TextEdge`.
    // Equal edges therefore hash alike even if their unused fields differ.
    h.write_u8(static_cast<uint8_t>(e.kind));
    if (e.kind == EdgeKind::Metric) h.write_u8(static_cast<uint8_t>(e.metric));
    else e.length.hash(h);
}

} // namespace

bool Cast<TopEdge>::castable(const Value& v) { return edge_from<TopEdgeMetric>(v, kTopMetrics).has_value(); }
HintedResult<TopEdge> Cast<TopEdge>::from_value(Value v) {
    if (std::optional<TopEdge> e = edge_from<TopEdgeMetric>(v, kTopMetrics)) return *e;
    // `edge_from` takes `v` by const reference, so the value is still there for the error.
    return err(cast_info_error(info(), v));
}
CastInfo Cast<TopEdge>::info() {
    static const CastInfo kInfo = edge_info(kTopMetrics);
    return kInfo;
}

bool Cast<BottomEdge>::castable(const Value& v) { return edge_from<BottomEdgeMetric>(v, kBottomMetrics).has_value(); }
HintedResult<BottomEdge> Cast<BottomEdge>::from_value(Value v) {
    if (std::optional<BottomEdge> e = edge_from<BottomEdgeMetric>(v, kBottomMetrics)) return *e;
    return err(cast_info_error(info(), v));
}
CastInfo Cast<BottomEdge>::info() {
    static const CastInfo kInfo = edge_info(kBottomMetrics);
    return kInfo;
}

Value top_edge_into_value(const TopEdge& edge) { return edge_into(edge, kTopMetrics); }
Value bottom_edge_into_value(const BottomEdge& edge) { return edge_into(edge, kBottomMetrics); }

SourceResult<std::optional<TopEdge>> args_named_top_edge(Args& args) { return args_named<TopEdge>(args, "top-edge"); }
SourceResult<std::optional<BottomEdge>> args_named_bottom_edge(Args& args) {
    return args_named<BottomEdge>(args, "bottom-edge");
}

void property_debug(DebugFormatter& f, const TopEdge& v) { edge_debug(f, v, kTopDebug); }
void property_hash(Sip13Hasher128& h, const TopEdge& v) { edge_hash(h, v); }
void property_debug(DebugFormatter& f, const BottomEdge& v) { edge_debug(f, v, kBottomDebug); }
void property_hash(Sip13Hasher128& h, const BottomEdge& v) { edge_hash(h, v); }

} // namespace glyve
