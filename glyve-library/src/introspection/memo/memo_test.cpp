#include "glyve-library/src/introspection/memo/memo.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/route.hpp"
#include "glyve-library/src/introspection/testing/empty_backed.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-utils/src/testing/child_process.hpp"
#include "glyve/src/tracked_world.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using memo::Handles;

// A host file read through a tracked handle (operation 4).
BytesResult read_file(Tracked<World> world, FileId id) {
    BytesResult r = world->file(id);
    memo::record(world, memo::Slot::World, kWorldFile, id, world_file_answer_hash(r));
    return r;
}

void warn(TrackedSink sink, std::string_view message) {
    memo::tracked_sink_call(sink, memo::SinkCall::warn(SourceDiagnostic::warning(Span::detached(), Str(message))));
}
void delay(TrackedSink sink, std::string_view message) {
    memo::tracked_sink_call(sink, memo::SinkCall::delay_error(SourceDiagnostic::error(Span::detached(), Str(message))));
}

Hash128 key_of(uint64_t a, uint64_t b = 0) {
    Sip13Hasher128 h;
    h.write_u64(a);
    h.write_u64(b);
    return h.finish128();
}

// Each test starts from empty caches with memoisation on.
class Memo : public ::testing::Test {
protected:
    void SetUp() override {
        memo::set_enabled(true);
        memo::set_policy(memo::Policy{});
        memo::clear();
    }
    void TearDown() override {
        memo::set_enabled(true);
        memo::set_policy(memo::Policy{});
    }

    testing::MemoryWorld world;
    Sink sink;
    Handles handles() { return Handles{.world = Tracked<World>(world), .sink = TrackedSink(sink)}; }
};

// The length of a file, memoised; counts its runs.
int g_len_runs = 0;
std::size_t file_len(const Handles& h, FileId id) {
    static memo::Cache<std::size_t> cache("test.file_len");
    return memo::memoized(cache, key_of(id.raw()), h, [&](const Handles& t) {
        ++g_len_runs;
        BytesResult r = read_file(t.world, id);
        return r ? r.value().size() : 0;
    });
}

TEST_F(Memo, EqualCallsRunOnceUntilTheFileChanges) {
    g_len_runs = 0;
    const FileId id = world.set_file("/a.txt", "abc");
    EXPECT_EQ(file_len(handles(), id), 3u);
    EXPECT_EQ(file_len(handles(), id), 3u);
    EXPECT_EQ(g_len_runs, 1);
    world.set_file("/a.txt", "abcdef");
    EXPECT_EQ(file_len(handles(), id), 6u);
    EXPECT_EQ(g_len_runs, 2);
    world.remove_file("/a.txt");
    EXPECT_EQ(file_len(handles(), id), 0u);
    EXPECT_EQ(g_len_runs, 3);
}

// An entry handed back by the call that made or hit it serves while its
// reads still hold, also after its cache dropped it, and replays into an
// outer call what it read.
TEST_F(Memo, AHandedBackEntryServesWhileItsReadsHold) {
    static memo::Cache<std::size_t> cache("test.handed_back");
    const FileId id = world.set_file("/h.txt", "abc");
    int runs = 0;
    IntrusivePtr<memo::EntryBase> made;
    const auto len = [&](const Handles& t) {
        ++runs;
        BytesResult r = read_file(t.world, id);
        return r ? r.value().size() : 0;
    };
    EXPECT_EQ(memo::memoized(cache, key_of(7), handles(), len, [](std::size_t) { return std::size_t{0}; }, &made), 3u);
    ASSERT_TRUE(made);
    IntrusivePtr<memo::EntryBase> hit;
    memo::memoized(cache, key_of(7), handles(), len, [](std::size_t) { return std::size_t{0}; }, &hit);
    EXPECT_EQ(hit.get(), made.get());
    EXPECT_EQ(runs, 1);

    memo::clear();
    EXPECT_EQ(memo::reuse_entry(cache, made, handles()), std::optional<std::size_t>(3));
    // An outer call that reuses it depends on the file as well.
    static memo::Cache<std::size_t> outer("test.handed_back_outer");
    const auto outer_len = [&] {
        return memo::memoized(outer, key_of(8), handles(), [&](const Handles& t) {
            return memo::reuse_entry(cache, made, t).value_or(0);
        });
    };
    EXPECT_EQ(outer_len(), 3u);
    world.set_file("/h.txt", "abcdef");
    EXPECT_EQ(memo::reuse_entry(cache, made, handles()), std::nullopt);
    EXPECT_EQ(outer_len(), 0u);
    EXPECT_EQ(runs, 1);
}

