/*
 * Builds, edits, numbers and frees syntax trees whose nodes are either leaves or handles to
 * counted records for inner nodes, errors and warnings. A warning wraps another representation,
 * and warnings can be stacked, so most functions first look through them. Building an inner node
 * sums up its children once, and numbering, error collection and the accessors rely on those sums
 * later. Records may be shared between trees, so the editing functions make a record unique before
 * they write to it, working from the outside in. Whole-tree walks keep their own stack, so a deep
 * tree does not use up the machine stack.
 */
#include "glyve-syntax/src/node.hpp"

#include <algorithm>
#include <memory>
#include <new>

#include "glyve-syntax/src/node_access.hpp"
#include "glyve-utils/src/arena.hpp"

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace detail {

namespace {

// The children lie directly behind the record in the same block. The count is stored in 32 bits,
// hence the limit.
std::size_t inner_record_bytes(std::size_t count) {
    if (count > UINT32_MAX) glyve_fault("too many children for one syntax node");
    return sizeof(InnerRecord) + count * sizeof(SyntaxNode);
}

// A record for `count` children, which the caller constructs next.
InnerRecord* inner_record_new(Arena* arena, std::size_t count) {
    const std::size_t bytes = inner_record_bytes(count);
    ArenaChunk* chunk = nullptr;
    // `chunk` stays null for heap memory, which is how `inner_record_free` later tells which way
    // to give the block back.
    void* raw = arena ? arena->allocate(bytes, chunk) : ::operator new(bytes);
    auto* record = new (raw) InnerRecord();
    record->chunk = chunk;
    record->count = static_cast<uint32_t>(count);
    return record;
}

void inner_record_free(InnerRecord* record) noexcept {
    for (SyntaxNode& child : record->children_mut()) child.~SyntaxNode();
    // The chunk and the size are read now because the record that holds them is destroyed before
    // they are used.
    ArenaChunk* chunk = record->chunk;
    const std::size_t bytes = sizeof(InnerRecord) + record->count * sizeof(SyntaxNode);
    record->~InnerRecord();
    if (chunk) {
        // Poisoning comes first: after the release the chunk may be gone, and its bytes must not
        // be touched.
        arena_poison(record, bytes);
        arena_chunk_release(chunk);
    } else {
        ::operator delete(static_cast<void*>(record));
    }
}

// Records of the children a few places ahead, so that walks over long child
// lists overlap their cache misses (the root's children were made over the
// whole parse and are long out of the cache).
constexpr std::size_t kPrefetchAhead = 8;

// With 10 children, i = 1 fetches the record of the last child and i = 2 does nothing. Leaves are
// passed over because they have no record.
inline void prefetch_ahead(std::span<const SyntaxNode> kids, std::size_t i) noexcept {
    if (i + kPrefetchAhead >= kids.size()) return;
    const SyntaxRepr& ahead = SyntaxNodeAccess::repr(kids[i + kPrefetchAhead]);
    if (ahead.form() != SyntaxForm::Leaf) __builtin_prefetch(ahead.record(), 1);
}

// Fills in length, descendants and the two flags from the children.
void inner_record_summarize(InnerRecord& record) noexcept {
    const std::span<const SyntaxNode> kids = record.children();
    uint64_t len = 0;
    // Starts at 1 for the node itself, so an inner node with two leaves has 3 descendants.
    uint64_t descendants = 1;
    bool erroneous = false;
    bool warnings = false;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        prefetch_ahead(kids, i);
        const SyntaxRepr* r = &SyntaxNodeAccess::repr(kids[i]);
        // A warning adds no length and no descendant of its own; what it wraps is counted as if it
        // stood there bare.
        if (r->form() == SyntaxForm::Warning) {
            warnings = true;
            while (r->form() == SyntaxForm::Warning) r = &warning_of(*r).wrapped;
        }
        switch (r->form()) {
        case SyntaxForm::Leaf:
            len += r->leaf().size();
            ++descendants;
            break;
        case SyntaxForm::Inner: {
            // The child was summarized when it was built, so the cost here depends on the number
            // of direct children, not on the size of the tree.
            const InnerRecord& child = inner_of(*r);
            len += child.len;
            descendants += child.descendants;
            erroneous = erroneous || child.erroneous;
            warnings = warnings || child.has_warnings;
            break;
        }
        // Only errors get here, since warnings were unwrapped above. An error counts as one node
        // with the length of its text.
        default:
            len += error_of(*r).text.size();
            ++descendants;
            erroneous = true;
            break;
        }
    }
    record.len = len;
    record.descendants = descendants;
    record.erroneous = erroneous;
    record.has_warnings = warnings;
}

} // namespace

