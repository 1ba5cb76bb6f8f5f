/*
 * Walks the nodes below one cmark node and appends their Glyve markup to a single output string.
 * Containers write an opening call on entry and the closing bracket on exit, with their children's
 * text landing in between. Images, formulas and footnote references that produce their whole
 * markup at once move the iterator past their children, so nothing is written twice. One flag
 * follows the walk to protect a semicolon after a generated call.
 */
#include "pdf/inlines.h"

#include <cmark-gfm.h>

#include <string_view>
#include <vector>

#include "lib/markdown.h"
#include "pdf/escape.h"
#include "pdf/images.h"

namespace velmo {
namespace {

// cmark may return null here, and a string_view must not be built from a null pointer.
std::string_view literal(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text ? std::string_view(text) : std::string_view();
}

std::string_view url(cmark_node* node) {
  const char* text = cmark_node_get_url(node);
  return text ? std::string_view(text) : std::string_view();
}

// The concatenated texts below an image: its alternative text.
std::string alternative_text(cmark_node* image) {
  std::string alt;
  cmark_iter* iter = cmark_iter_new(image);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(iter);
    if (ev == CMARK_EVENT_ENTER && cmark_node_get_type(n) == CMARK_NODE_TEXT) alt += literal(n);
  }
  cmark_iter_free(iter);
  return alt;
}

}  // namespace

void append_inline_nodes(ExportContext& ctx, cmark_node* node, std::string& out, InlinePlace place) {
  // Where each open link's text began, to tell an empty one.
  std::vector<std::size_t> link_starts;
  // Whether the output ends with a generated call: Glyve takes a semicolon
  // right after one as the call's end and drops it ("*a*; b" would lose
  // its semicolon), so a text that follows and begins with one escapes it.
  bool after_call = false;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(iter);
    // The iterator also reports the starting node itself, on entry and on exit; its own markup is
    // left to the caller.
    if (n == node) continue;
    cmark_node_type type = cmark_node_get_type(n);
    if (ev == CMARK_EVENT_EXIT) {
      if (type == CMARK_NODE_LINK) {
        if (out.size() == link_starts.back()) append_glyve_markup(out, url(n));
        link_starts.pop_back();
        out += "]";
        after_call = true;
      } else if (type == CMARK_NODE_EMPH || type == CMARK_NODE_STRONG ||
                 gfm_node_kind(n) == GfmNodeKind::Strikethrough) {
        out += "]";
        after_call = true;
      }
      continue;
    }
    switch (type) {
      case CMARK_NODE_TEXT: {
        std::string_view text = literal(n);
        // Only the first semicolon touches the call: "*a*;; b" becomes "#emph[a]\;; b".
        if (after_call && text.starts_with(';')) {
          out += "\\;";
          text.remove_prefix(1);
        }
        append_glyve_markup(out, text);
        after_call = false;
        continue;
      }
      case CMARK_NODE_SOFTBREAK:
        out += " ";
        after_call = false;
        continue;
      case CMARK_NODE_LINEBREAK:
        out += place == InlinePlace::Heading ? "\\ " : "\\\n";
        after_call = false;
        continue;
      case CMARK_NODE_CODE:
        out += "#raw(";
        append_glyve_text(out, literal(n));
        out += ")";
        after_call = true;
        continue;
      case CMARK_NODE_EMPH:
        out += "#emph[";
        continue;
      case CMARK_NODE_STRONG:
        out += "#strong[";
        continue;
      case CMARK_NODE_LINK:
        out += "#link(";
        append_glyve_text(out, url(n));
        out += ")[";
        link_starts.push_back(out.size());
        continue;
      case CMARK_NODE_FOOTNOTE_REFERENCE: {
        auto found = ctx.footnotes.find(footnote_name(n));
        if (found != ctx.footnotes.end()) {
          // The stored text is already markup and goes in without another escape. A name that was
          // not stored writes nothing, so `after_call` keeps its value.
          out += "#footnote[" + found->second + "]";
          after_call = true;
        }
        // Resetting to the exit event makes the next step leave this node, skipping its children
        // and its exit branch.
        cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
        continue;
      }
      case CMARK_NODE_IMAGE: {
        const char* title = cmark_node_get_title(n);
        std::optional<std::string> markup =
            image_markup(ctx, url(n), alternative_text(n), title ? std::string_view(title) : std::string_view());
        if (markup) {
          // The alternative text has been used up by `image_markup`, so the children must be
          // skipped or they would appear beside the picture.
          out += *markup;
          after_call = true;
          cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
        }
        // Otherwise the alternative text stands for it, as markup.
        continue;
      }
      // Only the tag is dropped: "<em>x</em>" leaves "x". Nothing is written, so a semicolon after
      // the tag may still touch an earlier call and the flag stays.
      case CMARK_NODE_HTML_INLINE:
        continue;
      // Strikethrough is a cmark extension whose type value is set at run time, so it cannot be a
      // case label and is tested below the switch.
      default:
        break;
    }
    if (is_math_node(n)) {
      append_formula(ctx, math_tex(n), math_is_display(n), out);
      after_call = true;
      cmark_iter_reset(iter, n, CMARK_EVENT_EXIT);
    } else if (gfm_node_kind(n) == GfmNodeKind::Strikethrough) {
      out += "#strike[";
    }
    // Any other node: its children, as they come.
  }
  cmark_iter_free(iter);
}

std::string convert_inline_nodes(ExportContext& ctx, cmark_node* node, InlinePlace place) {
  std::string out;
  append_inline_nodes(ctx, node, out, place);
  return out;
}

}  // namespace velmo
