#pragma once
// `Source`: one parsed Glyve file, its id, its text with the line table and
// its numbered syntax tree.
//
// A source is a handle to one shared, immutable record, so copies are cheap
// and every copy sees the same tree; the host hands sources out by `FileId`
// and diagnostics resolve numbered spans through them. Making a source never
// fails: syntax problems are error nodes inside the tree.
//
// The tree is numbered for the source's file over 2..2^47, so every node's
// span is a distinct number of that file, increasing in tree order, and a
// span is found again by descending the tree (`source_find`). The search
// compares numbers only: callers check that a span belongs to this file
// before they ask. The detached span (number 1) finds nothing.
//
// The hash, computed on first use and cached, covers the file id and the
// text; the tree follows from the text.

#include <optional>
#include <string_view>

#include "glyve-syntax/src/linked_node.hpp"
#include "glyve-syntax/src/lines.hpp"
#include "glyve-syntax/src/node.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Source {
public:
    const SyntaxNode& root() const noexcept { return record_->root; }
    const Lines& lines() const noexcept { return *record_->lines; }
    // The shared line table, which may outlive the source.
    const Rc<Lines>& shared_lines() const noexcept { return record_->lines; }
    FileId id() const noexcept { return record_->id; }
    std::string_view text() const noexcept { return record_->lines->text(); }
    Hash128 hash() const;

    // Whether both handles share one record.
    bool same_record(const Source& other) const noexcept { return record_ == other.record_; }

private:
    struct Record : Counted {
        Record(SyntaxNode root, Rc<Lines> lines, FileId id) noexcept
            : root(std::move(root)), lines(std::move(lines)), id(id) {}
        SyntaxNode root;
        Rc<Lines> lines;
        FileId id;
        HashSlot128 hash;
    };

    explicit Source(Rc<Record> record) noexcept : record_(std::move(record)) {}
    friend Source source_from_tree(FileId id, Str text, SyntaxNode root);

    Rc<Record> record_;
};

// Parses `text` as markup and makes the source.
Source source_new(FileId id, Str text);
inline Source source_new(FileId id, std::string_view text) { return source_new(id, Str(text)); }
// Makes a source of a tree parsed from `text` elsewhere: numbers the root
// for `id` and builds the line table.
Source source_from_tree(FileId id, Str text, SyntaxNode root);

inline FileId source_id(const Source& source) noexcept { return source.id(); }
inline std::string_view source_text(const Source& source) noexcept { return source.text(); }
inline const SyntaxNode& source_root(const Source& source) noexcept { return source.root(); }
inline const Lines& source_lines(const Source& source) noexcept { return source.lines(); }

// The node with the span's number. The cursor borrows the source's tree, so
// the source must outlive it.
std::optional<LinkedNode> source_find(const Source& source, Span span);

// The byte range of the node with the span's number, or of `sub_range`
// inside it; none when no node has the number. A sub-range reaching past the
// node's end is a program fault.
std::optional<ByteRange> source_span_range(const Source& source, Span span, std::optional<SubRange> sub_range);

} // namespace glyve
