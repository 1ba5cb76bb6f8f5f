// Page-counter updates found in hand-built page frames.

#include "glyve-library/src/introspection/page_counter.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/counter.hpp"

namespace glyve::page_counter_test {

// One span serves the two function updates and the diagnostic of `failing`; no case compares it.
constexpr Span kFunc = Span::from_raw(0x0001'0000'0000'0033);

// Doubling does not commute with a step, so its place in a run of updates shows in the result: (10
// + 1) * 2 is 22, while 10 * 2 + 1 would be 21.
SourceResult<Value> doubled(Engine&, Tracked<Context>, Args& args) {
    const int64_t n = TRY(args_expect<int64_t>(args, "n"));
    return Value::integer(n * 2);
}
SourceResult<Value> failing(Engine&, Tracked<Context>, Args&) {
    return err(diagnostics_from_one(SourceDiagnostic::error(kFunc, Str("no page for you"))));
}
constinit const NativeFunc kDoubled{.name = "doubled", .wrapper = &doubled};
constinit const NativeFunc kFailing{.name = "failing", .wrapper = &failing};

CounterState numbers(std::initializer_list<uint64_t> ns) {
    CounterState s;
    for (uint64_t n : ns) s.push_back(n);
    return s;
}

// Takes any key, so that a case can aim an update at a counter other than the page's;
// `page_update` fixes the page key.
PositionedItem start_tag(CounterKey key, CounterUpdate update) {
    return {Point{}, Tag::start(counter_update_new(std::move(key), std::move(update), Span::detached()), false)};
}
PositionedItem page_update(CounterUpdate update) { return start_tag(CounterKey::page(), std::move(update)); }

// Items keep the order given, which is the order the walk is expected to apply them in.
Frame frame_of(std::vector<PositionedItem> items) {
    Frame f = frame_new(Size{Abs::pt(100), Abs::pt(100)});
    for (PositionedItem& item : items) frame_items_make_mut(f).push_back(std::move(item));
    return f;
}
PositionedItem group_of(Frame frame) { return {Point{}, GroupItem{std::move(frame), Transform::identity(), {}, {}, {}}}; }

// `logical` is read back after a failure too, which shows what the updates before the failing one
// did.
struct Outcome {
    std::size_t logical;
    std::string error;
};

// Starting at 4 keeps the outcomes apart: untouched stays 4, a step gives 5, doubling gives 8 and
// an emptied state gives 1. The error is the first diagnostic's message, or empty on success.
Outcome apply(const Frame& frame, std::size_t logical = 4) {
    testing::TestEngine t;
    PageCounter counter{logical};
    SourceResult<void> r = page_counter_apply_updates(counter, t.engine, frame);
    return {counter.logical, r ? "" : r.error()[0].message.to_string()};
}

TEST(PageCounterUpdates, AppliedInItemOrderDepthFirst) {
    const CounterUpdate set10{numbers({10})};
    const CounterUpdate step{std::size_t{1}};
    const CounterUpdate twice{Func::native(kDoubled, kFunc)};
    struct Case {
        const char* name;
        Frame frame;
        std::size_t logical;
        std::string error;
    };
    // In the "in order" case 4 is replaced by 10, stepped to 11 and doubled to 22. In the failure
    // case the step has already moved 4 to 5 when `failing` returns; a 10 there would mean that
    // the set behind it had still run.
    const Case cases[] = {
        {"set", frame_of({page_update(set10)}), 10, ""},
        {"step", frame_of({page_update(step)}), 5, ""},
        {"function", frame_of({page_update(twice)}), 8, ""},
        {"in order", frame_of({page_update(set10), page_update(step), page_update(twice)}), 22, ""},
        {"three groups deep", frame_of({group_of(frame_of({group_of(frame_of({group_of(frame_of({page_update(step)}))}))}))}),
         5, ""},
        {"an emptied state gives 1", frame_of({page_update(CounterUpdate{CounterState{}})}), 1, ""},
        {"another counter is skipped", frame_of({start_tag(CounterKey{Str("x")}, set10)}), 4, ""},
        {"an end tag is skipped", frame_of({{Point{}, Tag::end(Location{1, 2}, Hash128{3, 4})}}), 4, ""},
        {"a failure stops the walk",
         frame_of({page_update(step), page_update(CounterUpdate{Func::native(kFailing, kFunc)}), page_update(set10)}), 5,
         "no page for you"},
    };
    for (const Case& c : cases) {
        const Outcome got = apply(c.frame);
        EXPECT_EQ(got.logical, c.logical) << c.name;
        EXPECT_EQ(got.error, c.error) << c.name;
    }
}

} // namespace glyve::page_counter_test
