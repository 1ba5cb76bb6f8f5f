// The rule of raw text: lines joined by line breaks, a block aligned as the
// element says.

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"

namespace glyve {

// The lines joined by line breaks; a block is aligned as the element says
// and wrapped in a block with every field unset.
SourceResult<Content> raw_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const RawElem::Fields& f = content_fields<RawElem>(elem);
    Content joined = content_empty_static();
    if (f.lines) {
        ContentList parts;
        for (std::size_t i = 0; i < f.lines->lines.size(); ++i) {
            if (i) parts.push_back(shared_linebreak());
            parts.push_back(f.lines->lines[i]);
        }
        if (parts.size() == 1) joined = parts[0];
        else if (!parts.empty()) joined = content_new<SequenceElem>({std::move(parts)});
    }
    if (!raw_block_in(elem, styles)) return joined;
    const HAlignment align = f.align ? *f.align : style_get<HAlignment>(styles, RawElem::kElement, kRawAlignField, HAlignment::Start);
    Content aligned = styled_one(std::move(joined), AlignElem::kElement, 0, PropertyValue::of(Alignment::h(align)));
    BlockElem::Fields block;
    block.body = BlockBody(BlockInner::of_content(std::move(aligned)));
    Content out = content_new<BlockElem>(std::move(block));
    out.set_span(elem.span());
    return out;
}

} // namespace glyve
