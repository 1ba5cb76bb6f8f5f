/*
 * Builds a small frame tree by hand and compares its whole dump with the expected text, so a
 * change to spacing, order or number format in the dump shows up here.
 */
#include "glyve-layout/src/flow/frame_dump.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

TEST(FrameDump, NestsGroupsAndNamesEveryItem) {
    Frame inner = frame_new(Size{Abs::pt(10), Abs::pt(5)}, FrameKind::Hard);
    frame_push(inner, Point{Abs::pt(1), Abs::pt(2)},
               FrameItem(Shape{Size{Abs::pt(3), Abs::pt(4)}, std::nullopt, FillRule::NonZero, std::nullopt}));
    Frame outer = frame_new(Size{Abs::pt(100), Abs::pt(50.5)});
    outer.baseline = Abs::pt(8);
    // The 7 lies above the low 32 bits, so the expected parent reads 1234abcd without it.
    GroupItem group{inner, Transform::identity(), std::nullopt, Label::intern("fig"),
                    GroupParent{Location{0x1234abcdull | (7ull << 32), 0}, false}};
    frame_push(outer, Point{Abs::pt(0.25), Abs::zero()}, FrameItem(std::move(group)));
    // A short location shows the padding: 0xff becomes 000000ff.
    frame_push(outer, Point{}, FrameItem(LinkItem{Location{0xff, 0}, Size{Abs::pt(2), Abs::pt(2)}}));
    frame_push(outer, Point{}, FrameItem(Tag::end(Location{0x10, 0}, Hash128{})));
    EXPECT_EQ(frame_dump(outer),
              "frame 100.000x50.500 soft baseline 8.000\n"
              "  0.250,0.000 group 10.000x5.000 hard <fig> parent 1234abcd\n"
              "    1.000,2.000 shape rect 3.000x4.000\n"
              "  0.000,0.000 link 2.000x2.000 -> 000000ff\n"
              "  0.000,0.000 tag end 00000010\n");
}

} // namespace
} // namespace glyve
