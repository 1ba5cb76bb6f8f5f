// Shared frames read from several threads, as the parallel page layout
// does; run under the thread sanitizer by scripts/test.d/memo-tsan.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/frame.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::frame_threads_test {
namespace {

Frame texts(int n) {
    Frame f = frame_new(Size{Abs::pt(10), Abs::pt(10)});
    for (int i = 0; i < n; ++i) {
        frame_push(f, Point{Abs::pt(i), Abs::zero()},
                   TextItem{Font(Hash128{1, 2}), Abs::pt(10), *Paint::from_value(Value(Color(ProcessColor::rgb(0, 0, 0)))),
                            std::nullopt,
                            Lang{}, std::nullopt, Str("x"), {}});
    }
    return f;
}

TEST(Frames, SharedListHashIsTheSameOnEveryThread) {
    Frame f = texts(40);
    frame_push_frame(f, Point{Abs::pt(1), Abs::pt(1)}, texts(7));
    const Frame shared = f;
    std::vector<Hash128> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] { seen[i] = frame_items_hash(*shared.items); });
    }
    for (std::thread& t : threads) t.join();
    for (const Hash128& h : seen) EXPECT_EQ(h, seen[0]);
}

} // namespace
} // namespace glyve::frame_threads_test
