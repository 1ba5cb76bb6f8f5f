/*
 * Creates and links the groups of the tag tree, splits them, and keeps track of which of them are
 * open while pages are walked and drawn. A TagBuilder starts with the root, open_group adds a
 * group for an element below the current one, and new_tag_group adds one that stands for no
 * element. When drawing moves to another place in the tree, enter_groups closes the groups it
 * leaves and hands the boxes, styles and artifact of those it enters to the current content
 * stream. A group's parent field and the parent's child list are separate links, and several
 * functions set only the first.
 */
#include "glyve-pdf/src/tags/tree.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <limits>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"

namespace glyve::tags {

// Grows the box to cover one more rectangle of the same page: x from 10 to 20 extended by 5 to 12
// gives 5 to 20. A rectangle on a second page drops the box for good, since multi_page makes each
// later call return at once.
void BBoxRecord::extend(std::size_t page, Abs x0, Abs y0, Abs x1, Abs y1) {
    if (multi_page) return;
    if (!box) {
        box = Box{page, x0, y0, x1, y1};
        return;
    }
    if (box->page != page) {
        box.reset();
        multi_page = true;
        return;
    }
    box->x0 = Abs::from_raw(std::min(box->x0.to_raw(), x0.to_raw()));
    box->y0 = Abs::from_raw(std::min(box->y0.to_raw(), y0.to_raw()));
    box->x1 = Abs::from_raw(std::max(box->x1.to_raw(), x1.to_raw()));
    box->y1 = Abs::from_raw(std::max(box->y1.to_raw(), y1.to_raw()));
}

// A group that already has children is moved in whole. An empty one is rebuilt by emplace, so that
// its child list draws on the memory shared by the groups.
GroupId Groups::push(Group group) {
    if (!group.children.empty()) return list.push(std::move(group));
    // Built anew: assigning would keep the allocator the children had.
    return emplace(std::move(group.kind), group.span, group.parent, group.weak, std::move(group.lang));
}

// Without a shared memory resource the child list uses its default allocator. Only the upward link
// is stored, so the caller has to add the new id to the parent's children where it belongs there.
GroupId Groups::emplace(GroupKind kind, Span span, GroupId parent, bool weak, std::optional<Locale> lang) {
    return list.emplace(memory ? GroupChildren(memory.get()) : GroupChildren(), std::move(kind), span, parent, weak,
                        std::move(lang));
}

// The root goes in before any other group, so it has the first id, and it is marked by having no
// parent.
TagBuilder::TagBuilder() { groups.push(Group{{}, kinds::Root{}, Span::detached(), kNoGroup, false}); }

// Sets the downward link only. The child's parent field is not touched and has to name the same
// parent already.
void push_group_child(Groups& groups, GroupId parent, GroupId child) {
    groups[parent].children.push_back(GroupChild::of_group(child));
}

void push_group_children(Groups& groups, GroupId parent, std::span<const GroupId> children) {
    GroupChildren& list = groups[parent].children;
    for (GroupId child : children) list.push_back(GroupChild::of_group(child));
}

// Links the new group both ways, unlike open_group and clone_group_for_split. The tag record is
// pushed first because the group's kind holds its id.
GroupId new_tag_group(Groups& groups, StructType type, GroupId parent) {
    const TagId tag = groups.tags.push(TagRecord{type, 0, Str()});
    const GroupId id = groups.push(Group{{}, kinds::Tag{tag}, Span::detached(), parent, false});
    push_group_child(groups, parent, id);
    return id;
}

// Makes the group that continues a split one below another parent. It has the same kind and span,
// but it is weak and starts without children or language, and the caller adds it to the parent's
// list. A kind that cannot continue, such as a table, is a fault.
GroupId clone_group_for_split(Groups& groups, GroupId id, GroupId parent) {
    const Group& old = groups[id];
    // Span and kind are taken out before the push at the end, so nothing relies on the reference
    // to the old group while the list grows.
    const Span span = old.span;
    GroupKind kind = std::visit(
        [&](const auto& k) -> GroupKind {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, kinds::Artifact> || std::is_same_v<K, kinds::Link> ||
                          std::is_same_v<K, kinds::Par> || std::is_same_v<K, kinds::Inline>) {
                return k;
            } else if constexpr (std::is_same_v<K, kinds::Tag>) {
                const std::optional<TagRecord>& record = groups.tags[k.tag];
                if (!record) glyve_fault("a split tag group to have its tag record");
                // The record is copied to a local because the reference points into the list that
                // the push extends. The clone gets a slot of its own, so a later change to one tag
                // does not reach the other.
                TagRecord copy = *record;
                return kinds::Tag{groups.tags.push(std::move(copy))};
            } else {
                glyve_fault("a split group to be continuable");
            }
        },
        old.kind);
    return groups.push(Group{{}, std::move(kind), span, parent, true});
}

