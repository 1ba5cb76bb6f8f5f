#include "glyve-pdf/src/tags/resolve.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/model/figure.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-pdf/src/tags/attrs.hpp"
#include "glyve-pdf/src/tags/table.hpp"
#include "glyve-pdf/src/tags/validate.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::tags {

namespace {

using pdfw::StructElem;
using pdfw::StructKid;

constexpr uint32_t kRootFrame = 0xffff'ffff;
constexpr uint32_t kNoElem = 0xffff'ffff;

struct Collector {
    std::vector<StructKid> nodes;
    // Loose leaves waiting for a Span (grouping collectors only).
    std::vector<StructKid> pending;
    bool grouping = false;
};

struct Frame {
    GroupId group;
    std::size_t child = 0;
    // The group's element, added to the tree when the group opens and
    // filled in place when it closes (kNoElem: the group gives none), so
    // that neither the frames nor the tree move it again.
    uint32_t elem = kNoElem;
    StructType type = StructType::Span;
    Collector collector;
    // Where the element goes (or, without one, the children): a frame's
    // collector or the root's.
    uint32_t parent_collector = kRootFrame;
    // The frame whose language is the enclosing slot (kRootFrame: the
    // document's).
    uint32_t parent_slot = kRootFrame;
    std::optional<Locale> lang;
    std::optional<BBoxId> own_bbox;
    std::optional<BBoxId> enclosing_bbox;
    bool saved_alt = false;
};

std::optional<BBoxId> own_bbox_of(const GroupKind& kind) {
    if (auto* k = std::get_if<kinds::Table>(&kind)) return k->bbox;
    if (auto* k = std::get_if<kinds::Figure>(&kind)) return k->bbox;
    if (auto* k = std::get_if<kinds::Caption>(&kind)) return k->bbox;
    if (auto* k = std::get_if<kinds::Image>(&kind)) return k->bbox;
    if (auto* k = std::get_if<kinds::Equation>(&kind)) return k->bbox;
    return std::nullopt;
}

bool transparent(const GroupKind& kind) {
    return is<kinds::LogicalChild>(kind) || is<kinds::LogicalItem>(kind) || is<kinds::Inline>(kind) ||
           is<kinds::CellOutsideGrid>(kind);
}

// A box drawn below `inner` counts for `outer`: on one page they unite, on
// two the outer one spans pages.
void merge_bbox(BBoxRecord& outer, const BBoxRecord& inner) {
    if (inner.multi_page) {
        outer.multi_page = true;
        outer.box.reset();
        return;
    }
    if (!inner.box || outer.multi_page) return;
    const BBoxRecord::Box& b = *inner.box;
    if (std::isnan(b.x0.to_pt()) || std::isnan(b.y0.to_pt()) || std::isnan(b.x1.to_pt()) || std::isnan(b.y1.to_pt()))
        glyve_fault("a bounding box with a NaN coordinate");
    if (!outer.box) {
        outer.box = b;
    } else if (outer.box->page == b.page) {
        BBoxRecord::Box& o = *outer.box;
        auto lo = [](Abs a, Abs c) { return c.to_pt() < a.to_pt() ? c : a; };
        auto hi = [](Abs a, Abs c) { return c.to_pt() > a.to_pt() ? c : a; };
        o.x0 = lo(o.x0, b.x0), o.y0 = lo(o.y0, b.y0);
        o.x1 = hi(o.x1, b.x1), o.y1 = hi(o.y1, b.y1);
    } else {
        outer.multi_page = true;
        outer.box.reset();
    }
}

std::optional<std::string> flat_alt(const std::optional<std::optional<Str>>& alt) {
    if (alt && *alt) return (*alt)->to_string();
    return std::nullopt;
}

enum class FigureMode : uint8_t { Figure, Div, None };

// A figure with alternative text is a Figure. Otherwise its content decides:
// several children are a Div when one is a group; a lone leaf is a Figure;
// a lone group is followed down through transparent groups with one child
// group each, and a group of its own kind at the end carries the structure
// itself (the figure gives none).
FigureMode figure_mode(const Groups& groups, GroupId group, const FigureRecord& record) {
    if (flat_alt(content_fields<FigureElem>(record.elem).alt)) return FigureMode::Figure;
    const auto& children = groups[group].children;
    if (children.size() != 1) {
        for (const GroupChild& c : children)
            if (c.group()) return FigureMode::Div;
        return FigureMode::Figure;
    }
    const GroupId* cur = children[0].group();
    if (!cur) return FigureMode::Figure;
    while (transparent(groups[*cur].kind)) {
        const auto& below = groups[*cur].children;
        if (below.size() != 1 || !below[0].group()) return FigureMode::Div;
        cur = below[0].group();
    }
    return FigureMode::None;
}

class Resolver {
public:
    Resolver(TagBuilder& b, ResolvedTags& out) : b_(b), out_(out) { root_.grouping = true; }

