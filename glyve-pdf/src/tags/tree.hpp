#pragma once
// The tag tree while it is built. Every element that matters for
// accessibility opens a group (open.hpp) while the introspection tags of
// the laid-out pages are walked; page conversion then attaches marked
// content, annotations and text runs to the current group, and resolution
// turns the groups into the writer's structure elements.
//
// Groups, prepared tag records, bounding boxes and the structure contexts
// live in append-only arenas addressed by 32-bit ids (util.hpp); group 0 is
// the root and is never closed. A new group names its parent at once but
// joins the parent's children only when it closes (the walk's close step),
// except the groups that `new_tag_group` makes for structure.
//
// The builder's `parents` is the walk's log of current groups: it is
// appended to after every start marker, end marker and logical-child
// boundary, never popped, so its last entry is the current group and the
// positions that break records and stack entries keep index it.
//
// The kinds of `GroupKind` are numbered by their place in the variant
// (0-27), which the walk and resolution dispatch on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <type_traits>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/introspection/paged_introspector.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/tags/context.hpp"
#include "glyve-pdf/src/tags/util.hpp"
#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-pdf/src/writer/struct_tree.hpp"
#include "glyve-pdf/src/writer/surface.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/small_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {
struct ExportContext;
struct WalkState;
} // namespace glyve

namespace glyve::tags {

// --- Children ---------------------------------------------------------------

// One marked-content section as the writer numbered it: the page it is on
// and its id there.
struct ContentId {
    uint32_t page = 0;
    uint32_t mcid = 0;
    friend bool operator==(const ContentId&, const ContentId&) = default;
};

// A slot of the page conversion's annotation list.
struct AnnotationIndex {
    uint32_t index = 0;
    friend bool operator==(const AnnotationIndex&, const AnnotationIndex&) = default;
};

using Rgb8 = std::array<uint8_t, 3>;

// The attributes that consecutive text of one group shares; compared field
// by field (floats by equality) when the page conversion merges runs.
struct TextAttrs {
    struct Decoration {
        enum class Line : uint8_t { Underline, Overline, Strike };
        Line line = Line::Underline;
        std::optional<Rgb8> color;
        std::optional<float> thickness;  // points
        friend bool operator==(const Decoration&, const Decoration&) = default;
    };
    struct ScriptShift {
        float line_height = 0;     // points
        float baseline_shift = 0;  // points
        friend bool operator==(const ScriptShift&, const ScriptShift&) = default;
    };
    std::optional<Decoration> decoration;
    std::optional<ScriptShift> script;
    std::optional<Rgb8> highlight;
    bool strong = false;
    bool emph = false;