namespace {

SplitClass tag_split_class(StructType type) {
    switch (type) {
    case StructType::P: return {1, 0};
    case StructType::Reference:
    case StructType::Code:
    case StructType::Link: return {1, 1};
    case StructType::Span:
    case StructType::Quote:
    case StructType::Note:
    case StructType::BibEntry:
    case StructType::Annot:
    case StructType::Figure:
    case StructType::Formula:
    case StructType::Form:
    case StructType::DateTime:
    case StructType::Strong:
    case StructType::Em: return {2, 1};
    default: return {0, 0};
    }
}

} // namespace

// For a tag group the type in its record decides, so a P tag gets {1, 0} like a paragraph group
// and a Link tag {1, 1} like a link group. Kinds and types that are not listed get {0, 0}.
SplitClass group_split_class(const Groups& groups, const GroupKind& kind) {
    if (is<kinds::Artifact>(kind)) return {2, 1};
    if (is<kinds::Link>(kind)) return {1, 1};
    if (is<kinds::Par>(kind)) return {1, 0};
    if (is<kinds::Inline>(kind)) return {2, 2};
    if (const auto* tag = std::get_if<kinds::Tag>(&kind)) {
        const std::optional<TagRecord>& record = groups.tags[tag->tag];
        if (!record) glyve_fault("a tag group to have its tag record");
        return tag_split_class(record->type);
    }
    return {0, 0};
}

const GroupKind& current_group_kind(const TagBuilder& builder) {
    // With nothing on the stack the outermost parent counts as current, so parents must not be
    // empty then.
    const GroupId id = builder.stack.empty() ? builder.parents.front() : builder.stack.back().group;
    return builder.groups[id].kind;
}

// Null means that the map has no entry for this location. The pointer leads into the map and is
// valid only as long as that entry is.
const SmallVec<GroupId, 4>* logical_children_of(const LogicalChildren& map, Location loc) {
    auto it = map.find(loc);
    return it == map.end() ? nullptr : &it->second;
}

// Opens a group for an element below the current one, and optionally registers it under the
// element's location. It is not added to the parent's children here.
GroupId open_group(TagBuilder& builder, const Content& elem, GroupKind kind, Register reg, bool weak) {
    if (!elem.header().location_present) glyve_fault("elem to have a location");
    const Location loc = elem.header().location;
    if (builder.parents.empty()) glyve_fault("the tag tree to have a current group");
    // Checked before anything is created, because the stack entry below stores this size in 32
    // bits.
    if (builder.parents.size() >= std::numeric_limits<uint32_t>::max()) id_out_of_range();
    // Read before the new id is pushed onto parents, otherwise the group would become its own
    // parent.
    const GroupId parent = builder.current();
    const GroupId id = builder.groups.emplace(std::move(kind), elem.span(), parent, weak);
    if (reg == Register::Yes) {
        // The first group at a location keeps the entry. Opening the same location again creates
        // another group but only marks the entry as seen, so lookups still lead to the first.
        auto [it, inserted] = builder.locations.try_emplace(loc, LocatedGroup{id, false});
        if (!inserted) it->second.seen = true;
    }
    // Stores the size of parents before the push, which is the index the new group gets there:
    // with one parent open the entry holds 1 and the group lands at parents[1]. Swapping the two
    // lines would shift it by one.
    builder.stack.push_back(StackEntry{true, loc, id, static_cast<uint32_t>(builder.parents.size())});
    builder.parents.push_back(id);
    return id;
}