    void run() {
        // Most groups give one element; reserving for them spares the
        // copies of a growing list, which on a large document cost more
        // than building the elements.
        out_.tree.elems.reserve(b_.groups.size());
        types_.reserve(b_.groups.size());
        const Group& root = b_.groups[GroupId{}];
        for (const GroupChild& child : root.children) {
            visit(child, kRootFrame, kRootFrame, std::nullopt);
            drain();
        }
        for (const StructKid& kid : finish_children(root_)) out_.tree.roots.push_back(kid.a);
    }

private:
    Collector& collector(uint32_t frame) { return frame == kRootFrame ? root_ : frames_[frame].collector; }
    std::optional<Locale>& slot(uint32_t frame) { return frame == kRootFrame ? out_.lang : frames_[frame].lang; }

    uint32_t add(StructElem&& elem, StructType type) {
        types_.push_back(type);
        return out_.tree.add(std::move(elem));
    }

    // The pending leaves as one block Span.
    void flush(Collector& c) {
        if (c.pending.empty()) return;
        StructElem span;
        span.type = "Span";
        span.attrs.placement = pdfw::Placement::Block;
        span.kids = std::move(c.pending);
        c.pending.clear();
        c.nodes.push_back(StructKid::elem(add(std::move(span), StructType::Span)));
    }

    void push_resolved_child(Collector& c, StructKid kid) {
        if (!c.grouping) {
            c.nodes.push_back(kid);
            return;
        }
        if (kid.kind != StructKid::Kind::Elem) {
            c.pending.push_back(kid);
            return;
        }
        flush(c);
        if (struct_type_info(types_[kid.a]).category == StructCategory::Inline)
            out_.tree.elems[kid.a].attrs.placement = pdfw::Placement::Block;
        c.nodes.push_back(kid);
    }

    // The PDF/UA-1 checks on the resolved structure (validate.hpp): the
    // children each type may hold, and headings that skip a level after
    // `last_heading_`. Resolution calls them under PDF/UA-1 only.
    void validate_children(StructType parent, const StructElem& elem) {
        std::vector<CheckedChild> children;
        children.reserve(elem.kids.size());
        for (const StructKid& k : elem.kids) {
            if (k.kind == StructKid::Kind::Elem) children.push_back({types_[k.a], out_.tree.elems[k.a].location});
            else children.push_back({std::nullopt, 0});
        }
        PdfStandards standards = b_.standards;
        standards.ua1 = true;
        tags::validate_children(standards, parent, elem.location, children, out_.diagnostics);
    }
    void check_heading_order(uint16_t level, Span span) {
        if (std::optional<SourceDiagnostic> d = heading_order_error(last_heading_, level, span))
            out_.diagnostics.push_back(std::move(*d));
    }

    std::vector<StructKid> finish_children(Collector& c) {
        flush(c);
        return std::move(c.nodes);
    }

    void visit(const GroupChild& child, uint32_t coll, uint32_t slot_frame, std::optional<BBoxId> bbox) {
        if (const auto* id = std::get_if<ContentId>(&child.node)) {
            push_resolved_child(collector(coll), StructKid::content(id->page, id->mcid));
        } else if (const auto* annot = std::get_if<AnnotationIndex>(&child.node)) {
            if (annot->index >= annots_taken_.size()) annots_taken_.resize(annot->index + 1, false);
            if (annots_taken_[annot->index]) glyve_fault("an annotation taken twice");
            annots_taken_[annot->index] = true;
            push_resolved_child(collector(coll), StructKid::annot(annot->index));
        } else if (const auto* run = std::get_if<TextRun>(&child.node)) {
            styled_text(*run, collector(coll));
        } else {
            open(std::get<GroupId>(child.node), coll, slot_frame, bbox);
        }
    }