// Entries that read the same keep one list of reads; a recording read again
// after sealing keeps its reads.
TEST_F(Memo, EntriesThatReadTheSameShareTheirReads) {
    const FileId id = world.set_file("/a.txt", "abc");
    const auto recorded = [&](memo::Recording& r) {
        Handles h = handles();
        (void)read_file(h.recording_into(&r).world, id);
        r.seal();
    };
    memo::Recording a, b;
    recorded(a);
    recorded(b);
    ASSERT_EQ(a.reads().size(), 1u);
    EXPECT_EQ(a.reads().data(), b.reads().data());

    const FileId other = world.set_file("/b.txt", "xy");
    (void)read_file(handles().recording_into(&b).world, other);
    EXPECT_EQ(b.reads().size(), 2u);
    EXPECT_EQ(a.reads().size(), 1u);
    b.seal();
    EXPECT_NE(a.reads().data(), b.reads().data());

    const memo::ReadCall* shared = a.reads().data();
    memo::Recording c;
    recorded(c);
    EXPECT_EQ(c.reads().data(), shared);
}

// Warns and delays an error, then reads a file: the inner function.
int g_inner_runs = 0, g_outer_runs = 0;
std::size_t inner(const Handles& h, FileId id) {
    static memo::Cache<std::size_t> cache("test.inner");
    return memo::memoized(cache, key_of(id.raw()), h, [&](const Handles& t) {
        ++g_inner_runs;
        warn(t.sink, "inner warning");
        delay(t.sink, "inner error");
        BytesResult r = read_file(t.world, id);
        return r ? r.value().size() : 0;
    });
}
// Calls the inner function; reads nothing itself.
std::size_t outer(const Handles& h, FileId id) {
    static memo::Cache<std::size_t> cache("test.outer");
    return memo::memoized(cache, key_of(id.raw()), h, [&](const Handles& t) {
        ++g_outer_runs;
        return inner(t, id) + 1;
    });
}

TEST_F(Memo, ReplayedSinkCallsAreRecordedOnce) {
    const FileId id = world.set_file("/b.txt", "xy");
    EXPECT_EQ(inner(handles(), id), 2u); // inner cached
    EXPECT_EQ(outer(handles(), id), 3u); // outer runs, inner is a hit inside it
    Sink fresh;
    const Handles again{.world = Tracked<World>(world), .sink = TrackedSink(fresh)};
    EXPECT_EQ(outer(again, id), 3u); // outer hit
    ASSERT_EQ(fresh.warnings.size(), 1u);
    ASSERT_EQ(fresh.delayed.size(), 1u);
    EXPECT_EQ(fresh.delayed[0].message.view(), "inner error");
}

TEST_F(Memo, OuterEntriesDependOnWhatInnerCallsRead) {
    for (bool inner_first : {false, true}) {
        memo::clear();
        g_inner_runs = g_outer_runs = 0;
        const FileId id = world.set_file("/c.txt", "1234");
        if (inner_first) inner(handles(), id); // then a hit inside the outer's run
        EXPECT_EQ(outer(handles(), id), 5u);
        EXPECT_EQ(outer(handles(), id), 5u);
        EXPECT_EQ(g_outer_runs, 1);
        world.set_file("/c.txt", "123");
        EXPECT_EQ(outer(handles(), id), 4u) << inner_first;
        EXPECT_EQ(g_outer_runs, 2);
        EXPECT_EQ(g_inner_runs, 2);
    }
}

// Answers whether one more call fits at this depth.
int g_depth_runs = 0;
bool fits(const Handles& h) {
    static memo::Cache<bool> cache("test.fits");
    return memo::memoized(cache, key_of(1), h, [&](const Handles& t) {
        ++g_depth_runs;
        return route_check_depth(t.route, 3);
    });
}

TEST_F(Memo, RouteAnswersDecideReuse) {
    g_depth_runs = 0;
    Route root;
    Route one = route_extend(route_track(root));
    Route two = route_extend(route_track(one));
    Route three = route_extend(route_track(two));
    Route four = route_extend(route_track(three));
    const auto at = [&](const Route& r) { return fits(Handles{.route = route_track(r)}); };
    EXPECT_TRUE(at(one));
    EXPECT_TRUE(at(two)); // still true: reused
    EXPECT_EQ(g_depth_runs, 1);
    EXPECT_FALSE(at(four)); // false there: recomputed
    EXPECT_EQ(g_depth_runs, 2);
    EXPECT_TRUE(at(three));
    EXPECT_EQ(g_depth_runs, 2);
}

