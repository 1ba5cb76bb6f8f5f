/*
 * Walks a cmark tree with an iterator and writes Glyve markup into a stack of strings, the bottom
 * one being the result. Containers write their opening on the enter event and their closing on the
 * exit event; headings, paragraphs and tables are converted whole on entry, and the iterator then
 * jumps past them. An item pushes a string for its body on entry; on exit the string is popped,
 * marked, indented and appended to the level below. The list stack runs in step, giving each item
 * its marker.
 */
#include "pdf/blocks.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <vector>

#include "glyve-utils/src/unicode.hpp"
#include "lib/markdown.h"
#include "pdf/escape.h"
#include "pdf/images.h"
#include "pdf/inlines.h"

namespace velmo {
namespace {

// The view points into the node's own text, so it must not outlive the node; a node without text
// gives an empty view.
std::string_view literal(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text ? std::string_view(text) : std::string_view();
}

// Kinds are matched in lower case; "note" and any unlisted kind share the last line.
std::string_view alert_title(std::string_view kind) {
  if (kind == "tip") return "Tip";
  if (kind == "important") return "Important";
  if (kind == "warning") return "Warning";
  if (kind == "caution") return "Caution";
  return "Note";
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Feeds the fence length: "a ````` b" gives 5, text without backticks gives 0.
std::size_t longest_backtick_run(std::string_view text) {
  std::size_t longest = 0, run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

void append_table(ExportContext& ctx, cmark_node* table, std::string& out) {
  std::size_t columns = std::max<std::size_t>(1, table_columns(table));
  const std::uint8_t* aligns = table_alignments(table);
  std::size_t given = table_columns(table);
  out += "#table(\n  columns: " + std::to_string(columns) + ",\n  align: (";
  for (std::size_t i = 0; i < columns; ++i) {
    if (i > 0) out += ", ";
    // The bound is the table's own count, not `columns`: a table reporting 0 columns is still
    // written with one, which has no alignment entry to read.
    std::uint8_t a = (aligns && i < given) ? aligns[i] : 0;
    out += a == 'c' ? "center" : a == 'r' ? "right" : "left";
  }
  // The comma after the last entry is written for a single column too, giving "(center,)".
  out += ",),\n";
  for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
    bool header = table_row_is_header(row);
    out += header ? "  table.header(" : "  ";
    bool first = true;
    for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
      if (!first) out += ", ";
      first = false;
      out += "[";
      append_inline_nodes(ctx, cell, out);
      out += "]";
    }
    out += header ? "),\n" : ",\n";
  }
  out += ")\n\n";
}

// A list item's text: the body's lines under the marker, continuation lines
// indented by the marker's width. An empty body keeps the bare marker, so
// the item keeps its place and its number.
void append_item(std::string_view marker, std::string_view body, std::string& out) {
  // Marks where this item begins, so the trimming at the end cannot eat into earlier items.
  std::size_t start = out.size();
  std::string indent(marker.size(), ' ');
  bool first = true;
  std::size_t pos = 0;
  do {
    std::size_t lf = body.find('\n', pos);
    std::string_view line = body.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    // A CR goes only when an LF follows it; one at the very end of the body falls to the trimming
    // below.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (first) {
      out += marker;
      out += line;
    } else if (!line.empty()) {
      out += indent;
      out += line;
    }
    out += "\n";
    first = false;
    // Without a further LF, `pos` moves past the end and the loop stops. The test comes after the
    // first pass, so an empty body still writes its marker.
    pos = lf == std::string_view::npos ? body.size() + 1 : lf + 1;
  } while (pos <= body.size());
  while (out.size() > start && is_ascii_space(out.back())) out.pop_back();
  // The trimming also took the marker's space and the last line's LF: an empty second item is now
  // "2.", and one LF ends it.
  out += "\n";
}

// One open list. `counter` is the number the next item gets; bullet lists leave it unused.
struct ListFrame {
  bool ordered;
  long counter;
};

std::string code_block_markup(std::string_view info, std::string_view text) {
  std::string_view language = first_word(info);
  while (text.ends_with('\n')) text.remove_suffix(1);
  std::string out;
  if (!language.empty() && !glyve::is_ident(language)) {
    // Glyve takes only an identifier as a fence's language tag: "c++" would
    // become "c" with a first line "++", and a backtick in the word would
    // close the block early. Such a word goes in as a string.
    out += "#raw(block: true, lang: ";
    append_glyve_text(out, language);
    out += ", ";
    append_glyve_text(out, text);
    out += ")\n\n";
    return out;
  }
  // The fence must be longer than any backtick run in the text, or that run would close the block:
  // a run of 5 gives a fence of 6, and runs up to 2 give the minimum of 3.
  std::string fence(std::max<std::size_t>(3, longest_backtick_run(text) + 1), '`');
  out += fence;
  out += language;
  out += "\n";
  out += text;
  out += "\n";
  out += fence;
  out += "\n\n";
  return out;
}

}  // namespace

