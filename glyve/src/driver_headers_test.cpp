#include <gtest/gtest.h>

#include "glyve/src/engine.hpp"
#include "glyve/src/file_error.hpp"
#include "glyve/src/routines.hpp"
#include "glyve/src/world.hpp"

namespace glyve {
namespace {

TEST(FileError, Messages) {
    struct Case {
        FileError error;
        std::string_view message;
    } cases[] = {
        {FileError::not_found(Str("/tmp/x.glv")), "file not found (searched at /tmp/x.glv)"},
        {FileError::not_source(), "not a Glyve source file"},
        {FileError::invalid_utf8(), "file is not valid UTF-8"},
        {FileError::other(Str("disk on fire")), "failed to load file (disk on fire)"},
        {FileError::other(), "failed to load file"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.message);
    EXPECT_NE(FileError::other(), FileError::other(Str("")));
}

TEST(Routines, EightSlotsStartEmpty) {
    static_assert(sizeof(Routines) == 8 * sizeof(void*));
    const Routines routines;
    EXPECT_TRUE(routines.call_closure == nullptr);
    EXPECT_TRUE(routines.html_styled_color_elem == nullptr);
}

} // namespace
} // namespace glyve
