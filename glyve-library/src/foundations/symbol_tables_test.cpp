/*
 * Tests how symbols become callable and what the calls produce. Characters are first looked up in
 * the delimiter and accent tables, then different spellings of an accent are reduced to one
 * combining character. After that, symbols are called through a test engine and the resulting
 * elements are taken apart. The last test passes accents straight to the accent element's
 * constructor and compares either the stored character or the error.
 */
#include <gtest/gtest.h>

#include <set>

#include "glyve-library/src/foundations/accent.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/unicode.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::symbol_tables_test {
namespace {

using testing::args_of;
using testing::only_error;
using testing::TestEngine;

// Four bytes are the most one code point takes in UTF-8. The buffer has no terminator, so the
// string is built from the returned length.
std::string utf8(char32_t c) {
    char buf[4];
    return std::string(buf, encode_utf8(c, buf));
}
// The symbol borrows `text` without copying it, so pass only text that outlives the value, such as
// a literal.
Value sym(std::string_view text) { return Value(Symbol::single(text)); }
Value text(std::string_view t) { return Value(text_elem_packed(Str(t))); }

// The opening characters of the callable delimiters.
constexpr char32_t kOpeners[] = {0x0028, 0x27EE, 0x2987, 0x2985, 0x2993, 0x2995, 0x007B, 0x2983, 0x005B,
                                 0x298D, 0x298F, 0x27E6, 0x298B, 0x2772, 0x27EC, 0x2997, 0x27C5, 0x23B0,
                                 0x23B1, 0x29D8, 0x29DA, 0x27E8, 0x29FC, 0x2991, 0x2989, 0x27EA, 0x231C,
                                 0x231E, 0x007C, 0x2016, 0x2980, 0x2999, 0x299A};

TEST(SymbolTables, RecordsOfBothTables) {
    // Collects record addresses: if two openers shared a record, the set would end up smaller than
    // the number of openers.
    std::set<const NativeFunc*> delimiters;
    for (char32_t open : kOpeners) {
        const NativeFunc* f = delimiter_function(open);
        // An assertion that stops the test, because `f` is dereferenced right after.
        ASSERT_NE(f, nullptr) << utf8(open);
        EXPECT_EQ(f->name, "(..) => ..");
        // Lookup by text must arrive at the very same record as lookup by code point.
        EXPECT_EQ(symbol_function(utf8(open)), f);
        delimiters.insert(f);
    }
    EXPECT_EQ(delimiters.size(), 33u);
    EXPECT_EQ(delimiter_function(U'(')->title, "() Left/Right");
    EXPECT_EQ(delimiter_function(U'(')->docs, "Wraps an expression in ().");
    EXPECT_EQ(delimiter_function(U'⟨')->title, "⟨⟩ Left/Right");
    EXPECT_EQ(delimiter_function(U'|')->docs, "Wraps an expression in ||.");
    EXPECT_EQ(delimiter_function(U'⌈'), nullptr); // ceil, not a table entry
    // Compares addresses, so the symbol must yield the one ceil function and not merely an equal
    // one.
    EXPECT_EQ(&func_from_value(sym("⌈"))->as_native(), &ceil_native());

    ASSERT_EQ(accent_table_chars().size(), 19u);
    std::set<const NativeFunc*> accents;
    for (char32_t c : accent_table_chars()) {
        const NativeFunc* f = accent_table_function(c);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name, "(..) => ..");
        EXPECT_EQ(f->title, "Accent (" + utf8(c) + ")");
        EXPECT_EQ(f->docs, "Adds the accent " + utf8(c) + " on an expression.");
        accents.insert(f);
    }
    // As with the delimiters, 19 distinct addresses show that no two accents share a record.
    EXPECT_EQ(accents.size(), 19u);
    EXPECT_EQ(accent_table_function(U'\u20D7')->title, "Accent (\u20D7)");
    EXPECT_EQ(accent_table_function(U'a'), nullptr);
    EXPECT_EQ(func_from_value(sym("a")).error()[0].view(), "symbol a is not callable");
}