    bool empty() const { return !decoration && !script && !highlight && !strong && !emph; }
    friend bool operator==(const TextAttrs&, const TextAttrs&) = default;
};

struct TextRun {
    std::vector<ContentId> ids;
    TextAttrs attrs;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct GroupChild {
    std::variant<GroupId, ContentId, AnnotationIndex, TextRun> node;

    static GroupChild of_group(GroupId id) { return {id}; }
    static GroupChild of_content(ContentId id) { return {id}; }
    const GroupId* group() const { return std::get_if<GroupId>(&node); }
    friend bool operator==(const GroupChild&, const GroupChild&) = default;
};

// --- Tag records ------------------------------------------------------------

// The standard structure types, in the writer's numbering.
enum class StructType : uint8_t {
    Part,
    Art,
    Sect,
    Div,
    BlockQuote,
    Caption,
    TOC,
    TOCI,
    Index,
    P,
    Hn,
    L,
    LI,
    Lbl,
    LBody,
    Table,
    TR,
    TH,
    TD,
    THead,
    TBody,
    TFoot,
    Span,
    Quote,
    Note,
    Reference,
    BibEntry,
    Code,
    Link,
    Annot,
    Figure,
    Formula,
    Form,
    NonStruct,
    DateTime,
    Terms,
    Title,
    Strong,
    Em,
};

// A structure element prepared when its group opens. Headings carry the
// level (at most 65535) and the plain-text title; table tagging gives cells
// their identifier and attributes; an element in a language of its own
// (a quotation) carries it.
struct TagRecord {
    StructType type = StructType::Span;
    uint16_t level = 0;
    Str title;
    std::optional<Str> id;
    pdfw::StructAttrs attrs;
    std::optional<Locale> lang;
};

// --- Group kinds ------------------------------------------------------------

enum class ListStyle : uint8_t { None, Bullets, Numbers };

// Strong, emph, super, sub, highlight, underline, overline, strike.
enum class InlineStyle : uint8_t { Strong, Emph, Super, Sub, Highlight, Underline, Overline, Strike };

namespace kinds {
// The document's language.
struct Root { std::optional<Locale> locale; };
struct Artifact { pdfw::ArtifactType type = pdfw::ArtifactType::Other; };
// Footnotes and floating placements: their content is laid out elsewhere.
struct LogicalChild { Content elem = content_empty_static(); };
// A frame laid out for a logical parent elsewhere (the walk opens it).
struct LogicalItem { bool inherit = false; GroupId logical_parent = kNoGroup; };
struct OutlineBody { OutlineCtxId ctx; };
struct OutlineEntry { Content elem = content_empty_static(); };
struct Table { TableCtxId ctx; BBoxId bbox; };
struct TableCell { Content elem = content_empty_static(); TagId tag; };
struct Grid { GridCtxId ctx; };
struct GridCell { Content elem = content_empty_static(); };
struct List { ListStyle style = ListStyle::None; ListCtxId ctx; };
struct ListItemLabel {};
struct ListItemBody {};
struct TermsItemLabel {};
struct TermsItemBody { std::optional<GroupId> label; };
struct BibEntry {};
// Made by the walk when a figure closes.
struct FigureWrapper { FigureId figure; };
struct Figure { Locale locale; FigureId figure; BBoxId bbox; };
struct Caption { BBoxId bbox; };
struct Image { Locale locale; BBoxId bbox; Content elem = content_empty_static(); };
struct Equation { Locale locale; BBoxId bbox; Content elem = content_empty_static(); };
struct Link { Content elem = content_empty_static(); };
struct CodeBlock {};
struct CodeLine {};
struct Par {};
// The element only for the last six styles.
struct Inline { InlineStyle style = InlineStyle::Strong; std::optional<Content> elem; };
struct CellOutsideGrid {};
struct Tag { TagId tag; };
} // namespace kinds

using GroupKind =
    std::variant<kinds::Root, kinds::Artifact, kinds::LogicalChild, kinds::LogicalItem, kinds::OutlineBody,
                 kinds::OutlineEntry, kinds::Table, kinds::TableCell, kinds::Grid, kinds::GridCell, kinds::List,
                 kinds::ListItemLabel, kinds::ListItemBody, kinds::TermsItemLabel, kinds::TermsItemBody,
                 kinds::BibEntry, kinds::FigureWrapper, kinds::Figure, kinds::Caption, kinds::Image,
                 kinds::Equation, kinds::Link, kinds::CodeBlock, kinds::CodeLine, kinds::Par, kinds::Inline,
                 kinds::CellOutsideGrid, kinds::Tag>;

namespace detail {
template <class K, class... Ts>
constexpr std::size_t kind_index_in(const std::variant<Ts...>*) {
    std::size_t i = 0;
    (void)((std::is_same_v<K, Ts> ? false : (++i, true)) && ...);
    return i;
}
} // namespace detail

// The kind number of `K`.
template <class K>
inline constexpr std::size_t kind_index = detail::kind_index_in<K>(static_cast<const GroupKind*>(nullptr));

static_assert(std::variant_size_v<GroupKind> == 28);
static_assert(kind_index<kinds::LogicalChild> == 2 && kind_index<kinds::LogicalItem> == 3 &&
              kind_index<kinds::FigureWrapper> == 16 && kind_index<kinds::Inline> == 25 &&
              kind_index<kinds::CellOutsideGrid> == 26 && kind_index<kinds::Tag> == 27);

template <class K>
bool is(const GroupKind& kind) {
    return std::holds_alternative<K>(kind);
}

// --- Groups and the builder -------------------------------------------------

// A group's children come from its arena: a paragraph's first child then
// costs no allocation of its own, and the arena goes at once at the end.
using GroupChildren = std::pmr::vector<GroupChild>;

struct Group {
    GroupChildren children;
    GroupKind kind;
    Span span = Span::detached();
    GroupId parent = kNoGroup;
    // Paragraphs and split copies.
    bool weak = false;
    // The group's language: the one its element set, else the one its
    // first text run offered (figures, images and equations keep theirs in
    // the payload, the root in its kind).
    std::optional<Locale> lang;
};

// The group arena and the tag records its groups point into. A record is
// empty once resolution has taken it.
struct Groups {
    // Before `list`, which it outlives; shared, so that a moved or copied
    // arena of groups never points at memory that went with another.
    std::shared_ptr<std::pmr::monotonic_buffer_resource> memory =
        std::make_shared<std::pmr::monotonic_buffer_resource>(std::size_t{64} << 10);
    IdVec<Group, GroupId> list;
    IdVec<std::optional<TagRecord>, TagId> tags;