// An introspector that differs from the empty one in one answer.
class OnePage final : public Introspector {
public:
    ElementList query(const Selector& s) const override { return empty_introspector().query(s); }
    std::optional<Content> query_first(const Selector& s) const override { return empty_introspector().query_first(s); }
    Result<Content, Str> query_unique(const Selector& s) const override { return empty_introspector().query_unique(s); }
    Result<Content, Str> query_label(Label l) const override { return empty_introspector().query_label(l); }
    ElementList labelled() const override { return {}; }
    std::size_t query_before_index(const Selector&, Location) const override { return 0; }
    std::size_t label_count(Label) const override { return 0; }
    std::optional<Location> resolve_keyed_near(Hash128, Location) const override { return std::nullopt; }
    std::optional<std::size_t> pages(Location) const override { return 1; }
    std::optional<std::size_t> page(Location) const override { return std::nullopt; }
    std::optional<PagedPosition> position(Location) const override { return std::nullopt; }
    std::optional<Numbering> page_numbering(Location) const override { return std::nullopt; }
    std::optional<Content> page_supplement(Location) const override { return std::nullopt; }
    std::optional<Str> anchor(Location) const override { return std::nullopt; }
    std::optional<Str> document_path(Location) const override { return std::nullopt; }
    std::optional<Location> document_of(Location) const override { return std::nullopt; }
};

TEST_F(Memo, PassRecordingAgainstTheEmptyIntrospector) {
    memo::Recording pass;
    const Tracked<Introspector> intr(empty_introspector(), &pass);
    const Location loc{1, 2};
    const Selector heading_label = Selector::label(Label::intern("intro"));
    EXPECT_TRUE(tracked_query_forward(intr, heading_label).empty());
    EXPECT_FALSE(tracked_query_unique(intr, heading_label));
    EXPECT_EQ(tracked_query_label(intr, Label::intern("intro")).error().view(),
              "label `<intro>` does not exist in the document");
    EXPECT_FALSE(tracked_anchor(intr, loc));
    EXPECT_FALSE(tracked_document_path(intr, loc));
    EXPECT_FALSE(tracked_document_of(intr, loc));
    EXPECT_EQ(pass.read_count(), 6u);
    // The HTML lookups were recorded with the hash of absent.
    for (const memo::ReadCall& c : pass.reads()) {
        if (c.op >= 13) {
            EXPECT_EQ(c.answer, optional_text_answer_hash(std::nullopt)) << int(c.op);
        }
    }
    EXPECT_TRUE(memo::memo_check_introspector_calls(empty_introspector(), pass.reads()));
    EXPECT_TRUE(memo::memo_check_introspector_calls(OnePage(), pass.reads()));
    EXPECT_FALSE(tracked_pages(intr, loc));
    EXPECT_FALSE(memo::memo_check_introspector_calls(OnePage(), pass.reads()));
}

// An introspector of a bundle: every location lies in one document.
class OneDocument final : public testing::EmptyBackedIntrospector {
public:
    explicit OneDocument(std::optional<Location> doc) : doc_(doc) {}
    std::optional<Location> document_of(Location) const override { return doc_; }

private:
    std::optional<Location> doc_;
};

// The document a location lies in, memoised; counts its runs.
int g_doc_runs = 0;
std::optional<Location> doc_of(const Handles& h, Location loc) {
    static memo::Cache<std::optional<Location>> cache("test.doc_of");
    return memo::memoized(cache, key_of(loc.lo, loc.hi), h, [&](const Handles& t) {
        ++g_doc_runs;
        return tracked_document_of(t.introspector, loc);
    });
}

TEST_F(Memo, DocumentOfIsCallTwentyFiveWithItsLocationAnswered) {
    const Location loc{1, 2};
    const OneDocument in_doc(Location{7, 9}), other_doc(Location{7, 10}), none(std::nullopt);
    memo::Recording pass;
    EXPECT_EQ(tracked_document_of(Tracked<Introspector>(in_doc, &pass), loc), (Location{7, 9}));
    ASSERT_EQ(pass.read_count(), 1u);
    const memo::ReadCall& call = pass.reads()[0];
    EXPECT_EQ(call.op, 25);
    Sip13Hasher128 h;
    h.write_u64(1);
    h.write_u64(7);
    h.write_u64(9);
    EXPECT_EQ(call.answer, h.finish128());
    EXPECT_EQ(call.answer, optional_location_answer_hash(Location{7, 9}));
    EXPECT_TRUE(memo::memo_check_introspector_calls(in_doc, pass.reads()));
    EXPECT_FALSE(memo::memo_check_introspector_calls(other_doc, pass.reads()));
    EXPECT_FALSE(memo::memo_check_introspector_calls(none, pass.reads()));

    // Replay: a hit while the answer stands, a rerun once it moves; switched
    // off, every call runs and the enclosing recording still gets the read.
    for (bool on : {true, false}) {
        memo::clear();
        memo::set_enabled(on);
        g_doc_runs = 0;
        memo::Recording enclosing;
        const Handles same{.introspector = Tracked<Introspector>(in_doc, &enclosing)};
        EXPECT_EQ(doc_of(same, loc), (Location{7, 9}));
        EXPECT_EQ(doc_of(same, loc), (Location{7, 9}));
        EXPECT_EQ(g_doc_runs, on ? 1 : 2);
        // Equal reads are kept once.
        ASSERT_EQ(enclosing.read_count(), 1u) << on;
        EXPECT_EQ(enclosing.reads()[0].op, 25);
        EXPECT_TRUE(memo::memo_check_introspector_calls(in_doc, enclosing.reads()));
        const Handles moved{.introspector = Tracked<Introspector>(other_doc)};
        EXPECT_EQ(doc_of(moved, loc), (Location{7, 10}));
        EXPECT_EQ(g_doc_runs, on ? 2 : 3);
    }
}

