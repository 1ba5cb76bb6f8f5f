/*
 * Implements what Content handles do with their shared blocks: freeing and cloning them, joining
 * and styling content, hashing it and comparing it. It also defines the two structural elements,
 * the sequence and the styled wrapper, which joining and styling build. Changes go through a
 * unique block, so a handle that shares its block gets a clone before it is written. Work that
 * descends through nested content (dropping, data hashes, equality) goes through grow_stack at
 * each level. Element descriptors supply the operations that depend on the field type, and
 * whatever an element builds lazily is kept in its store.
 */
#include "glyve-library/src/foundations/content.hpp"

#include <mutex>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Blocks

void Content::drop_block() noexcept {
    // Fields hold further content, so dropping a deep tree recurses; each
    // level checks the stack first.
    BlockHeader* block = block_;
    const Element* elem = elem_;
    grow_stack([block, elem]() noexcept { elem->drop(block); });
}

// A block with other holders is cloned, and assigning the clone releases this handle's reference
// to the old one. With two holders, each ends up with its own block. The returned header belongs
// to the block the handle now points at, so a header reference taken before the call must not be
// used for writing.
BlockHeader& content_make_unique(Content& content) {
    if (!content.is_unique()) {
        Content copy = content.elem().clone(content);
        content = std::move(copy);
    }
    return *content.block_for_element();
}

void content_set_label(Content& content, Label label) { content_header_mut(content).label = label.raw(); }

std::string_view element_field_name(const Element& elem, uint8_t id) noexcept {
    // The label has a reserved id outside the element's own fields, so it is tested before the
    // bounds check. An id beyond the field list gives a placeholder name instead of reading past
    // the end.
    if (id == kLabelFieldId) return "label";
    if (id < elem.fields.size()) return elem.fields[id].name;
    return "internal";
}

const Scope& element_scope(const Element& elem) {
    ElementStore& store = elem.store();
    // Built by the first caller while concurrent callers wait, then kept for the rest of the run,
    // so the returned reference can be held.
    std::call_once(store.scope_once, [&] { store.scope = new Scope(elem.scope()); });
    return *store.scope;
}

namespace {

Hash128 element_names_digest(const Element& elem) noexcept {
    Sip13Hasher128 h;
    h.write_str(elem.name);
    h.write_str(elem.type_name);
    return h.finish128();
}

} // namespace

void element_identity_hash(const Element& elem, Sip13Hasher128& h) noexcept {
    // A digest of the names, kept with the descriptor: every content hash
    // starts here, and the names themselves went in byte by byte and left
    // every later word of the stream unaligned.
    h.write_hash128(elem.store ? elem.store().identity.get_or_compute([&] { return element_names_digest(elem); })
                               : element_names_digest(elem));
}

SourceResult<Content> element_construct_pending(const Element& elem, Args& args) {
    Str message(elem.name);
    message.append(" constructor: not available yet");
    return err(hinted_error_at(args.span, hinted_from_message(std::move(message))));
}

// The error is a normal result at the span of the call, so a script that tries this gets a
// diagnostic and not a fault.
SourceResult<Content> element_construct_internal(Engine&, Args& args) {
    return err(hinted_error_at(args.span, hinted_from_message("cannot be constructed manually")));
}

// ---------------------------------------------------------------------------
// The structural elements

namespace {

Str structural_repr(const Content& c) { return content_repr(c); }
bool styled_eq(const Content& a, const Content& b);

// The Debug forms are defined before the descriptors: completing a
// descriptor at compile time compares their addresses with null, which
// sanitizer builds only fold for functions already defined.

// "Sequence [..]".
void sequence_debug(const Content& c, DebugFormatter& f) {
    f.write("Sequence ");
    auto list = f.list();
    for (const Content& child : content_fields<SequenceElem>(c).children) {
        // Stops visiting children once the formatter is full, so a long sequence costs no more
        // than what is printed; the list is still finished.
        if (f.full()) break;
        list.entry([&] { debug_content(child, f); });
    }
    list.finish();
}

// One line per style entry, each starting with "#", then the child.
void styled_debug(const Content& c, DebugFormatter& f) {
    const auto& fields = content_fields<StyledElem>(c);
    for (const StyleEntry& entry : fields.styles) {
        if (f.full()) return;
        f.write("#");
        debug_style_entry(entry, f);
        f.write("\n");
    }
    debug_content(fields.child, f);
}

SourceResult<Content> sequence_construct(Engine&, Args& args) {
    ContentList children = TRY(args_expect_children(args));
    return content_new<SequenceElem>({std::move(children)});
}

SourceResult<Content> styled_construct(Engine&, Args& args) {
    // Arguments are taken in this order, child then styles, so a call lacking both reports the
    // child.
    Content child = TRY(args_expect_content(args, "child"));
    Styles styles = TRY(args_expect<Styles>(args, "styles"));
    return content_new<StyledElem>({std::move(child), std::move(styles)});
}

} // namespace