TEST(SymbolTables, AccentForms) {
    const struct {
        std::string_view text;
        std::optional<char32_t> accent;
    } cases[] = {
        {"^", 0x0302},       {"\u02C6", 0x0302},  {"\u0302", 0x0302}, {"-", 0x0305},
        {"\u2212", 0x0305},  {"\u00AF", 0x0304},  {"\u2192", 0x20D7}, {"\u2194\uFE0E", 0x20E1},
        {"\u20DC", 0x20DC},  {"->", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt},
    };
    // "^", U+02C6 and U+0302 all reduce to U+0302, and the arrow followed by the variation
    // selector U+FE0E is still recognized. "->" is two code points and "x" has no accent form, so
    // both give nullopt, as does the empty text.
    for (const auto& c : cases) EXPECT_EQ(accent_combining_char(c.text), c.accent) << c.text;
}

TEST(SymbolTables, CallingSymbols) {
    TestEngine t;
    const Value x = text("x");

    SourceResult<Value> paren = t.call(*func_from_value(sym("(")), args_of({arg_positional(x)}));
    ASSERT_TRUE(paren) << only_error(paren);
    // A reference into `paren`, which has to stay alive for the checks that follow.
    const Content& lr = paren.value().content();
    ASSERT_TRUE(content_is<LrElem>(lr));
    const ContentList& children = content_fields<SequenceElem>(content_fields<LrElem>(lr).body).children;
    // Opening delimiter, body, closing delimiter. The count is asserted before the children are
    // indexed.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(content_fields<SymbolElem>(children[0]).text.view(), "(");
    // The argument must be placed in the sequence as the same block, not as an equal copy.
    EXPECT_TRUE(children[1].shares_block_with(x.content()));
    EXPECT_EQ(content_fields<SymbolElem>(children[2]).text.view(), ")");

    // The spacing arrow U+2192 is called, but the element must store the combining U+20D7.
    SourceResult<Value> arrow = t.call(*func_from_value(sym("\u2192")),
                                       args_of({arg_positional(text("i")), arg_named("dotless", Value::boolean(false))}));
    ASSERT_TRUE(arrow) << only_error(arrow);
    const AccentElem::Fields& f = content_fields<AccentElem>(arrow.value().content());
    EXPECT_EQ(f.accent.c, 0x20D7u);
    EXPECT_EQ(f.dotless, std::optional<bool>(false));
    // An option that was not passed stays unset, unlike `dotless`, which holds an explicit false.
    EXPECT_FALSE(f.size.has_value());
    // The symbol itself supplies the accent, so the base is the only positional argument: none is
    // reported as missing, and a second one is refused.
    EXPECT_EQ(only_error(t.call(*func_from_value(sym("^")), args_of({}))), "missing argument: base");
    EXPECT_EQ(only_error(t.call(*func_from_value(sym("^")), args_of({arg_positional(x), arg_positional(x)}))),
              "unexpected argument");
}

TEST(AccentElem, ConstructorCastsTheAccent) {
    TestEngine t;
    const Func accent = Func::element(AccentElem::kElement);
    const Value x = text("x");
    // Returns the stored accent as UTF-8 or the error message, so successes and failures can be
    // compared in the same way.
    auto stored = [&](Value given) -> std::string {
        SourceResult<Value> r = t.call(accent, args_of({arg_positional(x), arg_positional(std::move(given))}));
        if (!r) return only_error(r);
        return utf8(content_fields<AccentElem>(r.value().content()).accent.c);
    };
    EXPECT_EQ(stored(Value(Str("^"))), "\u0302");
    EXPECT_EQ(stored(sym("\u02C6")), "\u0302");
    // The constructor keeps a single character without an accent form as it is, although
    // AccentForms shows that "x" maps to nothing.
    EXPECT_EQ(stored(Value(Str("x"))), "x");
    EXPECT_EQ(stored(Value(Str("->"))), "expected exactly one character");
    // Content is accepted only from a symbol element: "^" inside a text element fails, while the
    // "~" symbol element below is stored as U+0303.
    EXPECT_EQ(stored(text("^")), "expected a single-codepoint symbol");
    EXPECT_EQ(stored(Value(symbol_elem_packed(Str("~")))), "\u0303");
    EXPECT_EQ(stored(Value::integer(1)), "expected string or content, found integer");
    EXPECT_EQ(only_error(t.call(accent, args_of({arg_positional(x)}))), "missing argument: accent");
    // Pins the numeric id behind the name, so a change to it fails here.
    EXPECT_EQ(AccentElem::kElement.field_id("dotless"), std::optional<uint8_t>(3));
}

} // namespace
} // namespace glyve::symbol_tables_test
