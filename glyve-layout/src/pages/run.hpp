#pragma once
// Page-run layout: one run of children laid out as consecutive pages under
// the run's page-wide styles. Everything that depends on the physical page
// number (inside and outside, the page number itself) waits for
// finalisation, so runs can be laid out in parallel; a `LaidOutPage` holds
// the body and marginal frames and the resolved settings.
//
// `layout_page_run` is memoised (cache "layout page run") on the library,
// the children (count, each content and chain) and the initial chain, with
// the run's locator tracked. Its body flow is memoised apart (cache "layout
// page flow", on the same children, the page-wide chain, the regions and
// the columns), so that a pass whose marginals changed keeps its body.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-realize/src/arenas.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

class SplitLocator;

struct AbsSides {
    Abs left;
    Abs top;
    Abs right;
    Abs bottom;
};

struct LaidOutPage {
    Frame inner;
    std::optional<Frame> header;
    std::optional<Frame> footer;
    std::optional<Frame> background;
    std::optional<Frame> foreground;
    PageFill fill = PageFill::auto_();
    std::optional<Numbering> numbering;
    Content supplement = content_empty_static();
    AbsSides margin;
    AbsSides bleed;
    bool two_sided_margin = false;
    bool two_sided_bleed = false;
    PageBinding binding = PageBinding::Left;
};

SourceResult<std::vector<LaidOutPage>> layout_page_run(Engine& engine, std::span<const Pair> children,
                                                       const Locator& locator, StyleChain initial);

// A header, footer or layer laid out in one region of `size` under the
// page-wide styles; none for no content.
SourceResult<std::optional<Frame>> layout_page_marginal(Engine& engine, SplitLocator& locator, StyleChain styles,
                                                        const std::optional<Content>& content, Alignment align,
                                                        Size size);

// The localised word for "page" in the chain's language and region.
std::string_view local_page_term(const StyleChain& styles);

} // namespace glyve