TEST_F(Memo, SwitchedOffEverythingStillHappensAndIsRecorded) {
    const FileId id = world.set_file("/d.txt", "hello");
    Sink on_sink;
    std::size_t on_result;
    {
        const Handles h{.world = Tracked<World>(world), .sink = TrackedSink(on_sink)};
        on_result = outer(h, id);
    }
    memo::clear();
    memo::set_enabled(false);
    g_outer_runs = g_inner_runs = 0;
    memo::Recording enclosing;
    Sink off_sink;
    const Handles h{.world = Tracked<World>(world, &enclosing), .sink = TrackedSink(off_sink, &enclosing)};
    EXPECT_EQ(outer(h, id), on_result);
    EXPECT_EQ(outer(h, id), on_result);
    EXPECT_EQ(g_outer_runs, 2);
    EXPECT_EQ(memo::stats().entries, 0u);
    EXPECT_EQ(off_sink.warnings.size(), on_sink.warnings.size());
    EXPECT_EQ(off_sink.delayed.size(), 2 * on_sink.delayed.size());
    EXPECT_EQ(enclosing.read_count(), 1u);
    EXPECT_EQ(enclosing.sink_calls().size(), 4u);
}

TEST_F(Memo, EvictionByAgeAndBudget) {
    g_len_runs = 0;
    const FileId a = world.set_file("/e1.txt", "a"), b = world.set_file("/e2.txt", "bb");
    file_len(handles(), a);
    for (int i = 0; i < 5; ++i) memo::end_compile();
    file_len(handles(), a); // kept after 5
    EXPECT_EQ(g_len_runs, 1);
    for (int i = 0; i < 6; ++i) memo::end_compile();
    file_len(handles(), a); // gone after 6
    EXPECT_EQ(g_len_runs, 2);

    memo::clear();
    file_len(handles(), a);
    file_len(handles(), b);
    file_len(handles(), a); // b is now the least recently used
    const memo::Stats before = memo::stats();
    EXPECT_EQ(before.entries, 2u);
    memo::set_policy(memo::Policy{5, before.weight - 1});
    EXPECT_EQ(memo::stats().entries, 1u);
    g_len_runs = 0;
    file_len(handles(), a);
    EXPECT_EQ(g_len_runs, 0);
    file_len(handles(), b);
    EXPECT_EQ(g_len_runs, 1);

    std::size_t entries = 0, weight = 0;
    uint64_t hits = 0, misses = 0;
    for (const memo::CacheStats& c : memo::cache_stats()) {
        entries += c.stats.entries;
        weight += c.stats.weight;
        hits += c.stats.hits;
        misses += c.stats.misses;
    }
    const memo::Stats total = memo::stats();
    EXPECT_EQ(total.entries, entries);
    EXPECT_EQ(total.weight, weight);
    EXPECT_EQ(total.hits, hits);
    EXPECT_EQ(total.misses, misses);
}

// An entry used again counts its age from that use, also once the compile's
// end has passed over its key for a while and then looked again (its count
// of entries is read without a lookup, which would count as a use).
TEST_F(Memo, AnEntryUsedAgainAgesFromThatUse) {
    g_len_runs = 0;
    const FileId a = world.set_file("/aged.txt", "abc");
    file_len(handles(), a);
    for (int i = 0; i < 3; ++i) memo::end_compile();
    file_len(handles(), a); // a hit three compiles after it was made
    EXPECT_EQ(g_len_runs, 1);
    for (int i = 0; i < 5; ++i) memo::end_compile();
    EXPECT_EQ(memo::stats().entries, 1u); // five after that use
    memo::end_compile();
    EXPECT_EQ(memo::stats().entries, 0u); // six after it
    file_len(handles(), a);
    EXPECT_EQ(g_len_runs, 2);
}

