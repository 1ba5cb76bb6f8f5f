/*
 * Helpers that run Markdown through the export and read the generated Glyve markup back through
 * the parser. The parsing helpers put default_preamble() and one line feed before the body, so it
 * is parsed in the place it has in an export. They then walk the syntax tree recursively, to find
 * an error, to count nodes or to gather the visible text.
 */
#include "pdf/pdf_test_support.h"

#include "glyve-syntax/src/parser.hpp"
#include "lib/markdown.h"
#include "pdf/blocks.h"
#include "pdf/escape.h"
#include "pdf/preamble.h"

namespace velmo::pdf_testing {
namespace {

using glyve::SyntaxKind;
using glyve::SyntaxNode;

// Depth first, so the first error in document order wins. Children that are not erroneous are
// skipped whole, which spares a walk through the sound parts of the tree.
std::string find_error(const SyntaxNode& node) {
  if (node.is_error()) return std::string(node.message()) + " at: " + std::string(node.full_text().view());
  for (const SyntaxNode& child : node.children()) {
    if (!child.erroneous()) continue;
    std::string found = find_error(child);
    if (!found.empty()) return found;
  }
  return {};
}

// `start` is the offset of `node` in the source and `from` the offset where the body begins. A
// child that ends at or before `from` belongs to the preamble and is passed over, but its length
// still advances the offset. `parent` is the kind of `node`, needed because a space is text only
// directly in markup and mere syntax elsewhere.
void collect_texts(const SyntaxNode& node, SyntaxKind parent, std::uint64_t start, std::uint64_t from,
                   std::string& out) {
  std::uint64_t offset = start;
  for (const SyntaxNode& child : node.children()) {
    std::uint64_t end = offset + child.len();
    if (end > from) {
      switch (child.kind()) {
        case SyntaxKind::Text:
        case SyntaxKind::SmartQuote:
        case SyntaxKind::Shorthand:
          out += child.text();
          break;
        case SyntaxKind::Escape:
          out += child.text().substr(1);
          break;
        case SyntaxKind::Space:
          // A line end inside a text came out as a space.
          if (parent == SyntaxKind::Markup) {
            out += child.text().find_first_of("\n\r") == std::string_view::npos ? child.text() : " ";
          }
          break;
        case SyntaxKind::Parbreak:
          out += "\n";
          break;
        // Raw text is left out of the result on purpose of this case; without it the default
        // branch would descend into the node.
        case SyntaxKind::Raw:
          break;
        default:
          collect_texts(child, child.kind(), offset, from, out);
      }
    }
    offset = end;
  }
}

// Counts the node itself as well as its descendants, so nested nodes of one kind each add one.
std::size_t count_kind(const SyntaxNode& node, SyntaxKind kind) {
  std::size_t n = node.kind() == kind ? 1 : 0;
  for (const SyntaxNode& child : node.children()) n += count_kind(child, kind);
  return n;
}

}  // namespace

std::size_t count_nodes(std::string_view body, SyntaxKind kind) {
  // The preamble holds no list items, headings or raw blocks of its own.
  return count_kind(glyve::parse(default_preamble() + "\n" + std::string(body)), kind);
}

std::string default_preamble() {
  const std::string header[] = {"", "", "{title}"};
  const std::string footer[] = {"", "{page} / {pages}", ""};
  // The title goes in twice in different forms: as a string literal for the document title, and
  // unescaped to header_footer_markup, which escapes it as markup itself.
  return fill_preamble(escape_glyve_text("Report"), "a4", "22", header_footer_markup(header, "Report", ""),
                       header_footer_markup(footer, "Report", ""));
}

std::string convert_markdown(ExportContext& ctx, std::string_view markdown) {
  // `tree` has to stay alive until the conversion returns, because convert_block_nodes works on
  // the nodes it holds.
  MarkdownTree tree = parse_markdown(markdown, EXPORT_MARKDOWN_FEATURES);
  return convert_block_nodes(ctx, tree.get());
}

std::string convert_markdown(std::string_view markdown) {
  // A fresh context for each call, so nothing carries over from one conversion to the next.
  ExportContext ctx;
  return convert_markdown(ctx, markdown);
}

std::string first_parse_error(std::string_view body) {
  SyntaxNode root = glyve::parse(default_preamble() + "\n" + std::string(body));
  return root.erroneous() ? find_error(root) : std::string();
}

std::string body_texts(std::string_view body) {
  std::string preamble = default_preamble() + "\n";
  SyntaxNode root = glyve::parse(preamble + std::string(body));
  std::string out;
  // The size includes the added line feed, so collection starts with the first character of the
  // body.
  collect_texts(root, root.kind(), 0, preamble.size(), out);
  return out;
}

}  // namespace velmo::pdf_testing
