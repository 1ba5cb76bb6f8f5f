/*
 * Checks three building blocks of the driver on their own: the text and equality of file errors,
 * the table of routines that joins the subsystems, and the in-memory world that plays the host.
 * The first two tests compare fixed values. The world test is one long sequence: files, a date and
 * a font are added between lookups, and the counters read at the end depend on each lookup made
 * before them.
 */
#include <gtest/gtest.h>

#include "glyve/src/engine.hpp"
#include "glyve/src/file_error.hpp"
#include "glyve/src/routines.hpp"
#include "glyve/src/world.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/testing/memory_world.hpp"
#include "glyve-utils/src/fault.hpp"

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
        {FileError::access_denied(), "failed to load file (access denied)"},
        {FileError::is_directory(), "failed to load file (is a directory)"},
        {FileError::invalid_path_component(Str("..")), "failed to load file (path contains invalid component `..`)"},
        {FileError::other(Str("disk on fire")), "failed to load file (disk on fire)"},
        {FileError::other(), "failed to load file"},
        {FileError::package_not_found(PackageSpec{Str("preview"), Str("pkg"), {0, 1, 2}}),
         "package not found (searched for @preview/pkg:0.1.2)"},
        {FileError::package_version_not_found({1, 0, 0}, {0, 9, 12}),
         "package found, but version 1.0.0 does not exist (latest is 0.9.12)"},
        {FileError::package_download_failed(Str("timeout")), "failed to download package (timeout)"},
        {FileError::package_download_failed(), "failed to download package"},
        {FileError::package_malformed(Str("bad gzip")), "failed to decompress package (bad gzip)"},
        {FileError::package_malformed(), "failed to decompress package (archive malformed)"},
        {FileError::package_other(Str("no space")), "failed to load package (no space)"},
        {FileError::package_other(), "failed to load package"},
    };
    for (const Case& c : cases) EXPECT_EQ(file_error_display(c.error), c.message);
    // Equality is defaulted over the fields, has_detail_ included, and with_message sets that flag
    // from whether the optional holds a value, not from its text. An error given a message
    // therefore differs from one given none, whatever the message says.
    EXPECT_NE(FileError::other(), FileError::other(Str("")));
}

TEST(Routines, EightEntries) {
    // The table must hold nothing but eight pointer-sized entries; adding or dropping one stops
    // the build here until the count is updated.
    static_assert(sizeof(Routines) == 8 * sizeof(void*));
    const Routines& routines = engine_routines();
    // Both calls must give one object, since library_assemble stores the table's address in the
    // library it returns.
    EXPECT_EQ(&routines, &engine_routines());
    EXPECT_TRUE(routines.native_rule_map_build != nullptr);
    EXPECT_TRUE(routines.call_closure != nullptr);
    EXPECT_TRUE(routines.realize != nullptr);
    EXPECT_TRUE(routines.layout_frame != nullptr);
    // Entry 7 answers none for anything but an HTML element.
    EXPECT_EQ(routines.html_elem_tag_in_set(content_empty_static(), StyleChain()), nullptr);
    // The HTML module and coloured element wait for the HTML target.
    EXPECT_TRUE(routines.html_module_scope == nullptr);
    EXPECT_TRUE(routines.html_styled_color_elem == nullptr);
}

TEST(MemoryWorld, AnswersAllSevenOperations) {
    testing::MemoryWorld world("= Hi");
    const FileId main = world.main();
    EXPECT_EQ(file_id_display(main), "/main.glv");
    ASSERT_TRUE(world.source(main));
    EXPECT_EQ(world.source(main).value().text(), "= Hi");
    EXPECT_EQ(world.file(main).value().size(), 4u);
    const FileId missing = testing::test_file_id("/missing.glv");
    ASSERT_FALSE(world.file(missing));
    EXPECT_EQ(world.file(missing).error().kind(), FileError::Kind::NotFound);
    EXPECT_EQ(world.source(missing).error().kind(), FileError::Kind::NotFound);
    world.set_file("/bad.glv", "\xff");
    EXPECT_EQ(world.source(testing::test_file_id("/bad.glv")).error().kind(), FileError::Kind::InvalidUtf8);
    EXPECT_FALSE(world.today(std::nullopt));
    world.set_today(Datetime::date(2024, 5, 1));
    EXPECT_EQ(world.today(std::int64_t{2})->year(), 2024);
    EXPECT_FALSE(world.font(0));
    // Taken before a font is added, so the later comparison shows that the book's hash follows its
    // contents.
    const Hash128 empty_book = world.book().hash128();
    world.add_font(Font(Hash128{9, 9}));
    // The book lists what the world serves.
    EXPECT_EQ(world.book().infos().size(), 1u);
    EXPECT_NE(world.book().hash128(), empty_book);
    EXPECT_EQ(world.font(0)->hash128(), (Hash128{9, 9}));
    EXPECT_EQ(&world.library().get(), &world.library().get());
    EXPECT_EQ(world.library().hash(), world.library().hash());
    EXPECT_EQ(world.library().routines().native_rule_map_build, engine_routines().native_rule_map_build);
    EXPECT_EQ(&world.book(), &world.book());
    // Failed lookups count too: source was asked for main twice, the missing file and the invalid
    // one, which makes four. The three file calls are main once and the missing file twice, so a
    // source lookup adds nothing to the file counter.
    EXPECT_EQ(world.calls(kWorldSource), 4u);
    EXPECT_EQ(world.calls(kWorldFile), 3u);
    EXPECT_EQ(world.calls(kWorldToday), 2u);
    EXPECT_EQ(world.calls(kWorldFont), 2u);
}

} // namespace
} // namespace glyve
