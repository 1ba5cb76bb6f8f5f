#pragma once
// `Content`: a handle to one element instance, {block, element, span}, 24
// bytes, passed by value.
//
// The block is one heap allocation: the common `BlockHeader` followed by the
// element's own field struct. The element pointer is the element type's
// static descriptor (element.hpp); comparing it tells the element type. The
// span is where the content came from (detached for engine-made content) and
// lives in the handle, not the block, so handles with different spans share
// one block.
//
// Blocks keep their reference count in the header instead of deriving from
// `Counted`: the last release frees the block through the descriptor's drop
// operation, which knows the field struct behind the header. This is the one
// shared record of the engine that is not held by `IntrusivePtr`; the count
// follows the same rules (relaxed increment, release decrement with an
// acquire fence before freeing, "reference count overflow" abort).
//
// Writes: content is immutable to its holders. The element's own fields are
// written only through `content_fields_mut<E>`, which makes the block unique
// and clears `data_hash` in one step, so no writer can leave a stale hash (a
// stale memo key would silently give wrong output). The header fields that
// the data hash does not cover (label, location, lifecycle) are written
// through `content_header_mut`, which keeps the hash.

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/bitset.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct Element;

struct BlockHeader {
    std::atomic<int64_t> ref_count{1};
    uint64_t label = 0; // `Label` raw value; 0 = none
    uint64_t location_present = 0;
    Location location{};
    // Realization state: member 0 = prepared; n >= 1 = guarded against the
    // show rule with recipe index n.
    BitSet lifecycle;
    HashSlot128 data_hash;

    BlockHeader() noexcept = default;
    // A copy starts its own count and carries label, location, lifecycle
    // and the cached hash along.
    BlockHeader(const BlockHeader& o)
        : label(o.label),
          location_present(o.location_present),
          location(o.location),
          lifecycle(o.lifecycle),
          data_hash(o.data_hash) {}

    std::optional<Label> label_opt() const noexcept {
        if (label == 0) return std::nullopt;
        return Label{PicoStr(label)};
    }
};

// A block of element type E: the header, then E's fields.
template <class Fields>
struct Block : BlockHeader {
    Fields fields;

    explicit Block(Fields f) : fields(std::move(f)) {}
    Block(const Block& o) : BlockHeader(o), fields(o.fields) {}
};

class Content {
public:
    // Takes over the block's first reference.
    Content(BlockHeader* block, const Element* elem, Span span) noexcept : block_(block), elem_(elem), span_(span) {}

    Content(const Content& o) noexcept : block_(o.block_), elem_(o.elem_), span_(o.span_) { retain(); }
    Content(Content&& o) noexcept : block_(std::exchange(o.block_, nullptr)), elem_(o.elem_), span_(o.span_) {}
    Content& operator=(const Content& o) noexcept {
        Content copy(o);
        swap(copy);
        return *this;
    }
    Content& operator=(Content&& o) noexcept {
        Content moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Content() {
        if (block_ && count_release(block_->ref_count)) drop_block();
    }

    void swap(Content& o) noexcept {
        std::swap(block_, o.block_);
        std::swap(elem_, o.elem_);
        std::swap(span_, o.span_);
    }

    const Element& elem() const noexcept { return *elem_; }
    const Element* elem_ptr() const noexcept { return elem_; }
    Span span() const noexcept { return span_; }
    void set_span(Span span) noexcept { span_ = span; }
    Content spanned(Span span) && noexcept {
        span_ = span;
        return std::move(*this);
    }
    // Another handle to the same block, with `span`.
    Content spanned_copy(Span span) const noexcept {
        Content c(*this);
        c.span_ = span;
        return c;
    }
    const BlockHeader& header() const noexcept { return *block_; }
    bool is_unique() const noexcept { return block_->ref_count.load(std::memory_order_acquire) == 1; }
    bool shares_block_with(const Content& o) const noexcept { return block_ == o.block_; }

    // For element code and tests: the raw block.
    BlockHeader* block_for_element() const noexcept { return block_; }
    void set_count_for_testing(int64_t count) noexcept { block_->ref_count.store(count, std::memory_order_relaxed); }

private:
    void retain() const noexcept {
        const int64_t old = block_->ref_count.fetch_add(1, std::memory_order_relaxed);
        if (old == INT64_MAX || old < 0) [[unlikely]]
            detail::refcount_overflow();
    }
    void drop_block() noexcept;

    BlockHeader* block_;
    const Element* elem_;
    Span span_;
};

static_assert(sizeof(Content) == 24);

inline Value::Value(Content v) noexcept { emplace(ValueKind::Content, 0, std::move(v)); }

// Makes the block unshared (cloning it through the descriptor when shared)
// and gives it. Leaves `data_hash` as it is.
BlockHeader& content_make_unique(Content& content);
// The header for writing label, location and lifecycle (data hash kept).
inline BlockHeader& content_header_mut(Content& content) { return content_make_unique(content); }
// Attaches a label; the data hash stays (labels are not part of it).
void content_set_label(Content& content, Label label);

// A new handle to the one shared empty sequence (detached span).
Content content_empty_static();

// Casts a value to content: none, symbols, strings and content; anything
// else fails with the cast error naming content as expected.
HintedResult<Content> content_from_value(Value value);

// Joins two pieces of content, flattening sequences one level.
Content content_add(Content lhs, Content rhs);
inline Content content_concat(Content lhs, Content rhs) { return content_add(std::move(lhs), std::move(rhs)); }
// Takes the content out of `slot` (leaving the empty content), joins `rhs`
// and stores the result back.
void content_add_assign(Content& slot, Content rhs);

// Styles content with a list; the list's entries become outer styles.
Content content_styled_with_map(Content content, Styles styles);

// Feeds the content into a running hash (element, label, location,
// lifecycle, data hash, span).
void content_hash(const Content& content, Sip13Hasher128& h);
// The children of a list of at least `kLongContentList`: their hashes in
// stretches, taken side by side (a long document's top level is thousands
// of paragraphs, all new after an edit, hashed on the calling thread).
inline constexpr std::size_t kLongContentList = 1024;
void content_hash_long_list(std::span<const Content> children, Sip13Hasher128& h);
// The element's data hash, computed and cached on first use.
Hash128 content_data_hash(const Content& content);

// Content equality: same element, then the element's own equality or its
// fields one by one. Labels, locations, spans and lifecycle take no part.
bool content_eq(const Content& a, const Content& b);

// The markup representation of content.
Str content_repr(const Content& content);
// The generic representation: "name(field: repr, ..)".
Str content_repr_fields(const Content& content);
// Lays out rendered parts in parentheses: one line up to 50 bytes, else one
// trimmed part per line with a trailing comma, indented by two spaces.
Str repr_pretty_list(std::span<const Str> parts, bool trailing_comma);

// New text and symbol elements holding `text`, detached span.
Content text_elem_packed(Str text);
Content symbol_elem_packed(Str text);
inline Content text_content_new(Str text) { return text_elem_packed(std::move(text)); }
inline Content symbol_content_new(Str text) { return symbol_elem_packed(std::move(text)); }
// A symbol element of one character's UTF-8 encoding, detached span.
Content symbol_content_from_char(char32_t c);

} // namespace glyve
