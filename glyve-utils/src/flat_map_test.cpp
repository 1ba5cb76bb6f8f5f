#include "glyve-utils/src/flat_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace glyve {
namespace {

// A poor hasher on purpose: keys that differ only in their high bits meet
// in one home slot unless the map mixes the value itself.
struct LowBitsHasher {
    std::size_t operator()(uint64_t k) const noexcept { return static_cast<std::size_t>(k); }
};

// The map against a node-based one over many keys that share their low
// bits: the same answers for present and absent keys, assignments that
// replace, every entry once in iteration, and copies that stand alone.
TEST(FlatMap, AgreesWithANodeMap) {
    FlatMap<uint64_t, std::string, LowBitsHasher> flat;
    std::unordered_map<uint64_t, std::string> node;
    for (uint64_t i = 0; i < 3000; ++i) {
        const uint64_t key = (i * 0x10000000ULL) ^ (i % 7);
        const std::string value = std::to_string(i);
        if (i % 3 == 0) {
            flat.insert_or_assign(key, value);
            node.insert_or_assign(key, value);
        } else {
            flat[key] += value;
            node[key] += value;
        }
        if (i % 5 == 0) {
            // Again, replaced.
            flat.insert_or_assign(key, value + "!");
            node.insert_or_assign(key, value + "!");
        }
    }
    ASSERT_EQ(flat.size(), node.size());
    for (const auto& [key, value] : node) {
        const auto it = flat.find(key);
        ASSERT_NE(it, flat.end());
        EXPECT_EQ(it->second, value);
    }
    for (uint64_t absent : {uint64_t{1} << 63, uint64_t{12345}, uint64_t{7}}) EXPECT_EQ(flat.count(absent), 0u);
    std::size_t seen = 0;
    for (const auto& entry : flat) {
        ++seen;
        EXPECT_EQ(node.at(entry.first), entry.second);
    }
    EXPECT_EQ(seen, node.size());

    FlatMap<uint64_t, std::string, LowBitsHasher> copy = flat;
    copy[1] = "only in the copy";
    EXPECT_EQ(flat.count(1), 0u);
    EXPECT_EQ(copy.size(), flat.size() + 1);

    FlatSet<uint64_t, LowBitsHasher> set;
    EXPECT_TRUE(set.insert(42).second);
    EXPECT_FALSE(set.insert(42).second);
    EXPECT_EQ(set.size(), 1u);
}

// Five home slots for every key: long runs of probed slots, some wrapping
// past the array's end.
struct FiveHomes {
    std::size_t operator()(uint64_t k) const noexcept { return static_cast<std::size_t>(k % 5); }
};

// Erasing keys out of crowded runs leaves every other key found, as the
// node map finds it.
TEST(FlatMap, ErasedKeysLeaveTheOthersFound) {
    FlatMap<uint64_t, uint64_t, FiveHomes> flat;
    std::unordered_map<uint64_t, uint64_t> node;
    for (uint64_t i = 0; i < 600; ++i) {
        const uint64_t key = i * 7;
        flat[key] = i;
        node[key] = i;
    }
    for (uint64_t i = 0; i < 600; i += 3) {
        const uint64_t key = i * 7;
        EXPECT_TRUE(flat.erase(key));
        EXPECT_FALSE(flat.erase(key));
        node.erase(key);
    }
    ASSERT_EQ(flat.size(), node.size());
    for (const auto& [key, value] : node) {
        const auto it = flat.find(key);
        ASSERT_NE(it, flat.end()) << key;
        EXPECT_EQ(it->second, value);
    }
    for (uint64_t i = 0; i < 600; i += 3) EXPECT_EQ(flat.count(i * 7), 0u);
    std::size_t seen = 0;
    for (const auto& entry : flat) seen += node.count(entry.first);
    EXPECT_EQ(seen, node.size());
}

} // namespace
} // namespace glyve
