/*
 * Carries a link from a laid-out frame to a PDF annotation in two phases. Collecting resolves the
 * target, computes the area and, for a tagged link outside artifacts, reserves an empty slot in
 * `ctx.annotations`; adding the page's links later creates the annotations and fills those slots.
 * The slot number is what joins the structure tree to an annotation that does not exist yet, so
 * the identifiers may be read out only after the pages' links have been added.
 */
#include "glyve-pdf/src/link.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/util.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// 10 pt above the target, in raw units.
constexpr double kDestinationLift = 10.0 * Abs::kRawPerPt;

std::optional<PdfDestination> link_target_of(const Destination& destination, const ExportContext& ctx) {
    if (const auto* url = std::get_if<Url>(&destination)) return pdfw::UriTarget{std::string(url->view())};
    // Positions need the document; items drawn without one lead nowhere.
    if (!ctx.paged) return std::nullopt;
    PagedPosition position;
    if (const auto* at = std::get_if<PagedPosition>(&destination)) {
        position = *at;
    } else {
        const Location location = std::get<Location>(destination);
        if (ctx.link_resolver) {
            if (const std::optional<LinkUrlTarget> other = ctx.link_resolver->resolve(location)) {
                // A URL that cannot be built falls back to this document.
                if (Result<std::string, Str> url = link_destination_url(*other)) {
                    return pdfw::UriTarget{std::move(url).value()};
                }
            }
        }
        if (const auto it = ctx.named_destinations.find(location); it != ctx.named_destinations.end()) {
            return pdfw::NamedTarget{std::string(it->second.name.view())};
        }
        // An unknown location takes the default position instead of dropping the link; the link
        // tests expect it at the top corner of page 1.
        position = ctx.paged->introspector().position(location).value_or(PagedPosition{});
    }
    if (std::optional<pdfw::XyzDestination> xyz = xyz_destination_at(ctx.pages, ctx.paged->pages(), position)) {
        return *xyz;
    }
    return std::nullopt;
}

// The axis-aligned box around the link's four corners on the page.
pdfw::Rect link_area(const Transform& transform, Size size) {
    // Two opposite corners would not do under rotation: a 20 by 10 link turned by 45 degrees spans
    // x from -7.07 to 14.14, and the left end comes from the corner (0, 10).
    const Point corners[] = {{Abs{}, Abs{}}, {size.width, Abs{}}, {Abs{}, size.height}, {size.width, size.height}};
    pdfw::Rect r{0, 0, 0, 0};
    bool first = true;
    for (const Point& corner : corners) {
        const Point p = transform.apply(corner);
        const float x = writer_pt(p.x.to_raw());
        const float y = writer_pt(p.y.to_raw());
        // The first corner replaces the zero rectangle, which would otherwise stretch the box to
        // the page's origin.
        if (first) {
            r = {x, y, x, y};
            first = false;
        } else {
            r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
        }
    }
    return r;
}

// Infinite edges could pass the comparisons, hence the finiteness tests; an area of zero width or
// height is valid.
bool link_rect_valid(const pdfw::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) && r.x0 <= r.x1 &&
           r.y0 <= r.y1;
}

// One rectangle as it is; several as quadrilaterals inside their union,
// widened a little so that no reader clips a quadrilateral's edge.
pdfw::LinkAnnotation link_annotation(const CollectedLink& link) {
    pdfw::LinkAnnotation a;
    a.target = link.destination;
    if (link.alt) a.alt = std::string(link.alt->view());
    a.location = link.span.raw();
    if (link.rects.size() == 1) {
        a.rect = link.rects.front();
        return a;
    }
    constexpr float kWiden = 0.001f;
    pdfw::Rect box = link.rects.front();
    for (const pdfw::Rect& r : link.rects) {
        // With y down, `y1` is the lower edge, so the corners run lower left, lower right, upper
        // right, upper left.
        a.quads.push_back(pdfw::Quad{{{r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}, {r.x0, r.y0}}});
        box = {std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1), std::max(box.y1, r.y1)};
    }
    a.rect = {box.x0 - kWiden, box.y0 - kWiden, box.x1 + kWiden, box.y1 + kWiden};
    return a;
}

// The alternative text of the link marker that opened the link group.
std::optional<Str> link_alt(const ExportContext& ctx, tags::GroupId node) {
    // `node` must be a link group, as `std::get` throws for another kind.
    const auto& link = std::get<tags::kinds::Link>(ctx.tags.groups[node].kind);
    if (!content_is<LinkMarker>(link.elem)) return std::nullopt;
    const Value& alt = content_fields<LinkMarker>(link.elem).alt;
    if (!alt.is(ValueKind::Str)) return std::nullopt;
    return alt.str();
}

} // namespace

