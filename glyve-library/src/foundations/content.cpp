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
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/unicode.hpp"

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

BlockHeader& content_make_unique(Content& content) {
    if (!content.is_unique()) {
        Content copy = content.elem().clone(content);
        content = std::move(copy);
    }
    return *content.block_for_element();
}

void content_set_label(Content& content, Label label) { content_header_mut(content).label = label.raw(); }

std::string_view element_field_name(const Element& elem, uint8_t id) noexcept {
    if (id == kLabelFieldId) return "label";
    if (id < elem.fields.size()) return elem.fields[id].name;
    return "internal";
}

const Scope& element_scope(const Element& elem) {
    ElementStore& store = elem.store();
    std::call_once(store.scope_once, [&] { store.scope = new Scope(elem.scope()); });
    return *store.scope;
}

SourceResult<Content> element_construct_pending(const Element& elem, Args& args) {
    Str message(elem.name);
    message.append(" constructor: not available yet");
    return err(hinted_error_at(args.span, hinted_from_message(std::move(message))));
}

void content_debug_fields(const Content& content, DebugFormatter& f) {
    const Element& elem = content.elem();
    f.write(elem.title);
    f.write(" { ");
    bool first = true;
    for (const ElementField& field : elem.fields) {
        std::optional<Value> v = field.get(content);
        if (!v) continue;
        if (!first) f.write(", ");
        first = false;
        f.write(field.name);
        f.write(": ");
        debug_value(*v, f);
    }
    f.write(" }");
}

// ---------------------------------------------------------------------------
// The structural elements

namespace {

Str sequence_repr(const Content& c);
Str styled_repr(const Content& c);
bool styled_eq(const Content& a, const Content& b);

SourceResult<Content> sequence_construct(Engine&, Args& args) {
    ContentList children = TRY(args_expect_children(args));
    return content_new<SequenceElem>({std::move(children)});
}

SourceResult<Content> styled_construct(Engine&, Args& args) {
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
    .repr = &sequence_repr,
});

constinit const Element StyledElem::kElement = element_descriptor<StyledElem>({
    .name = "styled",
    .title = "Styled",
    .docs = "Content alongside styles.",
    .definition_path = __FILE__,
    .type_name = "StyledElem",
    .construct = &styled_construct,
    .eq = &styled_eq,
    .repr = &styled_repr,
});

namespace {

Str sequence_repr(const Content& c) {
    const ContentList& children = content_fields<SequenceElem>(c).children;
    if (children.empty()) return Str("[]");
    CowVec<Str> parts;
    parts.reserve(children.size());
    for (const Content& child : children) parts.push_back(content_repr(child));
    Str out("sequence");
    out.append(repr_pretty_list(parts.as_span(), false).view());
    return out;
}

Str styled_repr(const Content& c) {
    Str out("styled(child: ");
    out.append(content_repr(content_fields<StyledElem>(c).child).view());
    out.append(", ..)");
    return out;
}

// The styles take no part: only the children are compared.
bool styled_eq(const Content& a, const Content& b) {
    return content_eq(content_fields<StyledElem>(a).child, content_fields<StyledElem>(b).child);
}

} // namespace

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
    case ValueKind::Content: return std::move(value.content_mut());
    default: return err(cast_info_error(CastInfo::of_type(value_kind_type(ValueKind::Content)), value));
    }
}

// ---------------------------------------------------------------------------
// Joining and styling

Content content_add(Content lhs, Content rhs) {
    const bool lseq = content_is<SequenceElem>(lhs);
    const bool rseq = content_is<SequenceElem>(rhs);
    if (lseq && rseq) {
        ContentList& children = content_fields_mut<SequenceElem>(lhs).children;
        children.extend(content_fields<SequenceElem>(rhs).children.as_span());
        return lhs;
    }
    if (lseq) {
        content_fields_mut<SequenceElem>(lhs).children.push_back(std::move(rhs));
        return lhs;
    }
    if (rseq) {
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
    Content taken = std::exchange(slot, content_empty_static());
    slot = content_add(std::move(taken), std::move(rhs));
}

Content content_styled_with_map(Content content, Styles styles) {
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
    return content.header().data_hash.get_or_compute([&] { return content.elem().hash(content); });
}

void content_hash(const Content& content, Sip13Hasher128& h) {
    const BlockHeader& header = content.header();
    h.write_u64(reinterpret_cast<uintptr_t>(content.elem_ptr()));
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

// ---------------------------------------------------------------------------
// Representation

Str content_repr(const Content& content) {
    return grow_stack([&] {
        const Element& elem = content.elem();
        return elem.repr ? elem.repr(content) : content_repr_fields(content);
    });
}

Str content_repr_fields(const Content& content) {
    const Element& elem = content.elem();
    CowVec<Str> parts;
    for (const ElementField& field : elem.fields) {
        std::optional<Value> v = field.get(content);
        if (!v) continue;
        Str part(field.name);
        part.append(": ");
        part.append(repr_value(*v).view());
        parts.push_back(std::move(part));
    }
    Str out(elem.name);
    out.append(repr_pretty_list(parts.as_span(), false).view());
    return out;
}

namespace {

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = 0;
    bool seen = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8(text, pos);
        if (is_white_space(c)) continue;
        if (!seen) start = at;
        seen = true;
        end = pos;
    }
    return seen ? text.substr(start, end - start) : std::string_view();
}

} // namespace

Str repr_pretty_list(std::span<const Str> parts, bool trailing_comma) {
    std::size_t width = 0;
    for (const Str& p : parts) width += p.size();
    if (!parts.empty()) width += 2 * (parts.size() - 1);

    std::string joined;
    if (width <= 50) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i) joined += ", ";
            joined += parts[i].view();
        }
        if (trailing_comma) joined += ',';
    } else {
        for (const Str& p : parts) {
            joined += trim_white_space(p.view());
            joined += ",\n";
        }
    }

    Str out("(");
    if (joined.find('\n') != std::string::npos) {
        out.push_back('\n');
        std::string_view rest = joined;
        while (!rest.empty()) {
            const std::size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            out.append("  ");
            out.append(line);
            out.push_back('\n');
        }
    } else {
        out.append(joined);
    }
    out.push_back(')');
    return out;
}

// ---------------------------------------------------------------------------
// Text and symbol instances

Content text_elem_packed(Str text) { return content_new<TextElem>({std::move(text)}); }

Content symbol_elem_packed(Str text) { return content_new<SymbolElem>({std::move(text)}); }

} // namespace glyve
