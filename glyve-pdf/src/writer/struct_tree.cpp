/*
 * Turns a tree of tagged elements into the PDF objects a reader needs to follow the document's
 * logical structure. The tree is first flattened into document order, then the claims of its
 * leaves are checked, and only then are object numbers taken, so a rejected tree has reserved
 * none. Element bodies are written in parallel runs that read shared state and fill buffers of
 * their own; the merge after them is serial. Page keys come next, then annotation keys, and the
 * root goes last because it needs the parent tree's reference and the next free key.
 */
#include "glyve-pdf/src/writer/struct_tree.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/object.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdfw {

namespace {

// Marks an index as unset: no parent yet, no owner of a marked-content id, or no page. Element
// indexes share the type with both markers, so they have to stay below 0xfffffffe.
constexpr uint32_t kNone = 0xffff'ffff;
constexpr uint32_t kTop = 0xffff'fffe;

void struct_color(ObjWriter& w, const Rgb8& c) {
    w.reals({c[0] / 255.0, c[1] / 255.0, c[2] / 255.0});
}

// Decides whether the Layout dictionary is written at all. A layout attribute added to StructAttrs
// needs a test here too, or it is dropped whenever it is the only one set.
bool struct_layout_empty(const StructAttrs& a) {
    return !a.placement && !a.bbox && !a.background_color && !a.border_color && !a.border_style &&
           !a.border_thickness && !a.baseline_shift && !a.line_height && !a.text_decoration_color &&
           !a.text_decoration_thickness && !a.text_decoration_type;
}

// An empty header list counts as absent, while a summary set to an empty string counts as present,
// since RareText tests its pointer and not the text.
bool struct_table_empty(const StructAttrs& a) {
    return !a.row_span && !a.col_span && a.headers.empty() && !a.scope && !a.summary;
}

// The attribute dictionaries by owner; `page_height` flips the box.
void struct_attrs(ObjWriter& w, const StructAttrs& a, float page_height) {
    w.array_begin();
    if (!struct_layout_empty(a)) {
        // The name tables are indexed by the enum's numeric value, so their order has to follow
        // the enums in the header; a value inserted in one place only would shift the names after
        // it.
        static constexpr const char* placements[] = {"Block", "Inline", "Before", "Start", "End"};
        static constexpr const char* styles[] = {"None", "Solid", "Dashed"};
        static constexpr const char* decorations[] = {"None", "Underline", "Overline", "LineThrough"};
        w.dict_begin();
        w.entry_name("O", "Layout");
        if (a.placement) w.entry_name("Placement", placements[static_cast<int>(*a.placement)]);
        if (a.bbox) {
            const Rect& r = a.bbox->rect;
            w.key("BBox");
            // The top edge y0 becomes the larger y after the flip, so y1 is written first to keep
            // the lower corner in front. On a page 300 high, y from 20 to 70 becomes 230 to 280.
            w.reals({r.x0, page_height - r.y1, r.x1, page_height - r.y0});
        }
        if (a.background_color) w.key("BackgroundColor"), struct_color(w, *a.background_color);
        if (a.border_color) {
            w.key("BorderColor");
            w.array_begin();
            for (const Rgb8& c : *a.border_color) struct_color(w, c);
            w.array_end();
        }
        if (a.border_style) {
            w.key("BorderStyle");
            w.array_begin();
            for (BorderStyle s : *a.border_style) w.name(styles[static_cast<int>(s)]);
            w.array_end();
        }
        if (a.border_thickness) {
            const auto& t = *a.border_thickness;
            w.key("BorderThickness");
            w.reals({t[0], t[1], t[2], t[3]});
        }
        if (a.baseline_shift) w.entry_real("BaselineShift", *a.baseline_shift);
        if (a.line_height) w.entry_real("LineHeight", *a.line_height);
        if (a.text_decoration_color) w.key("TextDecorationColor"), struct_color(w, *a.text_decoration_color);
        if (a.text_decoration_thickness) w.entry_real("TextDecorationThickness", *a.text_decoration_thickness);
        if (a.text_decoration_type)
            w.entry_name("TextDecorationType", decorations[static_cast<int>(*a.text_decoration_type)]);
        w.dict_end();
    }
    if (a.list_numbering) {
        static constexpr const char* numberings[] = {"None",       "Disc",       "Circle",     "Square",    "Decimal",
                                                     "LowerRoman", "UpperRoman", "LowerAlpha", "UpperAlpha"};
        w.dict_begin();
        w.entry_name("O", "List");
        w.entry_name("ListNumbering", numberings[static_cast<int>(*a.list_numbering)]);
        w.dict_end();
    }
    if (!struct_table_empty(a)) {
        static constexpr const char* scopes[] = {"Row", "Column", "Both"};
        w.dict_begin();
        w.entry_name("O", "Table");
        if (a.row_span) w.entry_int("RowSpan", *a.row_span);
        if (a.col_span) w.entry_int("ColSpan", *a.col_span);
        if (!a.headers.empty()) {
            w.key("Headers");
            w.array_begin();
            for (const std::string& h : a.headers) w.literal(h);
            w.array_end();
        }
        if (a.scope) w.entry_name("Scope", scopes[static_cast<int>(*a.scope)]);
        if (a.summary) w.key("Summary"), w.text(*a.summary);
        w.dict_end();
    }
    w.array_end();
}

} // namespace