// The reference lasts until a new node is added, since growing `entries` may move the lists.
std::vector<CollectedLink>& LinkMap::of(uint32_t node) {
    // The index recorded is the one the entry appended next will get, so the two steps belong
    // together.
    const auto [it, fresh] = index.try_emplace(node, entries.size());
    if (fresh) entries.emplace_back(node, std::vector<CollectedLink>{});
    return entries[it->second].second;
}

std::optional<pdfw::XyzDestination> xyz_destination_at(const PageSelection& pages, const CowVec<Page>& document_pages,
                                                       const PagedPosition& position) {
    // Pages count from 1 here; zero must be ruled out before the subtraction, which would wrap
    // around.
    if (position.page == 0 || position.page > document_pages.size()) return std::nullopt;
    const std::optional<uint32_t> index = pages.index_of(position.page - 1);
    if (!index) return std::nullopt;
    const PageBleedSides& bleed = document_pages[position.page - 1].bleed;
    const double x = position.point.x.to_raw() + bleed.left.to_raw();
    const double y = position.point.y.to_raw() + bleed.top.to_raw();
    // The clamp comes after the bleed: a target at the frame's top with 14 pt of bleed lands at 4
    // pt, not at 0.
    return pdfw::XyzDestination{*index, writer_pt(x), writer_pt(std::max(y - kDestinationLift, 0.0))};
}

SourceResult<void> collect_link(FrameWalk& walk, Size size, const Destination& destination, ExportContext& ctx) {
    // Resolving comes first so that a dropped link leaves no slot behind that would never be
    // filled.
    std::optional<PdfDestination> target = link_target_of(destination, ctx);
    if (!target) return {};
    const pdfw::Rect area = link_area(walk.top().transform, size);
    GLV_ASSERT(link_rect_valid(area), "a link's area is finite and upright");
    if (!ctx.options.tagged) {
        walk.links.of(kUntaggedLink).push_back(
            CollectedLink{{area}, std::move(*target), std::nullopt, std::nullopt, Span::detached()});
        return {};
    }
    const tags::LinkTag tag = TRY(tags::link_tag(ctx));
    if (tag.untagged) {
        walk.links.of(kUntaggedLink).push_back(
            CollectedLink{{area}, std::move(*target), std::nullopt, std::nullopt, Span::detached()});
        return {};
    }
    std::vector<CollectedLink>& list = walk.links.of(tag.node.index);
    std::optional<Str> alt = link_alt(ctx, tag.node);
    if (tag.in_artifact) {
        list.push_back(CollectedLink{{area}, std::move(*target), std::move(alt), std::nullopt, tag.span});
        return {};
    }
    // Only the area is kept here; the target and alternative text stay those of the link that
    // opened the annotation.
    if (ctx.options.ua1 && !list.empty()) {
        list.back().rects.push_back(area);
        return {};
    }
    // The slot number is the size before the append, and thus the index of the new entry.
    const auto slot = static_cast<uint32_t>(ctx.annotations.size());
    ctx.annotations.emplace_back();
    list.push_back(CollectedLink{{area}, std::move(*target), std::move(alt), slot, tag.span});
    tags::attach_link_annotation(ctx, tag.node, slot);
    return {};
}

void add_page_links(ExportContext& ctx, uint32_t page, const LinkMap& links) {
    for (const auto& [node, list] : links.entries) {
        for (const CollectedLink& link : list) {
            GLV_ASSERT(!link.rects.empty(), "a collected link covers an area");
            pdfw::LinkAnnotation annotation = link_annotation(link);
            GLV_ASSERT(link_rect_valid(annotation.rect), "a link's area is finite and upright");
            const pdfw::AnnotationId id = ctx.document.add_link(page, std::move(annotation));
            if (!link.slot) continue;
            GLV_ASSERT(*link.slot < ctx.annotations.size(), "a reserved annotation slot");
            ExportContext::AnnotationSlot& slot = ctx.annotations[*link.slot];
            GLV_ASSERT(!slot.filled, "an annotation slot is filled once");
            slot.filled = true;
            // The slot counts as filled even when the writer is not tagged; it then simply holds
            // no identifier.
            if (ctx.document.settings().tagged) slot.id = id;
        }
    }
}

std::vector<std::optional<pdfw::AnnotationId>> annotation_ids(const ExportContext& ctx) {
    std::vector<std::optional<pdfw::AnnotationId>> out;
    out.reserve(ctx.annotations.size());
    for (const ExportContext::AnnotationSlot& slot : ctx.annotations) out.push_back(slot.id);
    return out;
}

} // namespace glyve
