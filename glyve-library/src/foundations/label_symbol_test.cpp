/*
 * Tests the label and symbol constructors by calling them through a test engine, as native
 * functions with hand-built arguments, and comparing the exact diagnostics. The symbol cases go
 * through symbol_errors, which flattens a failed call into strings so that a table can list the
 * expected ones in order. The last test leaves the constructors aside and compares is_ident with
 * sets that derived_property reads from the Unicode data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-utils/src/unicode.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::label_symbol_test {
namespace {

using test::arr;
using test::i;
using test::s;
using testing::only_error;
using testing::TestEngine;

// Given to each argument list, so a test can tell that an error points at the list as a whole.
constexpr Span kList = Span::from_raw(0x0001'0000'0000'0100);

TEST(Label, Constructor) {
    TestEngine t;
    const Func ctor = Func::native(label_constructor());
    auto call = [&](std::initializer_list<Arg> items) { return t.call(ctor, testing::args_of(items, kList)); };

    SourceResult<Value> intro = call({arg_positional(s("intro"))});
    ASSERT_TRUE(intro);
    EXPECT_TRUE(value_eq(intro.value(), Value(Label::intern("intro"))));
    EXPECT_EQ(repr_value(intro.value()).view(), "<intro>");

    SourceResult<Value> spaced = call({arg_positional(s("a b"))});
    ASSERT_TRUE(spaced);
    // A name with a space has no angle-bracket form, so its repr falls back to a constructor call.
    EXPECT_EQ(repr_value(spaced.value()).view(), "label(\"a b\")");
    // Only the empty string is refused; a lone space is a valid name.
    EXPECT_TRUE(call({arg_positional(s(" "))}));

    SourceResult<Value> empty = call({arg_positional(s(""))});
    EXPECT_EQ(only_error(empty), "label name must not be empty");
    EXPECT_EQ(empty.error()[0].span, kList);
    EXPECT_TRUE(empty.error()[0].hints.empty());
    EXPECT_EQ(only_error(call({arg_positional(i(1))})), "expected string, found integer");
    EXPECT_EQ(only_error(call({})), "missing argument: name");
    EXPECT_EQ(only_error(call({arg_positional(s("a")), arg_named("x", i(1))})), "unexpected argument: x");
    // Compares addresses: the type must hand out the very same descriptor, not an equal one.
    EXPECT_EQ(type_constructor(value_kind_type(ValueKind::Label)), &label_constructor());
}

// A variant with modifiers is an array of two strings, the dotted modifiers first. A bare string
// is the default variant, which has none.
Value pair(std::string_view modifiers, std::string_view value) { return arr({s(modifiers), s(value)}); }

// The messages of a failed call, each followed by " | hint" per hint.
std::vector<std::string> symbol_errors(const std::vector<Arg>& items) {
    TestEngine t;
    Args args;
    args.span = kList;
    for (const Arg& a : items) args.items.push_back(a);
    SourceResult<Value> r = t.call(Func::native(symbol_constructor()), std::move(args));
    std::vector<std::string> out;
    // Success gives an empty list, so an empty expectation in the table means that the call must
    // succeed.
    if (r) return out;
    for (const SourceDiagnostic& d : r.error()) {
        std::string line = d.message.to_string();
        for (const Hint& h : d.hints) line += " | " + h.text.to_string();
        out.push_back(line);
    }
    return out;
}

TEST(Symbol, ConstructorChecksEveryVariant) {
    // Two code points but one grapheme cluster, so it is accepted as a value, whereas "ab" is two
    // clusters and is refused.
    const std::string acute = "e\xCC\x81";                           // e + U+0301
    const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // U+1F44D U+1F3FD
    // Errors are compared in order and in full, so each row also fixes how many are reported.
    // Modifiers are split at dots, which is why "a..b" and "a." both yield an empty modifier.
    // Variants count as duplicates when their modifier sets agree; the hint about order appears
    // only when the spelling differs, as with "a.b" and "b.a", and not for "a.b" given twice.
    const struct {
        std::vector<Value> variants;
        std::vector<std::string> errors;
    } cases[] = {
        {{s("x")}, {}},
        {{s(acute), pair("skin", thumbs)}, {}},
        {{pair("a-1", "x"), pair("_x", "y"), pair("\xC3\xBC", "z"), pair("a.b", "w")}, {}},
        {{s("ab")}, {"invalid variant value: \"ab\" | variant value must be exactly one grapheme cluster"}},
        {{s("")}, {"invalid variant value: \"\" | variant value must be exactly one grapheme cluster"}},
        {{pair("a.b", "x"), pair("b.a", "y")},
         {"duplicate variant: \"b.a\" | variants with the same modifiers are identical, regardless of their order"}},
        {{pair("a.b", "x"), pair("a.b", "x")}, {"duplicate variant: \"a.b\""}},
        {{s("x"), s("y")}, {"duplicate default variant"}},
        {{pair("1a", "x")}, {"invalid symbol modifier: \"1a\""}},
        {{pair("a..b", "x")}, {"invalid symbol modifier: \"\""}},
        {{pair("a.", "x")}, {"invalid symbol modifier: \"\""}},
        {{pair("a.a", "x")},
         {"duplicate modifier within variant: \"a\" | modifiers are not ordered, so each one may appear only once"}},
        // A value error and a modifier error of the same variant, then the next variant's.
        {{pair("1", "xy"), s("")},
         {"invalid variant value: \"xy\" | variant value must be exactly one grapheme cluster",
          "invalid symbol modifier: \"1\"",
          "invalid variant value: \"\" | variant value must be exactly one grapheme cluster"}},
        // Collecting goes on after a bad argument.
        {{arr({s("a"), s("b"), s("c")}), s("x"), i(1), arr({s("m"), i(2)})},
         {"variant array must contain exactly two entries", "expected string or array, found integer",
          "expected string, found integer"}},
    };
    for (const auto& c : cases) {
        std::vector<Arg> items;
        for (const Value& v : c.variants) items.push_back(arg_positional(v));
        const std::vector<std::string> got = symbol_errors(items);
        // The repr of the first variant identifies the failing row; the check for an empty list
        // keeps a row without variants from indexing out of range.
        EXPECT_EQ(got, c.errors) << (c.variants.empty() ? "" : repr_value(c.variants[0]).to_string());
    }
}

TEST(Symbol, ConstructorResultAndLeftovers) {
    TestEngine t;
    const Func ctor = Func::native(symbol_constructor());
    SourceResult<Value> made =
        t.call(ctor, testing::args_of({arg_positional(s("x")), arg_positional(pair("b.a", "y"))}, kList));
    ASSERT_TRUE(made);
    const Symbol& sym = made.value().symbol();
    const SymbolVariants variants(sym);
    ASSERT_EQ(variants.size(), 2u);
    EXPECT_EQ(variants[1].modifiers, "b.a"); // as written, not sorted
    EXPECT_EQ(variants[1].value, "y");
    // No modifiers have been applied yet, so the selection is the default variant.
    EXPECT_EQ(symbol_select_variant(sym), "x");
    EXPECT_EQ(symbol_applied_modifiers(sym), "");

    // A named argument is reported only when the positional ones were clean.
    EXPECT_EQ(symbol_errors({arg_positional(s("x")), arg_named("foo", i(1))}),
              std::vector<std::string>{"unexpected argument: foo"});
    // Only the type error is expected here; the leftover named argument goes unmentioned.
    EXPECT_EQ(symbol_errors({arg_positional(i(3)), arg_named("foo", i(1))}),
              std::vector<std::string>{"expected string or array, found integer"});
    SourceResult<Value> none = t.call(ctor, testing::args_of({}, kList));
    EXPECT_EQ(only_error(none), "expected at least one variant");
    EXPECT_EQ(none.error()[0].span, kList);
}

// The modifier rule against the Unicode data files, on every code point.
std::vector<bool> derived_property(std::string_view name) {
    // One flag per code point, 0 to 0x10FFFF. If the file cannot be opened, the loop below never
    // runs and the set stays all false.
    std::vector<bool> set(0x110000, false);
    std::ifstream in(GLYVE_UNICODE_DATA "/DerivedCoreProperties.txt");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t semi = line.find(';');
        if (line.empty() || line[0] == '#' || semi == std::string::npos) continue;
        // Takes the text between the semicolon and the trailing remark. Without a '#', find
        // returns npos and the length is huge, which substr clamps to the end of the line.
        std::string prop = line.substr(semi + 1, line.find('#') - semi - 1);
        prop.erase(0, prop.find_first_not_of(' '));
        prop.erase(prop.find_last_not_of(' ') + 1);
        if (prop != name) continue;
        const std::string range = line.substr(0, semi);
        const std::size_t dots = range.find("..");
        const unsigned long lo = std::stoul(range.substr(0, dots), nullptr, 16);
        // A line starting "0041..005A" gives lo 0x41 and hi 0x5A, both included; a single code
        // point has no dots and serves as both ends. stoul stops at the padding after the digits.
        const unsigned long hi = dots == std::string::npos ? lo : std::stoul(range.substr(dots + 2), nullptr, 16);
        for (unsigned long c = lo; c <= hi; ++c) set[c] = true;
    }
    return set;
}

TEST(Symbol, ModifierRuleAgreesWithUnicodeData) {
    const std::vector<bool> start = derived_property("XID_Start");
    const std::vector<bool> cont = derived_property("XID_Continue");
    // Guards against unread data: with empty sets the comparison below would report mismatches
    // that say nothing about is_ident.
    ASSERT_TRUE(start['a'] && cont['0']);
    std::size_t mismatches = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        // Surrogates are not Unicode scalar values and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // Holds 'a' plus up to four bytes of UTF-8. The view from index 1 tests the character in
        // first place, the view from index 0 tests it after a valid start.
        char buf[5] = {'a'};
        const std::size_t n = encode_utf8(c, buf + 1);
        const bool first = is_ident(std::string_view(buf + 1, n));
        const bool later = is_ident(std::string_view(buf, n + 1));
        // Two exceptions to the Unicode properties: an underscore may also come first, and a
        // hyphen may appear later but not first. So "_x" and "a-1" are valid modifiers, while "1a"
        // is not.
        if (first != (start[c] || c == '_') || later != (cont[c] || c == '-')) {
            // Prints only the first four mismatches but counts them all, so a broad disagreement
            // does not flood the log.
            if (++mismatches < 5) ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
} // namespace glyve::label_symbol_test