    // Appends a group whose children are still empty, giving them the arena.
    GroupId push(Group group);
    // The same, built in place: a group is large, and the walk opens one per
    // element.
    GroupId emplace(GroupKind kind, Span span, GroupId parent, bool weak, std::optional<Locale> lang = std::nullopt);

    Group& operator[](GroupId id) { return list[id]; }
    const Group& operator[](GroupId id) const { return list[id]; }
    std::size_t size() const { return list.size(); }
};

// A box in page coordinates that belongs to one page: the first drawing
// into an empty record takes its page; a drawing on another page empties
// the record for good and marks it as spanning pages.
struct BBoxRecord {
    struct Box {
        std::size_t page = 0;
        Abs x0, y0, x1, y1;
    };
    std::optional<Box> box;
    bool multi_page = false;

    void extend(std::size_t page, Abs x0, Abs y0, Abs x1, Abs y1);
};

// An open element that opened a group (or, not real, a logical child).
struct StackEntry {
    bool real = true;
    Location loc;
    GroupId group;
    // The length of `parents` before the group was entered there.
    uint32_t parents_len = 0;
};

// How many groups a transition closes, then how many it enters.
struct GroupCounts {
    uint16_t close = 0;
    uint16_t enter = 0;
    friend bool operator==(const GroupCounts&, const GroupCounts&) = default;
};

// Where open groups were split: the `parents` position and the counts the
// replay applies there.
struct BreakRecord {
    uint32_t position = 0;
    GroupCounts counts;
    friend bool operator==(const BreakRecord&, const BreakRecord&) = default;
};

struct LocatedGroup {
    GroupId group;
    // Set when a second group opened for the same location.
    bool seen = false;
};

using LogicalChildren = std::unordered_map<Location, SmallVec<GroupId, 4>, LocationHasher>;

// A logical child's end: the length of `parents` then and its group.
struct LogicalPop {
    uint32_t position = 0;
    GroupId group;
    friend bool operator==(const LogicalPop&, const LogicalPop&) = default;
};

// What a figure becomes once its captions are placed: a Figure, a Div, or
// no element of its own (its body is the one element, say a table).
enum class FigureMode : uint8_t { Figure, Div, None };

struct TagBuilder {
    TagBuilder();

    std::vector<GroupId> parents{GroupId{}};
    std::vector<StackEntry> stack;
    // Sorted by position.
    std::vector<BreakRecord> breaks;
    Groups groups;
    IdVec<BBoxRecord, BBoxId> bboxes;
    IdVec<ListContext, ListCtxId> lists;
    IdVec<OutlineContext, OutlineCtxId> outlines;
    IdVec<TableContext, TableCtxId> tables;
    IdVec<GridContext, GridCtxId> grids;
    IdVec<FigureRecord, FigureId> figures;
    // Table and grid cells, footnotes and floats, by their location.
    std::unordered_map<Location, LocatedGroup, LocationHasher> locations;
    // The groups laid out for a logical parent, by its location.
    LogicalChildren logical_children;
    // Ends of logical children, in walk order.
    std::vector<LogicalPop> logical_pops;
    // Elements still open when a logical child of the location ended; the
    // next logical child of it continues them.
    std::unordered_map<Location, std::vector<StackEntry>, LocationHasher> saved_entries;
    // The replay's position in `parents` and how many logical-child ends
    // it has met.
    uint32_t cursor = 0;
    std::size_t pops_done = 0;
    // By figure id, once the captions are placed.
    std::vector<FigureMode> figure_modes;
    // Errors found while building, reported when the tree is finished.
    Diagnostics diagnostics;
    ExportOptions options;
    // For the prefix of structure errors.
    PdfStandards standards;

