/*
 * Checks how diagnostics are built from hinted strings, merged and traced. Several tests keep a
 * second holder of a list while the first is changed or consumed, which drives the shared path of
 * the copy-on-write code and shows that the other holder sees no change. The remaining lists are
 * passed as temporaries or moved in, and so take the path that moves items.
 */
#include "glyve-library/src/diag/diag.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

const FileId kFile = *FileId::from_raw(3);
// A second file lets the trace test reuse the offsets 12 to 20, so that only the file tells the
// two errors apart.
const FileId kOther = *FileId::from_raw(4);

// The result has one holder: passed on directly it takes the moving path, while a named list with
// a copy takes the cloning one.
HintedString strings(std::initializer_list<std::string_view> texts) {
    HintedString out;
    for (auto t : texts) out.push_back(Str(t));
    return out;
}

TEST(HintedErrorAt, MessageThenHintsWithTheDetachedSpan) {
    const Span at = span_from_range(kFile, 4, 8);
    Diagnostics one = hinted_error_at(at, strings({"expected length, found integer"}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].message.view(), "expected length, found integer");
    EXPECT_EQ(one[0].span, at);
    EXPECT_EQ(one[0].severity, Severity::Error);
    // With one string the hint range is [1, 1), so nothing is appended.
    EXPECT_TRUE(one[0].hints.empty());
    EXPECT_TRUE(one[0].trace.empty());

    const HintedString three = strings({"message", "first hint", "second hint"});
    const HintedString other_holder = three; // shared: the texts are cloned
    Diagnostics d = hinted_error_at(at, three);
    ASSERT_EQ(d[0].hints.size(), 2u);
    EXPECT_EQ(d[0].hints[0].text.view(), "first hint");
    EXPECT_EQ(d[0].hints[1].text.view(), "second hint");
    for (const Hint& h : d[0].hints) {
        EXPECT_TRUE(h.span.is_detached());
        EXPECT_EQ(h.detail, SpanDetail::none());
    }
    // Had the texts been moved out of the shared list, this holder would have lost its hints.
    EXPECT_EQ(other_holder.size(), 3u);
    EXPECT_EQ(other_holder[1].view(), "first hint");
}

TEST(HintedErrorAt, EmptyListIsAFault) { EXPECT_THROW((void)hinted_error_at(Span::detached(), HintedString()), EngineFault); }

TEST(Diagnostics, ExtendAndFromOne) {
    EXPECT_TRUE(diagnostics_from_one(std::nullopt).empty());
    Diagnostics list = diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("a")));
    // Makes the list shared, so the next extend must copy it before appending; the size of 1
    // checked below proves that it did.
    const Diagnostics other_holder = list;
    diagnostics_extend(list, diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("b"))));
    // Adding an empty list returns early and leaves the size at 2.
    diagnostics_extend(list, Diagnostics());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].message.view(), "b");
    EXPECT_EQ(other_holder.size(), 1u);

    SourceDiagnostic d = SourceDiagnostic::error(Span::detached(), Str("c"));
    diag_add_hint(d, Str("h"));
    // The range [1, 3) skips "x", so the hints are h, y and z, with z at index 2.
    diagnostic_add_hints(d, strings({"x", "y", "z"}), 1, 3);
    ASSERT_EQ(d.hints.size(), 3u);
    EXPECT_EQ(d.hints[2].text.view(), "z");
}

TEST(DiagnosticsTrace, RangeContainment) {
    const Span call = span_from_range(kFile, 10, 50);
    Diagnostics list;
    list.push_back(SourceDiagnostic::error(span_from_range(kFile, 12, 20), Str("inside")));
    list.push_back(SourceDiagnostic::error(span_from_range(kFile, 40, 60), Str("overlapping")));
    list.push_back(SourceDiagnostic::error(span_from_range(kOther, 12, 20), Str("other file")));
    list.push_back(SourceDiagnostic::error(Span::detached(), Str("no range")));
    // Gives one error an earlier trace point, to show that new ones go to the end. It is added
    // before the list is shared, so both holders have it.
    list.mut_at(1).trace.push_back(Tracepoint{TracepointKind::Import, Str("/lib.glv"), Span::detached()});
    const Diagnostics other_holder = list;

    // The world may be null here because the function doesn't use it. Against 10 to 50, the first
    // error lies inside, the second ends too late, the third is in another file and the fourth has
    // no range.
    diagnostics_trace(list, nullptr, TracepointKind::NamedCall, Str("f"), call);
    EXPECT_TRUE(list[0].trace.empty());
    ASSERT_EQ(list[1].trace.size(), 2u); // appended after the one it had
    EXPECT_EQ(list[1].trace[1].text.view(), "f");
    EXPECT_EQ(list[1].trace[1].span, call);
    EXPECT_EQ(list[2].trace.size(), 1u);
    EXPECT_EQ(list[3].trace.size(), 1u);
    // The copy made for writing must reach down to the trace of each diagnostic, or this holder
    // would see the new point.
    EXPECT_EQ(other_holder[2].trace.size(), 0u);

    // A detached construct has no range to compare with, so the call returns before changing
    // anything and the count stays at 1.
    diagnostics_trace(list, nullptr, TracepointKind::Show, Str("heading"), Span::detached());
    EXPECT_EQ(list[3].trace.size(), 1u);
}


TEST(HintedResultAtSpan, OneErrorWithItsHints) {
    const Span at = span_from_range(*FileId::from_raw(3), 4, 9);
    HintedString messages;
    for (std::string_view m : {"a", "b", "c"}) messages.push_back(Str(m));
    // The list is moved all the way into the diagnostic, so this covers the unshared path through
    // the result form.
    SourceResult<int> r = hinted_result_at_span(HintedResult<int>(err(std::move(messages))), at);
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().size(), 1u);
    const SourceDiagnostic& d = r.error()[0];
    EXPECT_EQ(d.message.view(), "a");
    EXPECT_EQ(d.span, at);
    ASSERT_EQ(d.hints.size(), 2u);
    EXPECT_EQ(d.hints[0].text.view(), "b");
    EXPECT_EQ(d.hints[1].text.view(), "c");
    EXPECT_TRUE(d.trace.empty());
    // On success the span plays no part and the value passes through.
    EXPECT_EQ(*hinted_result_at_span(HintedResult<int>(7), at), 7);
}

} // namespace
} // namespace glyve
