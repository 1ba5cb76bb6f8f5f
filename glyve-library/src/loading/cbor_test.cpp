// RFC 8949 Appendix A through the CBOR reader and writer: every row whose
// item the value mapping accepts reads as its value, and the preferred rows
// write back to the same bytes; other tags and simple values are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/loading/decode.hpp"
#include "glyve-library/src/loading/encoders.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

// Takes the digits in pairs, so "1818" becomes the bytes 0x18 0x18. The bound `i + 1 < hex.size()`
// keeps the last pair whole and drops an odd digit at the end.
Bytes cbor_hex(std::string_view hex) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return Bytes::from_vector(std::move(out));
}

// The digits come out in lower case, and the test compares them as text, so the hex in the
// preferred rows has to be lower case too.
std::string to_hex(const Bytes& b) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t c : b.data()) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

// The value's repr, or "error: {message}".
std::string cbor_repr(std::string_view hex) {
    const LoadedSource data{Span::detached(), std::nullopt, cbor_hex(hex)};
    SourceResult<Value> v = cbor_decode(data);
    if (!v) return "error: " + v.error().front().message.to_string();
    std::string r = repr_value(*v).to_string();
    // One line, whatever the width.
    std::string flat;
    // The repr of a long value spreads over lines, so each line break and the spaces after it
    // shrink to one space, or to nothing right after an opening parenthesis. For example "(", "
    // 1,", "  2,", ")" on four lines becomes "(1, 2, )".
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] == '\n') {
            while (i + 1 < r.size() && r[i + 1] == ' ') ++i;
            if (!flat.empty() && flat.back() != '(') flat += ' ';
            continue;
        }
        flat += r[i];
    }
    // Removes the comma and space left by a trailing comma before a closing line break, turning
    // "(1, 2, )" into "(1, 2)". The search restarts after each replacement, so nested closings are
    // handled as well.
    for (std::size_t at; (at = flat.find(", )")) != std::string::npos;) flat.replace(at, 3, ")");
    return flat;
}

// One encoded item with the text `cbor_repr` must give for it, either the flattened repr or the
// "error: " form.
struct CborRow {
    const char* hex;
    const char* value;
    // False for refused items and for those with a different preferred form: a float wider than it
    // needs to be, an indefinite length, or `f7`, which reads as none and would be written as
    // `f6`.
    bool preferred; // written back to the same bytes
};