namespace {

// A background artifact in PDF 1.7 carries the page box; without a known
// page it cannot, and is an artifact of no particular type instead.
void give_background_box(ArtifactSection& section, const pdfw::Surface& surface, const WalkState& walk) {
    if (section.type != pdfw::ArtifactType::Background) return;
    if (surface.doc().settings().version != pdfw::Version::Pdf17) return;
    if (!walk.page) {
        section.type = pdfw::ArtifactType::Other;
        return;
    }
    const double w = walk.page->size.width.to_pt();
    const double h = walk.page->size.height.to_pt();
    // Infinite, NaN and negative sizes stop here, before the values are narrowed to float. A size
    // of zero passes.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0) glyve_fault("a finite page size");
    section.bbox = pdfw::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
}

} // namespace

// Closes counts.close groups starting at resume, where each close step returns the group to go on
// with. It then enters counts.enter groups, found by following parent links up from innermost, so
// that count must not exceed the number of groups on this path.
void enter_groups(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface, GroupId resume,
                  GroupId innermost, GroupCounts counts, CloseStep close) {
    GroupId next = resume;
    for (uint16_t i = 0; i < counts.close; ++i) next = close(ctx, next);
    if (ctx.contexts.empty()) glyve_fault("an open content stream");
    // Looked up only after the closing steps, as these receive the whole context and may change
    // it.
    ContentContext& content = ctx.contexts.back();
    // Visited from the inside out, inserted where this walk began, so each
    // list stays ordered outermost first after its earlier entries.
    const std::size_t bbox_at = content.bbox_ids.size();
    // If the list holds one entry, an inner group goes in at position 1 and its outer group then
    // also at position 1, which pushes the inner one back to 2.
    const std::size_t style_at = content.inline_styles.size();
    std::optional<ArtifactSection> artifact;
    GroupId id = innermost;
    for (uint16_t i = 0; i < counts.enter; ++i) {
        const Group& group = ctx.tags.groups[id];
        std::optional<BBoxId> bbox;
        if (const auto* k = std::get_if<kinds::Artifact>(&group.kind)) {
            // Overwritten by each artifact further out, so the outermost of the entered ones is
            // left at the end.
            artifact = ArtifactSection{id, k->type, std::nullopt};
        } else if (const auto* t = std::get_if<kinds::Table>(&group.kind)) {
            bbox = t->bbox;
        } else if (const auto* f = std::get_if<kinds::Figure>(&group.kind)) {
            bbox = f->bbox;
        } else if (const auto* c = std::get_if<kinds::Caption>(&group.kind)) {
            bbox = c->bbox;
        } else if (const auto* im = std::get_if<kinds::Image>(&group.kind)) {
            bbox = im->bbox;
        } else if (const auto* eq = std::get_if<kinds::Equation>(&group.kind)) {
            bbox = eq->bbox;
        } else if (const auto* s = std::get_if<kinds::Inline>(&group.kind)) {
            content.inline_styles.insert(content.inline_styles.begin() + static_cast<std::ptrdiff_t>(style_at),
                                         OpenInlineStyle{id, s->style, s->elem});
            // The set of open styles has changed, so the value kept for the earlier set must not
            // be used again.
            content.attrs = kNoAttrs;
        }
        if (bbox) content.bbox_ids.insert(content.bbox_ids.begin() + static_cast<std::ptrdiff_t>(bbox_at), *bbox);
        id = group.parent;
    }
    // An artifact that is already open stays in force, and one nested in it starts nothing. The
    // box is settled first, because that step can also change the type, and the stored section and
    // the surface have to agree.
    if (artifact && !content.artifact) {
        give_background_box(*artifact, surface, walk);
        content.artifact = artifact;
        surface.start_artifact(artifact->type, artifact->bbox);
    }
}

} // namespace glyve::tags