    // A run's leaves, wrapped in a Span for its layout attributes, then in
    // Strong, then in Em.
    void styled_text(const TextRun& run, Collector& c) {
        const TextAttrs& a = run.attrs;
        std::vector<StructKid> leaves;
        for (const ContentId& id : run.ids) leaves.push_back(StructKid::content(id.page, id.mcid));
        if (a.empty()) {
            for (const StructKid& leaf : leaves) push_resolved_child(c, leaf);
            return;
        }
        std::optional<uint32_t> node;
        auto wrap = [&](std::string type, StructType t, pdfw::StructAttrs attrs) {
            StructElem e;
            e.type = std::move(type);
            e.attrs = std::move(attrs);
            e.kids = node ? std::vector<StructKid>{StructKid::elem(*node)} : std::move(leaves);
            node = add(std::move(e), t);
        };
        if (a.script || a.highlight || a.decoration) {
            pdfw::StructAttrs attrs;
            if (a.script) attrs.line_height = a.script->line_height, attrs.baseline_shift = a.script->baseline_shift;
            if (a.highlight) attrs.background_color = *a.highlight;
            if (a.decoration) {
                static constexpr pdfw::TextDecorationType lines[] = {pdfw::TextDecorationType::Underline,
                                                                     pdfw::TextDecorationType::Overline,
                                                                     pdfw::TextDecorationType::LineThrough};
                attrs.text_decoration_type = lines[static_cast<int>(a.decoration->line)];
                attrs.text_decoration_color = a.decoration->color;
                attrs.text_decoration_thickness = a.decoration->thickness;
            }
            wrap("Span", StructType::Span, std::move(attrs));
        }
        if (a.strong) wrap("Strong", StructType::Strong, {});
        if (a.emph) wrap("Em", StructType::Em, {});
        push_resolved_child(c, StructKid::elem(*node));
    }

    // The element a group becomes, written into `e` (fresh), its type and
    // own language; false when it dissolves into its parent.
    bool element_of(GroupId id, StructType& type, std::optional<Locale>& lang, StructElem& e) {
        Group& g = b_.groups[id];
        const GroupKind& kind = g.kind;
        auto make = [&](StructType t) -> StructElem& {
            type = t;
            e.type = struct_type_name(t);
            return e;
        };
        auto block = [&](StructElem& x) -> StructElem& {
            x.attrs.placement = pdfw::Placement::Block;
            return x;
        };
        lang = g.lang;
        switch (kind.index()) {
        case kind_index<kinds::OutlineBody>: make(StructType::TOC); return true;
        case kind_index<kinds::OutlineEntry>: make(StructType::TOCI); return true;
        case kind_index<kinds::Table>:
            make(StructType::Table).attrs = table_attrs(b_.tables[std::get<kinds::Table>(kind).ctx]);
            return true;
        case kind_index<kinds::TableCell>:
        case kind_index<kinds::Tag>: {
            const TagId tag = is<kinds::Tag>(kind) ? std::get<kinds::Tag>(kind).tag : std::get<kinds::TableCell>(kind).tag;
            std::optional<TagRecord>& slot = b_.groups.tags[tag];
            if (!slot) glyve_fault("a pre-built tag taken twice");
            TagRecord rec = std::move(*slot);
            slot.reset();
            make(rec.type);
            e.type = struct_type_name(rec.type, rec.level);
            if (rec.type == StructType::Hn) {
                if (b_.options.ua1) check_heading_order(rec.level, g.span);
                last_heading_ = rec.level;
                e.title = rec.title.to_string();
            }
            if (rec.id) e.id = rec.id->to_string();
            e.attrs = std::move(rec.attrs);
            if (rec.lang) lang = rec.lang;
            return true;
        }
        case kind_index<kinds::Grid>:
        case kind_index<kinds::GridCell>: make(StructType::Div); return true;
        case kind_index<kinds::List>: {
            static constexpr pdfw::ListNumbering numberings[] = {
                pdfw::ListNumbering::None, pdfw::ListNumbering::Circle, pdfw::ListNumbering::Decimal};
            make(StructType::L).attrs.list_numbering = numberings[static_cast<int>(std::get<kinds::List>(kind).style)];
            return true;
        }
        case kind_index<kinds::ListItemLabel>:
        case kind_index<kinds::TermsItemLabel>: make(StructType::Lbl); return true;
        case kind_index<kinds::ListItemBody>:
        case kind_index<kinds::TermsItemBody>: make(StructType::LBody); return true;
        case kind_index<kinds::BibEntry>: make(StructType::BibEntry); return true;
        case kind_index<kinds::FigureWrapper>: {
            const FigureRecord& rec = b_.figures[std::get<kinds::FigureWrapper>(kind).figure];
            lang.reset();
            if (rec.captions.empty()) return false;
            make(StructType::Div);
            return true;
        }
        case kind_index<kinds::Figure>: {
            const auto& k = std::get<kinds::Figure>(kind);
            const FigureRecord& rec = b_.figures[k.figure];
            lang = k.locale;
            const FigureMode mode = figure_mode(b_.groups, id, rec);
            if (mode == FigureMode::None) return false;
            block(make(mode == FigureMode::Figure ? StructType::Figure : StructType::Div));
            e.alt = flat_alt(content_fields<FigureElem>(rec.elem).alt);
            return true;
        }
        case kind_index<kinds::Caption>: make(StructType::Caption); return true;
        case kind_index<kinds::Image>: {
            const auto& k = std::get<kinds::Image>(kind);
            lang = k.locale;
            block(make(StructType::Figure));
            if (auto alt = image_get_alt(k.elem, StyleChain())) e.alt = alt->to_string();
            return true;
        }
        case kind_index<kinds::Equation>: {
            const auto& k = std::get<kinds::Equation>(kind);
            lang = k.locale;
            make(StructType::Formula);
            const auto& fields = content_fields<EquationElem>(k.elem);
            e.alt = fields.alt ? flat_alt(fields.alt) : [&]() -> std::optional<std::string> {
                if (auto alt = equation_alt_in(StyleChain())) return alt->to_string();
                return std::nullopt;
            }();
            if (fields.block.value_or(false)) e.attrs.placement = pdfw::Placement::Block;
            return true;
        }
        case kind_index<kinds::Link>: make(StructType::Link); return true;
        case kind_index<kinds::CodeBlock>: block(make(StructType::Code)); return true;
        case kind_index<kinds::CodeLine>:
        case kind_index<kinds::Par>: make(StructType::P); return true;
        default: lang.reset(); return false;
        }
    }

