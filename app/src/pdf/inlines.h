// Markdown inlines to Glyve markup: text, breaks, code spans, emphasis,
// links, footnote references, images and formulas. The walk keeps its own
// stack, so nesting depth costs no C++ frames.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/export_context.h"

struct cmark_node;

namespace velmo {

// Where the inlines stand: a heading must stay on one line, so its hard
// line breaks are Glyve's break without a line end.
enum class InlinePlace : std::uint8_t { Block, Heading };

// The markup of the children of `node`, in order.
std::string convert_inline_nodes(ExportContext& ctx, cmark_node* node, InlinePlace place = InlinePlace::Block);
void append_inline_nodes(ExportContext& ctx, cmark_node* node, std::string& out,
                         InlinePlace place = InlinePlace::Block);

}  // namespace velmo
