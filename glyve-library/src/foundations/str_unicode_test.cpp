// The string methods against the Unicode Character Database's own test
// files (Debian's unicode-data, Unicode 15.0 like the ICU we link):
// GraphemeBreakTest for `clusters`, `first`, `last` and `rev`,
// NormalizationTest for the four normal forms, and every White_Space code
// point of PropList for `trim` and `split`.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/unicode.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::str_unicode_test {
namespace {

using test::s;
using testing::TestEngine;

// The returned byte count bounds the string, as a four-byte sequence leaves no room for a
// terminator.
std::string utf8(char32_t c) {
    char buf[4];
    return std::string(buf, encode_utf8(c, buf));
}

// Looks the method up by name in the string type's scope and calls it as a plain function, so the
// text goes in as the first positional argument. `name` must be defined on the type, because the
// lookup is dereferenced directly. Each call gets its own engine.
SourceResult<Value> call(std::string_view name, std::initializer_list<Arg> items) {
    TestEngine t;
    const Value f = type_scope(value_kind_type(ValueKind::Str)).get(name)->value;
    return t.call(f.func(), testing::args_of(items));
}

std::vector<std::string> strings_of(const SourceResult<Value>& r) {
    std::vector<std::string> out;
    // A failed call becomes a one-entry list, so the comparison reports a mismatch and the error
    // is never read as an array.
    if (!r) return {"<error>"};
    for (const Value& v : r->array()) out.push_back(v.str().to_string());
    return out;
}

std::ifstream open_data(const std::string& path) {
    std::ifstream in(path);
    // The failure is not fatal: the unopened stream is still returned, the caller's read loop runs
    // zero times, and its final count check fails too.
    if (!in) ADD_FAILURE() << "missing " << path << " (install the unicode-data package)";
    return in;
}

TEST(UnicodeOracle, GraphemeBreakTest) {
    std::ifstream in = open_data(GLYVE_UNICODE_DATA "/auxiliary/GraphemeBreakTest.txt");
    std::string line;
    std::size_t cases = 0;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        if (line.empty()) continue;
        std::istringstream tokens(line);
        std::string token;
        std::string text;
        std::vector<std::string> clusters;
        std::string current;
        // For "÷ 0061 × 0308 ÷ 0062 ÷" the clusters are a with its diaeresis, then b. The opening
        // mark finds `current` empty and pushes nothing; the closing one pushes the last cluster,
        // so nothing is left to flush after the loop.
        while (tokens >> token) {
            if (token == "\xc3\xb7") { // ÷: a break
                if (!current.empty()) clusters.push_back(current);
                current.clear();
            } else if (token != "\xc3\x97") { // ×: none
                const std::string c = utf8(static_cast<char32_t>(std::stoul(token, nullptr, 16)));
                text += c;
                current += c;
            }
        }
        ++cases;
        SCOPED_TRACE(line);
        EXPECT_EQ(strings_of(call("clusters", {arg_positional(s(text))})), clusters);
        EXPECT_EQ(call("first", {arg_positional(s(text))})->str().to_string(), clusters.front());
        EXPECT_EQ(call("last", {arg_positional(s(text))})->str().to_string(), clusters.back());
        // Only the order of the clusters is reversed; code points inside one stay in order, so a
        // combining mark still follows its base.
        std::string reversed;
        for (auto it = clusters.rbegin(); it != clusters.rend(); ++it) reversed += *it;
        EXPECT_EQ(call("rev", {arg_positional(s(text))})->str().to_string(), reversed);
    }
    EXPECT_GT(cases, 500u);
}

std::string from_hex_list(const std::string& field) {
    std::istringstream in(field);
    std::string hex;
    std::string out;
    while (in >> hex) out += utf8(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
    return out;
}

TEST(UnicodeOracle, NormalizationTest) {
    std::ifstream in = open_data(GLYVE_UNPACKED_UNICODE "/NormalizationTest.txt");
    std::string line;
    std::size_t cases = 0;
    const auto nf = [](const std::string& t, NormalForm f) { return normalize(t, f).to_string(); };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        std::vector<std::string> c;
        std::istringstream fields(line);
        std::string field;
        // The limit is tested before the read, so whatever follows the fifth semicolon, such as a
        // trailing comment, is never parsed as hex.
        for (int k = 0; k < 5 && std::getline(fields, field, ';'); ++k) c.push_back(from_hex_list(field));
        ASSERT_EQ(c.size(), 5u) << line;
        ++cases;
        SCOPED_TRACE(line);
        // Columns 0 to 2 share one pair of canonical forms and columns 3 and 4 another; the
        // compatibility forms take all five to columns 3 and 4.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(nf(c[k], NormalForm::Nfc), c[1]);
            EXPECT_EQ(nf(c[k], NormalForm::Nfd), c[2]);
        }
        for (int k = 3; k < 5; ++k) {
            EXPECT_EQ(nf(c[k], NormalForm::Nfc), c[3]);
            EXPECT_EQ(nf(c[k], NormalForm::Nfd), c[4]);
        }
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(nf(c[k], NormalForm::Nfkc), c[3]);
            EXPECT_EQ(nf(c[k], NormalForm::Nfkd), c[4]);
        }
    }
    EXPECT_GT(cases, 10000u);
    // The native reaches the same function.
    EXPECT_EQ(call("normalize", {arg_positional(s("\xef\xac\x81")), arg_named("form", s("nfkc"))})->str().view(), "fi");
}

TEST(UnicodeOracle, WhiteSpaceOfPropList) {
    std::ifstream in = open_data(GLYVE_UNICODE_DATA "/PropList.txt");
    std::string line;
    std::size_t count = 0;
    while (std::getline(in, line)) {
        if (line.find("; White_Space") == std::string::npos) continue;
        const std::string range = line.substr(0, line.find(' '));
        const std::size_t dots = range.find("..");
        // "0009..000D" gives 9 and 13, thus five code points with both ends included; "0020" has
        // no dots and makes a range of one.
        const auto first = static_cast<char32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
        const auto last =
            dots == std::string::npos ? first : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
        for (char32_t c = first; c <= last; ++c) {
            ++count;
            const std::string w = utf8(c);
            SCOPED_TRACE(static_cast<uint32_t>(c));
            EXPECT_EQ(call("trim", {arg_positional(s(w + w + "a" + w))})->str().view(), "a");
            // The trailing separator must not add an empty third entry.
            EXPECT_EQ(strings_of(call("split", {arg_positional(s("a" + w + "b" + w))})),
                      (std::vector<std::string>{"a", "b"}));
        }
    }
    EXPECT_EQ(count, 25u);
    // Not white space: the zero-width space and the byte-order mark.
    EXPECT_EQ(call("trim", {arg_positional(s("\xe2\x80\x8b" "a"))})->str().view(), "\xe2\x80\x8b" "a");
}

} // namespace
} // namespace glyve::str_unicode_test