GLYVE_ELEMENT_IMPL(SequenceElem, GLYVE_SEQUENCE_FIELDS)
GLYVE_ELEMENT_IMPL(StyledElem, GLYVE_STYLED_FIELDS)

constinit const Element SequenceElem::kElement = element_descriptor<SequenceElem>({
    .name = "sequence",
    .title = "Sequence",
    .docs = "A sequence of content.",
    .definition_path = __FILE__,
    .type_name = "SequenceElem",
    .construct = &sequence_construct,
    .debug = &sequence_debug,
    .repr = &structural_repr,
});

// Unlike the sequence, this element names its own equality, so content_eq calls styled_eq and does
// not compare field by field.
constinit const Element StyledElem::kElement = element_descriptor<StyledElem>({
    .name = "styled",
    .title = "Styled",
    .docs = "Content alongside styles.",
    .definition_path = __FILE__,
    .type_name = "StyledElem",
    .construct = &styled_construct,
    .debug = &styled_debug,
    .eq = &styled_eq,
    .repr = &structural_repr,
});

namespace {

// The styles take no part: only the children are compared.
bool styled_eq(const Content& a, const Content& b) {
    // Two wrappers around equal children are equal even when their styles differ, for example a
    // red and a blue version of the same text.
    return content_eq(content_fields<StyledElem>(a).child, content_fields<StyledElem>(b).child);
}

} // namespace

// The static handle keeps one reference for good, so a handle given out here is never the only
// one. Writing through it therefore clones the block and leaves the shared empty sequence
// untouched.
Content content_empty_static() {
    static std::once_flag once;
    static Content* empty = nullptr;
    std::call_once(once, [] { empty = new Content(content_new<SequenceElem>({})); });
    return *empty;
}

HintedResult<Content> content_from_value(Value value) {
    switch (value.kind()) {
    case ValueKind::None: return content_empty_static();
    case ValueKind::Symbol: return symbol_elem_packed(Str(symbol_select_variant(value.symbol())));
    case ValueKind::Str: return text_elem_packed(value.str());
    // The value was passed by value, so its content can be moved out without touching the
    // reference count.
    case ValueKind::Content: return std::move(value.content_mut());
    default: return err(cast_info_error(CastInfo::of_type(value_kind_type(ValueKind::Content)), value));
    }
}

// ---------------------------------------------------------------------------
// Joining and styling

Content content_add(Content lhs, Content rhs) {
    // Both tests are made before anything is moved. With sequences [a, b] and [c] the result is
    // [a, b, c]; a plain x is appended or put in front, and two plain pieces make a new sequence.
    // Children that are themselves sequences stay nested. An empty sequence joined with x gives
    // the one-child sequence [x], not x itself.
    const bool lseq = content_is<SequenceElem>(lhs);
    const bool rseq = content_is<SequenceElem>(rhs);
    if (lseq && rseq) {
        // Mutable access comes first on purpose: if both sides share one block, lhs gets its own
        // clone here, and the list being read from rhs is no longer the one being extended.
        ContentList& children = content_fields_mut<SequenceElem>(lhs).children;
        children.extend(content_fields<SequenceElem>(rhs).children.as_span());
        return lhs;
    }
    if (lseq) {
        content_fields_mut<SequenceElem>(lhs).children.push_back(std::move(rhs));
        return lhs;
    }
    if (rseq) {
        // Inserting at the front keeps the reading order, and the result is the handle of rhs,
        // with its span.
        content_fields_mut<SequenceElem>(rhs).children.insert(0, std::move(lhs));
        return rhs;
    }
    ContentList children;
    children.reserve(2);
    children.push_back(std::move(lhs));
    children.push_back(std::move(rhs));
    return content_new<SequenceElem>({std::move(children)});
}

