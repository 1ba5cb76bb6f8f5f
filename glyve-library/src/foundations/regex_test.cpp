/*
 * Exercises compiling, searching, escaping and sharing of regular expressions, then the same
 * expression wrapped as a dynamic value. Expected matches are half-open byte ranges into the
 * searched text.
 */
#include "glyve-library/src/foundations/regex.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "glyve-library/src/foundations/value.hpp"

namespace glyve {
namespace {

// For patterns that must compile; the bad one below calls compile directly to look at the error.
Regex re(std::string_view pattern) { return Regex::compile(pattern).value(); }

TEST(Regex, LeftmostFirstFromAnOffset) {
    struct Row {
        std::string_view pattern, text;
        std::size_t start;
        std::optional<ByteRange> expected;
    };
    // In the second row the search starts on the "c" at byte 3, so the next run covers bytes 4 to
    // 7. In the last row the start lies beyond the 3-byte text.
    const Row rows[] = {
        {"b+", "abbcbbb", 0, ByteRange{1, 3}},
        {"b+", "abbcbbb", 3, ByteRange{4, 7}},
        {"a|ab", "ab", 0, ByteRange{0, 1}}, // leftmost-first, not longest
        {"x", "abc", 0, std::nullopt},
        {"c", "abc", 4, std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(re(r.pattern).search(r.text, r.start), r.expected) << r.pattern;
}

TEST(Regex, FirstMatchModeOnTheEmptyText) {
    EXPECT_TRUE(re("a*").is_match(""));
    EXPECT_FALSE(re("a+").is_match(""));
}

TEST(Regex, BadPatternIsAnOrdinaryError) {
    auto r = Regex::compile("(unclosed");
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
}

TEST(Regex, EscapedTextMatchesItself) {
    const std::string_view text = "a.b+c*d?(e)|[f]{g}^h$#&-~\\";
    const Regex literal = re(regex_escape(text).view());
    // A range over the full text shows that no character acted as an operator.
    EXPECT_EQ(literal.search(text), (ByteRange{0, text.size()}));
    EXPECT_FALSE(literal.is_match("aXb"));
    EXPECT_EQ(regex_escape("a.b").view(), "a\\.b");
}

TEST(Regex, SharedBetweenThreads) {
    const Regex shared = re("[0-9]+");
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        // Each thread holds its own copy of the handle, so the reference count is changed from
        // several threads as well.
        threads.emplace_back([shared, &found] {
            for (int i = 0; i < 200; ++i) {
                if (shared.search("abc 123 def", 0) == ByteRange{4, 7}) ++found;
            }
        });
    }
    for (auto& t : threads) t.join();
    // Four threads with 200 searches each; the joins above make the count final.
    EXPECT_EQ(found.load(), 800);
}

TEST(RegexValue, EqualityByPatternAndType) {
    const Value a(IntrusivePtr<DynObj>(make_counted<RegexObj>(re("a+"))));
    const Value b(IntrusivePtr<DynObj>(make_counted<RegexObj>(re("a+"))));
    const Value c(IntrusivePtr<DynObj>(make_counted<RegexObj>(re("b"))));
    EXPECT_TRUE(a.dynamic().eq(b));
    EXPECT_FALSE(a.dynamic().eq(c));
    // A plain string with the same characters is a different type, hence unequal.
    EXPECT_FALSE(a.dynamic().eq(Value(Str("a+"))));
    EXPECT_EQ(value_type(a).short_name, "regex");
    auto digest = [](const Value& v) {
        Sip13Hasher128 h;
        v.dynamic().hash(h);
        return h.finish128();
    };
    EXPECT_EQ(digest(a), digest(b));
    EXPECT_NE(digest(a), digest(c));
    EXPECT_NE(dyn_cast<RegexObj>(a), nullptr);
}

} // namespace
} // namespace glyve