namespace glyve::tags {

namespace {

// Indexed by the variant's index, so the names have to follow the order of GroupKind's
// alternatives. The assertion below checks only their number, so a kind added in the middle needs
// its name at the same place.
constexpr const char* kKindNames[] = {
    "root",    "artifact", "carrier", "logical-child", "outline", "outline-entry", "table",   "table-cell",
    "grid",    "grid-cell", "list",   "list-label",    "list-body", "term-label", "term-body", "bib-entry",
    "figure-wrapper", "figure", "caption", "image", "equation", "link", "code-block", "code-line",
    "par", "text-attr", "stray-cell", "tag",
};
static_assert(std::size(kKindNames) == std::variant_size_v<GroupKind>);

void dump_attrs(const TextAttrs& a, std::string& out) {
    if (a.strong) out += " strong";
    if (a.emph) out += " emph";
    if (a.script) out += " script=" + std::to_string(a.script->baseline_shift);
    if (a.highlight) out += " highlight";
    if (a.decoration) {
        // Indexed by the value of the Line enum, so the order has to match its enumerators.
        static constexpr const char* kLines[] = {"underline", "overline", "strike"};
        out += std::string(" ") + kLines[static_cast<int>(a.decoration->line)];
    }
}

} // namespace

// Writes one line per group in id order. A paragraph might read "#1 par/24 @5 ^0 [#2 p0:1 #3]":
// id, kind with its index, span, parent, and children. A dash stands for a detached span or a
// missing parent.
std::string tag_tree_dump(const TagBuilder& builder) {
    std::string out;
    for (uint32_t i = 0; i < builder.groups.size(); ++i) {
        const Group& g = builder.groups[GroupId{i}];
        out += "#" + std::to_string(i) + " " + kKindNames[g.kind.index()] + "/" + std::to_string(g.kind.index());
        if (const auto* t = std::get_if<kinds::Tag>(&g.kind)) {
            // A tag without a record just prints no type, where group_split_class would fault, so
            // an unfinished tree can be dumped as well.
            if (const std::optional<TagRecord>& r = builder.groups.tags[t->tag]) {
                out += " type=" + std::to_string(static_cast<int>(r->type));
            }
        }
        out += g.span.is_detached() ? " @-" : " @" + std::to_string(g.span.number());
        out += g.parent == kNoGroup ? " ^-" : " ^" + std::to_string(g.parent.index);
        out += " [";
        bool first = true;
        for (const GroupChild& c : g.children) {
            if (!first) out += " ";
            first = false;
            std::visit(
                [&](const auto& n) {
                    using N = std::decay_t<decltype(n)>;
                    if constexpr (std::is_same_v<N, GroupId>) {
                        out += "#" + std::to_string(n.index);
                    } else if constexpr (std::is_same_v<N, ContentId>) {
                        out += "p" + std::to_string(n.page) + ":" + std::to_string(n.mcid);
                    } else if constexpr (std::is_same_v<N, AnnotationIndex>) {
                        out += "a" + std::to_string(n.index);
                    } else {
                        // A text run shows how many content ids it holds and then its attributes,
                        // such as {2 strong} for two bold runs that were joined.
                        out += "{" + std::to_string(n.ids.size());
                        dump_attrs(n.attrs, out);
                        out += "}";
                    }
                },
                c.node);
        }
        out += "]\n";
    }
    return out;
}

} // namespace glyve::tags
