/*
 * Drives the map and a plain vector of pairs through the same random operations and requires equal
 * results, sizes and order. Two smaller tests pin what replacing a key keeps, and properties of
 * the key hash.
 */
#include "glyve-utils/src/ordered_map.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace glyve {
namespace {

// The behaviour of an insertion-ordered dictionary, written the slow way.
struct NaiveModel {
    // Insertion order, with each key at most once because `insert` looks for it first.
    std::vector<std::pair<std::string, int>> items;

    std::optional<int> insert(const std::string& k, int v) {
        for (auto& [key, value] : items) {
            if (key == k) return std::exchange(value, v);
        }
        items.emplace_back(k, v);
        return std::nullopt;
    }
    std::optional<int> remove(const std::string& k) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].first == k) {
                int v = items[i].second;
                // Erasing shifts later items up by one, the order the map must also keep.
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                return v;
            }
        }
        return std::nullopt;
    }
    std::optional<int> get(const std::string& k) const {
        for (const auto& [key, value] : items) {
            if (key == k) return value;
        }
        return std::nullopt;
    }
};

TEST(OrderedMap, AgreesWithNaiveModelOnRandomTrace) {
    // The fixed seed makes a failing step number repeatable.
    std::mt19937 rng(20240611);
    OrderedMap<int> map;
    NaiveModel model;
    auto key_of = [](unsigned n) {
        // Short and long keys, so inline and heap strings both appear.
        return n % 3 == 0 ? "key-" + std::to_string(n) : "a-considerably-longer-key-" + std::to_string(n);
    };
    for (int step = 0; step < 20000; ++step) {
        const unsigned op = rng() % 10;
        // Few distinct keys at first, then more, so the map shrinks and grows
        // across the linear-scan limit many times.
        const unsigned span = step < 10000 ? 12 : 200;
        const std::string key = key_of(rng() % span);
        // Five in ten operations insert, three remove and two look up. A key is thus present about
        // 5/8 of the time: some 7.5 of 12 keys, close to the limit of 8, and later about 125 of
        // 200, well into the table.
        if (op < 5) {
            const int value = static_cast<int>(rng() % 1000);
            auto got = map.insert(Str(key), value);
            auto want = model.insert(key, value);
            ASSERT_EQ(got.replaced, want) << step;
            // The index must name the entry whether the key was replaced in place or appended.
            ASSERT_EQ(map.key(got.index).view(), key);
        } else if (op < 8) {
            ASSERT_EQ(map.remove(key), model.remove(key)) << step;
        } else {
            const int* got = map.get(key);
            auto want = model.get(key);
            ASSERT_EQ(got != nullptr, want.has_value()) << step;
            if (got) {
                ASSERT_EQ(*got, *want);
            }
        }
        ASSERT_EQ(map.size(), model.items.size());
        // The checks above see one key per step; this periodic walk compares the order and value
        // of every entry.
        if (step % 97 == 0) {
            for (std::size_t i = 0; i < map.size(); ++i) {
                ASSERT_EQ(map.key(i).view(), model.items[i].first);
                ASSERT_EQ(map.value(i), model.items[i].second);
            }
        }
    }
}

TEST(OrderedMap, ReplacingKeepsPositionAndStoredKey) {
    OrderedMap<int> map;
    (void)map.insert(Str("a"), 1);
    (void)map.insert(Str("b"), 2);
    Str first_a = map.key(0);
    auto r = map.insert(Str("a"), 3);
    EXPECT_EQ(r.index, 0u);
    EXPECT_EQ(r.replaced, 1);
    EXPECT_EQ(map.value(0), 3);
    EXPECT_EQ(map.key(0), first_a);
    EXPECT_EQ(map.remove("a"), 3);
    // Removing "a" moves "b" to index 0, and the lookups below then take the path for a map of one
    // entry.
    EXPECT_EQ(map.key(0), Str("b"));
    EXPECT_EQ(*map.get("b"), 2);
    EXPECT_EQ(map.get("a"), nullptr);
}

TEST(OrderedMap, KeyHashIsFixed) {
    // Any fixed function will do, but it must not change between runs.
    EXPECT_EQ(ordered_map_key_hash("abc"), ordered_map_key_hash(std::string("abc")));
    // The closing 0xff tells these apart: the empty key mixes the word 0xff, the single zero byte
    // 0xff00. The explicit length is needed because a bare literal would end at the zero.
    EXPECT_NE(ordered_map_key_hash(""), ordered_map_key_hash(std::string_view("\0", 1)));
}

} // namespace
} // namespace glyve
