/*
 * Checks locator hashing, link resolution, measured lookups and the reuse of memoised layouts.
 * Expected locations are rebuilt by `by_hand` and `child_by_hand`, which feed the keyed hash word
 * by word instead of calling the locator's own helpers. The measurement tests answer lookups from
 * a `KeyedIntrospector`, singly or six at a time through `SixRuns`. Some state outlives a test:
 * the memo cache is cleared and the layout counter reset before use, and link resolutions are
 * compared as a difference.
 */
#include "glyve-library/src/introspection/locator.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/measure_record.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/testing/empty_backed.hpp"

namespace glyve {
namespace {

// The two halves differ in each of these constants, so code that swapped low and high would give
// another hash or location and fail.
constexpr Hash128 kKey1{0x11, 0x1};
constexpr Hash128 kKey2{0x22, 0x2};
constexpr Hash128 kOuterLocal{0x0a, 0xa0};
constexpr Hash128 kMiddleLocal{0x0b, 0xb0};
constexpr Location kAnchor{0xa5, 0x5a};
const Span kMeasuring = Span::from_raw(0x0001'0000'0000'0042);
const Span kElem = Span::from_raw(0x0001'0000'0000'0060);

Location at(Hash128 h) { return Location{h.lo, h.hi}; }

// The engine's keyed hash fed member by member, as the locator must feed it.
Hash128 by_hand(std::initializer_list<uint64_t> words) {
    // Writes only 64-bit words, so a match also shows that `write_hash128` feeds the same bytes as
    // two `write_u64` calls, low half first.
    Sip13Hasher128 h;
    for (uint64_t w : words) h.write_u64(w);
    return h.finish128();
}
Hash128 child_by_hand(Hash128 key, uint64_t d, Hash128 local) {
    return by_hand({key.lo, key.hi, d, local.lo, local.hi});
}

struct LocatorCase {
    const char* name;
    // The location the locators give, and the one worked out by hand.
    std::function<std::pair<Location, Location>(Engine&)> run;
};

// Cases may check steps on the way with their own expectations; the loop at the end compares the
// pair that each one returns.
TEST(Locator, ChildrenAndLinks) {
    const LocatorCase cases[] = {
        {"equal keys count apart, other keys from 0",
         [](Engine& e) {
             SplitLocator s(locator_root());
             const Location first = s.child_location(e, kKey1, kElem);
             const Location second = s.child_location(e, kKey1, kElem);
             const Location other = s.child_location(e, kKey2, kElem);
             EXPECT_EQ(first, at(child_by_hand(kKey1, 0, Hash128{})));
             EXPECT_EQ(other, at(child_by_hand(kKey2, 0, Hash128{})));
             return std::pair{second, at(child_by_hand(kKey1, 1, Hash128{}))};
         }},
        {"many keys, each asked for in turn, each counts from 0",
         [](Engine& e) {
             // Nine keys are more than the four inline count slots, so keys 0 to 3 are counted
             // inline and keys 4 to 8 in the map.
             SplitLocator s(Locator{kOuterLocal, {}});
             const auto key = [](uint64_t i) { return Hash128{0x100 + i, i}; };
             for (uint64_t round = 0; round < 3; ++round) {
                 for (uint64_t i = 0; i < 9; ++i) {
                     // Round 1 uses `child`, rounds 0 and 2 use `child_location`, which shows that
                     // both advance the same count. Without a link the child's local hash is its
                     // location, so the results can be compared directly.
                     const Location got = round == 1 ? at(s.child(key(i)).local) : s.child_location(e, key(i), kElem);
                     EXPECT_EQ(got, at(child_by_hand(key(i), round, kOuterLocal))) << "key " << i;
                 }
             }
             // Key 8 is counted in the map and has had three children by now, so its next index is
             // 3.
             return std::pair{at(s.child(key(8)).local), at(child_by_hand(key(8), 3, kOuterLocal))};
         }},
        {"splitting twice gives the same first child",
         [](Engine&) {
             const Locator base{kOuterLocal, {}};
             // Two splits of one base keep separate counts, so both hand out index 0 and the
             // hashes must match.
             SplitLocator a(base), b(base);
             return std::pair{at(a.child(kKey1).local), at(b.child(kKey1).local)};
         }},
        {"without a link the location is the local hash",
         [](Engine& e) {
             SplitLocator s(Locator{kOuterLocal, {}});
             return std::pair{s.child_location(e, kKey2, kElem), at(child_by_hand(kKey2, 0, kOuterLocal))};
         }},
        {"one outer link: the hash of (child local, outer local)",
         [](Engine& e) {
             SplitLocator s(locator_linked(Locator{kOuterLocal, {}}));
             const Hash128 local = child_by_hand(kKey1, 0, Hash128{});
             return std::pair{s.child_location(e, kKey1, kElem),
                              at(by_hand({local.lo, local.hi, kOuterLocal.lo, kOuterLocal.hi}))};
         }},
        {"an outer locator whose link resolves to h passes on (its local, h)",
         [](Engine& e) {
             // Takes just the link out of a temporary locator and pairs it with another local
             // hash. The counted pointer keeps the link alive after the temporary is gone.
             const Locator middle{kMiddleLocal, locator_linked(Locator{kOuterLocal, {}}).outer};
             SplitLocator s(locator_linked(middle));
             // The middle's own local hash comes first and the hash from its link second, the
             // order `locator_outer_resolution` uses.
             const Hash128 h = by_hand({kMiddleLocal.lo, kMiddleLocal.hi, kOuterLocal.lo, kOuterLocal.hi});
             const Hash128 local = child_by_hand(kKey1, 0, Hash128{});
             return std::pair{s.child_location(e, kKey1, kElem), at(by_hand({local.lo, local.hi, h.lo, h.hi}))};
         }},
        {"a measurement passes through two levels unchanged",
         [](Engine& e) {
             SplitLocator measured(measure_locator(kAnchor, kMeasuring));
             // A child shares the link of its split's base, so this child still carries the
             // measurement, and the new link around it has to pass that on.
             SplitLocator inner(locator_linked(measured.child(kKey1)));
             const Locator innermost = inner.child(kKey2);
             const LocatorResolution r = locator_outer_resolution(innermost);
             EXPECT_TRUE(r.is_measure());
             EXPECT_EQ(r.anchor, kAnchor);
             EXPECT_EQ(r.span, kMeasuring);
             SplitLocator last(locator_linked(innermost));
             // Expects the anchor itself, which is the fallback when the introspector does not
             // resolve the key.
             return std::pair{last.child_location(e, kKey2, kElem), kAnchor};
         }},
    };
    for (const LocatorCase& c : cases) {
        // A new engine for each case keeps the records that one case pushes out of the next.
        testing::TestEngine t;
        const auto [got, want] = c.run(t.engine);
        EXPECT_EQ(got, want) << c.name;
    }
}

// Knows the keys it is given; counts its lookups.
class KeyedIntrospector final : public testing::EmptyBackedIntrospector {
public:
    // Keyed by the low half, then the high half of the key; code that fills the map has to use the
    // same order.
    std::map<std::pair<uint64_t, uint64_t>, Location> known;
    // Mutable because the lookup is a const method, and atomic so that counting also works from
    // several threads.
    mutable std::atomic<int> lookups{0};

    // Ignores the anchor, so these tests tell known keys from unknown ones but do not cover the
    // choice of the nearest element.
    std::optional<Location> resolve_keyed_near(Hash128 key, Location) const override {
        ++lookups;
        auto it = known.find({key.lo, key.hi});
        if (it == known.end()) return std::nullopt;
        return it->second;
    }
};

// The cast is valid only for a sink whose single record came from a measured child, so callers use
// a fresh engine for each lookup.
const MeasureIntrospection& only_record(const Sink& sink) {
    EXPECT_EQ(sink.introspections.size(), 1u);
    return static_cast<const MeasureIntrospection&>(*sink.introspections[0]);
}

TEST(LocatorMeasure, BorrowsTheNearestLocationOfTheKeyElseTheAnchor) {
    KeyedIntrospector intr;
    constexpr Location kFound{0xf0, 0x0f};
    intr.known[{kKey1.lo, kKey1.hi}] = kFound;
    // The first round looks up a known key and expects its stored location; the second uses an
    // unknown key and expects the anchor.
    for (const auto& [key, want] : {std::pair{kKey1, kFound}, std::pair{kKey2, kAnchor}}) {
        testing::TestEngine t;
        t.engine.introspector = Tracked<Introspector>(intr);
        // The measurement sits behind two links: the child keeps the measuring link and
        // `locator_linked` wraps it in another. The inner `kKey2` has no influence on the result,
        // because only the key passed to `child_location` is looked up.
        SplitLocator s(locator_linked(SplitLocator(measure_locator(kAnchor, kMeasuring)).child(kKey2)));
        // An unknown key shares the anchor's identity: two elements, one
        // location, as the lookup allows.
        EXPECT_EQ(s.child_location(t.engine, key, kElem), want);
        // The record is expected in both rounds, the fallback included, and must hold the anchor
        // rather than the location that was found.
        const MeasureIntrospection& r = only_record(t.sink);
        EXPECT_EQ(r.key(), key);
        EXPECT_EQ(r.base(), kAnchor);
        EXPECT_EQ(r.measure_span(), kMeasuring);
        EXPECT_EQ(r.elem_span(), kElem);
    }
}

TEST(LocatorLink, OneResolutionForConcurrentReaders) {
    const Locator outer{kOuterLocal, locator_linked(Locator{kMiddleLocal, {}}).outer};
    const Locator fresh = locator_linked(outer);
    (void)locator_link_resolve(*outer.outer); // the outer's own link, settled first
    // The counter covers the whole process, so only the difference from this point on says
    // anything about `fresh`.
    const uint64_t before = locator_link_resolutions_for_testing();
    std::vector<Hash128> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes its own element of a vector that already has its full size, so the
        // writes need no lock.
        threads.emplace_back([&, i] { seen[i] = locator_link_resolve(*fresh.outer).hash; });
    }
    // Joining comes before the checks, so the threads' writes to `seen` are finished and visible.
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(locator_link_resolutions_for_testing() - before, 1u);
    // `fresh` resolves to the outer's local hash combined with what the outer's link gives. That
    // is `kMiddleLocal` unchanged, as that locator has no link.
    for (const Hash128& h : seen) EXPECT_EQ(h, hash_pair128(kOuterLocal, kMiddleLocal));
}

// The report asks each run's introspector for the key near the base.
struct SixRuns {
    std::array<KeyedIntrospector, 6> runs;
    // One found location per run, none for a run that does not know the key.
    void found(std::initializer_list<std::optional<uint64_t>> per_run) {
        std::size_t i = 0;
        for (const auto& f : per_run) {
            // Cleared so that one object can play several scenarios: a run given none must not
            // keep its location from the previous one. The lookup counters are not reset.
            runs[i].known.clear();
            if (f) runs[i].known[{kKey1.lo, kKey1.hi}] = Location{*f, 0};
            ++i;
        }
    }
    RunIntrospectors handles() const {
        RunIntrospectors out;
        for (std::size_t i = 0; i < 6; ++i) out[i] = Tracked<Introspector>(runs[i]);
        return out;
    }
};

TEST(MeasureIntrospection, ReportsWhenTheLastTwoRunsDisagree) {
    const MeasureIntrospection record(kKey1, kAnchor, kMeasuring, kElem);
    SixRuns six;
    // The first four runs all differ, yet nothing is reported, because run 5 and the final run
    // both find location 4.
    six.found({std::nullopt, 1, 2, 3, 4, 4});
    EXPECT_FALSE(record.diagnose(Tracked<World>(), six.handles()).has_value());
    // Checked before the second `diagnose`, since the counter keeps growing. One report asks each
    // introspector once.
    EXPECT_EQ(six.runs[0].lookups, 1);

    // Five equal answers do not help: run 5 finds location 4 and the final run does not know the
    // key.
    six.found({4, 4, 4, 4, 4, std::nullopt});
    const std::optional<SourceDiagnostic> w = record.diagnose(Tracked<World>(), six.handles());
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->severity, Severity::Warning);
    // The warning points at the measuring call, while the measured element appears only in a hint.
    EXPECT_EQ(w->span, kMeasuring);
    EXPECT_EQ(w->message.view(), "a measured element did not stabilize");
    EXPECT_TRUE(w->trace.empty());
    ASSERT_EQ(w->hints.size(), 2u);
    EXPECT_TRUE(w->hints[0].span.is_detached());
    EXPECT_EQ(w->hints[0].text.view(),
              "measurement tries to resolve introspections by finding the closest matching elements in the real document");
    EXPECT_EQ(w->hints[1].span, kElem);
    EXPECT_EQ(w->hints[1].text.view(), "the closest match for this element did not stabilize");

    // With a detached element span there is no source to point at, so the second hint is dropped
    // and the general one stays.
    const MeasureIntrospection detached(kKey1, kAnchor, kMeasuring, Span::detached());
    const std::optional<SourceDiagnostic> one = detached.diagnose(Tracked<World>(), six.handles());
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->hints.size(), 1u);
}

TEST(MeasureIntrospection, FieldsMakeEqualityHashAndDebugForm) {
    const MeasureIntrospection a(kKey1, kAnchor, kMeasuring, kElem);
    const MeasureIntrospection same(kKey1, kAnchor, kMeasuring, kElem);
    // Differs from `a` in the element span alone, which shows that this field takes part in both
    // equality and hash.
    const MeasureIntrospection other(kKey1, kAnchor, kMeasuring, Span::detached());
    const auto digest = [](const Introspect& r) {
        Sip13Hasher128 h;
        introspect_hash(r, h);
        return h.finish128();
    };
    EXPECT_TRUE(a.eq(same));
    EXPECT_FALSE(a.eq(other));
    EXPECT_EQ(digest(a), digest(same));
    EXPECT_NE(digest(a), digest(other));
    DebugFormatter f;
    a.debug(f);
    // The 128-bit values print high half first in hexadecimal, so the key {0x11, 0x1} starts with
    // the 1. Spans print their raw value in decimal: 0x0001000000000042 is 281474976710656 + 66 =
    // 281474976710722.
    EXPECT_EQ(f.text(), "MeasureIntrospection(00000000000000010000000000000011, Location(000000000000005a00000000000000a5), "
                        "Span(281474976710722), Span(281474976710752))");
}

// A memoised layout that locates one child under its outer locator.
int g_layout_runs = 0;
Location memo_layout(Engine& engine, const Locator& outer) {
    // Static, so entries survive from one call to the next; without that, no call could reuse an
    // earlier layout.
    static memo::Cache<Location> cache("test.locator_layout");
    const memo::Handles handles{.locator = Tracked<Locator>(outer)};
    // The key is the same for every call, so only the recorded read of the locator can tell one
    // cached layout from another.
    return memo::memoized(cache, Hash128{0x1a, 0x1}, handles, [&](const memo::Handles& h) {
        ++g_layout_runs;
        // The link is made from the handle passed in, not from `outer`, because that handle
        // carries the recording. Linking `outer` directly would leave no read to compare, and the
        // layout would be reused for any locator.
        SplitLocator s(locator_linked(h.locator));
        return s.child_location(engine, kKey1, kElem);
    });
}

TEST(LocatorLink, MemoisedLayoutIsReusedWhereTheOuterResolvesTheSame) {
    // The cache is switched on and emptied first, so that the first layout below has to run and
    // the run counts start from a known state.
    memo::set_enabled(true);
    memo::clear();
    testing::TestEngine t;
    g_layout_runs = 0;
    const Location first = memo_layout(t.engine, Locator{kOuterLocal, {}});
    // Another locator object, the same resolution.
    EXPECT_EQ(memo_layout(t.engine, Locator{kOuterLocal, {}}), first);
    // Still one run: both outer locators resolve to `kOuterLocal`, so the recorded read matches
    // and the body is skipped.
    EXPECT_EQ(g_layout_runs, 1);
    // Same local hash, but an outer link of its own: resolves differently.
    const Location moved = memo_layout(t.engine, Locator{kOuterLocal, locator_linked(Locator{kMiddleLocal, {}}).outer});
    // This outer resolves to `hash_pair128(kOuterLocal, kMiddleLocal)` instead of `kOuterLocal`,
    // so the recorded read no longer matches and the body runs a second time.
    EXPECT_EQ(g_layout_runs, 2);
    EXPECT_NE(moved, first);
    // Leaves no entries behind for tests that run later in the same process.
    memo::clear();
}

} // namespace
} // namespace glyve
