/*
 * Turns the start tag of an element into a group of the tag tree, and repairs the tree when
 * elements do not nest. `open_element_group` passes the element to `open_for`, which picks the
 * kind, pushes the records that kind refers to and then opens the group. Three parts of the
 * builder are shared by this code: `parents` logs the current group by position, `stack` holds the
 * open elements, and `breaks` is kept sorted by position. The two repairs edit this state and
 * return the group in which the caller goes on.
 */
#include "glyve-pdf/src/tags/open.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/repeat.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/model/emph.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/figure.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/model/title.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/shift/shift.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-pdf/src/standards.hpp"

namespace glyve::tags {

namespace {

// The artifact kinds of `pdf.artifact`, by name, as the writer numbers them.
constexpr std::pair<std::string_view, pdfw::ArtifactType> kArtifactTypes[] = {
    {"header", pdfw::ArtifactType::Header},
    {"footer", pdfw::ArtifactType::Footer},
    {"watermark", pdfw::ArtifactType::Watermark},
    {"page-number", pdfw::ArtifactType::PageNumber},
    {"line-number", pdfw::ArtifactType::LineNumber},
    {"redaction", pdfw::ArtifactType::Redaction},
    {"bates", pdfw::ArtifactType::Bates},
    {"pagination-other", pdfw::ArtifactType::Pagination},
    {"layout", pdfw::ArtifactType::Layout},
    {"page", pdfw::ArtifactType::Page},
    {"background", pdfw::ArtifactType::Background},
    {"other", pdfw::ArtifactType::Other},
};

// The kind is translated through its name, never by casting its number, because the two enums are
// ordered differently. An element without a kind counts as Other, while a name missing from the
// table is a program fault, so a new kind needs a row there.
pdfw::ArtifactType artifact_type(const Content& elem) {
    const std::optional<ArtifactKind>& kind = content_fields<ArtifactElem>(elem).kind;
    if (!kind) return pdfw::ArtifactType::Other;
    const std::string_view name = kArtifactKinds[static_cast<uint8_t>(*kind)];
    for (const auto& [n, type] : kArtifactTypes) {
        if (n == name) return type;
    }
    glyve_fault("a known artifact kind");
}

// A `block` field read through the field table, so that elements that gain
// the field later (the quote) are read the same way as raw text.
bool block_flag(const Content& elem) {
    // Each missing link gives false: no lookup function, no field of that name, no getter, no
    // value set, or a value that is not a boolean.
    const Element& e = elem.elem();
    if (!e.field_id) return false;
    const std::optional<uint8_t> id = e.field_id("block");
    if (!id || *id >= e.fields.size() || !e.fields[*id].get) return false;
    const std::optional<Value> value = e.fields[*id].get(elem);
    return value && value->is(ValueKind::Bool) && value->as_bool();
}

// The record is pushed before the group is opened because the group's kind stores the record's id.
GroupId open_tag(TagBuilder& b, const Content& elem, TagRecord record) {
    const TagId tag = b.groups.tags.push(std::move(record));
    return open_group(b, elem, kinds::Tag{tag});
}

// For types that carry neither a level nor a title: they get level 0 and an empty string.
GroupId open_tag(TagBuilder& b, const Content& elem, StructType type) {
    return open_tag(b, elem, TagRecord{type, 0, Str()});
}

BBoxId new_bbox(TagBuilder& b) { return b.bboxes.push(BBoxRecord{}); }

// An element with no locale of its own yields a default Locale, so the groups built from it always
// hold a value.
template <class E>
Locale locale_of(const Content& elem) {
    return content_fields<E>(elem).locale.value_or(Locale{});
}

// Builds the record for a heading group. The title is the plain text of the body, and the level is
// resolved against an empty style chain. A missing title is reported but does not stop the record
// from being made, so the tree keeps its shape and later elements still find their parent.
TagRecord heading_record(TagBuilder& b, const Content& heading) {
    const uint64_t level = heading_level_of(heading, StyleChain());
    const Content& body = content_fields<HeadingElem>(heading).body;
    Str title;
    content_plain_text_into(body, title);
    if (title.empty() && b.options.ua1) {
        // Tells the two reasons for an empty title apart: text that a context expression has yet
        // to produce, and a body that really has none. Only the first gets hints.
        if (contains_context(body)) {
            SourceDiagnostic d = SourceDiagnostic::error(
                heading.span(), Str(std::string(kPdfUa1Name) + " error: heading title could not be determined"));
            diag_add_hint(d, Str("this seems to be caused by a context expression within the heading"));
            diag_add_hint(d, Str("consider wrapping the entire heading in a context expression instead"));
            b.diagnostics.push_back(std::move(d));
        } else {
            const Str message(std::string(kPdfUa1Name) + " error: heading title is empty");
            b.diagnostics.push_back(SourceDiagnostic::error(heading.span(), message));
        }
    }
    // The minimum is taken in 64 bits before narrowing. Level 70000 becomes 65535, whereas a bare
    // cast would wrap it to 4464.
    const auto capped = static_cast<uint16_t>(std::min<uint64_t>(level, std::numeric_limits<uint16_t>::max()));
    return TagRecord{StructType::Hn, capped, std::move(title)};
}

// Maps a marker to its group. Outline bodies and bibliographies also need a context of their own,
// pushed first so that the kind can hold its id.
void open_marker(TagBuilder& b, const Content& elem) {
    const PdfMarkerKind kind = content_fields<PdfMarkerTag>(elem).kind;
    using V = PdfMarkerKind::Variant;
    switch (kind.variant) {
    case V::OutlineBody: {
        const OutlineCtxId ctx = b.outlines.push(OutlineContext{});
        open_group(b, elem, kinds::OutlineBody{ctx});
        return;
    }
    case V::Bibliography: {
        const ListCtxId ctx = b.lists.push(ListContext{});
        // The flag is read for this variant alone: set means a numbered bibliography, clear means
        // a list without numbering.
        open_group(b, elem, kinds::List{kind.flag ? ListStyle::Numbers : ListStyle::None, ctx});
        return;
    }
    case V::BibEntry: open_group(b, elem, kinds::BibEntry{}); return;
    case V::ListItemLabel: open_group(b, elem, kinds::ListItemLabel{}); return;
    case V::ListItemBody: open_group(b, elem, kinds::ListItemBody{}); return;
    case V::TermsItemLabel: open_group(b, elem, kinds::TermsItemLabel{}); return;
    case V::TermsItemBody: open_group(b, elem, kinds::TermsItemBody{}); return;
    case V::Label: open_tag(b, elem, StructType::Lbl); return;
    }
    // Reached only if the variant matches no case, since each case returns.
    glyve_fault("a known marker kind");
}

void open_list(TagBuilder& b, const Content& elem, ListStyle style) {
    const ListCtxId ctx = b.lists.push(ListContext{});
    open_group(b, elem, kinds::List{style, ctx});
}

void open_inline(TagBuilder& b, const Content& elem, InlineStyle style) {
    std::optional<Content> held;
    // The element is kept for styles other than strong and emph, whose kind is fully told by the
    // style itself.
    if (style != InlineStyle::Strong && style != InlineStyle::Emph) held = elem;
    open_group(b, elem, kinds::Inline{style, std::move(held)});
}

// An unset flag counts as not repeated.
template <class Cell>
bool repeated(const Content& cell) {
    return content_fields<Cell>(cell).is_repeated.value_or(false);
}

// Returns false for an element that opens no group.
bool open_for(TagBuilder& b, const Content& elem) {
    using AT = pdfw::ArtifactType;
    // Each test names one element type, so their order decides nothing but
    // the cost: paragraphs and headings, most of any document, come first.
    if (content_is<ParElem>(elem)) return open_group(b, elem, kinds::Par{}, Register::No, true), true;
    // Here and below, the comma drops the group id that the opening call returns and yields true,
    // meaning that a group was opened.
    if (content_is<HeadingElem>(elem)) return open_tag(b, elem, heading_record(b, elem)), true;
    if (content_is<HideElem>(elem)) return open_group(b, elem, kinds::Artifact{AT::Other}), true;
    if (content_is<ArtifactElem>(elem)) return open_group(b, elem, kinds::Artifact{artifact_type(elem)}), true;
    if (content_is<RepeatElem>(elem)) return open_group(b, elem, kinds::Artifact{AT::Layout}), true;
    if (content_is<PdfMarkerTag>(elem)) return open_marker(b, elem), true;
    if (content_is<LinkMarker>(elem)) return open_group(b, elem, kinds::Link{elem}), true;
    if (content_is<TitleElem>(elem)) return open_tag(b, elem, StructType::Title), true;
    if (content_is<OutlineEntry>(elem)) return open_group(b, elem, kinds::OutlineEntry{elem}), true;
    if (content_is<ListElem>(elem)) return open_list(b, elem, ListStyle::Bullets), true;
    if (content_is<EnumElem>(elem)) return open_list(b, elem, ListStyle::Numbers), true;
    if (content_is<TermsElem>(elem)) return open_list(b, elem, ListStyle::None), true;
    if (content_is<FigureElem>(elem)) {
        const BBoxId bbox = new_bbox(b);
        // The record names its group before that group exists: `next_id` predicts the id that
        // `open_group` will hand out. Nothing may push a group between these two lines, or the
        // record would point at the wrong one.
        const FigureId figure = b.figures.push(FigureRecord{elem, {}, b.groups.list.next_id(), true});
        open_group(b, elem, kinds::Figure{locale_of<FigureElem>(elem), figure, bbox});
        return true;
    }
    if (content_is<FigureCaption>(elem)) return open_group(b, elem, kinds::Caption{new_bbox(b)}), true;
    if (content_is<ImageElem>(elem)) {
        return open_group(b, elem, kinds::Image{locale_of<ImageElem>(elem), new_bbox(b), elem}), true;
    }
    if (content_is<EquationElem>(elem)) {
        return open_group(b, elem, kinds::Equation{locale_of<EquationElem>(elem), new_bbox(b), elem}), true;
    }
    if (content_is<TableElem>(elem)) {
        // The context stores both its own number and the id of the group opened two lines further
        // on, so both ids are read ahead. The same rule holds as for figures: no other group may
        // be opened in between.
        const TableCtxId number = b.tables.next_id();
        b.tables.push(new_table_context(b.groups.list.next_id(), number, elem));
        open_group(b, elem, kinds::Table{number, new_bbox(b)});
        return true;
    }
    if (content_is<TableCell>(elem)) {
        // Tested before the tag record is pushed, so a repeated cell becomes a pagination artifact
        // and leaves no unused TD record behind.
        if (repeated<TableCell>(elem)) {
            return open_group(b, elem, kinds::Artifact{AT::Pagination}, Register::Yes), true;
        }
        const TagId tag = b.groups.tags.push(TagRecord{StructType::TD, 0, Str()});
        return open_group(b, elem, kinds::TableCell{elem, tag}, Register::Yes), true;
    }
    if (content_is<GridElem>(elem)) {
        const CellGridRef& grid = content_fields<GridElem>(elem).grid;
        if (!grid) glyve_fault("grid to have a resolved grid");
        const GridCtxId ctx = b.grids.push(new_grid_context(b.groups.list.next_id(), *grid));
        return open_group(b, elem, kinds::Grid{ctx}), true;
    }
    if (content_is<GridCell>(elem)) {
        // The enclosing group is checked before the repeat flag. A repeated grid cell whose
        // current group is not a grid is therefore a CellOutsideGrid and not an artifact.
        if (!is<kinds::Grid>(current_group_kind(b))) {
            return open_group(b, elem, kinds::CellOutsideGrid{}, Register::Yes), true;
        }
        if (repeated<GridCell>(elem)) {
            return open_group(b, elem, kinds::Artifact{AT::Pagination}, Register::Yes), true;
        }
        return open_group(b, elem, kinds::GridCell{elem}, Register::Yes), true;
    }
    if (content_is<FootnoteElem>(elem)) return open_group(b, elem, kinds::LogicalChild{elem}, Register::Yes), true;
    if (content_is<FootnoteEntry>(elem)) return open_tag(b, elem, StructType::Note), true;
    if (content_is<QuoteElem>(elem)) {
        return open_tag(b, elem, block_flag(elem) ? StructType::BlockQuote : StructType::Quote), true;
    }
    if (content_is<RawElem>(elem)) {
        if (block_flag(elem)) return open_group(b, elem, kinds::CodeBlock{}), true;
        return open_tag(b, elem, StructType::Code), true;
    }
    if (content_is<RawLine>(elem)) {
        // A line gets a group only directly inside a code block. Inline raw text opens a Tag
        // group, so its lines add nothing to the tree.
        if (!is<kinds::CodeBlock>(current_group_kind(b))) return false;
        return open_group(b, elem, kinds::CodeLine{}), true;
    }
    if (content_is<PlaceElem>(elem)) {
        // A placement that does not float stays in the flow and needs no group; an unset flag
        // means the same.
        if (!content_fields<PlaceElem>(elem).float_.value_or(false)) return false;
        return open_group(b, elem, kinds::LogicalChild{elem}, Register::Yes), true;
    }
    if (content_is<StrongElem>(elem)) return open_inline(b, elem, InlineStyle::Strong), true;
    if (content_is<EmphElem>(elem)) return open_inline(b, elem, InlineStyle::Emph), true;
    if (content_is<SuperElem>(elem)) return open_inline(b, elem, InlineStyle::Super), true;
    if (content_is<SubElem>(elem)) return open_inline(b, elem, InlineStyle::Sub), true;
    if (content_is<HighlightElem>(elem)) return open_inline(b, elem, InlineStyle::Highlight), true;
    if (content_is<UnderlineElem>(elem)) return open_inline(b, elem, InlineStyle::Underline), true;
    if (content_is<OverlineElem>(elem)) return open_inline(b, elem, InlineStyle::Overline), true;
    if (content_is<StrikeElem>(elem)) return open_inline(b, elem, InlineStyle::Strike), true;
    return false;
}

// Break records hold 16-bit counts, so more than 65535 open elements stop the program instead of
// wrapping to a small number.
uint16_t count16(std::size_t n) {
    if (n > std::numeric_limits<uint16_t>::max()) glyve_fault("fewer open elements than a break record counts");
    return static_cast<uint16_t>(n);
}

// The index that the next entry pushed on `parents` will get. With the root and three open
// elements logged it is 4.
uint32_t parents_position(const TagBuilder& b) { return static_cast<uint32_t>(b.parents.size()); }

// With nothing open, the first entry of `parents` is the answer, which is the root.
GroupId innermost(const TagBuilder& b) { return b.stack.empty() ? b.parents.front() : b.stack.back().group; }

} // namespace

void open_element_group(TagBuilder& builder, const Content& elem) {
    if (builder.parents.empty()) glyve_fault("the tag tree to have a current group");
    // Logging the current group a second time keeps one entry per start tag, so positions in
    // `parents` stay in step with the walk even for elements without a group.
    if (!open_for(builder, elem)) builder.parents.push_back(builder.current());
}

// Handles an element that ends while others above it must go on elsewhere. Their old groups keep
// what they already hold, and later content goes into the copies. Nothing is added to `parents`
// here.
GroupId reopen_above(TagBuilder& builder, GroupId parent, std::size_t index) {
    const std::size_t n = builder.stack.size();
    if (index >= n) glyve_fault("an open element at the stack index");
    // The counts come from the depth before removal. With n = 3 and index 0, three groups are
    // closed and two entered again; for the topmost element the record is close 1, enter 0.
    const BreakRecord record{parents_position(builder), GroupCounts{count16(n - index), count16(n - index - 1)}};
    // Finds the slot after any record of the same position, which keeps the list sorted and equal
    // positions in the order they were added.
    const auto at = std::upper_bound(builder.breaks.begin(), builder.breaks.end(), record.position,
                                     [](uint32_t pos, const BreakRecord& r) { return pos < r.position; });
    builder.breaks.insert(at, record);
    builder.stack.erase(builder.stack.begin() + static_cast<std::ptrdiff_t>(index));
    GroupId previous = parent;
    for (std::size_t j = index; j < builder.stack.size(); ++j) {
        StackEntry& entry = builder.stack[j];
        // Each copy hangs below the copy made just before it, so the chain above the removed entry
        // is rebuilt from the outside in.
        entry.group = clone_group_for_split(builder.groups, entry.group, previous);
        // The copy starts at the present end of `parents`; the entries before that belong to the
        // group it was split from.
        entry.parents_len = parents_position(builder);
        previous = entry.group;
    }
    return innermost(builder);
}

// Handles an element that ends while those above it stay open where they are. Unlike
// `reopen_above`, this changes the past: groups and positions already logged are moved, as if the
// closed element had been opened again inside each element above it.
GroupId close_out_of_order(TagBuilder& builder, GroupId parent, std::size_t index) {
    const std::size_t n = builder.stack.size();
    if (index >= n) glyve_fault("an open element at the stack index");
    const StackEntry closed = builder.stack[index];
    // The topmost element is refused because with nothing above it there would be no entry left at
    // `index` to move.
    if (!closed.real || index + 1 == n) glyve_fault("an element closed out of order to be real and below another");
    builder.stack.erase(builder.stack.begin() + static_cast<std::ptrdiff_t>(index));
    // After the removal this slot holds the element that was directly above the closed one. It
    // moves out to the new parent, and those further up follow through their own parent links.
    builder.groups[builder.stack[index].group].parent = parent;
    for (std::size_t j = index; j < builder.stack.size(); ++j) {
        const StackEntry entry = builder.stack[j];
        const GroupId copy = clone_group_for_split(builder.groups, closed.group, entry.group);
        const GroupId above = j + 1 < builder.stack.size() ? builder.stack[j + 1].group : kNoGroup;
        // What the element held of the closed one moves into the copy: the
        // groups opened under it since, and the positions it was current at.
        for (uint32_t g = closed.group.index + 1; g < builder.groups.size(); ++g) {
            const GroupId id{g};
            // Two groups keep their parent. The copy would otherwise become its own parent, and
            // the next open element has to stay a direct child of this one, beside the copy.
            if (id == copy || id == above) continue;
            Group& group = builder.groups[id];
            if (group.parent == entry.group) group.parent = copy;
        }
        // Starts where the element was opened, since no earlier position can have it as current
        // group.
        for (std::size_t p = entry.parents_len; p < builder.parents.size(); ++p) {
            if (builder.parents[p] == entry.group) builder.parents[p] = copy;
        }
        // Looks for a record at exactly the element's opening position, because two records there
        // would have to be read as one.
        const auto at = std::lower_bound(builder.breaks.begin(), builder.breaks.end(), entry.parents_len,
                                         [](const BreakRecord& r, uint32_t pos) { return r.position < pos; });
        if (at != builder.breaks.end() && at->position == entry.parents_len) {
            // One more group is closed and one more entered, on top of what the record already
            // says: close 3, enter 4 becomes close 4, enter 5.
            at->counts.close = count16(std::size_t{at->counts.close} + 1);
            at->counts.enter = count16(std::size_t{at->counts.enter} + 1);
        } else {
            // At this position the walk leaves the closed element's group (1), then enters the
            // element and the copy inside it (2).
            builder.breaks.insert(at, BreakRecord{entry.parents_len, GroupCounts{1, 2}});
        }
    }
    return innermost(builder);
}

} // namespace glyve::tags