// The copy is made on the heap even if the original lies in an arena. The children's records are
// shared with the original, so the sums stay true and are copied instead of computed again.
InnerRecord* record_clone(const InnerRecord& record) {
    InnerRecord* fresh = inner_record_new(nullptr, record.count);
    // Copying a child only bumps counts; it cannot throw.
    std::uninitialized_copy(record.children().begin(), record.children().end(), fresh->children_mut().begin());
    fresh->len = record.len;
    fresh->descendants = record.descendants;
    fresh->upper = record.upper;
    fresh->erroneous = record.erroneous;
    fresh->has_warnings = record.has_warnings;
    return fresh;
}

// Moves the nodes out of the caller's span. Its slots remain constructed objects, which are still
// the caller's to destroy.
SyntaxNode syntax_node_inner_in(Arena& arena, SyntaxKind kind, std::span<SyntaxNode> children) {
    InnerRecord* record = inner_record_new(&arena, children.size());
    std::uninitialized_move(children.begin(), children.end(), record->children_mut().begin());
    inner_record_summarize(*record);
    return SyntaxNodeAccess::make(SyntaxRepr(SyntaxForm::Inner, kind, record));
}

SyntaxNode syntax_node_error_hinted(Str message, Str text, CowVec<SyntaxHint> hints) {
    auto* record = new ErrorRecord();
    record->text = std::move(text);
    record->message = std::move(message);
    record->hints = std::move(hints);
    return SyntaxNodeAccess::make(SyntaxRepr(SyntaxForm::Error, SyntaxKind::Error, record));
}

// Turns a block into a node in place. The caller must already have constructed `count` children in
// it, right behind the room for the record, because they are read here and not created.
SyntaxNode syntax_node_inner_adopt(ArenaChunk* block, SyntaxKind kind, std::size_t count) {
    // Called just for its limit on the count; the size is not needed.
    inner_record_bytes(count);
    auto* record = new (block->payload()) InnerRecord();
    record->chunk = block;
    record->count = static_cast<uint32_t>(count);
    inner_record_summarize(*record);
    arena_block_leave(block, 1);
    return SyntaxNodeAccess::make(SyntaxRepr(SyntaxForm::Inner, kind, record));
}

// Dropping a tree walks an explicit list instead of the machine stack: each
// record whose count reaches zero hands the records only it held to the list
// before it is freed, so freeing it has nothing left to recurse into.
void syntax_record_free(SyntaxForm form, const Counted* record) noexcept {
    // The form travels with the pointer because it decides which record type to cast to and free.
    struct Pending {
        SyntaxForm form;
        const Counted* record;
    };
    std::vector<Pending> pending;
    Pending next{form, record};
    while (true) {
        // Takes the record out of a child and gives up that child's hold on it. A record still
        // held elsewhere survives with a lower count; one with no holder left is queued. Leaves
        // yield null.
        auto take = [&](SyntaxRepr& child) {
            const SyntaxForm child_form = child.form();
            if (const Counted* r = child.steal_record(); r && r->release()) pending.push_back({child_form, r});
        };
        switch (next.form) {
        case SyntaxForm::Inner: {
            auto* inner = const_cast<InnerRecord*>(static_cast<const InnerRecord*>(next.record));
            const std::span<SyntaxNode> kids = inner->children_mut();
            for (std::size_t i = 0; i < kids.size(); ++i) {
                prefetch_ahead(kids, i);
                take(SyntaxNodeAccess::repr(kids[i]));
            }
            inner_record_free(inner);
            break;
        }
        case SyntaxForm::Error: delete static_cast<const ErrorRecord*>(next.record); break;
        case SyntaxForm::Warning: {
            auto* warning = const_cast<WarningRecord*>(static_cast<const WarningRecord*>(next.record));
            take(warning->wrapped);
            delete warning;
            break;
        }
        case SyntaxForm::Leaf: GLV_ASSERT(false, "a leaf has no record"); break;
        }
        if (pending.empty()) return;
        next = pending.back();
        pending.pop_back();
    }
}

} // namespace detail

