/*
 * Tests the string constructor, the string methods, the pattern searches and the transformations
 * by calling them as natives and comparing printed results. `method` looks a name up in the scope
 * of the string type, `call` runs it in a fresh `TestEngine`, and `text` or `repr` turns the value
 * or its error into one string, so a table can hold successes and failures side by side.
 * Artificial spans show which argument an error points to. The match tests also look at the
 * compact dictionaries behind `match` and `matches`, and the metering tests change process-wide
 * limits that a guard object restores.
 */
#include "glyve-library/src/foundations/str.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::str_test {
namespace {

using test::arr;
using test::i;
using test::s;
using testing::only_error;
using testing::TestEngine;

// Stands for the whole argument list. An error that carries this span blames the call, one from
// `at(n)` a single argument.
const Span kList = span_from_range(*FileId::from_raw(2), 100, 200);
Span at(uint32_t start) { return span_from_range(*FileId::from_raw(2), start, start + 1); }

// The default places 1 and 50 serve where the span is not checked. A test that checks it passes a
// place of its own.
Arg pos(Value v, uint32_t where = 1) { return arg_positional(std::move(v), at(where)); }
Arg named(std::string_view name, Value v, uint32_t where = 50) { return arg_named(name, std::move(v), at(where)); }

// `name` must exist in the scope, since the entry found is used directly.
Value method(std::string_view name) { return type_scope(value_kind_type(ValueKind::Str)).get(name)->value; }

// A new engine for every call, so nothing carries over from one expectation to the next.
SourceResult<Value> call(std::string_view name, std::initializer_list<Arg> items) {
    TestEngine t;
    return t.call(method(name).func(), testing::args_of(items, kList));
}

std::string text(const SourceResult<Value>& r) {
    if (!r) return "<error: " + only_error(r) + ">";
    if (!r->is(ValueKind::Str)) return "<" + repr_value(*r).to_string() + ">";
    return r->str().to_string();
}
std::string repr(const SourceResult<Value>& r) { return r ? repr_value(*r).to_string() : "<error: " + only_error(r) + ">"; }

// Declared ahead because the `Search` test uses it before its definition next to the table reader.
std::string joined(const Value& array, std::string_view key);

// For patterns known to compile; the result is dereferenced without a test. Patterns meant to fail
// go through the constructor instead.
Value regex(std::string_view pattern) { return regex_value(*Regex::compile(pattern)); }

const std::string kAcute = "e\xcc\x81"; // e + U+0301

TEST(StrMethods, ClustersAndIndices) {
    // Three bytes (one for e, two for the accent), two code points, one cluster: the three lines
    // show the three ways to count.
    EXPECT_EQ(repr(call("len", {pos(s(kAcute))})), "3");
    EXPECT_EQ(call("clusters", {pos(s(kAcute))})->array().size(), 1u);
    EXPECT_EQ(call("codepoints", {pos(s(kAcute))})->array().size(), 2u);
    EXPECT_EQ(text(call("at", {pos(s(kAcute)), pos(i(0))})), kAcute);
    // Index 1 is a character boundary although it lies inside the cluster, so this is no error and
    // gives the accent alone.
    EXPECT_EQ(text(call("at", {pos(s(kAcute)), pos(i(1))})), "\xcc\x81");
    // -1 resolves to 2 - 1 = 1.
    EXPECT_EQ(text(call("at", {pos(s("ab")), pos(i(-1))})), "b");
    struct Case {
        std::string_view self;
        int64_t index;
        bool with_default;
        std::string expected;
    } cases[] = {
        {"\xc3\xa4x", 1, false, "<error: string index 1 is not a character boundary>"},
        {"\xc3\xa4x", 1, true, "<error: string index 1 is not a character boundary>"},
        {"ab", 2, false, "<error: no default value was specified and string index out of bounds (index: 2, len: 2)>"},
        {"ab", -3, false,
         "<error: no default value was specified and string index out of bounds (index: -3, len: 2)>"},
        {"ab", 2, true, "<none>"},
        {"ab", -3, true, "<none>"},
    };
    for (const Case& c : cases) {
        // An explicit `default: none` is not the same as no default: the first gives none, the
        // second the error that mentions the missing default.
        SourceResult<Value> r = c.with_default ? call("at", {pos(s(c.self)), pos(i(c.index)), named("default", Value())})
                                               : call("at", {pos(s(c.self)), pos(i(c.index))});
        EXPECT_EQ(text(r), c.expected) << c.self << " " << c.index;
        if (!r) {
            EXPECT_EQ(r.error()[0].span, kList);
        }
    }
    EXPECT_EQ(text(call("first", {pos(s(""))})), "<error: string is empty>");
    EXPECT_EQ(text(call("last", {pos(s("")), named("default", s("d"))})), "d");
    // The default's type is checked even though "x" has a first cluster and the default would not
    // be used.
    EXPECT_EQ(text(call("first", {pos(s("x")), named("default", i(1))})), "<error: expected string, found integer>");
    EXPECT_EQ(text(call("last", {pos(s("a" + kAcute))})), kAcute);
}

TEST(StrMethods, Slice) {
    struct Case {
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // `count` is added to the start and the sum is read like an end index. From 1 with -2 that is
    // -1, which counts from the back to 3 and gives "bc". 1 + INT64_MAX wraps to the smallest
    // integer, which then fails as out of bounds and shows up in the message. A start behind the
    // end gives the empty string, and an explicit none as end does not clash with `count`.
    const Case cases[] = {
        {{pos(s("abcd")), pos(i(2)), pos(i(1))}, ""},
        {{pos(s("abcd")), pos(i(1)), named("count", i(2))}, "bc"},
        {{pos(s("abcd")), pos(i(0)), pos(Value()), named("count", i(2))}, "ab"},
        {{pos(s("abcd")), pos(i(0)), pos(i(2)), named("count", i(1))},
         "<error: `end` and `count` are mutually exclusive>"},
        {{pos(s("abcd")), pos(i(1)), named("count", i(-2))}, "bc"},
        {{pos(s("abcd")), pos(i(5))}, "<error: string index out of bounds (index: 5, len: 4)>"},
        {{pos(s("abcd")), pos(i(1)), named("count", i(INT64_MAX))},
         "<error: string index out of bounds (index: -9223372036854775808, len: 4)>"},
        {{pos(s("\xc3\xa4")), pos(i(1))}, "<error: string index 1 is not a character boundary>"},
        {{pos(s("abcd")), pos(i(0)), pos(s("x"))}, "<error: expected integer or none, found string>"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(call("slice", c.args)), c.expected);
}

TEST(StrMethods, Constructor) {
    TestEngine t;
    const Func ctor = Func::native(str_constructor());
    auto run = [&](std::initializer_list<Arg> items) { return t.call(ctor, testing::args_of(items, kList)); };
    // 255 is 15 * 16 + 15, hence two digits f.
    EXPECT_EQ(text(run({pos(i(255)), named("base", i(16))})), "ff");
    // The sign is U+2212, not the ASCII hyphen. The literal is split because a hex escape takes in
    // every hex digit after it and would swallow the 7.
    EXPECT_EQ(text(run({pos(i(-7))})), "\xe2\x88\x92" "7");
    SourceResult<Value> unary = run({pos(i(5)), named("base", i(1), 60)});
    EXPECT_EQ(only_error(unary), "base must be between 2 and 36");
    // The span is that of the `base` argument, not of the call.
    EXPECT_EQ(unary.error()[0].span, at(60));
    ASSERT_EQ(unary.error()[0].hints.size(), 1u);
    EXPECT_EQ(unary.error()[0].hints[0].text.view(), "generate a unary representation with `\"1\" * 5`");
    // The unary hint belongs to base 1 with a number other than 0; a zero, or another invalid base
    // such as 37, gets the error without it.
    EXPECT_TRUE(run({pos(i(0)), named("base", i(1))}).error()[0].hints.empty());
    EXPECT_TRUE(run({pos(i(5)), named("base", i(37))}).error()[0].hints.empty());
    EXPECT_EQ(text(run({pos(test::f(1.5)), named("base", i(2))})), "<error: base is only supported for integers>");
    EXPECT_EQ(text(run({pos(test::f(1.5))})), "1.5");
    EXPECT_EQ(text(run({pos(Value(Label{pico_intern("intro")}))})), "intro");
    EXPECT_EQ(text(run({pos(Value(value_kind_type(ValueKind::Int)))})), "integer");
    EXPECT_EQ(text(run({pos(test::ver({1, 2}))})), "1.2");
    // 0xff occurs nowhere in valid UTF-8.
    const uint8_t bad[] = {0xff};
    EXPECT_EQ(text(run({pos(Value(Bytes::from_span(bad)), 8)})), "<error: bytes are not valid UTF-8>");
    EXPECT_EQ(text(run({pos(Value::boolean(true), 8)})),
              "<error: expected integer, float, decimal, version, bytes, label, type, or string, found boolean>");
    EXPECT_EQ(text(run({})), "<error: missing argument: value>");
}

TEST(StrMethods, Unicode) {
    EXPECT_EQ(text(call("from-unicode", {pos(i(97))})), "a");
    // 0xD800 is a surrogate, which is within the numeric range of code points but is not a
    // character.
    EXPECT_EQ(text(call("from-unicode", {pos(i(0xD800))})), "<error: 0xd800 is not a valid codepoint>");
    EXPECT_EQ(text(call("from-unicode", {pos(i(-1))})), "<error: number must be at least zero>");
    EXPECT_EQ(repr(call("to-unicode", {pos(s("\xc3\xa4"))})), "228");
    // One cluster on screen, but two code points, and this method wants exactly one.
    EXPECT_EQ(text(call("to-unicode", {pos(s(kAcute))})), "<error: expected exactly one character>");
    EXPECT_EQ(repr(call("clusters", {pos(s(""))})), "()");
}

TEST(StrPatterns, Search) {
    const Value abc = s("abcabc");
    EXPECT_EQ(repr(call("position", {pos(abc), pos(s("c"))})), "2");
    EXPECT_EQ(repr(call("find", {pos(abc), pos(s("bc"))})), "\"bc\"");
    EXPECT_EQ(repr(call("matches", {pos(abc), pos(s("bc"))})),
              "(\n  (start: 1, end: 3, text: \"bc\", captures: ()),\n  (start: 4, end: 6, text: \"bc\", captures: ()),\n)");
    EXPECT_EQ(repr(call("match", {pos(abc), pos(s("x"))})), "none");
    EXPECT_EQ(repr(call("matches", {pos(abc), pos(s("x"))})), "()");
    for (std::string_view m : {"contains", "starts-with", "ends-with"}) {
        // The empty text occurs at the start, at the end and in between, so the three tests agree.
        EXPECT_EQ(repr(call(m, {pos(s("ab")), pos(s(""))})), "true") << m;
    }
    EXPECT_EQ(repr(call("position", {pos(s("ab")), pos(s(""))})), "0");
    // The empty literal matches at both ends too, three times in "ab". The expected literal is
    // split after each \x1f, or the digit behind it would become part of the escape.
    EXPECT_EQ(joined(*call("matches", {pos(s("ab")), pos(s(""))}), "m"), "0-0\x1f" "1-1\x1f" "2-2");
    // The second group took no part, and keeps its place as none.
    EXPECT_EQ(repr(call("match", {pos(s("ab")), pos(regex("(a)(x)?"))})),
              "(start: 0, end: 1, text: \"a\", captures: (\"a\", none))");
    // The leftmost match is 0-2 and does not reach the end; the overlapping 1-3 does.
    EXPECT_EQ(repr(call("ends-with", {pos(s("aaa")), pos(regex("aa"))})), "true");
    // The pattern does match, at 1, which is not enough for a start.
    EXPECT_EQ(repr(call("starts-with", {pos(s("ab")), pos(regex("b"))})), "false");
    EXPECT_EQ(repr(call("contains", {pos(s("ab")), pos(Value(Symbol::single("b")))})), "true");
    SourceResult<Value> bad = call("contains", {pos(s("ab")), pos(i(1), 7)});
    EXPECT_EQ(only_error(bad), "expected string or regex, found integer");
    EXPECT_EQ(bad.error()[0].span, at(7));
    EXPECT_EQ(only_error(call("contains", {pos(s("ab"))})), "missing argument: pattern");
}

TEST(StrPatterns, RegexConstructor) {
    TestEngine t;
    const Func ctor = Func::native(regex_constructor());
    SourceResult<Value> bad = t.call(ctor, testing::args_of({pos(s("(a"), 9)}, kList));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error()[0].span, at(9));
    // The message is RE2's, passed on unchanged, and the span above is that of the pattern
    // argument.
    EXPECT_EQ(bad.error()[0].message.view(), "missing ): (a");
    EXPECT_EQ(repr(t.call(ctor, testing::args_of({pos(s("a+"))}, kList))), "regex(\"a+\")");
}

// Reads the committed table written by glyve-library/tools/gen_regex_table.py.
std::vector<std::vector<std::string>> regex_table() {
    std::ifstream in(GLYVE_FOUNDATIONS_TESTDATA "/regex_table.tsv");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Starts with one empty field, so a line with n tabs has n + 1 fields, empty ones
        // included.
        std::vector<std::string> fields(1);
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (line[k] == '\t') {
                fields.emplace_back();
            } else if (line[k] == '\\' && k + 1 < line.size()) {
                const char e = line[++k];
                fields.back().push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
            } else {
                fields.back().push_back(line[k]);
            }
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// An empty `key` joins the items as strings, for `split`. A non-empty one, whatever its text,
// joins the start-end bounds of match dictionaries.
std::string joined(const Value& array, std::string_view key) {
    std::string out;
    bool first = true;
    for (const Value& item : array.array()) {
        if (!first) out += '\x1f';
        first = false;
        if (key.empty()) {
            out += item.str().to_string();
        } else {
            out += std::to_string(item.dict().get("start")->as_int()) + "-" +
                   std::to_string(item.dict().get("end")->as_int());
        }
    }
    return out;
}

TEST(StrPatterns, AgreeWithPythonRe) {
    const auto rows = regex_table();
    // An unreadable table gives no rows, and the loop below would then pass without testing a
    // thing.
    ASSERT_GE(rows.size(), 20u);
    for (const auto& row : rows) {
        // By position: pattern, text, match bounds, split parts, and the text with each match
        // replaced by "<>". The sixth field is not compared here.
        ASSERT_EQ(row.size(), 6u);
        const Value re = regex(row[0]);
        const Value hay = s(row[1]);
        SCOPED_TRACE(row[0] + " on " + row[1]);
        EXPECT_EQ(joined(*call("matches", {pos(hay), pos(re)}), "m"), row[2]);
        EXPECT_EQ(joined(*call("split", {pos(hay), pos(re)}), ""), row[3]);
        EXPECT_EQ(text(call("replace", {pos(hay), pos(re), pos(s("<>"))})), row[4]);
    }
}

TEST(StrPatterns, MatchDictionariesAreOrdinaryDictionaries) {
    // The compact record behind a match reads, compares and hashes as the
    // dictionary built entry by entry, and turns into one on the first write.
    const Value built = test::dict({{"start", i(1)}, {"end", i(3)}, {"text", s("bc")}, {"captures", arr({s("c")})}});
    // `b(c)` matches 1-3 in "abc", with the group at 2-3.
    const Value m = *call("match", {pos(s("abc")), pos(regex("b(c)"))});
    EXPECT_EQ(repr_value(m).to_string(), repr_value(built).to_string());
    EXPECT_TRUE(value_eq(m, built));
    EXPECT_TRUE(value_eq(built, m));
    // Equal values have to hash alike, or one form would not be found under the other in a hashed
    // lookup.
    EXPECT_EQ(hash_value128(m), hash_value128(built));
    ASSERT_NE(m.dict().get("captures"), nullptr);
    EXPECT_EQ(m.dict().get("nothing"), nullptr);
    EXPECT_EQ(m.dict().map().key(2).view(), "text");

    // `copy` and `m` share one record, so the write below must leave `m` alone. `read` was taken
    // before the write and is checked at the very end: it must still show the old end, 3.
    Value copy = m;
    const OrderedMap<Value>& read = copy.dict().map();
    dict_map_insert(copy.dict_mut().make_mut(), Str("end"), i(9));
    dict_map_insert(copy.dict_mut().make_mut(), Str("more"), i(0));
    const Value written = test::dict(
        {{"start", i(1)}, {"end", i(9)}, {"text", s("bc")}, {"captures", arr({s("c")})}, {"more", i(0)}});
    EXPECT_EQ(repr_value(copy).to_string(), repr_value(written).to_string());
    EXPECT_TRUE(value_eq(copy, written));
    EXPECT_TRUE(value_eq(m, built)) << "the write went to a copy";
    // A unique record hands its map over: what `map()` gave stays valid.
    Value alone = *call("match", {pos(s("abc")), pos(regex("b"))});
    // Here nothing else holds the record, so the write changes the map in place: same address, and
    // `kept` sees the new end, 7.
    const OrderedMap<Value>& kept = alone.dict().map();
    dict_map_insert(alone.dict_mut().make_mut(), Str("end"), i(7));
    EXPECT_EQ(&kept, &alone.dict().map());
    EXPECT_EQ(kept.get("end")->as_int(), 7);
    EXPECT_EQ(read.get("end")->as_int(), 3);
}

TEST(StrPatterns, MatchesOfOneCallShareABlockYetReadAsOrdinaryDictionaries) {
    // `matches` keeps the bounds of all its matches in one block beside the
    // text. Each item reads, compares and hashes as the dictionary built
    // entry by entry, outlives the array and turns into an ordinary
    // dictionary on its first write without touching the other items.
    Value all = *call("matches", {pos(s("ab-cd")), pos(regex("([a-z])(x)?([a-z])"))});
    // "ab" is 0-2 and "cd" is 3-5; the hyphen fits no group, and the optional middle group stays
    // unmatched in both.
    ASSERT_EQ(all.array().size(), 2u);
    const Value first = all.array()[0];
    Value second = all.array()[1];
    // Drops the array. From here on the two items alone keep the block alive.
    all = Value();
    const Value built_first =
        test::dict({{"start", i(0)}, {"end", i(2)}, {"text", s("ab")}, {"captures", arr({s("a"), Value(), s("b")})}});
    const Value built_second =
        test::dict({{"start", i(3)}, {"end", i(5)}, {"text", s("cd")}, {"captures", arr({s("c"), Value(), s("d")})}});
    EXPECT_EQ(repr_value(second).to_string(), repr_value(built_second).to_string());
    EXPECT_TRUE(value_eq(second, built_second));
    EXPECT_TRUE(value_eq(built_second, second));
    EXPECT_FALSE(value_eq(first, second));
    EXPECT_EQ(hash_value128(first), hash_value128(built_first));
    EXPECT_NE(hash_value128(first), hash_value128(second));
    EXPECT_EQ(second.dict().size(), 4u);
    EXPECT_EQ(second.dict().get("text")->str().view(), "cd");
    EXPECT_EQ(second.dict().map().key(3).view(), "captures");
    // Sharing a block is not sharing a body: two different items must not look identical, while a
    // copy of one item does.
    EXPECT_FALSE(first.dict().shares_body_with(second.dict()));
    EXPECT_TRUE(Value(second).dict().shares_body_with(second.dict()));

    const OrderedMap<Value>& read = second.dict().map();
    // `second` has no other holder, but `first` still uses the block, so this write copies, unlike
    // the write to the unique record in the test before.
    dict_map_insert(second.dict_mut().make_mut(), Str("text"), s("x"));
    EXPECT_TRUE(value_eq(second, test::dict({{"start", i(3)},
                                             {"end", i(5)},
                                             {"text", s("x")},
                                             {"captures", arr({s("c"), Value(), s("d")})}})));
    EXPECT_EQ(read.get("text")->str().view(), "cd") << "the first write went to a copy: the block is shared";
    EXPECT_TRUE(value_eq(first, built_first));
}

TEST(StrPatterns, MatchesReadFromManyThreadsBuildOneMapEach) {
    // An array of matches shared between threads: every reader of one item
    // gets the same map, built once.
    const Value all = *call("matches", {pos(s(std::string(2000, 'a'))), pos(regex("a"))});
    const Array& items = all.array();
    // One list per thread, sized before the threads start, so the references they capture stay
    // valid and no two threads write to the same list.
    std::vector<std::vector<const OrderedMap<Value>*>> seen(4);
    std::vector<std::thread> readers;
    for (auto& maps : seen) {
        readers.emplace_back([&items, &maps] {
            for (const Value& m : items) maps.push_back(&m.dict().map());
        });
    }
    // The lists may be compared only once all the writers have ended.
    for (std::thread& t : readers) t.join();
    // Compares addresses, not contents: a map built twice for one item would show up as a
    // different pointer.
    for (const auto& maps : seen) EXPECT_EQ(maps, seen[0]);
    EXPECT_EQ(items[1999].dict().get("start")->as_int(), 1999);
}

// Lowers the search metering for one test and puts the defaults back.
struct SearchLimitsForTesting {
    SearchLimitsForTesting(uint64_t gate_bytes, int64_t allowance_ns) {
        MatchIter::set_limits_for_testing(gate_bytes, allowance_ns);
    }
    // Must repeat the initial values of the two limits in str_pattern.cpp. As a destructor it also
    // runs when a failed assertion leaves the test early, so later tests do not inherit the
    // lowered limits.
    ~SearchLimitsForTesting() { MatchIter::set_limits_for_testing(uint64_t{1} << 30, 2'000'000'000); }
};

TEST(StrPatterns, RescanningLoopStopsInBoundedTime) {
    // `a+x|a` reads to the end of the text on every search: over 1 MiB the
    // loop would take minutes. Metered from the first search with a 1 ms
    // allowance (the per-byte share, 21 ms here, is the larger), it stops
    // after a few searches whatever the machine's load.
    const SearchLimitsForTesting limits(0, 1'000'000);
    const Value hay = s(std::string(1 << 20, 'a'));
    const auto started = std::chrono::steady_clock::now();
    for (std::string_view m : {"matches", "split"}) {
        EXPECT_EQ(only_error(call(m, {pos(hay), pos(regex("a+x|a"))})), "regular expression search took too long");
    }
    // Called on its own because it needs a third argument.
    EXPECT_EQ(only_error(call("replace", {pos(hay), pos(regex("a+x|a")), pos(s("b"))})),
              "regular expression search took too long");
    // This method has its own loop and its own time account, so it is tested beside those that use
    // the iterator.
    EXPECT_EQ(only_error(call("ends-with", {pos(hay), pos(regex("a+x|a"))})), "regular expression search took too long");
    // A sanity bound only: the stop comes from the allowance, not the clock here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(StrPatterns, LinearLoopsStayWithinTheDefaultAllowance) {
    // Past the gate (64 Ki searches offer 2 GiB) every search is timed, but a
    // linear loop spends a few milliseconds of the 2 s allowance.
    const Value hay = s(std::string(1 << 16, 'a'));
    // 65536 separators leave 65537 parts, all of them empty.
    EXPECT_EQ(call("split", {pos(hay), pos(regex("a"))})->array().size(), (std::size_t{1} << 16) + 1);
}

// A replacement function receives the match dictionary and gives back the new text.
SourceResult<Value> upper_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict match = TRY(args_expect<Dict>(args, "match"));
    TRY(args_finish(args));
    std::string t = match.get("text")->str().to_string();
    // `std::toupper` is undefined for negative values, which a plain `char` above 0x7f may have,
    // hence the cast first.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Value(std::string_view(t));
}
// Drops its argument and returns an integer where `replace` wants a string, to provoke the error
// about the result.
SourceResult<Value> int_wrapper(Engine&, Tracked<Context>, Args& args) {
    args.items.clear();
    return i(1);
}
constinit const NativeFunc kUpper{.name = "upper", .wrapper = &upper_wrapper};
constinit const NativeFunc kInt{.name = "one", .wrapper = &int_wrapper};

Value align(HAlignment x) { return alignment_into_value(Alignment::h(x)); }

TEST(StrTransform, Cases) {
    const Value x = s("x");
    struct Case {
        std::string_view method;
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // An empty pattern puts the replacement at 0, 1 and 2 of "ab", giving "-a-b-". `repeat: false`
    // takes one match from each end, so "xxabxx" keeps an x on both sides. Trimming "xxabxaxx" at
    // the end stops at the a and leaves the x before it. Splitting "" at white space gives no
    // parts, but splitting it at "," gives one empty part.
    const Case cases[] = {
        {"replace", {pos(s("abcabc")), pos(s("b")), pos(x)}, "axcaxc"},
        {"replace", {pos(s("abcabc")), pos(s("b")), pos(x), named("count", i(1))}, "axcabc"},
        {"replace", {pos(s("abcabc")), pos(s("b")), pos(x), named("count", i(0))}, "abcabc"},
        {"replace", {pos(s("abcabc")), pos(s("b")), pos(x), named("count", i(-1))},
         "<error: number must be at least zero>"},
        {"replace", {pos(s("ab")), pos(s("")), pos(s("-"))}, "-a-b-"},
        {"replace", {pos(s("abcabc")), pos(s("b")), pos(Value(Func::native(kUpper)))}, "aBcaBc"},
        {"replace", {pos(s("ab")), pos(s("b"))}, "<error: missing argument: replacement>"},
        {"replace", {pos(s("ab")), pos(s("b")), pos(i(1))}, "<error: expected string or function, found integer>"},
        {"trim", {pos(s("  ab  "))}, "ab"},
        {"trim", {pos(s("  ab  ")), named("at", align(HAlignment::Start))}, "ab  "},
        {"trim", {pos(s("xxabxx")), pos(x)}, "ab"},
        {"trim", {pos(s("xxabxx")), pos(x), named("repeat", Value::boolean(false))}, "xabx"},
        {"trim", {pos(s("xxabxx")), pos(x), named("at", align(HAlignment::End))}, "xxab"},
        {"trim", {pos(s("aaa")), pos(s("a"))}, ""},
        {"trim", {pos(s("xxabxx")), pos(regex("x")), named("repeat", Value::boolean(false))}, "xabx"},
        {"trim", {pos(s("xxabxaxx")), pos(regex("x")), named("at", align(HAlignment::End))}, "xxabxa"},
        {"trim", {pos(s("abx")), pos(regex("x")), named("at", align(HAlignment::Start))}, "abx"},
        {"trim", {pos(s("ab")), named("at", align(HAlignment::Center))}, "<error: expected either `start` or `end`>"},
        {"trim", {pos(s("ab")), named("at", i(1))}, "<error: expected alignment, found integer>"},
        {"split", {pos(s("a  \t b"))}, "(\"a\", \"b\")"},
        {"split", {pos(s(""))}, "()"},
        {"split", {pos(s("a,b,,c")), pos(s(","))}, "(\"a\", \"b\", \"\", \"c\")"},
        {"split", {pos(s("ab")), pos(s(""))}, "(\"\", \"a\", \"b\", \"\")"},
        {"split", {pos(s("")), pos(s(","))}, "(\"\",)"},
        {"rev", {pos(s("ab" + kAcute))}, kAcute + "ba"},
        {"normalize", {pos(s(kAcute))}, "\xc3\xa9"},
        {"normalize", {pos(s("\xc3\xa9")), named("form", s("nfd"))}, kAcute},
        {"normalize", {pos(s("x")), named("form", s("nfx"))}, "<error: expected \"nfc\", \"nfd\", \"nfkc\", or \"nfkd\">"},
    };
    for (const Case& c : cases) {
        SourceResult<Value> r = call(c.method, c.args);
        // Arrays are compared in their printed form; strings and errors go through `text`, without
        // quotes.
        EXPECT_EQ(r && r->is(ValueKind::Array) ? repr(r) : text(r), c.expected) << c.method;
    }
    const Func one = Func::native(kInt).spanned(at(33));
    SourceResult<Value> bad = call("replace", {pos(s("ab")), pos(s("b")), pos(Value(one))});
    EXPECT_EQ(only_error(bad), "expected string, found integer");
    // The error points at the function that gave the wrong type, not at the call of `replace`.
    EXPECT_EQ(bad.error()[0].span, at(33));
}

// The limit is 4096 * 65536 bytes, so the replacements alone pass it by two of their number,
// before the letters between them are counted.
TEST(StrTransform, ReplaceStopsAtTheStringLimit) {
    // 4098 boundaries, each given 64 KiB: past 256 MiB.
    const Value hay = s(std::string(4097, 'a'));
    SourceResult<Value> r = call("replace", {pos(hay), pos(s("")), pos(s(std::string(65536, 'b')))});
    EXPECT_EQ(only_error(r), "string would exceed the size limit of 256 MiB");
}

} // namespace
} // namespace glyve::str_test