std::string convert_block_nodes(ExportContext& ctx, cmark_node* node) {
  // The text being built: the whole output, then one more per open list
  // item (its body), which goes into the level below when the item ends.
  std::vector<std::string> outs(1);
  std::vector<ListFrame> lists;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(iter);
    // The starting node yields enter and exit events as well; skipping both leaves just its
    // children in the output.
    if (n == node) continue;
    // Bound afresh for each event, because opening an item may move the strings in `outs` and
    // closing one destroys the string referred to. After either, use `outs.back()` again.
    std::string& out = outs.back();
    cmark_node_type type = cmark_node_get_type(n);
    if (ev == CMARK_EVENT_EXIT) {
      if (type == CMARK_NODE_BLOCK_QUOTE || is_alert_node(n)) {
        out += "]\n\n";
      } else if (type == CMARK_NODE_LIST) {
        lists.pop_back();
        out += "\n";
      } else if (type == CMARK_NODE_ITEM) {
        // The body is moved out before the pop, after which `outs.back()` is the enclosing item's
        // body or the whole output.
        std::string body = std::move(outs.back());
        outs.pop_back();
        while (body.ends_with('\n')) body.pop_back();
        if (gfm_node_kind(n) == GfmNodeKind::TaskItem) {
          body = (task_item_checked(n) ? "\u2611 " : "\u2610 ") + body;
        }
        ListFrame& list = lists.back();
        std::string marker = "- ";
        // Items are numbered by counting from the list's start.
        if (list.ordered) marker = std::to_string(list.counter++) + ". ";
        // The marker's width sets the indent: "9. " indents later lines by 3, "10. " by 4. Nested
        // lists add up, since an inner item is already indented inside the outer body.
        append_item(marker, body, outs.back());
      }
      continue;
    }
    switch (type) {
      case CMARK_NODE_PARAGRAPH:
        append_inline_nodes(ctx, n, out);
        out += "\n\n";
        // The inline children are already written. Resetting to this node's exit makes the next
        // call return the event after it, so neither the children nor this exit reach the loop.
        cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
        continue;
      case CMARK_NODE_HEADING:
        out.append(static_cast<std::size_t>(std::clamp(cmark_node_get_heading_level(n), 1, 6)), '=');
        out += " ";
        append_inline_nodes(ctx, n, out, InlinePlace::Heading);
        out += "\n\n";
        cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
        continue;
      case CMARK_NODE_THEMATIC_BREAK:
        out += "#line(length: 100%, stroke: 0.5pt + luma(190))\n\n";
        continue;
      case CMARK_NODE_BLOCK_QUOTE:
        out += "#bq[\n";
        continue;
      case CMARK_NODE_LIST: {
        bool ordered = cmark_node_get_list_type(n) == CMARK_ORDERED_LIST;
        int start = cmark_node_get_list_start(n);
        // Starts below 1 become 1, so a list written "0. 1." comes out as "1. 2.".
        lists.push_back({ordered, start > 1 ? start : 1});
        continue;
      }
      case CMARK_NODE_ITEM:
        outs.emplace_back();
        continue;
      case CMARK_NODE_CODE_BLOCK: {
        const char* info = cmark_node_get_fence_info(n);
        std::string_view info_text = info ? std::string_view(info) : std::string_view();
        // A diagram's markup takes the place of the code; without one the block stays an ordinary
        // code block, whatever its language.
        std::optional<std::string> diagram = diagram_markup(ctx, info_text, literal(n));
        out += diagram ? *diagram : code_block_markup(info_text, literal(n));
        continue;
      }
      case CMARK_NODE_HTML_BLOCK:
        continue;
      case CMARK_NODE_FOOTNOTE_DEFINITION:
        // Collected beforehand, written at each reference.
        cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
        continue;
      default:
        break;
    }
    // Extension nodes get their type values at run time in cmark-gfm, so they cannot be case
    // labels and are tested after the switch.
    if (is_alert_node(n)) {
      std::string_view kind = alert_kind(n);
      out += "#alert(\"" + std::string(kind) + "\", ";
      append_glyve_text(out, alert_title(kind));
      // The bracket opened here is closed by the exit branch shared with block quotes.
      out += ")[\n";
    } else if (gfm_node_kind(n) == GfmNodeKind::Table) {
      append_table(ctx, n, out);
      cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
    }
    // Any other node: its children, as they come.
  }
  cmark_iter_free(iter);
  // Each item's exit has popped its string by now, leaving the bottom one.
  return std::move(outs.front());
}

}  // namespace velmo