using detail::ErrorRecord;
using detail::InnerRecord;
using detail::SyntaxNodeAccess;
using detail::SyntaxRepr;
using detail::WarningRecord;

namespace {

[[noreturn]] void sub_range_fault(bool end_beyond) {
    glyve_fault(end_beyond ? "sub-range end beyond the node's length" : "a valid sub-range");
}

// The end is tested first, so for a node of length 5 the range 2..7 is reported as too long and
// 3..3 as invalid, while 0..5 passes. Empty ranges are refused.
SubRange checked_sub_range(uint64_t start, uint64_t end, uint64_t len) {
    if (end > len) sub_range_fault(true);
    if (start >= end) sub_range_fault(false);
    return SubRange::saturating(start, end);
}

// Makes every warning level unique down to the wrapped representation.
SyntaxRepr& unique_through_warnings(SyntaxRepr& repr) {
    // The walk has to begin at the outermost level: a wrapped record is not held by this node
    // alone while the warning around it is shared.
    SyntaxRepr* r = &repr;
    while (r->form() == SyntaxForm::Warning) r = &r->make_unique_record<WarningRecord>().wrapped;
    return *r;
}

} // namespace

bool SyntaxNode::erroneous() const noexcept {
    const SyntaxRepr& r = unwrapped();
    switch (r.form()) {
    case SyntaxForm::Inner: return detail::inner_of(r).erroneous;
    case SyntaxForm::Error: return true;
    default: return false;
    }
}

// Asks the bare representation first, without unwrapping, because a warning around this very node
// counts as well as one below it.
bool SyntaxNode::has_warnings() const noexcept {
    if (repr_.form() == SyntaxForm::Warning) return true;
    return repr_.form() == SyntaxForm::Inner && detail::inner_of(repr_).has_warnings;
}

// Leaves and errors store no upper bound and give 0.
uint64_t SyntaxNode::upper() const noexcept {
    const SyntaxRepr& r = unwrapped();
    return r.form() == SyntaxForm::Inner ? detail::inner_of(r).upper : 0;
}

// With stacked warnings this is the message of the outermost one, the last added.
std::string_view SyntaxNode::message() const noexcept {
    switch (repr_.form()) {
    case SyntaxForm::Warning: return detail::warning_of(repr_).message.view();
    case SyntaxForm::Error: return detail::error_of(repr_).message.view();
    default: return {};
    }
}

std::span<const SyntaxHint> SyntaxNode::hints() const noexcept {
    switch (repr_.form()) {
    case SyntaxForm::Warning: return detail::warning_of(repr_).hints.as_span();
    case SyntaxForm::Error: return detail::error_of(repr_).hints.as_span();
    default: return {};
    }
}

Str SyntaxNode::full_text() const {
    const SyntaxRepr& top = unwrapped();
    if (top.form() != SyntaxForm::Inner) return Str(text());
    Str out;
    std::vector<const SyntaxNode*> stack;
    const std::span<const SyntaxNode> kids = detail::inner_of(top).children();
    // Pushed in reverse so that the first child is popped first and the text comes out in document
    // order.
    for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
    while (!stack.empty()) {
        const SyntaxNode* node = stack.back();
        stack.pop_back();
        const std::span<const SyntaxNode> children = node->children();
        // `inner_form` looks through warnings, so an inner node with a warning on it is descended
        // into like any other.
        if (node->inner_form() == SyntaxForm::Inner) {
            for (std::size_t i = children.size(); i-- > 0;) stack.push_back(&children[i]);
        } else {
            out.append(node->text());
        }
    }
    return out;
}

