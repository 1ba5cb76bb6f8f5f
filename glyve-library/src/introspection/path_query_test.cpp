/*
 * Checks the document-path query against a fake introspector whose answer the test sets. The first
 * test counts the records left in a sink for repeated, absent and paged answers. The second wraps
 * the query in a memoised function and checks when it reruns and what a cached result puts into a
 * new sink.
 */
#include "glyve-library/src/introspection/path_query.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/paged_introspector.hpp"
#include "glyve-library/src/introspection/records.hpp"
#include "glyve-library/src/introspection/testing/empty_backed.hpp"

namespace glyve::path_query_test {

// Answers every document-path lookup with `answer`; the rest as the empty
// document.
class PathIntrospector final : public testing::EmptyBackedIntrospector {
public:
    std::optional<Str> answer;
    mutable int lookups = 0;

    std::optional<Str> document_path(Location) const override {
        ++lookups;
        return answer;
    }
};

constexpr Location kLoc{3, 4};
const Span kSpan = Span::from_raw(0x0001'0000'0000'0010);

// Callers assert the sink's size first, so `i` is in range. The kind is checked before the
// downcast that relies on it.
const PathIntrospection& record_at(const Sink& sink, std::size_t i) {
    const Introspect& r = *sink.introspections[i];
    EXPECT_EQ(r.kind_id(), PathIntrospection::kKindId);
    return static_cast<const PathIntrospection&>(r);
}

TEST(PathQuery, EveryQueryLeavesItsRecord) {
    PathIntrospector fake;
    fake.answer = Str("/chapter-1.html");
    Sink sink;
    EXPECT_EQ(tracked_document_path_query(Tracked<Introspector>(fake), TrackedSink(sink), kLoc, kSpan),
              std::optional<Str>(Str("/chapter-1.html")));
    EXPECT_EQ(tracked_document_path_query(Tracked<Introspector>(fake), TrackedSink(sink), kLoc, kSpan)->view(),
              "/chapter-1.html");
    ASSERT_EQ(sink.introspections.size(), 2u);
    // Looks at the second record: asking the same thing twice leaves two entries, not one merged
    // entry.
    EXPECT_EQ(record_at(sink, 1).site(), (IntrospectionSite{kLoc, kSpan}));

    fake.answer.reset();
    EXPECT_EQ(tracked_document_path_query(Tracked<Introspector>(fake), TrackedSink(sink), kLoc, kSpan), std::nullopt);
    ASSERT_EQ(sink.introspections.size(), 3u);
    record_at(sink, 2);

    // Paged output has one document and no paths.
    const PagedIntrospector paged{PagedIndex{}};
    EXPECT_EQ(tracked_document_path_query(Tracked<Introspector>(paged), TrackedSink(sink), kLoc, kSpan), std::nullopt);
    EXPECT_EQ(sink.introspections.size(), 4u);
}

// A memoised caller: the length of the path, or -1.
int g_runs = 0;
// The key is the same constant on every call, so a changed path has to be noticed through the
// tracked lookup, not through the key. The query therefore goes through the handles given to the
// lambda.
int64_t path_length(const memo::Handles& h) {
    static memo::Cache<int64_t> cache("test.path_length");
    return memo::memoized(cache, Hash128{42, 1}, h, [](const memo::Handles& t) {
        ++g_runs;
        auto path = tracked_document_path_query(t.introspector, t.sink, kLoc, kSpan);
        return path ? int64_t(path->view().size()) : int64_t{-1};
    });
}

TEST(PathQuery, MemoisedCallerFollowsTheAnswerAndReplaysTheRecord) {
    // Clearing here and at the end keeps entries from other tests out of the run counts, and this
    // test's entries out of theirs.
    memo::set_enabled(true);
    memo::clear();
    PathIntrospector fake;
    fake.answer = Str("/a.html");
    Sink first;
    // Captures `fake` by reference, so handles made after a change to its answer see the new path.
    const auto handles = [&](Sink& sink) {
        return memo::Handles{.introspector = Tracked<Introspector>(fake), .sink = TrackedSink(sink)};
    };
    g_runs = 0;
    EXPECT_EQ(path_length(handles(first)), 7);
    Sink second;
    EXPECT_EQ(path_length(handles(second)), 7);
    // "/a.html" has 7 characters both times, but the second 7 came from the cache: the body ran
    // once, yet `second` still receives its record.
    EXPECT_EQ(g_runs, 1);
    ASSERT_EQ(second.introspections.size(), 1u); // replayed
    record_at(second, 0);

    // The new path has 13 characters. A stale cache hit would return 7 and leave the run count at
    // 1.
    fake.answer = Str("/chapter.html");
    Sink third;
    EXPECT_EQ(path_length(handles(third)), 13);
    EXPECT_EQ(g_runs, 2);
    EXPECT_EQ(third.introspections.size(), 1u);
    memo::clear();
}

} // namespace glyve::path_query_test
