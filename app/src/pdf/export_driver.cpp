#include "pdf/export_driver.h"

#include <cmark-gfm.h>

#include <utility>

#include "glyve-pdf/src/convert.hpp"
#include "glyve/src/compile.hpp"
#include "lib/markdown.h"
#include "pdf/blocks.h"
#include "pdf/engine_diagnostics.h"
#include "pdf/escape.h"
#include "pdf/export_world.h"
#include "pdf/inlines.h"
#include "pdf/preamble.h"

namespace velmo {

namespace {

// Footnotes are converted before the body, so that a reference finds its
// text and the images and formulas of the notes are numbered first. The
// parser moves every definition that is referenced to the end of the
// document, at its top level (wherever it was written), and drops the
// others: the top level is all there is to look through.
void convert_footnote_definitions(ExportContext& ctx, cmark_node* root) {
  for (cmark_node* n = cmark_node_first_child(root); n; n = cmark_node_next(n)) {
    if (cmark_node_get_type(n) != CMARK_NODE_FOOTNOTE_DEFINITION) continue;
    std::string text;
    for (cmark_node* child = cmark_node_first_child(n); child; child = cmark_node_next(child)) {
      if (child != cmark_node_first_child(n)) text += ' ';
      text += convert_inline_nodes(ctx, child);
    }
    ctx.footnotes.insert_or_assign(std::string(footnote_name(n)), std::move(text));
  }
}

}  // namespace

std::string export_main_text(std::string_view markdown, const PdfExportOptions& options, ExportContext& ctx) {
  // The tree lives in an arena, as the HTML page's and the listings' do: no
  // allocation per node, and the walks read the nodes in the order they
  // were made.
  MarkdownArena arena;
  cmark_node* tree = parse_markdown(markdown, EXPORT_MARKDOWN_FEATURES, arena);
  ctx.base_dir = options.base_dir;
  ctx.diagrams = options.diagrams;
  ctx.formulas = options.formulas;
  convert_footnote_definitions(ctx, tree);
  const std::string body = convert_block_nodes(ctx, tree);

  const std::string header = header_footer_markup(options.header, options.title, options.date);
  const std::string footer = header_footer_markup(options.footer, options.title, options.date);
  std::string main = fill_preamble(escape_glyve_text(options.title), export_paper_name(options.paper),
                                   export_margin_text(options.margin_mm), header, footer);
  main += '\n';
  main += body;
  return main;
}

PdfExportOutcome export_pdf_document(std::string_view markdown, const PdfExportOptions& options) {
  ExportContext ctx;
  std::string text = export_main_text(markdown, options, ctx);

  ExportWorld::Files files;
  for (ExportFile& file : ctx.files) files.emplace(file.name, glyve::Bytes::from_vector(std::move(file.bytes)));
  ctx.files.clear();
  const ExportWorld world(glyve::source_new(export_main_id(), glyve::Str(std::move(text))), std::move(files));

  // The sink's warnings never reach the user.
  const glyve::Warned compiled = glyve::compile(world);
  if (!compiled.ok()) {
    const glyve::Diagnostics errors = without_repeated_diagnostics(compiled.errors());
    return {"Glyve: " + format_engine_diagnostics(world.main_source(), errors.as_span()), {}};
  }

  // Automatic identifier, no timestamp, every page, no PDF/A or PDF/UA,
  // tagged; the writer's defaults otherwise.
  const glyve::PdfOptions pdf_options;
  glyve::SourceResult<std::string> pdf = glyve::pdf_from_document_kept(compiled.document_ref(), pdf_options);
  if (!pdf) return {"PDF: " + format_engine_diagnostics(world.main_source(), pdf.error().as_span()), {}};
  return {std::nullopt, std::move(pdf).value()};
}

}  // namespace velmo
