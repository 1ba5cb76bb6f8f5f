#pragma once
// `SyntaxNode`: a node of the lossless syntax tree.
//
// Every byte of a source belongs to exactly one leaf, error or warning node,
// and the texts of those nodes in tree order give the source back. A node is
// a representation (form, kind, payload) plus a `Span`, 32 bytes in all:
//
//   leaf     any kind but Error   the text, a `Str` held in the node
//   inner    the construct's kind a shared inner record: children, length,
//                                 descendant count, numbering bound, flags
//   error    always Error         a shared error record: text, message, hints
//   warning  the wrapped kind     a shared warning record around another
//                                 representation: message, hints, sub-range
//
// Records are counted atomically and shared between trees; every change goes
// through copy-on-write, so a tree seen by one thread never changes under it,
// and a shared subtree is never copied unless it changes. Leaves own their
// text; nothing points into the source. Every query on a warning node answers
// for the node it wraps, except `span` and `kind`, which the warning holds.
//
// Trees may be far deeper than the parser's nesting limit (left-nested
// operator chains, `else if` chains), so nothing here recurses on the
// machine stack: dropping a tree, numbering it, synthesizing spans,
// collecting diagnostics and taking its full text all keep their own
// work lists.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-syntax/src/kind.hpp"
#include "glyve-syntax/src/severity.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

enum class SyntaxForm : uint8_t { Leaf, Inner, Error, Warning };

struct SyntaxHint {
    Str text;
    std::optional<SubRange> sub_range;
};

// The failure of numbering: an interval too small for a subtree.
struct Unnumberable {
    friend bool operator==(Unnumberable, Unnumberable) = default;
};
inline constexpr std::string_view kUnnumberableDebug = "Unnumberable";

class SyntaxNode;
struct ArenaChunk;

namespace detail {

struct SyntaxNodeAccess;

// Frees a record whose count reached zero, with everything only it held,
// without recursion.
void syntax_record_free(SyntaxForm form, const Counted* record) noexcept;

// A node without its span: form, kind and payload. The payload is the leaf
// text or a counted record, depending on the form.
class SyntaxRepr {
public:
    SyntaxRepr() noexcept : leaf_(), form_(SyntaxForm::Leaf), kind_(SyntaxKind::End) {}
    SyntaxRepr(SyntaxKind kind, Str text) noexcept : leaf_(std::move(text)), form_(SyntaxForm::Leaf), kind_(kind) {}
    // Adopts the record's first reference.
    SyntaxRepr(SyntaxForm form, SyntaxKind kind, const Counted* record) noexcept
        : record_(record), form_(form), kind_(kind) {}

    SyntaxRepr(const SyntaxRepr& other) noexcept : form_(other.form_), kind_(other.kind_) {
        if (form_ == SyntaxForm::Leaf) {
            new (&leaf_) Str(other.leaf_);
        } else {
            record_ = other.record_;
            record_->retain();
        }
    }
    SyntaxRepr(SyntaxRepr&& other) noexcept : form_(other.form_), kind_(other.kind_) {
        if (form_ == SyntaxForm::Leaf) {
            new (&leaf_) Str(std::move(other.leaf_));
        } else {
            record_ = other.record_;
            other.reset_to_empty_leaf();
        }
    }
    SyntaxRepr& operator=(const SyntaxRepr& other) noexcept {
        if (this != &other) {
            SyntaxRepr copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    SyntaxRepr& operator=(SyntaxRepr&& other) noexcept {
        if (this != &other) {
            // `other` may live inside the record this one drops.
            SyntaxRepr moved(std::move(other));
            destroy();
            new (this) SyntaxRepr(std::move(moved));
        }
        return *this;
    }
    ~SyntaxRepr() { destroy(); }

    SyntaxForm form() const noexcept { return form_; }
    SyntaxKind kind() const noexcept { return kind_; }
    void set_kind(SyntaxKind kind) noexcept { kind_ = kind; }
    const Str& leaf() const noexcept { return leaf_; }
    const Counted* record() const noexcept { return record_; }

    // Replaces the record by a clone when it is shared; answers the record.
    template <class R>
    R& make_unique_record() {
        auto* current = static_cast<const R*>(record_);
        if (current->is_unique()) return const_cast<R&>(*current);
        R* fresh = record_clone(*current);
        const Counted* old = record_;
        record_ = fresh;
        if (old->release()) syntax_record_free(form_, old);
        return *fresh;
    }

    // Gives up the record without dropping it and becomes an empty leaf.
    const Counted* steal_record() noexcept {
        if (form_ == SyntaxForm::Leaf) return nullptr;
        const Counted* r = record_;
        reset_to_empty_leaf();
        return r;
    }

private:
    void reset_to_empty_leaf() noexcept {
        new (&leaf_) Str();
        form_ = SyntaxForm::Leaf;
    }
    void destroy() noexcept {
        if (form_ == SyntaxForm::Leaf) {
            leaf_.~Str();
        } else if (record_->release()) {
            syntax_record_free(form_, record_);
        }
    }

    union {
        Str leaf_;
        const Counted* record_;
    };
    SyntaxForm form_;
    SyntaxKind kind_;
};

} // namespace detail

class SyntaxNode {
public:
    // An empty `End` leaf with the detached span.
    SyntaxNode() noexcept = default;

