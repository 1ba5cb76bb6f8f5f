/*
 * Compiles a world with a callback that lays out the content and then realizes it apart, while the
 * test lines stay in force for the whole compilation.
 */
#include "glyve/testing/compile_realized.hpp"

#include "glyve-layout/src/flow/testing/test_lines.hpp"

namespace glyve::testing {

RealizedCompile compile_realized(const World& world) {
    const TestLinesScope lines;
    RealizedCompile out;
    out.warned = detail::compile_with(world, [&](Engine& engine, const Content& content,
                                                 StyleChain styles) -> SourceResult<PagedDocumentRef> {
        ++out.passes;
        // Cleared before layout, so a pass that fails leaves no pairs from an earlier one.
        out.realized = RealizedDocument{};
        PagedDocumentRef document = TRY(layout_document(engine, content, styles));
        out.realized = TRY(realize_document_apart(engine, content, styles));
        return document;
    });
    return out;
}

} // namespace glyve::testing
