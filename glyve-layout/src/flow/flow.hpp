#pragma once
// `layout_flow`: lays realized pairs out as a flow into regions, one frame
// per region used. A page body is a page flow, the body of a container a
// block flow, and content that realization found inline-level an inline
// flow (its lines with no paragraph spacing around them).

#include <cstdint>
#include <optional>
#include <span>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

struct Engine;
class SplitLocator;

enum class FlowKind : uint8_t { Page = 0, Block = 1, Inline = 2 };

// The columns of a flow: a first region of unbounded width has one. They
// are filled in the text direction.
struct FlowColumns {
    uint64_t count = 1;
    Abs width;
    Abs gutter;
    Dir dir = Dir::Ltr;
};

// The footnote listing under the body: the separator (marked as an
// artifact), the space above it and between entries, and whether the
// listing expands horizontally.
struct FlowFootnotes {
    struct Settings {
        Content separator = content_empty_static();
        Abs clearance;
        Abs gap;
    };
    bool expand = false;
    // Read from the flow's chain when a footnote first needs them: most
    // flows (cells, boxes, list items) never hold one, and the separator
    // is built content. A flow is composed on one thread.
    StyleChain styles;
    mutable std::optional<Settings> settings_read;

    const Settings& settings() const;
};

// Only page flows number their paragraph lines.
struct FlowLineNumbers {
    LineNumberingScope scope = LineNumberingScope::Document;
    Abs default_clearance;
};

struct FlowConfig {
    FlowKind kind = FlowKind::Block;
    StyleChain shared;
    FlowColumns columns;
    FlowFootnotes footnotes;
    std::optional<FlowLineNumbers> line_numbers;
};

FlowConfig flow_config(FlowKind kind, StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter);

// Collects the children, then composes one region after the other until
// the work is done and, for vertically expanding regions, the backlog is
// used up.
SourceResult<Fragment> layout_flow(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                   StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter,
                                   FlowKind kind);

// An inline flow of one column that, when it is one line of plain text that
// fits and every region at least `width_free_from` wide (and as high as
// the line) repeats it with only the frame's width changed, tells that
// width; `width_free_from` is left alone otherwise.
SourceResult<Fragment> layout_inline_flow_measured(Engine& engine, std::span<const Pair> children,
                                                   SplitLocator& locator, StyleChain shared, const Regions& regions,
                                                   Abs& width_free_from);

// The wall time page flows spend collecting their children and composing
// them, summed over the page runs since the last reset, and document
// layouts realizing the document, for benchmarks that print a layout's
// phases apart. Off unless switched on: then every page flow reads the
// clock four times, every document layout twice.
struct FlowPhaseTimes {
    uint64_t collection_ns = 0;
    uint64_t composition_ns = 0;
    uint64_t realization_ns = 0;
};
void set_flow_phase_timing(bool on);
bool flow_phase_timing_on() noexcept;
// Document layout's share: one realization's wall time.
void flow_phase_add_realization(uint64_t ns) noexcept;
// The sums so far, which start again from zero.
FlowPhaseTimes take_flow_phase_times();

} // namespace glyve