void SyntaxNode::convert_to_kind(SyntaxKind kind) {
    // A warning takes over the kind of what it wraps, so this also catches an error that lies
    // under warnings.
    if (repr_.kind() == SyntaxKind::Error) glyve_fault("cannot convert an error to a different kind");
    repr_.set_kind(kind);
    SyntaxRepr* r = &repr_;
    // Each warning level stores the kind too, and they must all agree with the node inside.
    while (r->form() == SyntaxForm::Warning) {
        r = &r->make_unique_record<WarningRecord>().wrapped;
        r->set_kind(kind);
    }
}

void SyntaxNode::convert_to_error(Str message) {
    // An existing error keeps its first message. Any other node is replaced as a whole: its
    // children are flattened to text, and warnings or hints it carried are gone.
    if (repr_.kind() == SyntaxKind::Error) return;
    *this = syntax_node_error(std::move(message), full_text());
}

void SyntaxNode::convert_to_warning(Str message) {
    auto* record = new WarningRecord();
    record->wrapped = std::move(repr_);
    record->message = std::move(message);
    // Read from the new record, because `repr_` has been moved from.
    const SyntaxKind kind = record->wrapped.kind();
    repr_ = SyntaxRepr(SyntaxForm::Warning, kind, record);
}

void SyntaxNode::convert_to_warning(Str message, uint64_t start, uint64_t end) {
    // Wrapping leaves the length as it was, so the range can be checked before the node is
    // changed.
    const SubRange sub = checked_sub_range(start, end, len());
    convert_to_warning(std::move(message));
    repr_.make_unique_record<WarningRecord>().sub_range = sub;
}

// The hint goes to the outermost level: on an error wrapped in a warning it joins the warning's
// hints, not the error's.
void SyntaxNode::add_hint(Str text) {
    switch (repr_.form()) {
    case SyntaxForm::Error: repr_.make_unique_record<ErrorRecord>().hints.push_back(SyntaxHint{std::move(text), {}}); return;
    case SyntaxForm::Warning:
        repr_.make_unique_record<WarningRecord>().hints.push_back(SyntaxHint{std::move(text), {}});
        return;
    default: glyve_fault("expected an error or warning");
    }
}

void SyntaxNode::add_hint(Str text, uint64_t start, uint64_t end) {
    // Tested before the range, so that a call on a plain node is reported as such even when its
    // range is bad too.
    if (repr_.form() != SyntaxForm::Error && repr_.form() != SyntaxForm::Warning) {
        glyve_fault("expected an error or warning");
    }
    const SubRange sub = checked_sub_range(start, end, len());
    SyntaxHint hint{std::move(text), sub};
    if (repr_.form() == SyntaxForm::Error) {
        repr_.make_unique_record<ErrorRecord>().hints.push_back(std::move(hint));
    } else {
        repr_.make_unique_record<WarningRecord>().hints.push_back(std::move(hint));
    }
}

SyntaxNode syntax_node_leaf(SyntaxKind kind, Str text) {
    GLV_ASSERT(kind != SyntaxKind::Error, "error nodes are made by syntax_node_error");
    return SyntaxNode(SyntaxRepr(kind, std::move(text)));
}

SyntaxNode syntax_node_inner(SyntaxKind kind, CowVec<SyntaxNode> children) {
    InnerRecord* record = detail::inner_record_new(nullptr, children.size());
    // These slots are raw memory, so the children must be constructed in them and not assigned.
    SyntaxNode* slots = record->children_mut().data();
    // Children may be moved out only if no one else holds the vector; otherwise they are copied,
    // which shares their records.
    if (children.is_unique()) {
        std::uninitialized_move(children.make_mut().begin(), children.make_mut().end(), slots);
    } else {
        std::uninitialized_copy(children.begin(), children.end(), slots);
    }
    detail::inner_record_summarize(*record);
    return SyntaxNode(SyntaxRepr(SyntaxForm::Inner, kind, record));
}

