// Numbering patterns: parsing, the thirty numeral systems and their limits,
// and the pattern text, written without an engine (as page labels are).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/model/numbering.hpp"

namespace glyve {
namespace numbering_test {

// A failed parse is recorded as a non-fatal failure and yields an empty pattern, so the calling
// test runs on and its own checks report as well.
NumberingPattern parse(std::string_view text) {
    Result<NumberingPattern, std::string_view> p = numbering_pattern_parse(text);
    EXPECT_TRUE(p) << text;
    return p ? std::move(*p) : NumberingPattern{};
}

// The pattern text has no spelling for the trimmed flag, so it is set after parsing. Both outcomes
// come back as one string, an error marked by the "error: " prefix, which lets a case table
// compare them alike. No handler is passed, so the first number a system cannot write ends the
// call.
std::string apply(std::string_view text, std::vector<uint64_t> numbers, bool trimmed = false) {
    NumberingPattern p = parse(text);
    p.trimmed = trimmed;
    Result<std::string, Str> out = numbering_pattern_write(p, numbers);
    return out ? *out : "error: " + out.error().to_string();
}

TEST(NumberingPattern, Parse) {
    const NumberingPattern p = parse("1.a)");
    // An ASSERT rather than an EXPECT, because the lines below index into the pieces.
    ASSERT_EQ(p.pieces.size(), 2u);
    EXPECT_EQ(p.pieces[0].prefix.view(), "");
    EXPECT_EQ(p.pieces[0].kind, NumeralSystem::Arabic);
    EXPECT_EQ(p.pieces[1].prefix.view(), ".");
    EXPECT_EQ(p.pieces[1].kind, NumeralSystem::LowerLatin);
    EXPECT_EQ(p.suffix.view(), ")");

    // Only the counting symbols count: the `a` of the word does.
    const NumberingPattern chapter = parse("Chapter 1");
    ASSERT_EQ(chapter.pieces.size(), 2u);
    EXPECT_EQ(chapter.pieces[0].prefix.view(), "Ch");
    EXPECT_EQ(chapter.pieces[1].prefix.view(), "pter ");
    EXPECT_EQ(chapter.suffix.view(), "");

    // "2." fails because the digit 2 is no counting symbol, and a text of prefix characters alone
    // has no piece to hang them on.
    for (std::string_view bad : {"", "xyz", "2.", "\U0001F600"}) {
        Result<NumberingPattern, std::string_view> r = numbering_pattern_parse(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error(), "invalid numbering pattern");
    }
    // Every system with a symbol is reached by it.
    for (std::size_t s = 0; s < kNumeralSystemCount; ++s) {
        const auto system = static_cast<NumeralSystem>(s);
        // These two are left out because the round trip from system to symbol and back is not
        // expected to return them.
        if (system == NumeralSystem::LowerTraditionalChinese || system == NumeralSystem::UpperTraditionalChinese) continue;
        const NumberingPattern one = parse(numeral_system_symbol(system));
        ASSERT_EQ(one.pieces.size(), 1u);
        EXPECT_EQ(one.pieces[0].kind, system) << s;
    }
}

TEST(NumberingPattern, Apply) {
    struct Case {
        std::string_view pattern;
        std::vector<uint64_t> numbers;
        bool trimmed;
        std::string_view text;
    };
    // With more numbers than pieces the last piece repeats, prefix included: "(1)" over 1 and 2
    // gives "(1(2)". With fewer, the unused pieces fall away but the suffix stays, so "1.a)" over
    // 3 gives "3)". Trimming drops the suffix and the first prefix: "Chapter 1." over 2 loses
    // "Ch", and its first kind, the `a`, writes "b".
    const Case cases[] = {
        {"1.1", {1, 2, 3}, false, "1.2.3"},
        {"1.", {1, 2}, false, "1.2."},
        {"1.", {1, 2}, true, "1.2"},
        {"1.a", {2}, false, "2"},
        {"1.a)", {1, 2, 3}, false, "1.b.c)"},
        {"1.a)", {3}, false, "3)"},
        {"1.a)", {}, false, ")"},
        {"(1)", {1, 2}, false, "(1(2)"},
        {"(1)", {7}, true, "7"},
        {"1.1", {1, 2}, true, "1.2"},
        {"Chapter 1.", {2}, true, "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(apply(c.pattern, c.numbers, c.trimmed), c.text) << c.pattern;
}

TEST(NumberingPattern, WithoutEngineTheFirstUnwritableNumberEnds) {
    EXPECT_EQ(apply("a.1", {0, 5}), "error: the numeral system `latin` cannot represent zero");
    // The 3 can be written, yet the result is the message alone: text built before the failing
    // number is not handed back.
    EXPECT_EQ(apply("1.①", {3, 51}), "error: the number 51 is too large to be represented with the `arabic.o` numeral system");
}

TEST(Numbering, EqualityComparesTheTrimmedFlag) {
    NumberingPattern trimmed = parse("1.");
    trimmed.trimmed = true;
    EXPECT_TRUE(numbering_eq(Numbering(parse("1.")), Numbering(parse("1."))));
    // Pieces and suffix are the same here, so the flag alone decides; the next check differs in
    // the suffix alone.
    EXPECT_FALSE(numbering_eq(Numbering(parse("1.")), Numbering(std::move(trimmed))));
    EXPECT_FALSE(numbering_eq(Numbering(parse("1.")), Numbering(parse("1)"))));
}

TEST(Numbering, BackToValueWritesTheCountingSymbols) {
    for (std::string_view text : {"1.a)", "Chapter 1.", "(i)", "xa-一"}) {
        const Value v = numbering_into_value(Numbering(parse(text)));
        ASSERT_TRUE(v.is(ValueKind::Str));
        EXPECT_EQ(v.str().view(), text);
    }
    NumberingPattern trimmed = parse("(1)");
    trimmed.trimmed = true;
    // The flag is lost on the way to a value: a trimmed "(1)" gives the same string as an
    // untrimmed one.
    EXPECT_EQ(numbering_into_value(Numbering(std::move(trimmed))).str().view(), "(1)");
}

TEST(Numbering, NamedArgumentRefusesNone) {
    Args args;
    args.items.push_back(arg_named("numbering", Value::none()));
    SourceResult<std::optional<Numbering>> r = named_numbering_arg(args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()[0].message.view(), "expected string or function, found none");

    // Of two arguments with the same name the later one wins, and both are taken out of the list,
    // so neither is left over as an unexpected argument.
    Args two;
    two.items.push_back(arg_named("numbering", Value(Str("a"))));
    two.items.push_back(arg_named("numbering", Value(Str("(i)"))));
    std::optional<Numbering> last = *named_numbering_arg(two);
    ASSERT_TRUE(last);
    EXPECT_EQ(numbering_into_value(*last).str().view(), "(i)");
    EXPECT_EQ(two.items.size(), 0u);
}

TEST(Numbering, DebugForms) {
    const auto debug = [](const std::optional<Numbering>& n) {
        DebugFormatter f;
        property_debug(f, n);
        return f.take();
    };
    EXPECT_EQ(debug(std::nullopt), "None");
    EXPECT_EQ(debug(Numbering(parse("1.a)"))),
              "Some(Pattern(NumberingPattern { pieces: [(\"\", Arabic), (\".\", LowerLatin)], suffix: \")\", trimmed: false }))");
}

TEST(Numbering, DefaultsAreSharedOnce) {
    struct Case {
        const Numbering& (*get)();
        std::string_view text;
    };
    const Case cases[] = {{&numbering_default_one, "1"}, {&numbering_default_one_dot, "1."}, {&numbering_default_one_one, "1.1"}};
    for (const Case& c : cases) {
        // Comparing addresses shows that both calls return the same object, not two equal ones.
        EXPECT_EQ(&c.get(), &c.get());
        EXPECT_EQ(numbering_into_value(c.get()).str().view(), c.text);
        // This has to come before the copy below, which shares the pieces and ends their
        // uniqueness. It also needs every earlier copy of the default to be gone by now.
        ASSERT_TRUE(c.get().pattern().pieces.is_unique());
        // A read is a new reference to the same pieces, not a copy of them.
        const std::optional<Numbering> read = clone_opt_numbering(c.get());
        EXPECT_TRUE(read->pattern().pieces.shares_storage_with(c.get().pattern().pieces));
        EXPECT_FALSE(c.get().pattern().pieces.is_unique());
    }
}

} // namespace numbering_test
} // namespace glyve