TEST(CborAppendixA, DecodingAndPreferredEncoding) {
    const std::string twenty_five = "(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25)";
    // Items 1 to 23 take one byte each, while 24 and 25 need two, `1818` and `1819`. The array
    // head is left out so that the same items can follow a definite or an indefinite one.
    const std::string items25 = "0102030405060708090a0b0c0d0e0f101112131415161718181819";
    // Integers outside the signed 64-bit range read as floats. `1bffffffffffffffff` holds 2^64 -
    // 1, which rounds to 2^64 as a double, and `3bffffffffffffffff` holds -1 - (2^64 - 1) = -2^64.
    // Such a float is written back as a float, not as the integer or bignum it came from, so these
    // rows are not preferred.
    const std::vector<CborRow> rows = {
        {"00", "0", true},
        {"01", "1", true},
        {"0a", "10", true},
        {"17", "23", true},
        {"1818", "24", true},
        {"1819", "25", true},
        {"1864", "100", true},
        {"1903e8", "1000", true},
        {"1a000f4240", "1000000", true},
        {"1b000000e8d4a51000", "1000000000000", true},
        {"1bffffffffffffffff", "1.8446744073709552e19", false},
        {"c249010000000000000000", "1.8446744073709552e19", false},
        {"3bffffffffffffffff", "-1.8446744073709552e19", false},
        {"c349010000000000000000", "-1.8446744073709552e19", false},
        {"20", "-1", true},
        {"29", "-10", true},
        {"3863", "-100", true},
        {"3903e7", "-1000", true},
        {"f90000", "0.0", true},
        {"f98000", "-0.0", true},
        {"f93c00", "1.0", true},
        {"fb3ff199999999999a", "1.1", true},
        {"f93e00", "1.5", true},
        {"f97bff", "65504.0", true},
        {"fa47c35000", "100000.0", true},
        {"fa7f7fffff", "3.4028234663852886e38", true},
        {"fb7e37e43c8800759c", "1e300", true},
        {"f90001", "5.960464477539063e-8", true},
        {"f90400", "6.103515625e-5", true},
        {"f9c400", "-4.0", true},
        {"fbc010666666666666", "-4.1", true},
        {"f97c00", "float.inf", true},
        {"f97e00", "float.nan", true},
        {"f9fc00", "-float.inf", true},
        {"fa7f800000", "float.inf", false},
        {"fa7fc00000", "float.nan", false},
        {"faff800000", "-float.inf", false},
        {"fb7ff0000000000000", "float.inf", false},
        {"fb7ff8000000000000", "float.nan", false},
        {"fbfff0000000000000", "-float.inf", false},
        {"f4", "false", true},
        {"f5", "true", true},
        {"f6", "none", true},
        {"f7", "none", false},
        {"f0", "error: failed to parse CBOR (invalid type: simple value `16`, expected a Glyve value)", false},
        {"f8ff", "error: failed to parse CBOR (invalid type: simple value `255`, expected a Glyve value)", false},
        {"c074323031332d30332d32315432303a30343a30305a",
         "error: failed to parse CBOR (invalid type: tag `0`, expected a Glyve value)", false},
        {"c11a514b67b0", "error: failed to parse CBOR (invalid type: tag `1`, expected a Glyve value)", false},
        {"c1fb41d452d9ec200000", "error: failed to parse CBOR (invalid type: tag `1`, expected a Glyve value)", false},
        {"d74401020304", "error: failed to parse CBOR (invalid type: tag `23`, expected a Glyve value)", false},
        {"d818456449455446", "error: failed to parse CBOR (invalid type: tag `24`, expected a Glyve value)", false},
        {"d82076687474703a2f2f7777772e6578616d706c652e636f6d",
         "error: failed to parse CBOR (invalid type: tag `32`, expected a Glyve value)", false},
        {"40", "bytes(0)", true},
        {"4401020304", "bytes(4)", true},
        {"60", "\"\"", true},
        {"6161", "\"a\"", true},
        {"6449455446", "\"IETF\"", true},
        {"62225c", "\"\\\"\\\\\"", true},
        {"62c3bc", "\"ü\"", true},
        {"63e6b0b4", "\"水\"", true},
        {"64f0908591", "\"𐅑\"", true},
        {"80", "()", true},
        {"83010203", "(1, 2, 3)", true},
        {"8301820203820405", "(1, (2, 3), (4, 5))", true},
        {"a0", "(:)", true},
        {"a201020304", "error: failed to parse CBOR (invalid type: integer `1`, expected str)", false},
        {"a26161016162820203", "(a: 1, b: (2, 3))", true},
        {"826161a161626163", "(\"a\", (b: \"c\"))", true},
        {"a56161614161626142616361436164614461656145", "(a: \"A\", b: \"B\", c: \"C\", d: \"D\", e: \"E\")", true},
        {"5f42010243030405ff", "bytes(5)", false},
        {"7f657374726561646d696e67ff", "\"streaming\"", false},
        {"9fff", "()", false},
        {"9f018202039f0405ffff", "(1, (2, 3), (4, 5))", false},
        {"9f01820203820405ff", "(1, (2, 3), (4, 5))", false},
        {"83018202039f0405ff", "(1, (2, 3), (4, 5))", false},
        {"83019f0203ff820405", "(1, (2, 3), (4, 5))", false},
        {"bf61610161629f0203ffff", "(a: 1, b: (2, 3))", false},
        {"826161bf61626163ff", "(\"a\", (b: \"c\"))", false},
        {"bf6346756ef563416d7421ff", "(Fun: true, Amt: -2)", false},
    };
    for (const CborRow& row : rows) {
        EXPECT_EQ(cbor_repr(row.hex), row.value) << row.hex;
        // The remaining rows have been checked for reading alone; writing them back would give
        // other bytes or, for the refused ones, there is no value to write.
        if (!row.preferred) continue;
        const LoadedSource data{Span::detached(), std::nullopt, cbor_hex(row.hex)};
        const Value v = *cbor_decode(data);
        Result<Bytes, std::string> back = cbor_encode_value(v);
        // Fatal, unlike the expectations around it, because the next line reads the bytes out of
        // the result.
        ASSERT_TRUE(back) << row.hex;
        EXPECT_EQ(to_hex(*back), row.hex);
    }
    // 25 items no longer fit in the initial byte, so the head is 0x98 (array, count in the next
    // byte) followed by 0x19 = 25.
    const std::string hex25 = "9819" + items25;
    EXPECT_EQ(cbor_repr(hex25), twenty_five);
    // The same items between the indefinite array head 0x9F and the break byte 0xFF must give the
    // same array.
    EXPECT_EQ(cbor_repr("9f" + items25 + "ff"), twenty_five);
}

