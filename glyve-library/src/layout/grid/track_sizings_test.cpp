/*
 * Runs track arguments from source snippets through the cast and compares the printed list or the
 * error message. Further tests cover storage of short lists, repeated named arguments with the
 * span of a failure, and the debug form.
 */
#include "glyve-library/src/layout/grid/track_sizings.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::track_sizings_test {

using grid_test::eval;
using grid_test::message_of;
using grid_test::named_args;
using grid_test::repr;

TEST(TrackSizings, FromValue) {
    const struct {
        const char* code;
        const char* expected;
    } rows[] = {
        {"3", "(auto, auto, auto)"},
        {"1", "(auto,)"},
        {"0", "number must be positive"},
        {"-1", "number must be positive"},
        {"()", "()"},
        {"auto", "(auto,)"},
        {"2fr", "(2fr,)"},
        {"50% + 1pt", "(50% + 1pt,)"},
        {"(1fr, auto, 2cm)", "(1fr, auto, 0% + 56.69pt)"},
        {"(1fr, \"a\")", "expected auto, relative length, or fraction, found string"},
        {"\"a\"", "expected auto, relative length, fraction, integer, or array, found string"},
        {"none", "expected auto, relative length, fraction, integer, or array, found none"},
        {"8388608 + 1", "track list would exceed the size limit of 8388608 items"},
        {"1000000000", "track list would exceed the size limit of 8388608 items"},
    };
    for (const auto& row : rows) {
        const HintedResult<TrackSizings> got = track_sizings_from_value(eval(row.code));
        EXPECT_EQ(got ? repr(track_sizings_into_value(got.value())) : message_of(got), row.expected) << row.code;
    }
}

// The 2cm item goes in as a plain length but reads back as a relative one, with a ratio of 0%.
TEST(TrackSizings, ReadBackKindsAndInlineStorage) {
    const TrackSizings tracks = track_sizings_from_value(eval("(1fr, auto, 2cm)")).value();
    const Value back = track_sizings_into_value(tracks);
    EXPECT_TRUE(back.array()[0].is(ValueKind::Fraction));
    EXPECT_TRUE(back.array()[1].is(ValueKind::Auto));
    EXPECT_TRUE(back.array()[2].is(ValueKind::Relative));
    EXPECT_EQ(repr(track_sizings_into_value(track_sizings_default())), "()");
    // The same address twice shows that the default is one object and not rebuilt per call.
    EXPECT_EQ(&track_sizings_default(), &track_sizings_default());

    // Up to four tracks live inside the value.
    const TrackSizings four = track_sizings_from_value(eval("4")).value();
    // The data pointer must lie between the start of `four` and its end, which a heap block could
    // not satisfy. Four is the largest count held inline.
    EXPECT_GE(static_cast<const void*>(four.data()), static_cast<const void*>(&four));
    EXPECT_LT(static_cast<const void*>(four.data()), static_cast<const void*>(&four + 1));
}

// In the second row the leading 0 fails even though a valid 2 follows, so an earlier occurrence is
// converted and not skipped. `span` is read for failing rows only, where 1 marks the first
// argument's value.
TEST(TrackSizings, NamedOccurrences) {
    const struct {
        std::initializer_list<std::pair<std::string_view, std::string_view>> items;
        const char* name;
        const char* expected;
        uint64_t span;
    } rows[] = {
        {{{"columns", "2"}, {"columns", "(1fr, 1fr, 1fr)"}}, "columns", "(1fr, 1fr, 1fr)", 0},
        {{{"columns", "0"}, {"columns", "2"}}, "columns", "number must be positive", 1},
        {{{"rows", "1pt"}, {"columns", "2"}}, "rows", "(0% + 1pt,)", 0},
        {{{"columns", "2"}}, "column-gutter", "absent", 0},
        {{{"row-gutter", "(auto, \"a\")"}}, "row-gutter",
         "expected auto, relative length, or fraction, found string", 1},
    };
    for (const auto& row : rows) {
        Args args = named_args(row.items);
        const SourceResult<std::optional<TrackSizings>> got = named_track_sizings_arg(args, row.name);
        std::string text = message_of(got);
        // An argument that is not present is a success holding no list, which is different from an
        // empty list; `absent` keeps the two apart in the table.
        if (got) text = got.value() ? repr(track_sizings_into_value(*got.value())) : "absent";
        else EXPECT_EQ(got.error()[0].span, Span::from_raw(row.span));
        EXPECT_EQ(text, row.expected) << row.name;
    }
}

// A plain 2pt shows as `Rel(0% + 2pt)`, since the list stores lengths as relative sizes.
TEST(TrackSizings, DebugForm) {
    const TrackSizings tracks = track_sizings_from_value(eval("(auto, 1fr, 2pt)")).value();
    DebugFormatter f;
    property_debug(f, tracks);
    EXPECT_EQ(f.text(), "TrackSizings([Auto, Fr(1fr), Rel(0% + 2pt)])");
}

} // namespace glyve::track_sizings_test
