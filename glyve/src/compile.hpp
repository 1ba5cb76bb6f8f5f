#pragma once
// `compile`: the one entry through which the editor reaches the engine. It
// evaluates the host's main source once, then realizes and lays the content
// out up to five times, each pass against the introspector of the pass
// before it, until a pass's recorded introspector questions get the same
// answers from the introspector that pass built.
//
// The result is the paged document of the last pass or the errors, with the
// warnings given on the way. A program fault or an exhausted allocator
// inside the engine fails the compilation with one error ("internal error:
// ..." or "out of memory"); it never reaches the caller as an exception.
// Every compilation ends the memo caches' compile epoch, also a failed one.

#include <cstddef>
#include <functional>
#include <variant>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/world.hpp"

namespace glyve {

inline constexpr std::size_t kMaxCompilePasses = 5;

struct Warned {
    // The document, or a non-empty list of errors.
    std::variant<PagedDocumentRef, Diagnostics> output;
    // In the order the compilation's sink accepted them.
    Diagnostics warnings;

    bool ok() const noexcept { return output.index() == 0; }
    const PagedDocument& document() const { return *std::get<0>(output); }
    const PagedDocumentRef& document_ref() const { return std::get<0>(output); }
    const Diagnostics& errors() const { return std::get<1>(output); }
};

Warned compile(const World& world);

// The hint of the non-convergence warning that points to help.
inline constexpr std::string_view kConvergenceHelpHint =
    "the Glyve reference explains how a document that reads its own layout settles, under \"layout convergence\"";

namespace detail {

// One pass's layout: `layout_document`, or a test's wrapper of it.
using LayoutDocumentFn = std::function<SourceResult<PagedDocumentRef>(Engine&, const Content&, StyleChain)>;

// `compile` with the layout of each pass given.
Warned compile_with(const World& world, const LayoutDocumentFn& layout);

} // namespace detail

} // namespace glyve