    SyntaxKind kind() const noexcept { return repr_.kind(); }
    Span span() const noexcept { return span_; }
    void set_span(Span span) noexcept { span_ = span; }
    // The form of the outermost level (a warning reports `Warning`).
    SyntaxForm form() const noexcept { return repr_.form(); }
    bool is_warning() const noexcept { return repr_.form() == SyntaxForm::Warning; }
    bool is_error() const noexcept { return repr_.kind() == SyntaxKind::Error; }
    // The form of the wrapped node, looking through warnings.
    SyntaxForm inner_form() const noexcept { return unwrapped().form(); }

    // The byte length of the node's text.
    uint64_t len() const noexcept;
    // The leaf or error text; empty for inner nodes.
    std::string_view text() const noexcept;
    // The texts of all leaves and errors of the subtree, concatenated.
    Str full_text() const;
    std::span<const SyntaxNode> children() const noexcept;
    uint64_t descendants() const noexcept;
    // Whether some node of the subtree is an error node.
    bool erroneous() const noexcept;
    // Whether some node of the subtree is a warning node.
    bool has_warnings() const noexcept;
    // The end of the numbering interval of an inner node; 0 otherwise.
    uint64_t upper() const noexcept;
    // The message of the outermost warning, or of an error; empty otherwise.
    std::string_view message() const noexcept;
    // The hints of the outermost warning, or of an error; empty otherwise.
    std::span<const SyntaxHint> hints() const noexcept;

    // Sets the kind of the node and of every wrapped level. Faults on an
    // error node.
    void convert_to_kind(SyntaxKind kind);
    // Turns the node into an error over its full text with the detached
    // span; an error node keeps its first message.
    void convert_to_error(Str message);
    // Wraps the node into a warning; the node keeps its span.
    void convert_to_warning(Str message);
    void convert_to_warning(Str message, uint64_t start, uint64_t end);
    // Appends a hint to an error node or to the outermost warning.
    void add_hint(Str text);
    void add_hint(Str text, uint64_t start, uint64_t end);

private:
    friend struct detail::SyntaxNodeAccess;
    friend SyntaxNode syntax_node_leaf(SyntaxKind kind, Str text);
    friend SyntaxNode syntax_node_inner(SyntaxKind kind, CowVec<SyntaxNode> children);
    friend SyntaxNode syntax_node_error(Str message, Str text);

    explicit SyntaxNode(detail::SyntaxRepr repr) noexcept : repr_(std::move(repr)) {}
    const detail::SyntaxRepr& unwrapped() const noexcept;

    detail::SyntaxRepr repr_;
    Span span_ = Span::detached();
};

static_assert(sizeof(SyntaxNode) == 32);

namespace detail {

// An inner node's record: the summary of the subtree, followed in the same
// block by the children. Made by `inner_record_new`, so a parse's records
// come from its arena (arena.hpp); freed only by `syntax_record_free`.
struct InnerRecord : Counted {
    uint64_t len = 0;
    uint64_t descendants = 1;
    uint64_t upper = 0;
    ArenaChunk* chunk = nullptr; // null: a heap block of its own
    uint32_t count = 0;
    bool erroneous = false;
    bool has_warnings = false;

