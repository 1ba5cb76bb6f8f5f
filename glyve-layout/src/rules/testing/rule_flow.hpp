#pragma once
// Test-only: what the flow makes of a rule's result. `collected_as` names
// the one block child the flow collects from it ("block", "fr block" or
// "breakable"); `flow_fragment` lays content out across regions through the
// real flow and realization; `with_probe_body` swaps a callback block's
// layouter for the recording probe, keeping every other field, so the
// block layouter's part can be watched without the element's layouter.

#include <string>
#include <vector>

#include "glyve-layout/src/flow/collect.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/flow/testing/block_probe.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve::testing {

inline std::string collected_as(Engine& engine, const Content& shown, const StyleChain& styles) {
    const Pair pair{&shown, styles};
    FlowArena arena;
    SplitLocator locator{locator_root()};
    SourceResult<std::vector<FlowChild>> children = collect_flow_children(
        engine, arena, locator, FlowCollectInput{std::span<const Pair>(&pair, 1), Size{Abs::pt(200), Abs::pt(500)}});
    if (!children) return "error: " + only_error(children);
    std::string out;
    for (const FlowChild& c : *children) {
        if (c.kind == FlowChild::Kind::Block) out += c.block->fr ? "fr block" : "block";
        if (c.kind == FlowChild::Kind::Breakable) out += "breakable";
    }
    return out;
}

// An engine whose realization is the real one.
struct FlowEngine {
    TestEngine t;
    FlowEngine() {
        memo::clear();
        t.routines.realize = &realize;
        block_probe() = BlockProbe{};
    }
    SourceResult<Fragment> flow_fragment(const Content& content, const StyleChain& styles, const Regions& regions) {
        Locator locator = locator_root();
        return layout_fragment(t.engine, content, locator, styles, regions);
    }
};

inline Content with_probe_body(Content block) {
    BlockElem::Fields& f = content_fields_mut<BlockElem>(block);
    const BlockInner& inner = **f.body;
    f.body = BlockBody(inner.kind == BlockInner::Kind::SingleLayouter
                           ? BlockInner::of_single(BlockSingleCallback{inner.content, &probe_single})
                           : BlockInner::of_multi(BlockMultiCallback{inner.content, &probe_multi}));
    return block;
}

} // namespace glyve::testing
