/*
 * Builds a source and answers questions about it. Text is parsed into a tree, the tree is numbered
 * for its file, and tree and line table go into one shared record; lookups then descend that tree
 * by span number.
 */
#include "glyve-syntax/src/source.hpp"

#include "glyve-syntax/src/parser.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Numbers handed to a source's tree: far more than any tree needs.
constexpr uint64_t kNumberLo = 2;
// Bit 47 of a span marks the position and range forms, so node numbers must stay below this value.
constexpr uint64_t kNumberHi = uint64_t{1} << 47;

} // namespace

Source source_from_tree(FileId id, Str text, SyntaxNode root) {
    if (syntax_numberize(root, id, kNumberLo, kNumberHi).is_err())
        glyve_fault("source tree cannot be numbered");
    Rc<Lines> lines = lines_new(std::move(text));
    return Source(make_counted<Source::Record>(std::move(root), std::move(lines), id));
}

Source source_new(FileId id, Str text) {
    // Parse first: the view reads `text`, which the next line moves away.
    SyntaxNode root = parse(text.view());
    return source_from_tree(id, std::move(text), std::move(root));
}

Hash128 Source::hash() const {
    return record_->hash.get_or_compute([&] {
        Sip13Hasher128 h;
        h.write_u16(record_->id.raw());
        h.write_str(text());
        return h.finish128();
    });
}

std::optional<LinkedNode> source_find(const Source& source, Span span) {
    return linked_node_find_span(LinkedNode(source.root()), span);
}

std::optional<ByteRange> source_span_range(const Source& source, Span span, std::optional<SubRange> sub_range) {
    const std::optional<LinkedNode> node = source_find(source, span);
    if (!node) return std::nullopt;
    const uint64_t offset = node->offset();
    if (!sub_range) return ByteRange{offset, node->end()};
    if (sub_range->end > node->len()) glyve_fault("sub-range end beyond the node's length");
    // For a node at byte 3, sub-range 1..3 gives 4..6.
    return ByteRange{offset + sub_range->start, offset + sub_range->end};
}

} // namespace glyve
