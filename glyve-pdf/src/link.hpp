#pragma once
// Link items as link annotations: where a link leads (`PdfDestination`),
// the area it covers on the page, and the annotations a page gets once its
// content is drawn.
//
// Frame conversion hands every link item to `collect_link`, which resolves
// the destination and collects the link under its link node in the walk
// (`LinkMap`); after the page is finished, `add_page_links` turns what was
// collected into the writer's annotations, in the order collected. A link
// whose destination lies on no exported page is dropped without a word.
//
// Every destination on a page of this document is placed by one function,
// `xyz_destination_at`, shared with named destinations and the outline: 10
// pt above the target, never above the page's top. The introspector
// measures the target from the corner of the page's frame, while the page
// is drawn with its frame shifted by the bleed, so the point is moved by
// the page's left and top bleed first; without bleed nothing changes.
//
// Tagged, a link is collected under its link group (`tags::link_tag`): the
// group gets a child naming the annotation's slot in the export's
// registry, and the slot is filled with the writer's identifier when the
// page's annotations are added, so the structure tree can point at it.
// Under PDF/UA-1 a link group's further areas join its first annotation;
// links inside artifacts get no slot.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-pdf/src/writer/annot.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct ExportContext;
struct FrameWalk;
struct Page;
struct PageSelection;

// Answers, for a link to a location, whether that location lies in another
// output document, and then what `link_destination_url` needs to point
// there. The application passes none.
class LinkResolver {
public:
    virtual ~LinkResolver() = default;
    // None: the location lies in the document being exported.
    virtual std::optional<LinkUrlTarget> resolve(Location location) const = 0;
};

// Where a link annotation leads: a URI, a named destination (of the
// export's named-destination map) or a point on an exported page.
using PdfDestination = pdfw::LinkTarget;

// One link annotation collected on a page. Rectangles are in points, y down
// from the page's top-left corner.
struct CollectedLink {
    std::vector<pdfw::Rect> rects;
    PdfDestination destination;
    std::optional<Str> alt;
    // Tagged links: the annotation's slot in the export's registry.
    std::optional<uint32_t> slot;
    // The link element's, detached when untagged.
    Span span = Span::detached();
};

// The identifier of links that no link node holds.
inline constexpr uint32_t kUntaggedLink = 0xFFFFFFFF;

// The links of one walk by link node, in the order the nodes were first
// met.
struct LinkMap {
    std::vector<std::pair<uint32_t, std::vector<CollectedLink>>> entries;
    std::unordered_map<uint32_t, std::size_t> index;

    // The node's list, made on first use.
    std::vector<CollectedLink>& of(uint32_t node);
    bool empty() const noexcept { return entries.empty(); }
};

// The point 10 pt above `position` on its page, not above the page's top,
// shifted by the page's left and top bleed; none when no page is exported
// or the position's page is not.
std::optional<pdfw::XyzDestination> xyz_destination_at(const PageSelection& pages, const CowVec<Page>& document_pages,
                                                       const PagedPosition& position);

// Resolves and collects one link item of `size` under the walk's top
// state. The destination of a location goes to the link resolver first,
// then to the named destinations, then to the introspector's position.
SourceResult<void> collect_link(FrameWalk& walk, Size size, const Destination& destination, ExportContext& ctx);

// Adds the links collected on the page `page` (its PDF index) to the
// writer's page, after its content.
void add_page_links(ExportContext& ctx, uint32_t page, const LinkMap& links);

// The writer's identifier of every annotation slot, by slot.
std::vector<std::optional<pdfw::AnnotationId>> annotation_ids(const ExportContext& ctx);

} // namespace glyve
