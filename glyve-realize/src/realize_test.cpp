#include "glyve-realize/src/realize.hpp"
#include <gtest/gtest.h>
TEST(Realize, Builds) {}
