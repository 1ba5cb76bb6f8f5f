#pragma once
// Test-only inline layout for flow tests and the driver's line mode: every
// word of every text pair is a line of its own, 5pt per byte wide, 10pt high
// with its baseline at 8pt, holding one text item with the word; the tags
// among the pairs go into the lines (at the start of the next word's line,
// or at the end of the last one, an empty line when there is no word). A word
// "warn:x" adds the warning "warn:x" at its text, a word "fail:x" fails
// with the error "fail:x" there (after the warnings before it). Installed
// with `set_inline_layout_for_testing(testing::test_lines())`.

#include "glyve-layout/src/flow/paragraph.hpp"

namespace glyve::testing {

InlineLayoutFns test_lines();

// The lines of `children` as `test_lines` lays them out.
SourceResult<Fragment> test_lines_of(Engine& engine, std::span<const Pair> children);

// Installs the test lines for the scope and clears the layout caches on
// entry and exit.
class TestLinesScope {
public:
    TestLinesScope();
    ~TestLinesScope();
    TestLinesScope(const TestLinesScope&) = delete;
    TestLinesScope& operator=(const TestLinesScope&) = delete;
};

} // namespace glyve::testing
