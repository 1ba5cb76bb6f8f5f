/*
 * Checks the packed, static and run-time forms of an interned string id against fixed numbers.
 * Short strings carry their letters inside the id, listed exceptions have small fixed ids, and
 * other strings are numbered by an interner from 66. The same table runs through interning, the
 * static lookup and resolving, so the three have to agree. The fault tests cover names that the
 * static lookup refuses and ids that resolve to nothing.
 */
#include "glyve-utils/src/pico.hpp"

#include <gtest/gtest.h>

#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

// Marks a packed id. Below it, five bits per character are stored, the first character lowest.
constexpr uint64_t kTop = uint64_t{1} << 63;

TEST(PicoStr, PackingTable) {
    struct Case {
        std::string_view text;
        uint64_t id;
    } cases[] = {
        {"", kTop},
        {"a", kTop + 1},
        {"z-", kTop + 26 + 27 * 32},
        {"h4", kTop + 8 + 31 * 32},
        {"h5", 39},
        {"accept-charset", 1},
        {"writingsuggestions", 65},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pico_intern(c.text).raw(), c.id) << c.text;
        EXPECT_EQ(pico_static_code(c.text).raw(), c.id) << c.text;
        EXPECT_EQ(pico_resolve(PicoStr(c.id)).view(), c.text);
    }
    // The same id as in the table, written out: 26 + 27 * 32 = 890 = 0x37a under the top bit.
    EXPECT_EQ(pico_intern("z-").raw(), 0x800000000000037aULL);
}

TEST(PicoStr, TwelveLettersPackThirteenDoNot) {
    const PicoStr twelve = pico_intern("abcdefghijkl");
    EXPECT_TRUE(twelve.is_packed());
    EXPECT_EQ(pico_resolve(twelve).view(), "abcdefghijkl");
    const PicoStr thirteen = pico_intern("abcdefghijklm");
    EXPECT_FALSE(thirteen.is_packed());
    // Only a lower bound, since other strings may already have taken numbers from the interner
    // behind pico_intern.
    EXPECT_GE(thirteen.raw(), 66u);
    EXPECT_EQ(pico_resolve(thirteen).view(), "abcdefghijklm");
    EXPECT_EQ(pico_intern("abcdefghijklm"), thirteen);
}

TEST(PicoStr, StaticCodeIsKnownAtCompileTime) {
    static_assert(pico_static_code("heading").is_packed());
    static_assert(pico_static_code("h6").raw() == 40);
}

// A local interner starts empty, so exact ids can be expected here: a repeated string gets its
// first id back, and 68 is still unassigned.
TEST(PicoInterner, FreshInternerCountsFrom66) {
    PicoInterner interner;
    EXPECT_EQ(interner.intern("First_Text").raw(), 66u);
    EXPECT_EQ(interner.intern("Second").raw(), 67u);
    EXPECT_EQ(interner.intern("First_Text").raw(), 66u);
    EXPECT_EQ(interner.resolve(PicoStr(67)), "Second");
    EXPECT_THROW((void)interner.resolve(PicoStr(68)), EngineFault);
}

TEST(PicoStr, StaticCodeFaultTexts) {
    struct Case {
        std::string_view name;
        std::string_view message;
    } cases[] = {
        {"Bad_Name",
         "failed to compile-time intern string \"Bad_Name\". can only auto-intern the chars 'a'-'z', '1'-'4', and "
         "'-'. you can add an exception to glyve-utils/src/pico to intern longer strings."},
        {"much-too-long-name",
         "failed to compile-time intern string \"much-too-long-name\". the maximum auto-internible string length is "
         "12. you can add an exception to glyve-utils/src/pico to intern longer strings."},
    };
    for (const Case& c : cases) {
        try {
            (void)pico_static_code(c.name);
            ADD_FAILURE() << "no fault for " << c.name;
        } catch (const EngineFault& fault) {
            EXPECT_EQ(fault.text(), c.message);
        }
    }
}

TEST(PicoStr, ResolvingUnknownIdsIsAFault) {
    EXPECT_THROW((void)pico_resolve(PicoStr(0)), EngineFault);
    // Twelve characters of five bits fill bits 0 to 59, so bit 60 belongs to no valid packed id.
    EXPECT_THROW((void)pico_resolve(PicoStr(kTop | (uint64_t{1} << 60))), EngineFault);
}

} // namespace
} // namespace glyve
