/*
 * Checks building, joining and splitting of paths with tables of inputs and expected results. The
 * first two tests turn each result into a string, so that paths and errors share one expected
 * column. The last one compares the parts directly and keeps a missing part apart from an empty
 * one.
 */
#include "glyve-syntax/src/path.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

// A path always starts with "/", so an error string cannot be mistaken for one.
std::string show(const Result<VirtualPath, PathError>& r) {
    if (r) return std::string(r->text());
    return "error: " + std::string(path_error_message(r.error()));
}

TEST(VirtualPath, Building) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"a/./b/../c", "/a/c"},
        {"", "/"},
        {"/", "/"},
        {"//a//b/", "/a/b"},
        {"a/..", "/"},
        {"..", "error: path escapes project root"},
        {"a/../..", "error: path escapes project root"},
        {"a\\b", "error: path contains backslash"},
        {"main.glv", "/main.glv"},
    };
    // "a/.." ends at the root and succeeds, while "a/../.." takes one more step up from there and
    // fails.
    for (const Case& c : cases) EXPECT_EQ(show(virtual_path_new(c.text)), c.expected) << c.text;
}

TEST(VirtualPath, Joining) {
    const VirtualPath docs = *virtual_path_new("/docs");
    const VirtualPath deep = *virtual_path_new("/a/b");
    struct Case {
        // The root() temporary in the second row lives as long as the array, because brace
        // initialization of an aggregate extends it.
        const VirtualPath& base;
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {docs, "../img/x.png", "/img/x.png"},
        {VirtualPath::root(), "../x", "error: path escapes project root"},
        {deep, "/abs/y", "/abs/y"},
        {deep, "", "/a/b"},
        {deep, "c/./d", "/a/b/c/d"},
        {deep, "../../c", "/c"},
    };
    for (const Case& c : cases) EXPECT_EQ(show(virtual_path_join(c.base, c.text)), c.expected) << c.text;
    EXPECT_EQ(show(virtual_path_normalize_join(docs, "x")), "/docs/x");
}

TEST(VirtualPath, Parts) {
    EXPECT_EQ(virtual_path_new("/a")->parent(), VirtualPath::root());
    EXPECT_EQ(virtual_path_new("/a/b/c")->parent()->text(), "/a/b");
    EXPECT_FALSE(VirtualPath::root().parent());
    EXPECT_TRUE(VirtualPath::root().components().empty());
    // The views point into a temporary path, so they have to be compared within this same
    // expression.
    EXPECT_EQ(virtual_path_new("/a/b/c")->components(), (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(virtual_path_new("/a/b")->rootless(), "a/b");
    EXPECT_EQ(VirtualPath::root().rootless(), "");

    struct Case {
        std::string_view path;
        std::optional<std::string_view> stem;
        std::optional<std::string_view> extension;
    } cases[] = {
        {"/main.glv", "main", "glv"},
        {"/.hidden", ".hidden", std::nullopt},
        {"/archive.tar.gz", "archive.tar", "gz"},
        {"/a.", "a", ""},
        {"/dir.d/plain", "plain", std::nullopt},
        {"/", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The path is a named local because the views returned by file_stem and extension point
        // into it.
        const VirtualPath p = *virtual_path_new(c.path);
        EXPECT_EQ(p.file_stem(), c.stem) << c.path;
        EXPECT_EQ(p.extension(), c.extension) << c.path;
    }
}

} // namespace
} // namespace glyve