SyntaxNode syntax_node_error(Str message, Str text) {
    auto* record = new ErrorRecord();
    record->text = std::move(text);
    record->message = std::move(message);
    return SyntaxNode(SyntaxRepr(SyntaxForm::Error, SyntaxKind::Error, record));
}

// Numbering walks the tree with an explicit stack of inner nodes, each with
// its running lower bound and stride.
Result<void, Unnumberable> syntax_numberize(SyntaxNode& root, FileId file, uint64_t lo, uint64_t hi) {
    // `lo` is where the numbers of the next child begin and `next` is that child's index. A frame
    // stays on the stack until its children are used up.
    struct Frame {
        InnerRecord* record;
        uint64_t lo;
        uint64_t stride;
        std::size_t next;
    };
    std::vector<Frame> stack;
    // Splits [from, to) into strides, one per descendant, and leaves half the space free if it
    // can. For a node with two leaves, d = 3 and the range 0..60 gives a stride of 10: the node
    // gets 5, the leaves 15 and 25, and 30..60 stays unused.
    auto enter = [&](InnerRecord& record, Span& slot, uint64_t from, uint64_t to) {
        const uint64_t d = record.descendants;
        const uint64_t space = to > from ? to - from : 0;
        uint64_t stride;
        if (space >= 2 * d) {
            stride = space / (2 * d);
        } else if (space >= d) {
            // The tight case gives up the reserve: 5 numbers for 3 descendants make a stride of 1
            // and the numbers 0, 1 and 2. With 2 numbers for 3 descendants the call fails.
            stride = space / d;
        } else {
            return false;
        }
        slot = span_from_number(file, (2 * from + stride) / 2);
        // The bound is the end of the whole range, including the part left unused.
        record.upper = to;
        stack.push_back(Frame{&record, from + stride, stride, 0});
        return true;
    };

    SyntaxRepr& top = unique_through_warnings(SyntaxNodeAccess::repr(root));
    if (top.form() != SyntaxForm::Inner) {
        // A lone leaf or error needs one number: 4..5 yields 4, an empty range fails.
        if (lo >= hi) return err(Unnumberable{});
        SyntaxNodeAccess::span_slot(root) = span_from_number(file, (lo + hi) / 2);
        return {};
    }
    if (!enter(top.make_unique_record<InnerRecord>(), SyntaxNodeAccess::span_slot(root), lo, hi)) {
        return err(Unnumberable{});
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::span<SyntaxNode> kids = frame.record->children_mut();
        if (frame.next == kids.size()) {
            stack.pop_back();
            continue;
        }
        SyntaxNode& child = kids[frame.next++];
        // These units must match how descendants were counted when the parent was built, with
        // leaves and errors as one each.
        const uint64_t units = child.inner_form() == SyntaxForm::Inner ? child.descendants() : 1;
        const uint64_t from = frame.lo;
        // The child receives at least as many numbers as it has descendants, because the stride is
        // at least 1. So once the root fits, the inner nodes below it fit too.
        const uint64_t to = from + frame.stride * units;
        if (from >= to) return err(Unnumberable{});
        frame.lo = to; // `frame` may dangle once a child frame is pushed
        SyntaxRepr& r = unique_through_warnings(SyntaxNodeAccess::repr(child));
        if (r.form() == SyntaxForm::Inner) {
            if (!enter(r.make_unique_record<InnerRecord>(), SyntaxNodeAccess::span_slot(child), from, to)) {
                return err(Unnumberable{});
            }
        } else {
            SyntaxNodeAccess::span_slot(child) = span_from_number(file, (from + to) / 2);
        }
    }
    return {};
}

namespace {

void clear_hint_ranges(CowVec<SyntaxHint>& hints) {
    // Leaves early so that an empty list is never asked for a mutable copy.
    if (hints.empty()) return;
    for (SyntaxHint& hint : hints.make_mut()) hint.sub_range.reset();
}

} // namespace

