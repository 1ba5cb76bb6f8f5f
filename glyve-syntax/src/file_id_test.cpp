/*
 * Tests package display and hashing, then the interner: repeated and distinct pairs, the global
 * instance and the limit on ids. Tests that check exact numbers use an interner of their own,
 * because ids in the global one depend on what was interned before.
 */
#include "glyve-syntax/src/file_id.hpp"

#include <gtest/gtest.h>

#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

PackageSpec lab_example(uint32_t patch = 0) { return PackageSpec{Str("lab"), Str("example"), {0, 1, patch}}; }

TEST(PackageSpec, DisplayEqualityAndHash) {
    EXPECT_EQ(package_spec_display(lab_example()), "@lab/example:0.1.0");
    EXPECT_EQ(package_version_display({1, 2, 3}), "1.2.3");
    EXPECT_NE(lab_example(0), lab_example(1));

    // Feeding the same values by hand pins what the hash covers and in which order: the two
    // strings, then the three version numbers as 32-bit values.
    Sip13Hasher128 spec_hash;
    lab_example().hash(spec_hash);
    Sip13Hasher128 by_hand;
    by_hand.write_str("lab");
    by_hand.write_str("example");
    by_hand.write_u32(0);
    by_hand.write_u32(1);
    by_hand.write_u32(0);
    EXPECT_EQ(spec_hash.finish128(), by_hand.finish128());
}

TEST(FileInterner, SamePairSameIdFromOne) {
    FileInterner interner;
    const VirtualPath lib = *virtual_path_new("/lib.glv");
    const FileId first = *interner.intern(lab_example(), lib);
    EXPECT_EQ(first.raw(), 1);
    EXPECT_EQ(interner.intern(lab_example(), lib)->raw(), 1);
    EXPECT_EQ(interner.intern(std::nullopt, lib)->raw(), 2);
    EXPECT_EQ(interner.intern(lab_example(1), lib)->raw(), 3); // differs only in patch
    EXPECT_EQ(file_key_display(interner.key(first)), "@lab/example:0.1.0/lib.glv");
    EXPECT_EQ(file_key_display(interner.key(*FileId::from_raw(2))), "/lib.glv");
    // Three pairs are stored, so 4 is the first id out of bounds.
    EXPECT_THROW((void)interner.key(*FileId::from_raw(4)), EngineFault);
}

TEST(FileInterner, GlobalInterner) {
    // The two spellings differ only in the leading slash; virtual_path_new must bring them to the
    // same path for the ids to match.
    const FileId a = *file_id_new(std::nullopt, *virtual_path_new("/global-test/main.glv"));
    const FileId b = *file_id_new(std::nullopt, *virtual_path_new("global-test/main.glv"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(file_id_vpath(a).text(), "/global-test/main.glv");
    EXPECT_FALSE(file_id_package(a));
    EXPECT_EQ(file_id_display(a), "/global-test/main.glv");
}

TEST(FileInterner, RunningOutOfIdsIsAnOrdinaryError) {
    FileInterner interner;
    // Fills the table with distinct paths, so the i-th gets id i, up to `/f65535`.
    for (std::size_t i = 1; i <= FileInterner::kMaxFiles; ++i) {
        auto id = interner.intern(std::nullopt, *virtual_path_new("/f" + std::to_string(i)));
        ASSERT_TRUE(id) << i;
        ASSERT_EQ(id->raw(), i);
    }
    auto full = interner.intern(std::nullopt, *virtual_path_new("/one-more"));
    ASSERT_TRUE(full.is_err());
    EXPECT_EQ(full.error(), Str("out of file ids"));
    // Known pairs keep their ids; nothing was handed out twice.
    EXPECT_EQ(interner.intern(std::nullopt, *virtual_path_new("/f1"))->raw(), 1);
    EXPECT_EQ(interner.intern(std::nullopt, *virtual_path_new("/f65535"))->raw(), 65535);
    EXPECT_EQ(interner.size(), FileInterner::kMaxFiles);
    // A refused pair is not stored, so asking for it again fails again.
    EXPECT_TRUE(interner.intern(std::nullopt, *virtual_path_new("/one-more")).is_err());
}

} // namespace
} // namespace glyve