// A key whose other entries went, by budget or by age, still finds the one
// left, and only while its reads hold.
TEST_F(Memo, AKeyLeftWithOneEntryFindsIt) {
    g_len_runs = 0;
    const FileId id = world.set_file("/one.txt", "");
    // The file as `text`: its length, and the runs so far.
    const auto len_as = [&](const char* text, std::size_t len, int runs) {
        world.set_file("/one.txt", text);
        EXPECT_EQ(file_len(handles(), id), len) << text;
        EXPECT_EQ(g_len_runs, runs) << text;
    };
    len_as("abc", 3, 1);
    len_as("abcdef", 6, 2); // a second entry under the key
    EXPECT_EQ(memo::stats().entries, 2u);
    memo::set_policy(memo::Policy{5, memo::stats().weight - 1});
    EXPECT_EQ(memo::stats().entries, 1u);
    len_as("abcdef", 6, 2);
    len_as("abc", 3, 3);

    memo::set_policy(memo::Policy{});
    len_as("abcdef", 6, 4);
    EXPECT_EQ(memo::stats().entries, 2u);
    for (int i = 0; i < 3; ++i) memo::end_compile();
    len_as("abc", 3, 4); // used three compiles later
    for (int i = 0; i < 3; ++i) memo::end_compile();
    EXPECT_EQ(memo::stats().entries, 1u);
    len_as("abc", 3, 4);
    len_as("abcdef", 6, 5);
}

// Keys of a cache lie in several shards: 200 of them are all kept, counted
// and hit, the budget drops the least recently used of them whatever their
// shard, and age and clearing reach every shard.
int g_numbered_runs = 0;
std::size_t numbered_len(const Handles& h, FileId id, uint64_t n) {
    static memo::Cache<std::size_t> cache("test.numbered_len");
    return memo::memoized(cache, key_of(id.raw(), n), h, [&](const Handles& t) {
        ++g_numbered_runs;
        BytesResult r = read_file(t.world, id);
        return (r ? r.value().size() : 0) + n;
    });
}
memo::Stats numbered_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "test.numbered_len") return c.stats;
    return {};
}

TEST_F(Memo, KeysOfEveryShardAreKeptHitAndEvicted) {
    const FileId id = world.set_file("/n.txt", "ab");
    g_numbered_runs = 0;
    const uint64_t hits_before = numbered_stats().hits;
    for (uint64_t n = 0; n < 200; ++n) EXPECT_EQ(numbered_len(handles(), id, n), 2 + n);
    for (uint64_t n = 0; n < 200; ++n) EXPECT_EQ(numbered_len(handles(), id, n), 2 + n);
    EXPECT_EQ(g_numbered_runs, 200);
    const memo::Stats full = numbered_stats();
    EXPECT_EQ(full.entries, 200u);
    EXPECT_EQ(full.hits - hits_before, 200u);

    // Used again in reverse: the first 100 keys are now the most recent,
    // and a budget for about half keeps exactly them.
    for (uint64_t n = 200; n-- > 0;) numbered_len(handles(), id, n);
    const std::size_t each = full.weight / 200;
    memo::set_policy(memo::Policy{5, memo::stats().weight - full.weight + 100 * each + each / 2});
    EXPECT_EQ(numbered_stats().entries, 100u);
    g_numbered_runs = 0;
    for (uint64_t n = 0; n < 100; ++n) numbered_len(handles(), id, n);
    EXPECT_EQ(g_numbered_runs, 0);
    memo::set_policy(memo::Policy{});

    for (int i = 0; i < 6; ++i) memo::end_compile();
    EXPECT_EQ(numbered_stats().entries, 0u);
    for (uint64_t n = 0; n < 50; ++n) numbered_len(handles(), id, n);
    EXPECT_EQ(numbered_stats().entries, 50u);
    memo::clear();
    EXPECT_EQ(numbered_stats().entries, 0u);
    EXPECT_EQ(memo::stats().weight, 0u);
}

// Keys that all land on one place of one shard: dropping some of them
// leaves every other findable, wherever it had to go.
TEST_F(Memo, KeysOfOnePlaceStayFindableAsOthersGo) {
    static memo::Cache<uint64_t> cache("test.one_place");
    int runs = 0;
    const auto call = [&](uint64_t n) {
        return memo::memoized(cache, Hash128{0x40, n}, handles(), [&](const Handles&) {
            ++runs;
            return n;
        });
    };
    // Those used in the second compile outlive the others by one.
    memo::set_policy(memo::Policy{1, memo::Policy{}.budget});
    for (uint64_t n = 0; n < 90; ++n) call(n);
    EXPECT_EQ(runs, 90);
    memo::end_compile();
    for (uint64_t n = 1; n < 90; n += 3) call(n);
    memo::end_compile();
    EXPECT_EQ(cache.stats().entries, 30u);
    runs = 0;
    for (uint64_t n = 1; n < 90; n += 3) EXPECT_EQ(call(n), n);
    EXPECT_EQ(runs, 0);
    for (uint64_t n = 0; n < 90; n += 3) EXPECT_EQ(call(n), n);
    EXPECT_EQ(runs, 30);
}