// A head announcing 2^64 - 1 items allocates nothing for them.
TEST(CborReader, HugeCountsAllocateNothing) {
    // In turn an array, a map, a byte string and a text string. The low five bits of each first
    // byte are 27, so the eight 0xFF bytes after it are the count, and the input ends there.
    for (const char* hex : {"9bffffffffffffffff", "bbffffffffffffffff", "5bffffffffffffffff", "7bffffffffffffffff"}) {
        const LoadedSource data{Span::detached(), std::nullopt, cbor_hex(hex)};
        // Created after the input has been built, so that the bytes of `data` are not counted.
        const testing::AllocationCount count;
        SourceResult<Value> v = cbor_decode(data);
        // A small bound instead of zero leaves room for building the error, yet still catches
        // storage that grows with the announced count.
        EXPECT_LT(count.since(), 20u) << hex;
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error().front().message.view(), "failed to parse CBOR (IO error: failed to fill whole buffer)");
    }
}

} // namespace
} // namespace glyve

namespace glyve {
namespace {

// Mutated documents never crash a decoder: each answers a value or an error.
TEST(Decoders, SurviveMutatedInput) {
    // One document for each of JSON, TOML, YAML, CSV and CBOR. The CBOR one passes its length of
    // 18 because it contains a zero byte, at which a plain C string would end.
    const std::vector<std::string> seeds = {
        "{\"a\": [1, 2.5e3, true, null, \"x\\u00e9\"], \"b\": {\"c\": -9223372036854775808}}",
        "a = 1\n[t]\nb = [1979-05-27T07:32:00Z, 'x']\nc = { d = 1.5 }\n",
        "a: &x [1, {b: *x}]\nc: !!int 0x1F\nd: |\n  text\n? [k]\n: v\n",
        "a,b\n\"1\"\"x\",2\r\n3,4\n",
        std::string("\xA2\x61\x61\x9F\x01\xC2\x41\x05\xFF\x61\x62\xBF\x61\x63\xF9\x3E\x00\xFF", 18),
    };
    // A fixed start makes a failure repeatable with the same build. It must not be zero: shifts
    // and exclusive-ors of zero give zero again, and the edits would stop varying.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::size_t values = 0;
    for (int round = 0; round < 3000; ++round) {
        // The rounds take the seeds in turn, 600 rounds for each of the five, and edit a copy so
        // that the seed stays intact.
        std::string doc = seeds[static_cast<std::size_t>(round) % seeds.size()];
        const int edits = 1 + static_cast<int>(next() % 4);
        // Erasing can empty the document, and the loop must stop then because the next position is
        // taken modulo its size.
        for (int e = 0; e < edits && !doc.empty(); ++e) {
            const std::size_t at = next() % doc.size();
            switch (next() % 3) {
            case 0: doc[at] = static_cast<char>(next()); break;
            // Removes one to three bytes, or fewer at the end of the document, where `erase` stops
            // by itself.
            case 1: doc.erase(at, 1 + next() % 3); break;
            // Copies one to eight bytes from elsewhere in the document, which repeats brackets,
            // quotes or heads and so upsets nesting and counts in ways random bytes seldom do.
            default: doc.insert(at, doc.substr(next() % doc.size(), 1 + next() % 8)); break;
            }
        }
        const LoadedSource data{Span::detached(), std::nullopt,
                                Bytes::from_span(std::span(reinterpret_cast<const uint8_t*>(doc.data()), doc.size()))};
        // Each document goes to all the decoders, not just the one for its own format, so each
        // also meets wholly foreign input.
        for (auto decode : {json_decode, toml_decode, yaml_decode, cbor_decode})
            if (decode(data)) ++values;
        // Called apart from the list because its options parameter gives it a different function
        // type.
        if (csv_decode(data, CsvOptions{}) ) ++values;
    }
    // Guards against a run in which everything is refused, which would exercise little beyond the
    // error paths.
    EXPECT_GT(values, 0u);
}

} // namespace
} // namespace glyve