// Gives the whole tree one span and drops the sub-ranges, which are counted from the start of a
// single node's text.
void syntax_synthesize_span(SyntaxNode& root, Span span) {
    std::vector<SyntaxNode*> stack{&root};
    while (!stack.empty()) {
        SyntaxNode* node = stack.back();
        stack.pop_back();
        SyntaxRepr* r = &SyntaxNodeAccess::repr(*node);
        while (r->form() == SyntaxForm::Warning) {
            WarningRecord& w = r->make_unique_record<WarningRecord>();
            w.sub_range.reset();
            clear_hint_ranges(w.hints);
            r = &w.wrapped;
        }
        if (r->form() == SyntaxForm::Inner) {
            InnerRecord& inner = r->make_unique_record<InnerRecord>();
            // With one number shared by the whole subtree, that number is also its upper bound.
            inner.upper = span.number();
            // The pointers are taken after the record became unique; taken earlier, they could
            // lead into a record that another tree shares.
            for (SyntaxNode& child : inner.children_mut()) stack.push_back(&child);
        } else if (r->form() == SyntaxForm::Error) {
            clear_hint_ranges(r->make_unique_record<ErrorRecord>().hints);
        }
        SyntaxNodeAccess::span_slot(*node) = span;
    }
}

namespace {

// The first pair must start at 0 so that each position has a pair at or before it. The binary
// searches below also need the pairs sorted by `from`, which is the caller's duty.
void check_map(std::span<const SpanMapping> map) {
    if (map.empty() || map.front().from != 0) glyve_fault("span map must start at 0");
}

// From the last pair with from <= x.
uint64_t map_start(std::span<const SpanMapping> map, uint64_t x) {
    // With the pairs 0→100 and 10→200, position 10 as a start maps to 200, the beginning of the
    // second piece.
    auto it = std::upper_bound(map.begin(), map.end(), x, [](uint64_t v, const SpanMapping& m) { return v < m.from; });
    const SpanMapping& m = *(it - 1); // the first pair has from = 0
    return x - m.from + m.to;
}

// From the last pair with from < x.
uint64_t map_end(std::span<const SpanMapping> map, uint64_t x) {
    // With the same pairs, position 10 as an end maps to 110: text that stops at a boundary
    // belongs to the piece before it.
    auto it = std::lower_bound(map.begin(), map.end(), x, [](const SpanMapping& m, uint64_t v) { return m.from < v; });
    // Position 0 has no pair below it and maps to where the first one points.
    if (it == map.begin()) return map.front().to;
    const SpanMapping& m = *(it - 1);
    return x - m.from + m.to;
}

// Sub-ranges count from the node's start, so both ends are made absolute, mapped, and made
// relative to the mapped start again. With the pairs 0→100 and 10→200 and a node at 4, the range
// 2..6 stays 2..6, while 2..8 crosses the boundary and becomes 2..98.
void remap_sub_range(std::span<const SpanMapping> map, uint64_t offset, std::optional<SubRange>& sub) {
    if (!sub) return;
    const uint64_t base = map_start(map, offset);
    const uint64_t start_at = map_start(map, offset + sub->start);
    const uint64_t end_at = map_end(map, offset + sub->end);
    // The map may lead backwards, so a position that lands before the node's mapped start is held
    // at 0 instead of wrapping around.
    const uint64_t start = start_at > base ? start_at - base : 0;
    const uint64_t end = end_at > base ? end_at - base : 0;
    if (start >= end) glyve_fault("remapped sub-range is empty");
    sub = SubRange::saturating(start, end);
}

void remap_hints(std::span<const SpanMapping> map, uint64_t offset, CowVec<SyntaxHint>& hints) {
    if (hints.empty()) return;
    for (SyntaxHint& hint : hints.make_mut()) remap_sub_range(map, offset, hint.sub_range);
}

} // namespace

