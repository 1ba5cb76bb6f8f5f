/*
 * Builds a small main source with the layout of a generated export and checks the text made from
 * hand-made diagnostics. Spans come in both forms, byte ranges built directly and a numbered one
 * taken from the parsed tree, because the formatter resolves them by different routes. The repeat
 * filter is checked through the formatter's output as well.
 */
#include "pdf/engine_diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-syntax/src/path.hpp"
#include "pdf/export_world.h"
#include "pdf/preamble.h"

namespace velmo {
namespace {

using glyve::SourceDiagnostic;
using glyve::Span;
using glyve::Str;

// A main text shaped as the export's: 43 preamble lines, an empty line,
// then the body from line 45.
glyve::Source generated_main() {
  std::string text;
  for (std::size_t i = 0; i < PREAMBLE_LINES; ++i) text += "#let v" + std::to_string(i) + " = 1\n";
  text += "\nBody text\nsecond\n";
  return glyve::source_new(export_main_id(), Str(text));
}

// Searched for rather than computed, since the preamble lines differ in length; "Body" occurs
// nowhere before the body.
std::size_t body_start(const glyve::Source& main) {
  return main.text().find("Body");
}

SourceDiagnostic at(Span span, const char* message) { return SourceDiagnostic::error(span, Str(message)); }

TEST(FormatEngineDiagnostics, LinesOfTheMainSourceAndMessagesAlone) {
  const glyve::Source main = generated_main();
  // A file other than the main one: its offsets mean nothing in the main text, so the message must
  // appear without a line.
  const glyve::FileId image =
      glyve::file_id_new(std::nullopt, glyve::virtual_path_new("/img0.png").value()).value();
  const std::size_t body = body_start(main);
  struct Case {
    SourceDiagnostic diagnostic;
    std::string shown;
  } cases[] = {
      {at(glyve::span_from_range(main.id(), 2, 5), "first"), "line 1: first"},
      {at(glyve::span_from_range(main.id(), body, body + 4), "in body"), "line 45: in body"},
      {at(glyve::span_from_range(main.id(), body + 10, body + 12), "next"), "line 46: next"},
      {at(Span::detached(), "detached"), "detached"},
      {at(glyve::span_from_range(image, 0, 3), "failed to decode image"), "failed to decode image"},
  };
  for (const Case& c : cases) {
    std::vector<SourceDiagnostic> one{c.diagnostic};
    EXPECT_EQ(format_engine_diagnostics(main, one), c.shown);
  }
  EXPECT_EQ(format_engine_diagnostics(main, {}), "");
}

TEST(FormatEngineDiagnostics, NumberedSpanFindsItsNode) {
  const glyve::Source main = generated_main();
  // The span of a node on the body's line, as evaluation reports it.
  const glyve::SyntaxNode& root = main.root();
  // Stays detached unless a matching child is found, which the skip below relies on.
  Span span = Span::detached();
  for (std::size_t i = 0; i < root.children().size(); ++i) {
    const glyve::SyntaxNode& child = root.children()[i];
    if (child.text().starts_with("Body")) span = child.span();
  }
  // How the parser splits the text into nodes is not what this test is about, so a different tree
  // skips it instead of failing.
  if (span.is_detached()) GTEST_SKIP() << "no text node \"Body\" at the root of the parsed markup";
  std::vector<SourceDiagnostic> one{at(span, "unknown variable")};
  EXPECT_EQ(format_engine_diagnostics(main, one), "line 45: unknown variable");
}

TEST(FormatEngineDiagnostics, FirstFiveJoined) {
  const glyve::Source main = generated_main();
  std::vector<SourceDiagnostic> seven;
  for (int i = 0; i < 7; ++i) seven.push_back(at(glyve::span_from_range(main.id(), 0, 1), "e"));
  seven[0].message = Str("zero");
  // Index 5 is the sixth entry, the first past the limit, so "five" must not appear. The equal
  // entries before it also show that the formatter does not merge repeats.
  seven[5].message = Str("five");
  EXPECT_EQ(format_engine_diagnostics(main, seven), "line 1: zero; line 1: e; line 1: e; line 1: e; line 1: e");
}

TEST(WithoutRepeatedDiagnostics, SameSpanAndMessageOnce) {
  const glyve::Source main = generated_main();
  const Span a = glyve::span_from_range(main.id(), 0, 1);
  const Span b = glyve::span_from_range(main.id(), body_start(main), body_start(main) + 1);
  // Only the second entry repeats both span and message. The third shares the message at another
  // place, the fourth the place with another message, and both stay.
  glyve::Diagnostics list{at(a, "twice"), at(a, "twice"), at(b, "twice"), at(a, "other")};
  glyve::Diagnostics kept = without_repeated_diagnostics(list);
  EXPECT_EQ(format_engine_diagnostics(main, kept.as_span()), "line 1: twice; line 45: twice; line 1: other");
}

}  // namespace
}  // namespace velmo
