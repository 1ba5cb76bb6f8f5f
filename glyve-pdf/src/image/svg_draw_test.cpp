#include <gtest/gtest.h>
TEST(SvgDraw, Placeholder) {}