void content_add_assign(Content& slot, Content rhs) {
    // Taking the content out leaves a valid empty handle in the slot and no extra reference to the
    // old block. If the slot was its only holder, content_add can extend the sequence in place;
    // copying it out first would force a clone on each append.
    Content taken = std::exchange(slot, content_empty_static());
    slot = content_add(std::move(taken), std::move(rhs));
}

Content content_styled_with_map(Content content, Styles styles) {
    // Without styles no wrapper is made. Content that is already styled has its list extended, so
    // repeated styling does not stack one wrapper on another.
    if (styles.empty()) return content;
    if (content_is<StyledElem>(content)) {
        styles_extend(content_fields_mut<StyledElem>(content).styles, std::move(styles));
        return content;
    }
    return content_new<StyledElem>({std::move(content), std::move(styles)});
}

// ---------------------------------------------------------------------------
// Hashing and equality

Hash128 content_data_hash(const Content& content) {
    // Fields hold further content: each level checks the stack first.
    return content.header().data_hash.get_or_compute(
        [&] { return grow_stack([&] { return content.elem().hash(content); }); });
}

void content_hash(const Content& content, Sip13Hasher128& h) {
    // The parts outside the data hash are read from the header each time, which is why changing a
    // label or location can keep the cached data hash. The nested fields enter only as that cached
    // digest, so hashing unchanged content again does not walk the tree.
    const BlockHeader& header = content.header();
    element_identity_hash(content.elem(), h);
    // A presence word precedes the optional label, and the location likewise, so an absent part
    // cannot be confused with the words that follow it. The count before the lifecycle's heap
    // words serves the same purpose.
    h.write_u64(header.label != 0 ? 1 : 0);
    if (header.label != 0) h.write_u64(header.label);
    h.write_u64(header.location_present);
    if (header.location_present) {
        h.write_u64(header.location.lo);
        h.write_u64(header.location.hi);
    }
    const BitSet& life = header.lifecycle;
    h.write_u64(life.inline_word());
    h.write_len(life.heap_words().size());
    for (uint64_t word : life.heap_words()) h.write_u64(word);
    h.write_hash128(content_data_hash(content));
    content.span().hash(h);
}

// Each stretch gets its own hasher, and the digests are joined in the order of the list, so moving
// a child changes the result. With 1100 children there are five stretches, the last covering 1024
// to 1100. The stretch length is part of the hash: another length gives other values for the same
// children.
void content_hash_long_list(std::span<const Content> children, Sip13Hasher128& h) {
    // Fixed stretches, so that the hash is the same on any number of threads.
    constexpr std::size_t kStretch = 256;
    const std::vector<Hash128> stretches =
        run_in_stretches(children.size(), kStretch, [&](std::size_t first, std::size_t end) {
            Sip13Hasher128 part;
            for (std::size_t i = first; i < end; ++i) content_hash(children[i], part);
            return part.finish128();
        });
    for (const Hash128& stretch : stretches) h.write_hash128(stretch);
}

// Different descriptors mean different elements, which settles the question at once. Handles to
// the same block are equal without looking at fields, even when their spans differ. Otherwise the
// element's own equality decides if it has one, and if not, the first differing field ends the
// comparison.
bool content_eq(const Content& a, const Content& b) {
    if (a.elem_ptr() != b.elem_ptr()) return false;
    if (a.shares_block_with(b)) return true;
    return grow_stack([&] {
        const Element& elem = a.elem();
        if (elem.eq) return elem.eq(a, b);
        for (const ElementField& field : elem.fields) {
            if (!field.eq(a, b)) return false;
        }
        return true;
    });
}

// The representations of content are written with the other
// representations (repr.cpp).

// ---------------------------------------------------------------------------
// Text and symbol instances

Content text_elem_packed(Str text) { return content_new<TextElem>({std::move(text)}); }

Content symbol_elem_packed(Str text) { return content_new<SymbolElem>({std::move(text)}); }

Content symbol_content_from_char(char32_t c) {
    // Four bytes hold the longest UTF-8 encoding of a character. The view uses the returned length
    // because the buffer has no terminator; the euro sign, for instance, fills three bytes.
    char bytes[4];
    const std::size_t len = encode_utf8(c, bytes);
    return symbol_elem_packed(Str(std::string_view(bytes, len)));
}

} // namespace glyve