    void open(GroupId id, uint32_t coll, uint32_t slot_frame, std::optional<BBoxId> bbox) {
        const Group& g = b_.groups[id];
        if (is<kinds::Root>(g.kind)) glyve_fault("the root group below the root");
        if (is<kinds::Artifact>(g.kind)) {
            // Artifacts give no structure, but what they drew still counts
            // for the enclosing box.
            if (bbox) merge_artifact(id, *bbox);
            return;
        }
        Frame f;
        f.group = id;
        f.parent_collector = coll;
        f.parent_slot = slot_frame;
        f.enclosing_bbox = bbox;
        f.own_bbox = own_bbox_of(g.kind);
        // Below an element with alternative text only links keep structure.
        // The element is built where it stays, at the end of the list: an
        // element is large, and moving it in costs more than building it.
        bool has_elem = false;
        if (!alt_ || is<kinds::Link>(g.kind)) {
            std::vector<StructElem>& elems = out_.tree.elems;
            elems.emplace_back();
            has_elem = element_of(id, f.type, f.lang, elems.back());
            if (!has_elem) elems.pop_back();
        }
        if (!has_elem) {
            f.lang.reset();
        } else {
            auto at = static_cast<uint32_t>(out_.tree.elems.size() - 1);
            types_.push_back(f.type);
            Collector& parent = collector(coll);
            if (parent.grouping && !parent.pending.empty()) {
                // The loose leaves before it become a Span that comes first
                // in the list, as if it had been added first.
                flush(parent);
                std::swap(out_.tree.elems[at], out_.tree.elems[at + 1]);
                std::swap(types_[at], types_[at + 1]);
                parent.nodes.back().a = at;
                at += 1;
            }
            f.collector.grouping = struct_type_info(f.type).category == StructCategory::Grouping;
            f.saved_alt = alt_;
            if (out_.tree.elems[at].alt) alt_ = true;
            f.elem = at;
        }
        frames_.push_back(std::move(f));
    }

