// The value types of the text properties: each setter step over a table of
// values, with the stored value or the message and hints in order; value
// forms, Debug forms and the coverage test of font families.
#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/edges.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-utils/src/unicode.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::text_types_test {
namespace {

using test::arr;
using test::dict;
using test::i;
using test::s;
using testing::args_of;

// "message | hint | hint" of a failed step, or "" when it succeeded.
template <class T>
std::string failure(const SourceResult<T>& r) {
    // Success and an empty error column both give "", so a table row can compare its expected
    // error without first asking whether the step succeeded.
    if (r) return "";
    std::string out;
    for (const SourceDiagnostic& d : r.error()) {
        out += d.message.to_string();
        // Each hint is led by the separator, so one diagnostic with two hints reads "message |
        // hint | hint". Several diagnostics would run together with no mark between them.
        for (const Hint& h : d.hints) out += " | " + h.text.to_string();
    }
    return out;
}
// Here the error is a plain list of strings, with the message first and its hints after it. The
// text built has the same shape as in the overload above, so both kinds of result compare against
// the same expected strings.
template <class T>
std::string failure(const HintedResult<T>& r) {
    if (r) return "";
    std::string out;
    // The separator goes before every entry but the first: a lone message gets none.
    for (std::size_t k = 0; k < r.error().size(); ++k) out += (k ? " | " : "") + r.error()[k].to_string();
    return out;
}

// Runs one named setter step on `name: value`.
template <class F>
auto take(F step, std::string_view name, Value value) {
    // The arguments live in a local that ends with this call, so what the step returns must not
    // refer to them.
    Args a = args_of({arg_named(name, std::move(value))});
    return step(a);
}

// Runs the property Debug form into a fresh formatter and takes the text, so no output carries
// over from one call to the next.
template <class T>
std::string debug_of(const T& v) {
    DebugFormatter f;
    property_debug(f, v);
    return f.take();
}

// The compile result is unwrapped unchecked: pass only patterns that compile. Patterns that
// compile but are refused as a coverage, such as "ab", are fine here.
Value re(std::string_view pattern) { return regex_value(Regex::compile(pattern).value()); }

// ------------------------------------------------------------ weight, stretch, style

TEST(FontVariant, WeightClampsAndReadsBackNames) {
    // Integers are pulled into 100..900: -5 and 0 become 100, 100000 becomes 900. A stored weight
    // reads back as its name if it has one, so 700 gives "bold" while 450 stays a number. Names
    // are case-sensitive, and a float is refused even when it is whole.
    const struct {
        Value given;
        int stored; // -1: fails
        std::string read;
    } rows[] = {
        {i(50), 100, "\"thin\""},       {i(0), 100, "\"thin\""},   {i(-5), 100, "\"thin\""},
        {i(1000), 900, "\"black\""},    {i(100000), 900, "\"black\""}, {i(450), 450, "450"},
        {i(700), 700, "\"bold\""},      {s("semibold"), 600, "\"semibold\""}, {s("Bold"), -1, ""},
        {Value::float64(400), -1, ""},
    };
    for (const auto& row : rows) {
        HintedResult<FontWeight> w = cast_value<FontWeight>(row.given);
        if (row.stored < 0) {
            // rfind with position 0 can match only at the start, so this is a prefix test. The two
            // failing rows share the beginning of the message; its end is compared in full after
            // the loop, for the string row.
            EXPECT_EQ(failure(w).rfind("expected integer, \"thin\", \"extralight\", \"light\", \"regular\"", 0), 0u)
                << failure(w);
            continue;
        }
        // An assertion, not an expectation: the lines after it dereference the result, which holds
        // no weight after a failure.
        ASSERT_TRUE(w) << repr_value(row.given).to_string();
        EXPECT_EQ(w->value, row.stored);
        EXPECT_EQ(repr_value(font_weight_into_value(*w)).to_string(), row.read);
    }
    // A misspelt name is still a string, an accepted type, so the message lists what is accepted
    // and has no "found string" at its end.
    EXPECT_EQ(failure(cast_value<FontWeight>(s("Bold"))),
              "expected integer, \"thin\", \"extralight\", \"light\", \"regular\", \"medium\", \"semibold\", "
              "\"bold\", \"extrabold\", or \"black\"");
}

// The ratio is stored in thousandths, held to 500..2000. 0.7508 gives 750.8, which is cut to 750
// and not rounded to 751, and reads back as 75%. 0.1 is raised to 500 and 3.0 lowered to 2000.
TEST(FontVariant, StretchTruncatesWithinHalfToDouble) {
    const struct {
        double ratio;
        int stored;
        std::string read;
    } rows[] = {{0.7508, 750, "75%"}, {0.1, 500, "50%"}, {0.25, 500, "50%"}, {2.5, 2000, "200%"}, {3.0, 2000, "200%"},
                {1.0, 1000, "100%"}};
    for (const auto& row : rows) {
        HintedResult<FontStretch> st = cast_value<FontStretch>(test::ratio(row.ratio));
        ASSERT_TRUE(st);
        EXPECT_EQ(st->value, row.stored) << row.ratio;
        EXPECT_EQ(repr_value(font_stretch_into_value(*st)).to_string(), row.read);
    }
    // Stretch has no named values, so a word fails on its type and the message does name the type
    // found.
    EXPECT_EQ(failure(cast_value<FontStretch>(s("condensed"))), "expected ratio, found string");
}

TEST(FontVariant, StyleNamesAndDebugForms) {
    EXPECT_EQ(*cast_value<FontStyle>(s("oblique")), FontStyle::Oblique);
    EXPECT_EQ(repr_value(font_style_into_value(FontStyle::Oblique)).to_string(), "\"oblique\"");
    // An integer is of the wrong type altogether, so this message ends with the type found, unlike
    // that of a misspelt name.
    EXPECT_EQ(failure(cast_value<FontStyle>(i(1))), "expected \"normal\", \"italic\", or \"oblique\", found integer");
    // Debug forms show the stored number inside the type name. The value form of a weight or
    // stretch shows a name, number or percentage instead.
    EXPECT_EQ(debug_of(FontWeight{450}), "FontWeight(450)");
    EXPECT_EQ(debug_of(FontStretch{750}), "FontStretch(750)");
    EXPECT_EQ(debug_of(FontStyle::Italic), "Italic");
}

// ------------------------------------------------------------ edges

TEST(TextEdges, MetricsOfTheirKindOrALength) {
    // The text stops right after "found " so that the type can be appended. The case that names no
    // type cuts that ending off again.
    const std::string top_error =
        "expected \"ascender\", \"cap-height\", \"x-height\", \"baseline\", \"bounds\", or length, found ";
    // The step yields an optional inside its result, hence the comparison with an optional edge
    // and not with a bare one.
    EXPECT_EQ(take(args_named_top_edge, "top-edge", s("x-height")).value(),
              std::optional(TopEdge::of_metric(TopEdgeMetric::XHeight)));
    EXPECT_EQ(take(args_named_top_edge, "top-edge", test::pt(2)).value(),
              std::optional(TopEdge::of_length(Length{Abs::pt(2), Em::zero()})));
    // A string of the wrong text has an accepted type: only the accepted set
    // is named.
    EXPECT_EQ(failure(take(args_named_top_edge, "top-edge", s("descender"))), top_error.substr(0, top_error.size() - 8));
    // A bare number gets a hint built from the number itself: 5 leads to the suggestion 5pt.
    EXPECT_EQ(failure(take(args_named_top_edge, "top-edge", i(5))),
              top_error + "integer | a length needs a unit - did you mean 5pt?");
    // The two edges accept different names: "x-height" is valid for the top edge but not for the
    // bottom one, which takes "descender" instead.
    EXPECT_EQ(failure(take(args_named_bottom_edge, "bottom-edge", s("x-height"))),
              "expected \"baseline\", \"descender\", \"bounds\", or length");
    EXPECT_EQ(repr_value(top_edge_into_value(kDefaultTopEdge)).to_string(), "\"cap-height\"");
    // An edge given as a length reads back as that length, sign included, with no wrapper around
    // it.
    EXPECT_EQ(repr_value(bottom_edge_into_value(BottomEdge::of_length(Length{Abs::pt(-2), Em::zero()}))).to_string(),
              "-2pt");
    // Debug keeps the case that the value form drops: Metric(CapHeight) here, plain "cap-height"
    // above.
    EXPECT_EQ(debug_of(kDefaultTopEdge), "Metric(CapHeight)");
}

// ------------------------------------------------------------ language and direction

TEST(TextLang, CodesMessagesAndTheRegionHint) {
    const std::string lang_msg = "expected two or three letter language code (ISO 639-1/2/3)";
    // Codes are stored in lower case, and "deu" is not shortened to "de". The region hint needs
    // two or three letters, a hyphen and exactly two letters: "en-US" and "eng-GB" get it, while
    // "en-USA" and "en_US" get the bare message.
    const struct {
        const char* given;
        const char* stored;
        std::string error;
    } rows[] = {
        {"DE", "de", ""},
        {"deu", "deu", ""},
        {"d", "", lang_msg},
        {"deutsch", "", lang_msg},
        {"en-US", "", lang_msg + " | you should leave only \"en\" in the `lang` parameter and specify \"US\" in the "
                                 "`region` parameter"},
        {"eng-GB", "", lang_msg + " | you should leave only \"eng\" in the `lang` parameter and specify \"GB\" in the "
                                  "`region` parameter"},
        {"en-USA", "", lang_msg},
        {"en_US", "", lang_msg},
    };
    for (const auto& row : rows) {
        auto r = take(args_named_lang, "lang", s(row.given));
        EXPECT_EQ(failure(r), row.error) << row.given;
        if (row.error.empty()) {
            // Read only for rows without an error, since a failed step has no code to view.
            EXPECT_EQ(r.value()->view(), row.stored);
        }
    }
    EXPECT_EQ(failure(take(args_named_lang, "lang", i(1))), "expected string, found integer");
}

TEST(TextLang, RegionScriptAndDirection) {
    // The first value() opens the result, the second the optional that says whether an argument
    // was given; the region inside is itself optional. Regions go to upper case, where languages
    // go to lower case.
    EXPECT_EQ(take(args_named_region, "region", s("us")).value().value()->view(), "US");
    // The outer optional is set and the inner one empty: the argument was given, and it was none.
    // An empty outer optional would be a different result, so the nested type is spelled out.
    EXPECT_EQ(take(args_named_region, "region", Value::none()).value(),
              std::optional<std::optional<Region>>(std::optional<Region>()));
    EXPECT_EQ(failure(take(args_named_region, "region", s("USA"))), "expected two letter region code (ISO 3166-1 alpha-2)");
    EXPECT_EQ(failure(take(args_named_region, "region", i(1))), "expected string or none, found integer");

    // Scripts are stored in lower case whatever the case given, and "math" passes through the same
    // path as the four-letter codes.
    EXPECT_EQ(take(args_named_script, "script", s("LATN")).value()->get().view(), "latn");
    EXPECT_EQ(take(args_named_script, "script", s("math")).value()->get().view(), "math");
    EXPECT_TRUE(take(args_named_script, "script", Value::auto_()).value()->is_auto());
    // Two letters suffice for a language or region but not for a script, which needs three or
    // four.
    EXPECT_EQ(failure(take(args_named_script, "script", s("la"))),
              "expected three or four letter script code (ISO 15924 or 'math')");

    EXPECT_EQ(take(args_named_text_dir, "dir", dir_value(Dir::Rtl)).value(), std::optional(TextDir{Dir::Rtl}));
    // A default-constructed TextDir is the automatic one, so auto compares equal to TextDir{}.
    EXPECT_EQ(take(args_named_text_dir, "dir", Value::auto_()).value(), std::optional(TextDir{}));
    // A vertical direction has the right type, so it passes the type check and fails with a
    // message of its own. The string "rtl" below fails earlier, on its type.
    EXPECT_EQ(failure(take(args_named_text_dir, "dir", dir_value(Dir::Ttb))), "text direction must be horizontal");
    EXPECT_EQ(failure(take(args_named_text_dir, "dir", s("rtl"))), "expected direction or auto, found string");
    EXPECT_EQ(debug_of(TextDir{Dir::Rtl}), "TextDir(Custom(RTL))");
    EXPECT_EQ(debug_of(TextDir{}), "TextDir(Auto)");
    // The Debug form shows the stored lower-case code, not the "Latn" that was given.
    EXPECT_EQ(debug_of(*take(args_named_script, "script", s("Latn")).value()), "Custom(WritingScript(\"latn\"))");
}

// The lookup goes by the stored code alone: "ar" and "he" are right to left, but the three-letter
// "ara" and "heb" are not mapped to them and stay left to right.
TEST(TextLang, RightToLeftExactlyForTheElevenCodes) {
    const char* const rtl[] = {"ar", "dv", "fa", "he", "ks", "pa", "ps", "sd", "ug", "ur", "yi"};
    const char* const ltr[] = {"en", "de", "ara", "heb", "zh", "ja"};
    // Dereferences the cast without a check, so the tables must hold valid codes only.
    const auto lang = [](const char* code) { return *cast_value<Lang>(s(code)); };
    for (const char* c : rtl) EXPECT_EQ(lang_text_direction(lang(c)), Dir::Rtl) << c;
    for (const char* c : ltr) EXPECT_EQ(lang_text_direction(lang(c)), Dir::Ltr) << c;
}

// ------------------------------------------------------------ OpenType settings

TEST(FontFeatures, TagsArraysAndDictionaries) {
    const std::string length = "tag must be one to four characters in length";
    const std::string spaces = "spaces may only appear as padding following a tag";
    // Array entries get the value 1, dictionary entries their own number. Length is checked before
    // spaces: "a b c" has 5 characters and fails on length, while "a bc" has 4 and gets as far as
    // the space rule. A trailing space, as in "abc ", is padding and is allowed. The index in the
    // last hint counts from 0, so a bad second tag is at index 1. Among these rows only "frac=1"
    // is pointed to a dictionary.
    const struct {
        Value given;
        std::string debug; // of the stored list
        std::string error;
    } rows[] = {
        {arr({s("frac")}), "FontFeatures([(Tag(frac), 1)])", ""},
        {dict({{"calt", i(0)}}), "FontFeatures([(Tag(calt), 0)])", ""},
        {arr({s("abc ")}), "FontFeatures([(Tag(abc ), 1)])", ""},
        {arr({s("ss01"), s("kern"), s("liga")}), "FontFeatures([(Tag(ss01), 1), (Tag(kern), 1), (Tag(liga), 1)])", ""},
        {arr({s("frac=1")}), "",
         length + " | found 6 characters | occurred in tag at index 0 (`\"frac=1\"`) | "
                  "to set features with custom values, consider supplying a dictionary"},
        {arr({s("kern"), s(" abc")}), "", spaces + " | occurred in tag at index 1 (`\" abc\"`)"},
        {arr({s("a bc")}), "", spaces + " | occurred in tag at index 0 (`\"a bc\"`)"},
        {arr({s("a b c")}), "", length + " | found 5 characters | occurred in tag at index 0 (`\"a b c\"`)"},
        {arr({s("")}), "", length + " | found 0 characters | occurred in tag at index 0 (`\"\"`)"},
        {arr({s("é")}), "",
         "tag may contain only printable ASCII characters | found invalid cluster `é` | occurred in tag at index 0 "
         "(`\"é\"`)"},
        {dict({{"kern", i(-1)}}), "", "number must be at least zero | occurred in tag at index 0 (`\"kern\"`)"},
        {dict({{"kern", i(1)}, {"toolong", i(1)}}), "",
         length + " | found 7 characters | occurred in tag at index 1 (`\"toolong\"`)"},
        {i(1), "", "expected array or dictionary, found integer"},
    };
    for (const auto& row : rows) {
        auto r = take(args_named_features, "features", row.given);
        EXPECT_EQ(failure(r), row.error) << repr_value(row.given).to_string();
        if (row.error.empty()) {
            // The first star opens the result, the second the optional for a given argument.
            EXPECT_EQ(debug_of(**r), row.debug);
        }
    }
}

TEST(FontFeatures, VariationsSetsAlternatesNumbersCostsSpacing) {
    // The integer 400 is widened to a float axis value, hence 400.0. An axis has no default
    // setting, so unlike features a plain array of tags is refused.
    auto v = take(args_named_variations, "variations", dict({{"wght", i(400)}}));
    EXPECT_EQ(debug_of(**v), "FontVariations([(Tag(wght), AxisValue(400.0))])");
    EXPECT_EQ(failure(take(args_named_variations, "variations", arr({s("wght")}))),
              "expected dictionary, found array");
    // An error in an entry's value is still located by its tag, as for an error in the tag itself.
    EXPECT_EQ(failure(take(args_named_variations, "variations", dict({{"wght", s("x")}}))),
              "expected float, found string | occurred in tag at index 0 (`\"wght\"`)");

    const std::string set_msg = "stylistic set must be between 1 and 20";
    // 0 and 21 are the nearest values outside the accepted range of 1 to 20 on either side.
    EXPECT_EQ(failure(take(args_named_stylistic_set, "stylistic-set", i(0))), set_msg);
    EXPECT_EQ(failure(take(args_named_stylistic_set, "stylistic-set", i(21))), set_msg);
    EXPECT_EQ(failure(take(args_named_stylistic_set, "stylistic-set", arr({i(1), s("2")}))),
              "expected integer, found string");
    // Set n is kept as bit n, so 1, 2 and 3 give 2 + 4 + 8 = 14, or 0b1110. The repeated 2 sets a
    // bit that is already set, and bit 0 stays clear because no set has number 0.
    EXPECT_EQ(take(args_named_stylistic_set, "stylistic-set", arr({i(1), i(2), i(3), i(2)})).value()->bits, 0b1110u);
    // None and an empty array both store no bits, so the two cannot be told apart afterwards.
    EXPECT_EQ(take(args_named_stylistic_set, "stylistic-set", Value::none()).value()->bits, 0u);
    EXPECT_EQ(take(args_named_stylistic_set, "stylistic-set", arr({})).value()->bits, 0u);
    EXPECT_EQ(failure(take(args_named_stylistic_set, "stylistic-set", s("ss01"))),
              "expected none, integer, or array, found string");

    // A boolean is stored as a number: true selects alternate 1, the same as the integer 1 would.
    EXPECT_EQ(take(args_named_alternates, "alternates", Value::boolean(true)).value()->value, 1u);
    EXPECT_EQ(take(args_named_alternates, "alternates", i(3)).value()->value, 3u);
    EXPECT_EQ(failure(take(args_named_alternates, "alternates", i(-1))), "number must be at least zero");
    // 2^32 is one more than the largest 32-bit unsigned number, so it is refused and not wrapped
    // around to 0.
    EXPECT_EQ(failure(take(args_named_alternates, "alternates", i(int64_t{1} << 32))), "number too large");

    EXPECT_EQ(debug_of(**take(args_named_number_type, "number-type", s("old-style"))), "Custom(OldStyle)");
    EXPECT_EQ(debug_of(**take(args_named_number_width, "number-width", Value::auto_())), "Auto");
    EXPECT_EQ(failure(take(args_named_number_width, "number-width", s("wide"))),
              "expected \"proportional\", \"tabular\", or auto");

    // Keys that are not given stay None, which keeps "not set here" apart from an explicit ratio
    // of 100%.
    EXPECT_EQ(debug_of(**take(args_named_costs, "costs", dict({{"hyphenation", test::ratio(2)}}))),
              "Costs { hyphenation: Some(200%), runt: None, widow: None, orphan: None }");
    EXPECT_EQ(failure(take(args_named_costs, "costs", dict({{"foo", test::ratio(0.5)}}))),
              "unexpected key \"foo\", valid keys are \"hyphenation\", \"runt\", \"widow\", and \"orphan\"");
    // The value of a known key must be a ratio; the integer 2 is not read as 200%.
    EXPECT_EQ(failure(take(args_named_costs, "costs", dict({{"runt", i(2)}}))), "expected ratio, found integer");

    EXPECT_EQ(debug_of(Smart<bool>::custom(false)), "Custom(false)");
    // None is a stored value of this property, not a missing argument: the optional is set and
    // holds CjkLatinSpacing::None.
    EXPECT_EQ(*take(args_named_cjk_latin_spacing, "cjk-latin-spacing", Value::none()).value(), CjkLatinSpacing::None);
    EXPECT_EQ(failure(take(args_named_cjk_latin_spacing, "cjk-latin-spacing", Value::boolean(true))),
              "expected none or auto, found boolean");
}

// Four entries with "a" given twice: repeats are neither merged nor reordered, and a copy holds
// the same entries as its source.
TEST(FontFeatures, ListsBeyondTwoEntriesKeepOrderAndHashByContent) {
    FontFeatures a = *take(args_named_features, "features", arr({s("a"), s("b"), s("c"), s("a")})).value();
    FontFeatures b = a;
    ASSERT_EQ(b.items.size(), 4u);
    // A short tag is padded with spaces to four characters when it is stored.
    EXPECT_EQ(b.items[3].tag.view(), "a   ");
    // The first character lands in the highest byte: 0x61 is "a", and each 0x20 after it is a
    // padding space.
    EXPECT_EQ(b.items[0].tag.be(), 0x61202020u);
    // A fresh hasher for each call, so a hash depends on the list alone and not on what was hashed
    // before.
    const auto hash = [](const FontFeatures& f) {
        Sip13Hasher128 h;
        property_hash(h, f);
        return h.finish128();
    };
    EXPECT_EQ(hash(a), hash(b));
    // Leaving out the second "a" must change the hash, so repeated entries count towards it.
    EXPECT_NE(hash(a), hash(*take(args_named_features, "features", arr({s("a"), s("b"), s("c")})).value()));
}

// ------------------------------------------------------------ families

TEST(FontFamily, CastsOfNamesDictionariesAndLists) {
    const std::string covers_error = "expected \"latin-in-cjk\" or regex, found ";
    const std::string coverage = "coverage regex may only use dot, letters, and character classes | the regex is "
                                 "applied to each letter individually";
    // Names are stored in lower case, with a sigma at the end of a word becoming ς. A list of one
    // family reads back as a bare string or dictionary, not as an array, and "name" comes before
    // "covers" whatever order was given. "latin-in-cjk" must match exactly and be a string:
    // another case fails without a found type, a symbol with the same text fails with one.
    const struct {
        Value given;
        std::string read; // repr of the value form
        std::string error;
    } rows[] = {
        {s("Libertinus Serif"), "\"libertinus serif\"", ""},
        {s("ΑΣ"), "\"ας\"", ""},
        {dict({{"name", s("Noto")}, {"covers", s("latin-in-cjk")}}), "(name: \"noto\", covers: \"latin-in-cjk\")", ""},
        {dict({{"covers", re("[a-z]")}, {"name", s("X")}}), "(name: \"x\", covers: regex(\"[a-z]\"))", ""},
        {arr({s("A"), s("B")}), "(\"a\", \"b\")", ""},
        {dict({{"covers", s("latin-in-cjk")}}), "", "dictionary does not contain key \"name\""},
        {dict({{"name", s("a")}, {"covers", s("latin-in-cjk")}, {"size", i(1)}}), "",
         "unexpected key \"size\", valid keys are \"name\" and \"covers\""},
        {dict({{"name", s("a")}, {"covers", s("Latin-In-CJK")}}), "", "expected \"latin-in-cjk\" or regex"},
        {dict({{"name", s("a")}, {"covers", Value(Symbol::single("latin-in-cjk"))}}), "", covers_error + "symbol"},
        {dict({{"name", s("a")}, {"covers", re("ab")}}), "", coverage},
        {dict({{"name", i(1)}}), "", "expected string, found integer"},
        {arr({s("a"), i(1)}), "", "expected string or dictionary, found integer"},
        {arr({}), "", "font fallback list must not be empty"},
        {i(1), "", "expected string, dictionary, or array, found integer"},
    };
    for (const auto& row : rows) {
        HintedResult<FontList> r = cast_value<FontList>(row.given);
        EXPECT_EQ(failure(r), row.error) << repr_value(row.given).to_string();
        if (row.error.empty()) {
            EXPECT_EQ(repr_value(font_list_into_value(*r)).to_string(), row.read);
        }
    }
}

// Accepted patterns consist of a single atom that consumes a character. Sequences, repetition,
// alternation, groups, flags, anchors and the empty pattern are refused, even "(a)" and "a{1}",
// which would match just one character.
TEST(FontFamily, CoverageAcceptsOneCharacterAtomsOnly) {
    const char* const accepted[] = {"[a-z]", "\\d", "\\p{Han}", ".", "a", "\\.", "é", "[^\\d]", "[[:alpha:]x]",
                                    "\\x41", "\\x{1F600}", "\\pL", "\\P{Latin}", "[]a]", "\\n", "\\W"};
    const char* const rejected[] = {"ab", "a+", "a|b", "(a)", "^", "(?i)a", "a{1}", "", "\\b", "\\Qa\\E",
                                    "[a-z]+", ".*", "[a][b]", "$", "\\A"};
    for (const char* p : accepted) EXPECT_TRUE(coverage_regex_ok(p)) << p;
    for (const char* p : rejected) EXPECT_FALSE(coverage_regex_ok(p)) << p;

    // Every accepted pattern matches only texts of one code point.
    const char* const samples[] = {"", "a", "z", "7", "é", "中", "😀", " ", "ab", "a1", "中文", "e\u0301", "\n\n"};
    for (const char* p : accepted) {
        const Result<Regex, Str> compiled = Regex::compile(p);
        // Acceptance looks only at the form of the pattern, so its compiling is asserted apart,
        // before the result is used.
        ASSERT_TRUE(compiled) << p;
        for (const char* text : samples) {
            const std::string_view t(text);
            const std::optional<ByteRange> m = compiled->search(t);
            // Only matches that span the whole text count. "a" found inside "ab" is passed over,
            // but an empty match on the empty sample is not: it would count 0 code points and fail
            // below.
            if (!m || m->start != 0 || m->end != t.size()) continue;
            std::size_t chars = 0;
            // Counts code points by where they begin, not bytes: "é" is two bytes but one
            // boundary, while "e" with a combining accent has two boundaries and must not match as
            // a whole.
            for (std::size_t k = 0; k < t.size(); ++k) chars += is_char_boundary(t, k) ? 1 : 0;
            EXPECT_EQ(chars, 1u) << p << " matched " << text;
        }
    }
}

// Full mapping grows text; the cap is checked on the mapped length before
// anything is built.
TEST(CaseMap, FullMappingAndTheLengthCap) {
    // ß becomes two letters, so six characters turn into seven; a mapping of one character to one
    // could not do this.
    EXPECT_EQ(case_map("straße", LetterCase::Upper, 100)->to_string(), "STRASSE");
    // Lower-casing sigma depends on its place: σ at the start of a word, ς at the end of one.
    EXPECT_EQ(case_map("ΟΔΟΣ ΣΑΣ", LetterCase::Lower, 100)->to_string(), "οδος σας");
    // The cap is inclusive: empty text fits a cap of 0, and below "SS" fits a cap of exactly 2.
    EXPECT_EQ(case_map("", LetterCase::Lower, 0)->to_string(), "");
    EXPECT_EQ(case_map("ß", LetterCase::Upper, 2)->to_string(), "SS");
    // The input is one character, but its mapping needs two, so a cap of 1 gives no result at all
    // and not a shortened one.
    EXPECT_FALSE(case_map("ß", LetterCase::Upper, 1));
}

// The quote inside the pattern is escaped in the output, which without the C++ escapes reads
// Regex("a.\"b").
TEST(RegexValue, DebugQuotesThePattern) {
    DebugFormatter f;
    re("a.\"b").dynamic().debug(f);
    EXPECT_EQ(f.take(), "Regex(\"a.\\\"b\")");
}

TEST(FontFamily, DefaultListDebugAndHash) {
    // An empty style chain sets no font, so the lookup falls back to the default list.
    EXPECT_EQ(repr_value(font_list_into_value(text_font_in(StyleChain()))).to_string(), "\"libertinus serif\"");
    // Compares addresses: every call must return the same object, not an equal copy.
    EXPECT_EQ(&default_font_list(), &default_font_list());
    const FontList covered = *cast_value<FontList>(arr({s("A"), dict({{"name", s("B")}, {"covers", re("\\d")}})}));
    // Debug escapes the backslash of \d, so the text holds two of them and the C++ literal four.
    EXPECT_EQ(debug_of(covered),
              "FontList([FontFamily { name: \"a\", covers: None }, FontFamily { name: \"b\", covers: "
              "Some(Regex(\"\\\\d\")) }])");
    Styles styles;
    // Sets the font field of the text element, so the lookup on this chain finds this list and not
    // the default one.
    styles.push_back(StyleEntry(Property{&TextElem::kElement, kTextFontField, PropertyValue::of(covered), Span::detached()}));
    const StyleChain chain(styles, nullptr);
    EXPECT_EQ(text_font_in(chain), covered);
    const auto hash = [](const FontList& l) {
        Sip13Hasher128 h;
        property_hash(h, l);
        return h.finish128();
    };
    // Same names as before and a coverage differing only in its pattern, so the unequal hashes
    // below show that the pattern is part of the hash.
    const FontList other = *cast_value<FontList>(arr({s("A"), dict({{"name", s("B")}, {"covers", re("\\w")}})}));
    EXPECT_NE(hash(covered), hash(other));
    // The list read back through the chain hashes like the one put in.
    EXPECT_EQ(hash(covered), hash(text_font_in(chain)));
}

} // namespace
} // namespace glyve::text_types_test
