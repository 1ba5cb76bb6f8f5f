#pragma once
// The block callbacks of bullet lists and numbered lists, and the item
// layout they share.
//
// Both callbacks turn their element into entries (a label, the marker or
// the number, and a body, each wrapped in the marker tag that tagged export
// reads) and one settings record, and `layout_list_items` does the rest:
// it measures the labels once to fix one label column, capped at the
// width left beside the indents, lays each label beside its body with
// matching first baselines (or by the label's own vertical alignment when
// the label alignment has one), and stacks the item frames top to bottom
// with the stack layouter, so a body broken over regions gives one item
// frame per region. In a region of unbounded width, or one that does not
// expand, the bodies are measured first and all laid out at the widest, so
// every item frame has a finite size. Right-to-left text mirrors the items.
//
// Bodies go through a flow entry taken as a function pointer (tests use a
// stand-in); labels and measurements through the engine's single-region
// layout routine. The first error ends the layout unchanged.

#include <optional>
#include <span>

#include "glyve-layout/src/containers/flow_entry.hpp"

namespace glyve {

struct ListLayoutSettings {
    // Set by `layout_list_items` when the bodies had to be measured.
    std::optional<Abs> body_width;
    // Where the item stack reports its errors.
    Span span = Span::detached();
    // Between consecutive items; its em part resolved by the stack.
    Length gutter;
    Abs indent;
    Abs body_indent;
    // The label column, computed by `layout_list_items`.
    Abs label_width;
    // The label alignment has no vertical part: match baselines.
    bool baseline = true;
    bool rtl = false;
};

struct ListEntry {
    Content label;
    Content body;
};

SourceResult<Fragment> layout_list_items(ListLayoutSettings& settings, std::span<const ListEntry> entries,
                                         Engine& engine, Locator& locator, const StyleChain& styles,
                                         const Regions& regions, FlowFragmentFn flow);

// The block callbacks (the signature of `BlockMultiFn`).
SourceResult<Fragment> layout_list_elem(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const Regions& regions);
SourceResult<Fragment> layout_enum_elem(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const Regions& regions);
// The same through a given flow entry for the bodies.
SourceResult<Fragment> layout_list_elem_with(const Content& elem, Engine& engine, Locator& locator,
                                             const StyleChain& styles, const Regions& regions, FlowFragmentFn flow);
SourceResult<Fragment> layout_enum_elem_with(const Content& elem, Engine& engine, Locator& locator,
                                             const StyleChain& styles, const Regions& regions, FlowFragmentFn flow);

} // namespace glyve