    void merge_artifact(GroupId id, BBoxId into) {
        std::vector<GroupId> stack{id};
        while (!stack.empty()) {
            const GroupId g = stack.back();
            stack.pop_back();
            if (auto own = own_bbox_of(b_.groups[g].kind)) merge_bbox(b_.bboxes[into], b_.bboxes[*own]);
            const auto& children = b_.groups[g].children;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (const GroupId* c = it->group()) stack.push_back(*c);
        }
    }

    // Resolves the open groups' children until the stack is empty.
    void drain() {
        while (!frames_.empty()) {
            const uint32_t top = static_cast<uint32_t>(frames_.size() - 1);
            Frame& f = frames_[top];
            const auto& children = b_.groups[f.group].children;
            if (f.child < children.size()) {
                const GroupChild child = children[f.child++];
                const bool own = f.elem != kNoElem;
                const uint32_t coll = own ? top : f.parent_collector;
                const uint32_t slot_frame = own && f.lang ? top : f.parent_slot;
                const std::optional<BBoxId> bbox = f.own_bbox ? f.own_bbox : f.enclosing_bbox;
                visit(child, coll, slot_frame, bbox);
                continue;
            }
            finish(top);
            frames_.pop_back();
        }
    }

    void finish(uint32_t index) {
        Frame& f = frames_[index];
        if (f.own_bbox && f.enclosing_bbox) merge_bbox(b_.bboxes[*f.enclosing_bbox], b_.bboxes[*f.own_bbox]);
        if (f.elem == kNoElem) return;
        alt_ = f.saved_alt;
        // The children first: wrapping loose leaves adds elements, which
        // may move the list.
        std::vector<StructKid> kids = finish_children(f.collector);
        StructElem& e = out_.tree.elems[f.elem];
        if (f.lang) {
            std::optional<Locale>& enclosing = slot(f.parent_slot);
            if (!enclosing) enclosing = f.lang;
            else if (!(*enclosing == *f.lang)) e.lang = lang_region_text(*f.lang);
        }
        if (f.own_bbox && (f.type == StructType::Table || f.type == StructType::Figure || f.type == StructType::Formula)) {
            const BBoxRecord& r = b_.bboxes[*f.own_bbox];
            if (r.box && !r.multi_page) {
                const BBoxRecord::Box& box = *r.box;
                const pdfw::Rect rect{static_cast<float>(box.x0.to_pt()), static_cast<float>(box.y0.to_pt()),
                                      static_cast<float>(box.x1.to_pt()), static_cast<float>(box.y1.to_pt())};
                if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0) || !std::isfinite(rect.x1) ||
                    !std::isfinite(rect.y1) || rect.x1 < rect.x0 || rect.y1 < rect.y0)
                    glyve_fault("a bounding box that is not a rectangle");
                e.attrs.bbox = pdfw::ElemBBox{static_cast<uint32_t>(box.page), rect};
            }
        }
        e.kids = std::move(kids);
        const Group& g = b_.groups[f.group];
        e.location = g.span.is_detached() ? 0 : g.span.raw();
        if (b_.options.ua1) validate_children(f.type, e);
        if (e.kids.empty() && is<kinds::Par>(g.kind)) {
            // Whatever was added below it went into its children, so an
            // empty paragraph is the last element; were it not, it would
            // stay outside the tree, which the writer never reaches.
            if (f.elem + 1 == out_.tree.elems.size()) {
                out_.tree.elems.pop_back();
                types_.pop_back();
            }
            return;
        }
        push_resolved_child(collector(f.parent_collector), StructKid::elem(f.elem));
    }

    TagBuilder& b_;
    ResolvedTags& out_;
    Collector root_;
    std::vector<Frame> frames_;
    // The type of each element added, by index.
    std::vector<StructType> types_;
    std::vector<bool> annots_taken_;
    bool alt_ = false;
    uint16_t last_heading_ = 0;
};

} // namespace

ResolvedTags resolve_tags(TagBuilder& builder, std::optional<Locale> document_lang) {
    ResolvedTags out;
    out.lang = document_lang;
    out.diagnostics = builder.diagnostics;
    Resolver(builder, out).run();
    return out;
}

} // namespace glyve::tags

namespace glyve::tags {

SourceResult<ResolvedTags> finish_tag_tree(TagBuilder& builder, std::optional<Locale> document_lang) {
    build_table_tags(builder);
    ResolvedTags out = resolve_tags(builder, document_lang);
    if (!out.diagnostics.empty()) return err(std::move(out.diagnostics));
    return out;
}

} // namespace glyve::tags
