#pragma once
// Syntax highlighting of Glyve source: which tag a node of the parsed tree
// carries, and the colour-theme scope each tag stands for. The caller walks
// the tree (usually its leaves) with linked cursors and asks for each; how
// tags of nested nodes combine into colours is the caller's business.
//
// Most tags follow from the node's kind and its parent's kind. Identifiers
// and the hash before embedded code look further: an identifier directly
// followed by an argument list or content block is a function, one in the
// interpolated chain after a hash is interpolated, and a hash takes the tag
// of the code it introduces.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-syntax/src/linked_node.hpp"

namespace glyve {

enum class HighlightTag : uint8_t {
    Comment,
    Punctuation,
    Escape,
    Strong,
    Emph,
    Link,
    Raw,
    Label,
    Ref,
    Heading,
    ListMarker,
    ListTerm,
    MathDelimiter,
    MathOperator,
    MathPunctuation,
    Keyword,
    Operator,
    Number,
    String,
    Function,
    Interpolated,
    Error,
};
inline constexpr std::size_t kHighlightTagCount = 22;

// The theme scope, "comment.glyve" and so on.
std::string_view highlight_tag_scope(HighlightTag tag) noexcept;

std::optional<HighlightTag> highlight(const LinkedNode& node);
// The rule for `Ident`, `MathIdent` and `MathFieldAccess` nodes.
std::optional<HighlightTag> highlight_ident(const LinkedNode& node);
// The rule for `Hash` nodes.
std::optional<HighlightTag> highlight_hash(const LinkedNode& node);

} // namespace glyve