Span span_from_mapped_range(FileId file, std::span<const SpanMapping> map, uint64_t offset, uint64_t length) {
    check_map(map);
    const uint64_t end = offset + length;
    uint64_t from;
    uint64_t to;
    if (end == 0) {
        from = to = map.front().to;
    } else if (length == 0) {
        // Empty text becomes a single point, taken from the end side: at a boundary it stays with
        // the piece before.
        from = to = map_end(map, end);
    } else {
        // Start and end may fall into different pieces, in which case the span also covers what
        // lies between them in the file.
        from = map_start(map, offset);
        to = map_end(map, end);
    }
    return span_from_range(file, from, to);
}

void syntax_synthesize_span_b(SyntaxNode& root, FileId file, std::span<const SpanMapping> map, uint64_t offset) {
    check_map(map);
    struct Item {
        SyntaxNode* node;
        uint64_t offset;
    };
    std::vector<Item> stack{{&root, offset}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const uint64_t len = item.node->len();
        SyntaxRepr* r = &SyntaxNodeAccess::repr(*item.node);
        while (r->form() == SyntaxForm::Warning) {
            WarningRecord& w = r->make_unique_record<WarningRecord>();
            // A warning covers the same text as the node it wraps, so every level uses the node's
            // own offset.
            remap_sub_range(map, item.offset, w.sub_range);
            remap_hints(map, item.offset, w.hints);
            r = &w.wrapped;
        }
        if (r->form() == SyntaxForm::Inner) {
            InnerRecord& inner = r->make_unique_record<InnerRecord>();
            inner.upper = span_from_mapped_range(file, map, item.offset, inner.len).number();
            // Children follow one another without gaps: at offset 10, children of length 3 and 4
            // start at 10 and 13.
            uint64_t running = item.offset;
            for (SyntaxNode& child : inner.children_mut()) {
                stack.push_back({&child, running});
                running += child.len();
            }
        } else if (r->form() == SyntaxForm::Error) {
            remap_hints(map, item.offset, r->make_unique_record<ErrorRecord>().hints);
        }
        SyntaxNodeAccess::span_slot(*item.node) = span_from_mapped_range(file, map, item.offset, len);
    }
}

namespace {

// A hint with a sub-range needs the node's span for the range to refer to; one without gets a
// detached span.
std::vector<SyntaxDiagnosticHint> convert_hints(std::span<const SyntaxHint> hints, Span span) {
    std::vector<SyntaxDiagnosticHint> out;
    out.reserve(hints.size());
    for (const SyntaxHint& hint : hints) {
        if (hint.sub_range) {
            out.push_back({span, hint.sub_range, hint.text});
        } else {
            out.push_back({Span::detached(), std::nullopt, hint.text});
        }
    }
    return out;
}

} // namespace

// Appends to both lists without clearing them. Nodes are visited in document order, parents before
// children, and stacked warnings are reported from the outermost inward.
void syntax_node_errors(const SyntaxNode& root, std::vector<SyntaxDiagnostic>& errors,
                        std::vector<SyntaxDiagnostic>& warnings) {
    std::vector<const SyntaxNode*> stack{&root};
    while (!stack.empty()) {
        const SyntaxNode* node = stack.back();
        stack.pop_back();
        const Span span = node->span();
        const SyntaxRepr* r = &SyntaxNodeAccess::repr(*node);
        while (r->form() == SyntaxForm::Warning) {
            const WarningRecord& w = detail::warning_of(*r);
            // The levels share the node's single span and differ in their sub-range, message and
            // hints.
            warnings.push_back({span, w.sub_range, convert_hints(w.hints.as_span(), span), w.message, Severity::Warning});
            r = &w.wrapped;
        }
        if (r->form() == SyntaxForm::Inner) {
            const InnerRecord& inner = detail::inner_of(*r);
            // The flags were gathered when the node was built, so a subtree without errors or
            // warnings is skipped without a look at its children.
            if (inner.erroneous || inner.has_warnings) {
                const std::span<const SyntaxNode> kids = inner.children();
                for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
            }
        } else if (r->form() == SyntaxForm::Error) {
            const ErrorRecord& e = detail::error_of(*r);
            errors.push_back({span, std::nullopt, convert_hints(e.hints.as_span(), span), e.message, Severity::Error});
        }
    }
}

} // namespace glyve
