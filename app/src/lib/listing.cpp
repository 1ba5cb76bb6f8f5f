// One parse and one walk per call; the walks visit nested blocks without a
// C++ frame per level, and a hash set of the keys already listed
// keeps the de-duplication linear. The tree is only read, so it lives in an
// arena and goes in one piece.
#include "lib/listing.h"

#include <cmark-gfm.h>

#include <unordered_set>

#include "lib/json_out.h"
#include "lib/markdown.h"
#include "lib/text.h"

namespace velmo {

namespace {

// What the exports parse with, so that every key is one they look up.
// Alerts alone are left out: they only turn a quote into an alert and drop
// its marker's text, which holds neither a formula nor a code block, and
// recognising them is one more walk over the whole tree.
constexpr MarkdownFeatures LISTING_FEATURES = EXPORT_MARKDOWN_FEATURES.without(MarkdownFeature::Alerts);

std::string_view node_text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

std::string list_code_json(std::string_view markdown) {
  MarkdownArena arena;
  cmark_node* tree = parse_markdown(markdown, LISTING_FEATURES, arena);
  std::unordered_set<std::string> seen;
  std::string out;
  JsonWriter w(out);
  w.begin_array();
  walk_markdown(tree, NodeWalk::BlocksOnly, [&](cmark_node* node) {
    if (cmark_node_get_type(node) != CMARK_NODE_CODE_BLOCK) return;
    std::string_view info = node_text(cmark_node_get_fence_info(node));
    std::string lang = code_language_key(info);
    if (lang.empty() || is_mermaid_info(info)) return;
    std::string_view code = node_text(cmark_node_get_literal(node));
    if (!seen.insert(code_block_key(lang, code)).second) return;
    w.begin_object().member("lang", lang).member("code", code).end_object();
  });
  w.end_array();
  return out;
}

std::string list_math_json(std::string_view markdown) {
  MarkdownArena arena;
  cmark_node* tree = parse_markdown(markdown, LISTING_FEATURES, arena);
  std::unordered_set<std::string> seen;
  std::string out;
  JsonWriter w(out);
  w.begin_array();
  walk_markdown(tree, NodeWalk::Everything, [&](cmark_node* node) {
    if (!is_math_node(node)) return;
    bool display = math_is_display(node);
    std::string_view tex = trim_white_space(math_tex(node));
    if (tex.empty()) return;
    if (!seen.insert(formula_key(display, tex)).second) return;
    w.begin_object().member_bool("display", display).member("tex", tex).end_object();
  });
  w.end_array();
  return out;
}

void cmd_list_code(CommandCall& call) { call.answer_json(list_code_json(call.args.text("markdown"))); }

void cmd_list_math(CommandCall& call) { call.answer_json(list_math_json(call.args.text("markdown"))); }

}  // namespace velmo
