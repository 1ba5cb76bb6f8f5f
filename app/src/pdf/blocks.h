// Markdown blocks to Glyve markup: headings, paragraphs, rules, quotes,
// alerts, lists, tables, code blocks and pre-rendered diagrams, for the
// preamble's styles and its `bq`, `alert` and `fitimg` functions. Every
// block ends with a blank line, so consecutive blocks stay apart.
//
// The walk keeps its own stack (10,000 nested quotes need no deep C++
// frames). Quotes and alerts write straight into the output; a list item's
// body is built apart, since its lines are indented under the marker.
#pragma once

#include <string>

#include "pdf/export_context.h"

struct cmark_node;

namespace velmo {

// The markup of the children of `node` (the document node, usually).
std::string convert_block_nodes(ExportContext& ctx, cmark_node* node);

}  // namespace velmo