    GroupId current() const { return parents.back(); }
    Group& group(GroupId id) { return groups[id]; }
};

// --- Page conversion state --------------------------------------------------

struct OpenInlineStyle {
    GroupId group;
    InlineStyle style = InlineStyle::Strong;
    std::optional<Content> elem;
};

struct ArtifactSection {
    GroupId group;
    pdfw::ArtifactType type = pdfw::ArtifactType::Other;
    // A background artifact in PDF 1.7: the page box, in points.
    std::optional<pdfw::Rect> bbox;
};

inline constexpr uint32_t kNoAttrs = 0xffff'ffff;

// What the page conversion keeps per open content stream.
struct ContentContext {
    // Outermost first; the text attributes of runs derive from them.
    std::vector<OpenInlineStyle> inline_styles;
    // The page conversion's marker of the attributes in force; none after a
    // style is entered.
    uint32_t attrs = kNoAttrs;
    // While `attrs` is not `kNoAttrs`: the attributes derived for the runs
    // of one font (by its hash) and size.
    Hash128 attrs_font;
    Abs attrs_size;
    TextAttrs attrs_cached;
    // The open groups that record a bounding box, outermost first.
    std::vector<BBoxId> bbox_ids;
    std::optional<ArtifactSection> artifact;
};

// The annotations placed while each group was current, groups in the order
// they first received one.
template <class Record>
class AnnotationsByGroup {
public:
    void push(GroupId group, Record record) {
        auto [it, inserted] = index_.try_emplace(group.index, entries_.size());
        if (inserted) entries_.emplace_back(group, std::vector<Record>{});
        entries_[it->second].second.push_back(std::move(record));
    }
    const std::vector<Record>* get(GroupId group) const {
        auto it = index_.find(group.index);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<GroupId, std::vector<Record>>> entries_;
    std::unordered_map<uint32_t, std::size_t> index_;
};

// --- Operations -------------------------------------------------------------

void push_group_child(Groups& groups, GroupId parent, GroupId child);
void push_group_children(Groups& groups, GroupId parent, std::span<const GroupId> children);

// A tag group for a fresh record of `type`, already a child of `parent`.
GroupId new_tag_group(Groups& groups, StructType type, GroupId parent);

// A weak, empty copy of `id` under `parent` that continues it after a
// split; only artifacts, links, paragraphs, inline styles and tags continue.
GroupId clone_group_for_split(Groups& groups, GroupId id, GroupId parent);

// Whether and how a group may be split: class 0 never, 1 links and
// paragraphs (not under PDF/UA-1, which the walk decides), 2 always; the
// level orders the splittable ones.
struct SplitClass {
    uint8_t cls = 0;
    uint8_t level = 0;
    friend bool operator==(const SplitClass&, const SplitClass&) = default;
};
SplitClass group_split_class(const Groups& groups, const GroupKind& kind);

// The kind of the innermost open element's group, else of the root.
const GroupKind& current_group_kind(const TagBuilder& builder);

const SmallVec<GroupId, 4>* logical_children_of(const LogicalChildren& map, Location loc);

enum class Register : uint8_t { No, Yes };

// A group for `elem` under the current group, entered: its id goes on
// `parents` and a stack entry records it. With `Register::Yes` the
// element's location is entered in the location map (or marked seen).
GroupId open_group(TagBuilder& builder, const Content& elem, GroupKind kind, Register reg = Register::No,
                   bool weak = false);

// The walk's close step: closes one group and returns the next to close.
using CloseStep = GroupId (*)(ExportContext& ctx, GroupId group);

// Closes `counts.close` groups from `resume` outwards, then enters
// `counts.enter` groups from `innermost` outwards: bounding-box records and
// inline styles join the content context (outermost first) and the
// outermost artifact starts an artifact section unless one is open.
void enter_groups(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface, GroupId resume,
                  GroupId innermost, GroupCounts counts, CloseStep close);

// The tree as text, one group per line, for tests: id, kind and number,
// span, parent, then its children in order (groups as `#id`, leaves as
// `p<page>:<mcid>`, annotation slots as `a<slot>`, text runs in braces
// with their attributes).
std::string tag_tree_dump(const TagBuilder& builder);

} // namespace glyve::tags