    std::span<const SyntaxNode> children() const noexcept {
        return {reinterpret_cast<const SyntaxNode*>(this + 1), count};
    }
    // Only on a record made unique first.
    std::span<SyntaxNode> children_mut() noexcept { return {reinterpret_cast<SyntaxNode*>(this + 1), count}; }
};
static_assert(sizeof(InnerRecord) % alignof(SyntaxNode) == 0);

struct ErrorRecord : Counted {
    CowVec<SyntaxHint> hints;
    Str text;
    Str message;
};

struct WarningRecord : Counted {
    SyntaxRepr wrapped;
    CowVec<SyntaxHint> hints;
    std::optional<SubRange> sub_range;
    Str message;
};

// A heap copy of a shared record, for copy-on-write.
InnerRecord* record_clone(const InnerRecord& record);
inline ErrorRecord* record_clone(const ErrorRecord& record) { return new ErrorRecord(record); }
inline WarningRecord* record_clone(const WarningRecord& record) { return new WarningRecord(record); }

inline const InnerRecord& inner_of(const SyntaxRepr& r) noexcept { return *static_cast<const InnerRecord*>(r.record()); }
inline const ErrorRecord& error_of(const SyntaxRepr& r) noexcept { return *static_cast<const ErrorRecord*>(r.record()); }
inline const WarningRecord& warning_of(const SyntaxRepr& r) noexcept {
    return *static_cast<const WarningRecord*>(r.record());
}

} // namespace detail

inline const detail::SyntaxRepr& SyntaxNode::unwrapped() const noexcept {
    const detail::SyntaxRepr* r = &repr_;
    while (r->form() == SyntaxForm::Warning) r = &detail::warning_of(*r).wrapped;
    return *r;
}

inline uint64_t SyntaxNode::len() const noexcept {
    const detail::SyntaxRepr& r = unwrapped();
    switch (r.form()) {
    case SyntaxForm::Leaf: return r.leaf().size();
    case SyntaxForm::Inner: return detail::inner_of(r).len;
    default: return detail::error_of(r).text.size();
    }
}

inline std::string_view SyntaxNode::text() const noexcept {
    const detail::SyntaxRepr& r = unwrapped();
    switch (r.form()) {
    case SyntaxForm::Leaf: return r.leaf().view();
    case SyntaxForm::Inner: return {};
    default: return detail::error_of(r).text.view();
    }
}

inline std::span<const SyntaxNode> SyntaxNode::children() const noexcept {
    const detail::SyntaxRepr& r = unwrapped();
    if (r.form() != SyntaxForm::Inner) return {};
    return detail::inner_of(r).children();
}

inline uint64_t SyntaxNode::descendants() const noexcept {
    const detail::SyntaxRepr& r = unwrapped();
    return r.form() == SyntaxForm::Inner ? detail::inner_of(r).descendants : 1;
}

SyntaxNode syntax_node_leaf(SyntaxKind kind, Str text);
inline SyntaxNode syntax_node_leaf(SyntaxKind kind, std::string_view text) { return syntax_node_leaf(kind, Str(text)); }
// Computes length, descendants and the error and warning flags.
SyntaxNode syntax_node_inner(SyntaxKind kind, CowVec<SyntaxNode> children);
SyntaxNode syntax_node_error(Str message, Str text);
inline SyntaxNode syntax_node_error(std::string_view message, std::string_view text) {
    return syntax_node_error(Str(message), Str(text));
}

// Gives every node of the tree a numbered span of `file`, all distinct,
// inside lo..hi and increasing in tree order. Sources number their root with
// lo = 2 and hi = 2^47. A failure leaves the numbers given so far in place.
Result<void, Unnumberable> syntax_numberize(SyntaxNode& root, FileId file, uint64_t lo, uint64_t hi);

// Gives every node of the tree the one span `span` and drops all sub-ranges:
// for trees parsed from generated text.
void syntax_synthesize_span(SyntaxNode& root, Span span);

// One step of a map from byte positions of a parsed text to the file it lies
// in: position x >= from corresponds to x - from + to.
struct SpanMapping {
    uint64_t from = 0;
    uint64_t to = 0;
};

// Range spans of `file` for a tree parsed from text inside that file (the
// contents of a string literal, whose escapes shift positions). `map` is
// sorted by `from` and starts at 0; `offset` is the root's position in the
// parsed text.
void syntax_synthesize_span_b(SyntaxNode& root, FileId file, std::span<const SpanMapping> map, uint64_t offset);
Span span_from_mapped_range(FileId file, std::span<const SpanMapping> map, uint64_t offset, uint64_t length);

struct SyntaxDiagnosticHint {
    Span span;
    std::optional<SubRange> sub_range;
    Str text;
};

struct SyntaxDiagnostic {
    Span span;
    std::optional<SubRange> sub_range;
    std::vector<SyntaxDiagnosticHint> hints;
    Str message;
    Severity severity = Severity::Error;
};

// Appends the tree's errors and warnings in pre-order. Subtrees whose inner
// node has neither flag set are skipped.
void syntax_node_errors(const SyntaxNode& root, std::vector<SyntaxDiagnostic>& errors,
                        std::vector<SyntaxDiagnostic>& warnings);

} // namespace glyve
