#pragma once
// Whole compilations for tests that read what realization made: every pass
// lays the document out for real and realizes its content once more beside
// it (the laid-out document keeps no realized pairs), with the test lines in
// place of inline layout so that no font decides what is laid out.

#include <cstddef>

#include "glyve-layout/src/pages/layout_document.hpp"
#include "glyve/src/compile.hpp"

namespace glyve::testing {

struct RealizedCompile {
    Warned warned;
    // The last pass's realized pairs; empty when no pass got that far.
    RealizedDocument realized;
    std::size_t passes = 0;
};

RealizedCompile compile_realized(const World& world);

} // namespace glyve::testing