// Only names that need a mapping give a value. H7 is caught by its digit and H12 by its length, so
// both go to H6; H3 falls through to none, as do a bare H, which is too short, and Hx, whose tail
// is not digits.
std::optional<std::string> struct_role_mapping(const std::string& type) {
    if (type == "Strong" || type == "Em") return "Span";
    if (type == "Title") return "P";
    if (type.size() > 1 && type[0] == 'H' && std::all_of(type.begin() + 1, type.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        if (type.size() > 2 || type[1] > '6') return "H6";
    }
    return std::nullopt;
}

// Works in two passes: a claimed entry is first marked with a placeholder 0, then the marks are
// replaced by running keys. Keys thus follow the annotation list and not the order of the claims:
// with two page keys and entries 0 and 2 claimed, the result is 2, none, 3. An index outside the
// list is skipped here; document_struct_tree reports it as an error.
std::vector<std::optional<uint32_t>> annotation_struct_parents(const StructTree& tree, uint32_t page_keys) {
    std::vector<std::optional<uint32_t>> keys(tree.annotations.size());
    // Most files link nowhere: their elements' kids are not read again.
    if (keys.empty()) return keys;
    for (const StructElem& elem : tree.elems) {
        for (const StructKid& kid : elem.kids) {
            if (kid.kind == StructKid::Kind::Annot && kid.a < keys.size()) keys[kid.a] = 0;
        }
    }
    uint32_t next = page_keys;
    for (std::optional<uint32_t>& key : keys) {
        if (key) key = next++;
    }
    return keys;
}

// Writes the tree below root, a reference the caller has already reserved, and returns the first
// bad claim in document order, or none on success. annots holds the annotations' references by
// page and then by index on that page.
std::optional<WriterError> document_struct_tree(DocState& d, const StructTree& tree, Ref root,
                                                const std::vector<std::vector<Ref>>& annots) {
    const bool pretty = d.settings_.pretty;
    const bool check = d.check_limits();
    const std::size_t n = tree.elems.size();

    // Document order, and every element's parent (kTop below the root).
    std::vector<uint32_t> parent(n, kNone);
    std::vector<uint32_t> order;
    order.reserve(n);
    // Roots and kids are pushed in reverse so that the first one is popped first, which puts a
    // parent before its kids and keeps siblings in their given order.
    std::vector<uint32_t> stack(tree.roots.rbegin(), tree.roots.rend());
    for (uint32_t r : tree.roots) {
        GLV_ASSERT(r < n && parent[r] == kNone, "a structure element has one place in the tree");
        parent[r] = kTop;
    }
    while (!stack.empty()) {
        const uint32_t e = stack.back();
        stack.pop_back();
        order.push_back(e);
        const auto& kids = tree.elems[e].kids;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            if (it->kind != StructKid::Kind::Elem) continue;
            // An element reached a second time already has a parent, so this catches a shared
            // child and also a cycle, which would keep the walk from ending.
            GLV_ASSERT(it->a < n && parent[it->a] == kNone, "a structure element has one place in the tree");
            parent[it->a] = e;
            stack.push_back(it->a);
        }
    }

    // Who claims each marked-content id, checked in document order.
    std::vector<std::vector<uint32_t>> owner(d.pages_.size());
    for (std::size_t p = 0; p < d.pages_.size(); ++p) owner[p].assign(d.pages_[p].mcids, kNone);
    // And each annotation; one never added is unknown.
    std::vector<uint32_t> annot_owner(tree.annotations.size(), kNone);
    // Takes two steps, from the tree's own annotation index to a page and an index on that page,
    // then to the object's reference. A gap at either step gives none.
    const auto annot_ref = [&](uint32_t index) -> std::optional<Ref> {
        if (index >= tree.annotations.size() || !tree.annotations[index]) return std::nullopt;
        const AnnotationId id = *tree.annotations[index];
        if (id.page >= annots.size() || id.index >= annots[id.page].size()) return std::nullopt;
        return annots[id.page][id.index];
    };
    for (uint32_t e : order) {
        const StructElem& elem = tree.elems[e];
        for (const StructKid& kid : elem.kids) {
            if (kid.kind == StructKid::Kind::Elem) continue;
            if (kid.kind == StructKid::Kind::Annot) {
                if (!annot_ref(kid.a)) return UnknownTagIdError{elem.location};
                if (annot_owner[kid.a] != kNone) return DuplicateTagIdError{elem.location};
                annot_owner[kid.a] = e;
                continue;
            }
            if (kid.a >= owner.size() || kid.b >= owner[kid.a].size()) return UnknownTagIdError{elem.location};
            uint32_t& slot = owner[kid.a][kid.b];
            if (slot != kNone) return DuplicateTagIdError{elem.location};
            slot = e;
        }
    }

    // The page of each element's first content, children before parents.
    std::vector<uint32_t> first_page(n, kNone);
    // In document order a parent precedes its kids, so the reverse walk finds the first_page of a
    // child element already settled. Annotation kids give no page, and an element with nothing but
    // annotations below it keeps kNone and is written without a Pg entry.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        for (const StructKid& kid : tree.elems[*it].kids) {
            const uint32_t page = kid.kind == StructKid::Kind::Content ? kid.a
                                  : kid.kind == StructKid::Kind::Elem  ? first_page[kid.a]
                                                                       : kNone;
            if (page != kNone) {
                first_page[*it] = page;
                break;
            }
        }
    }

    // An object for every element and for every page's parent-tree array,
    // and one for the parent tree: the slot list grows once.
    d.slots_.reserve(d.slots_.size() + n + d.pages_.size() + 1);
    std::vector<Ref> refs(n);
    // Bodies name their parent and kids, which may lie in another run, so the references have to
    // exist before the first run starts.
    for (uint32_t e : order) refs[e] = d.new_ref(DocState::SlotKind::Reserved);

    // The elements' bodies, written on the pool in runs of document order:
    // each run into one buffer that its elements' objects are slices of, so
    // that an element costs no allocation of its own. What the runs found
    // (IDs, the first limit hit) joins in run order, as one writer going
    // through them all would have found it.
    struct ElemRun {
        std::string bytes;
        // The offset just past each element's body; an element begins where the one before it
        // ended.
        std::vector<uint32_t> ends;
        std::vector<std::pair<std::string, Ref>> ids;
        LimitHit hit = LimitHit::None;
    };
    constexpr std::size_t kRun = 256;
    const auto write_run = [&](std::size_t run) {
        ElemRun out;
        const std::size_t first = run * kRun, last = std::min(n, first + kRun);
        out.bytes.reserve((last - first) * 96);
        out.ends.reserve(last - first);
        ObjWriter w(out.bytes, pretty, check);
        for (std::size_t at = first; at < last; ++at) {
            const uint32_t e = order[at];
            const StructElem& elem = tree.elems[e];
            const uint32_t pg = first_page[e];
            w.dict_begin();
            w.entry_name("Type", "StructElem");
            w.entry_name("S", elem.type);
            w.entry_ref("P", parent[e] == kTop ? root : refs[parent[e]]);
            if (pg != kNone) w.entry_ref("Pg", d.pages_[pg].page);
            if (elem.id) {
                w.key("ID"), w.literal(*elem.id);
                out.ids.emplace_back(*elem.id, refs[e]);
            }
            if (elem.title) w.key("T"), w.text(*elem.title);
            if (elem.lang) w.key("Lang"), w.text(*elem.lang);
            if (elem.alt) w.key("Alt"), w.text(*elem.alt);
            const StructAttrs& a = elem.attrs;
            if (!struct_layout_empty(a) || a.list_numbering || !struct_table_empty(a)) {
                // The box may lie on another page than the element's content, and the flip needs
                // the height of the box's page. Without a box the height goes unused, so a missing
                // page may pass as 0.
                const uint32_t box_page = a.bbox ? a.bbox->page : pg;
                GLV_ASSERT(!a.bbox || box_page < d.pages_.size(), "a box on a page of the document");
                const float height = box_page < d.pages_.size() ? d.pages_[box_page].settings.height : 0.0f;
                w.key("A");
                struct_attrs(w, a, height);
            }
            w.key("K");
            w.array_begin();
            for (const StructKid& kid : elem.kids) {
                if (kid.kind == StructKid::Kind::Elem) {
                    w.ref(refs[kid.a]);
                } else if (kid.kind == StructKid::Kind::Annot) {
                    // The claim check above already returned for an annotation that does not
                    // resolve, so neither dereference here meets an empty optional.
                    const AnnotationId id = *tree.annotations[kid.a];
                    w.dict_begin();
                    w.entry_name("Type", "OBJR");
                    w.entry_ref("Pg", d.pages_[id.page].page);
                    w.entry_ref("Obj", *annot_ref(kid.a));
                    w.dict_end();
                } else if (kid.a == pg) {
                    // A bare id is read against the element's own Pg, so it serves only for
                    // content on that page. With kids on pages 0 and 1 and Pg on page 0, the
                    // second takes the MCR form below with its own Pg.
                    w.integer(kid.b);
                } else {
                    w.dict_begin();
                    w.entry_name("Type", "MCR");
                    w.entry_ref("Pg", d.pages_[kid.a].page);
                    w.entry_int("MCID", kid.b);
                    w.dict_end();
                }
            }
            w.array_end();
            w.dict_end();
            // The offsets are 32 bits wide, so the size is tested before the cast could cut it.
            if (out.bytes.size() > 0xffff'ffffu) glyve_fault("a run of structure elements under 4 GiB");
            out.ends.push_back(static_cast<uint32_t>(out.bytes.size()));
        }
        out.hit = w.limit_hit();
        return out;
    };
    // The count rounds up: 702 elements make runs of 256, 256 and 190, and no elements make no
    // runs.
    std::vector<ElemRun> runs = run_in_order((n + kRun - 1) / kRun, write_run);

    std::map<std::string, std::string> roles;
    std::vector<std::pair<std::string, Ref>> ids;
    d.shared_.reserve(d.shared_.size() + runs.size());
    const std::string* last_type = nullptr;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        ElemRun& r = runs[run];
        const auto buffer = static_cast<uint32_t>(d.shared_.size());
        d.shared_.push_back(std::move(r.bytes));
        uint32_t begin = 0;
        for (std::size_t i = 0; i < r.ends.size(); ++i) {
            const uint32_t e = order[run * kRun + i];
            // With ends at 90 and 200, the slices are 90 bytes from 0 and 110 bytes from 90.
            d.fill_shared(refs[e], buffer, begin, r.ends[i] - begin);
            begin = r.ends[i];
            // Runs of one type are common (paragraph after paragraph): its
            // mapping is looked up once per run of it.
            const std::string& type = tree.elems[e].type;
            // This skip has to stay behind fill_shared, which repeated types need as well.
            if (last_type && *last_type == type) continue;
            last_type = &type;
            if (auto role = struct_role_mapping(type)) roles.emplace(type, std::move(*role));
        }
        for (auto& id : r.ids) ids.push_back(std::move(id));
        d.note(r.hit);
    }

    std::string body;
    ObjWriter w(body, pretty, check);

    // The parent tree: one key per page that holds marked content.
    std::string nums;
    ObjWriter nw(nums, pretty, check);
    nw.dict_begin();
    nw.key("Nums");
    nw.array_begin();
    int64_t next_key = 0;
    std::string arr;
    ObjWriter aw(arr, pretty, check);
    for (std::size_t p = 0; p < d.pages_.size(); ++p) {
        // Keys count only pages with marked content, so they can differ from page indexes: if
        // pages 0 and 2 have some and page 1 has none, the keys are 0 and 1.
        if (owner[p].empty()) continue;
        d.pages_[p].struct_parents = next_key;
        arr.clear();
        aw.array_begin();
        for (uint32_t e : owner[p]) {
            // The array position is the marked-content id, so an id nobody claimed still takes a
            // null to keep the later ones in place.
            if (e == kNone) aw.null();
            else aw.ref(refs[e]);
        }
        aw.array_end();
        const Ref arr_ref = d.new_ref(DocState::SlotKind::Reserved);
        // A copy, because arr is cleared and filled again for the next page.
        d.fill_reserved(arr_ref, std::string(arr));
        nw.integer(next_key++);
        nw.ref(arr_ref);
    }
    // Then one key per claimed annotation, the element that holds it.
    const std::vector<std::optional<uint32_t>> annot_keys =
        annotation_struct_parents(tree, static_cast<uint32_t>(next_key));
    for (std::size_t i = 0; i < annot_keys.size(); ++i) {
        if (!annot_keys[i]) continue;
        // The function numbers from the same start and in the same order as this loop, so both
        // counts agree; with two page keys and two claimed annotations they give 2 and 3 and leave
        // next_key at 4.
        GLV_ASSERT(*annot_keys[i] == next_key, "annotation keys follow the pages' keys");
        nw.integer(next_key++);
        nw.ref(refs[annot_owner[i]]);
    }
    nw.array_end();
    nw.dict_end();
    d.note(aw.limit_hit());
    d.note(nw.limit_hit());
    const Ref parent_tree = d.new_ref(DocState::SlotKind::Reserved);
    d.fill_reserved(parent_tree, std::move(nums));

    body.clear();
    w.dict_begin();
    w.entry_name("Type", "StructTreeRoot");
    w.key("K");
    w.array_begin();
    for (uint32_t r : tree.roots) w.ref(refs[r]);
    w.array_end();
    w.entry_ref("ParentTree", parent_tree);
    w.entry_int("ParentTreeNextKey", next_key);
    if (!ids.empty()) {
        // A name tree's keys are sorted by their bytes; an ID given twice
        // names its first element.
        std::stable_sort(ids.begin(), ids.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        // The runs were merged in document order and the stable sort keeps that order among equal
        // IDs, so the entry left here is the earliest element's.
        ids.erase(std::unique(ids.begin(), ids.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
                  ids.end());
        w.key("IDTree");
        w.dict_begin();
        w.key("Names");
        w.array_begin();
        for (const auto& [id, ref] : ids) w.literal(id), w.ref(ref);
        w.array_end();
        w.dict_end();
    }
    if (!roles.empty()) {
        w.key("RoleMap");
        w.dict_begin();
        for (const auto& [from, to] : roles) w.entry_name(from, to);
        w.dict_end();
    }
    w.dict_end();
    d.note(w.limit_hit());
    d.fill_reserved(root, std::move(body));
    return std::nullopt;
}

} // namespace glyve::pdfw
