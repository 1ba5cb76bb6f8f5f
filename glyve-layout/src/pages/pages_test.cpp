// Page runs, finalisation and the introspection walk.
#include <gtest/gtest.h>

namespace glyve {
namespace {
TEST(PagesPlaceholder, Builds) { SUCCEED(); }
} // namespace
} // namespace glyve