// Many threads on one cache, recording into one shared recording, while
// other threads evict.
std::size_t square_len(const Handles& h, FileId id, uint64_t n) {
    static memo::Cache<std::size_t> cache("test.square_len");
    return memo::memoized(cache, key_of(id.raw(), n % 64), h, [&](const Handles& t) {
        BytesResult r = read_file(t.world, id);
        return (r ? r.value().size() : 0) * (n % 64);
    });
}

TEST_F(Memo, ThreadsShareOneCacheAndOneRecording) {
    const FileId id = world.set_file("/f.txt", "abcd");
    memo::Recording pass;
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    std::thread evictor([&] {
        while (!done.load()) memo::end_compile();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const Handles h{.world = Tracked<World>(world, &pass), .sink = TrackedSink()};
            for (uint64_t i = 0; i < 10000; ++i) {
                const uint64_t n = i * 8 + static_cast<uint64_t>(t);
                if (square_len(h, id, n) != 4 * (n % 64)) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    done = true;
    evictor.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(pass.read_count(), 1u);
}

// A pure function of one number, memoised; counts its runs. Hits come from
// each thread's own references once the thread has found an entry.
std::atomic<int> g_square_runs{0};
memo::Cache<uint64_t>& pure_squares() {
    static memo::Cache<uint64_t> cache("test.pure_square");
    return cache;
}
uint64_t pure_square(uint64_t n) {
    return memo::memoized_pure(pure_squares(), key_of(n, 1), [&] {
        g_square_runs.fetch_add(1);
        return n * n;
    });
}
memo::Stats pure_square_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "test.pure_square") return c.stats;
    return {};
}

// What the end of a compile drops is freed, though not by the caller: once
// settled, no result is left alive, and the counts never waited for it.
TEST_F(Memo, DroppedResultsAreFreedApart) {
    static memo::Cache<std::shared_ptr<int>> cache("test.freed_apart");
    std::vector<std::weak_ptr<int>> alive;
    for (uint64_t n = 0; n < 300; ++n) {
        std::shared_ptr<int> held =
            memo::memoized(cache, key_of(n, 7), Handles{},
                           [&](const Handles&) { return std::make_shared<int>(static_cast<int>(n)); });
        alive.push_back(held);
    }
    for (int i = 0; i < 6; ++i) memo::end_compile();
    EXPECT_EQ(cache.stats().entries, 0u);
    memo::freed_entries_settle();
    EXPECT_TRUE(std::all_of(alive.begin(), alive.end(), [](const auto& w) { return w.expired(); }));
}

// A value handed over is freed on the freeing thread, and settling waits
// for it.
TEST_F(Memo, AValueHandedOverIsFreedOnTheFreeingThread) {
    struct Noted {
        std::shared_ptr<std::thread::id> freed_on;
        ~Noted() {
            if (freed_on) *freed_on = std::this_thread::get_id();
        }
        Noted(std::shared_ptr<std::thread::id> at) : freed_on(std::move(at)) {}
        Noted(Noted&& o) noexcept : freed_on(std::move(o.freed_on)) {}
    };
    auto at = std::make_shared<std::thread::id>();
    memo::free_value_later(Noted(at));
    memo::freed_entries_settle();
    EXPECT_NE(*at, std::thread::id());
    EXPECT_NE(*at, std::this_thread::get_id());
}

// A forked child has no freeing thread of its own: it frees what it drops
// itself and exits without waiting for one.
TEST_F(Memo, AForkedChildFreesForItselfAndExits) {
    static memo::Cache<std::shared_ptr<int>> cache("test.freed_in_child");
    auto fill = [] {
        for (uint64_t n = 0; n < 50; ++n)
            memo::memoized(cache, key_of(n, 9), Handles{}, [&](const Handles&) { return std::make_shared<int>(1); });
        for (int i = 0; i < 6; ++i) memo::end_compile();
    };
    fill();  // the parent's freeing thread runs from here on
    memo::freed_entries_settle();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        fill();
        std::exit(cache.stats().entries == 0 ? 0 : 3);
    }
    const std::optional<int> status = testing::wait_for_child(child);
    ASSERT_TRUE(status) << "the child hung at exit";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(Memo, PureEntriesInUseSurviveAgeAndEvictedOnesAreComputedAgain) {
    g_square_runs = 0;
    const memo::Stats before = pure_square_stats();
    EXPECT_EQ(pure_square(7), 49u);
    EXPECT_EQ(pure_square(7), 49u);
    EXPECT_EQ(g_square_runs.load(), 1);
    // Used in every compile, though only through this thread's reference.
    for (int i = 0; i < 12; ++i) {
        memo::end_compile();
        EXPECT_EQ(pure_square(7), 49u);
    }
    EXPECT_EQ(g_square_runs.load(), 1);
    memo::clear();
    EXPECT_EQ(pure_square(7), 49u);
    EXPECT_EQ(g_square_runs.load(), 2);
    for (int i = 0; i < 6; ++i) memo::end_compile();
    EXPECT_EQ(pure_square_stats().entries, 0u);
    EXPECT_EQ(pure_square(7), 49u);
    EXPECT_EQ(g_square_runs.load(), 3);
    const memo::Stats after = pure_square_stats();
    EXPECT_EQ(after.hits - before.hits, 13u);
    EXPECT_EQ(after.misses - before.misses, 3u);
}

// Pure results kept under one key: the first serves, unless a later one is
// kept as the latest, which then stands alone (its weight all the key has).
TEST_F(Memo, TheLatestPureResultKeptStandsAlone) {
    static auto* cache = new memo::Cache<std::string>("test.latest");
    const auto stats = [] {
        for (const memo::CacheStats& c : memo::cache_stats())
            if (c.name == "test.latest") return c.stats;
        return memo::Stats{};
    };
    const Hash128 key{5, 6};
    const auto weigh = [](const std::string& s) { return s.size(); };
    memo::keep_pure(*cache, key, std::string("first"), weigh);
    memo::keep_pure(*cache, key, std::string("second"), weigh);
    EXPECT_EQ(memo::find_pure(*cache, key).value_or(""), "first");
    EXPECT_EQ(stats().entries, 2u);
    memo::keep_pure_latest(*cache, key, std::string("third, longer"), weigh);
    EXPECT_EQ(memo::find_pure(*cache, key).value_or(""), "third, longer");
    EXPECT_EQ(stats().entries, 1u);
    const std::size_t alone = stats().weight;
    memo::keep_pure_latest(*cache, key, std::string("fourth, longer"), weigh);
    EXPECT_EQ(memo::find_pure(*cache, key).value_or(""), "fourth, longer");
    EXPECT_EQ(stats().entries, 1u);
    EXPECT_EQ(stats().weight, alone + 1);
}

// Every call is one hit or one miss, whichever thread made it, while
// another thread evicts.
TEST_F(Memo, PureHitsAreCountedOnEveryThread) {
    const memo::Stats before = pure_square_stats();
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    std::thread evictor([&] {
        while (!done.load()) memo::end_compile();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (uint64_t i = 0; i < 10000; ++i) {
                const uint64_t n = (i * 8 + static_cast<uint64_t>(t)) % 16;
                if (pure_square(n) != n * n) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    done = true;
    evictor.join();
    const memo::Stats after = pure_square_stats();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ((after.hits - before.hits) + (after.misses - before.misses), 80000u);
}


// One key, whose entries differ in what their reads answered: a file that
// each host holds with its own bytes, then a second one. The first read is
// the same call in every entry, as the locator of a list's labels is.
std::atomic<int> g_one_key_runs{0};
const char* g_first_path = "/n.txt";
std::size_t one_key_len(const Handles& h) {
    static memo::Cache<std::size_t> cache("test.one_key");
    return memo::memoized(cache, key_of(999), h, [&](const Handles& t) {
        ++g_one_key_runs;
        BytesResult a = read_file(t.world, testing::test_file_id(g_first_path));
        BytesResult b = read_file(t.world, testing::test_file_id("/m.txt"));
        return (a ? a.value().size() : 0) * 100 + (b ? b.value().size() : 0);
    });
}
memo::Stats one_key_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "test.one_key") return c.stats;
    return {};
}

TEST_F(Memo, ManyEntriesOfOneKeyAllHitOnTheSecondRun) {
    // Ten first answers, four second answers under each.
    constexpr std::size_t kHosts = 40;
    std::vector<testing::MemoryWorld> hosts(kHosts);
    for (std::size_t i = 0; i < kHosts; ++i) {
        hosts[i].set_file("/n.txt", std::string(i / 4 + 1, 'n'));
        hosts[i].set_file("/m.txt", std::string(i % 4 + 1, 'm'));
    }
    const auto len = [&](std::size_t i) {
        return one_key_len(Handles{.world = Tracked<World>(hosts[i]), .sink = TrackedSink(sink)});
    };
    g_one_key_runs = 0;
    for (std::size_t i = 0; i < kHosts; ++i) EXPECT_EQ(len(i), (i / 4 + 1) * 100 + i % 4 + 1);
    EXPECT_EQ(g_one_key_runs, static_cast<int>(kHosts));
    const memo::Stats before = one_key_stats();
    for (std::size_t i = 0; i < kHosts; ++i) EXPECT_EQ(len(i), (i / 4 + 1) * 100 + i % 4 + 1);
    EXPECT_EQ(g_one_key_runs, static_cast<int>(kHosts));
    const memo::Stats after = one_key_stats();
    EXPECT_EQ(after.hits - before.hits, kHosts);
    EXPECT_EQ(after.entries, kHosts);
    // Only entries with the host's first answer are checked in full: the
    // ones stored before the host's own under that answer.
    EXPECT_EQ(after.failed_validations - before.failed_validations, 10u * (0 + 1 + 2 + 3));

    // A changed second read is a miss for that host alone.
    hosts[5].set_file("/m.txt", "");
    EXPECT_EQ(len(5), 200u);
    EXPECT_EQ(g_one_key_runs, static_cast<int>(kHosts) + 1);
    EXPECT_EQ(len(6), 203u);
    EXPECT_EQ(g_one_key_runs, static_cast<int>(kHosts) + 1);

    // Budget and age reach every entry of the key.
    const memo::Stats all = one_key_stats();
    memo::set_policy(memo::Policy{5, memo::stats().weight - all.weight / 2});
    EXPECT_LT(one_key_stats().entries, all.entries);
    EXPECT_GT(one_key_stats().entries, 0u);
    memo::set_policy(memo::Policy{});
    for (std::size_t i = 0; i < kHosts; ++i) EXPECT_EQ(len(i), (i / 4 + 1) * 100 + (i == 5 ? 0 : i % 4 + 1));
    for (int i = 0; i < 6; ++i) memo::end_compile();
    EXPECT_EQ(one_key_stats().entries, 0u);
    const int runs = g_one_key_runs;
    EXPECT_EQ(len(0), 101u);
    EXPECT_EQ(g_one_key_runs, runs + 1);
}

// Entries told apart by their first read, then many that agree on it and
// differ in the second: the key is indexed anew by the second.
TEST_F(Memo, AKeyIsIndexedAnewWhenItsEntriesDifferElsewhere) {
    std::vector<testing::MemoryWorld> first(9), second(12);
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i].set_file("/n.txt", std::string(i + 1, 'n'));
        first[i].set_file("/m.txt", std::string(20 + i, 'm'));
    }
    for (std::size_t i = 0; i < second.size(); ++i) {
        second[i].set_file("/n.txt", "n");
        second[i].set_file("/m.txt", std::string(i + 2, 'm'));
    }
    const auto len = [&](testing::MemoryWorld& w) {
        return one_key_len(Handles{.world = Tracked<World>(w), .sink = TrackedSink(sink)});
    };
    g_one_key_runs = 0;
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(len(first[i]), (i + 1) * 100 + 20 + i);
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(len(second[i]), 100 + i + 2);
    const int runs = g_one_key_runs;
    for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(len(second[i]), 100 + i + 2);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(len(first[i]), (i + 1) * 100 + 20 + i);
    EXPECT_EQ(g_one_key_runs, runs);
    EXPECT_EQ(one_key_stats().entries, first.size() + second.size());
}

// Many threads on the entries of one key while another thread evicts by age
// and by budget: the key's index is built, dropped and built again under
// them.
TEST_F(Memo, ThreadsShareTheEntriesOfOneKey) {
    constexpr std::size_t kHosts = 24;
    std::vector<testing::MemoryWorld> hosts(kHosts);
    for (std::size_t i = 0; i < kHosts; ++i) {
        hosts[i].set_file("/n.txt", std::string(i + 1, 'n'));
        hosts[i].set_file("/m.txt", std::string(i % 3 + 1, 'm'));
    }
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    std::thread evictor([&] {
        for (uint64_t round = 0; !done.load(); ++round) {
            memo::end_compile();
            if (round % 64 == 0) {
                memo::set_policy(memo::Policy{5, std::size_t{1} << 12});
                memo::set_policy(memo::Policy{});
            }
        }
    });
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            Sink own;
            for (std::size_t i = 0; i < 20000; ++i) {
                const std::size_t h = (i * 7 + t) % kHosts;
                const Handles handles{.world = Tracked<World>(hosts[h]), .sink = TrackedSink(own)};
                if (one_key_len(handles) != (h + 1) * 100 + h % 3 + 1) wrong.fetch_add(1);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    done = true;
    evictor.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace glyve
