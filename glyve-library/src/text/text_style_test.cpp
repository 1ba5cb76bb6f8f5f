// The text element's table, its setter, the reads of text properties and
// what shaping receives from a chain: families, variant, feature settings
// and language.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/text_args.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-library/src/text/text_style.hpp"
#include "glyve/testing/memory_world.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::text_style_test {
namespace {

using testing::args_of;
using testing::only_error;

// Builds one property entry for a chain level. `T` must be exactly the type the read asks for,
// because a read looks the value up by its stored type and reports a mismatch otherwise. That is
// why the tests below pass `std::optional(Smallcaps::All)` and not the bare enumerator. Another
// element is named through `elem`, as the equation size rows do, since a field id has a meaning
// only together with its element.
template <class T>
StyleEntry prop(uint8_t id, T value, const Element& elem = TextElem::kElement) {
    return StyleEntry(Property{&elem, id, PropertyValue::of(std::move(value)), Span::detached()});
}

// A length is the sum of an absolute and a font-relative part. These two helpers set one part and
// zero the other, so a mixed length such as 10pt + 1em has to be spelled out with both parts.
Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
Length em(double v) { return Length{Abs::zero(), Em{Scalar(v)}}; }
TextSize size(Length l) { return TextSize{l}; }

// Links built innermost last: `chain({outer}, {inner})`.
using Chain = testing::TestChain;

// Unpacks a tag held as one 32-bit number, first character in the highest byte: the shifts run 24,
// 16, 8, 0, so "kern" has its 'k' in bits 24 to 31.
std::string tag_text(uint32_t tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xff);
    return s;
}
// Joins the settings as "tag value" pairs in list order, so one string comparison checks tags,
// values and order together; an empty list gives an empty string.
std::string settings(const FeatureSettings& list) {
    std::string out;
    for (const FeatureSetting& f : list) {
        if (!out.empty()) out += ", ";
        out += tag_text(f.tag) + " " + std::to_string(f.value);
        // The range is checked here for every test that formats settings: 0 to the largest 32-bit
        // value, so a setting limited to part of the text fails even if its tag and value are
        // right.
        EXPECT_EQ(f.start, 0u);
        EXPECT_EQ(f.end, 4294967295u);
    }
    return out;
}
// Lists the names in the order `for_each` visits them and keeps repeats, which the empty-chain
// test depends on: it expects one family twice.
std::string families(const FontFamilies& fams) {
    std::string out;
    fams.for_each([&](const FontFamily& f) {
        if (!out.empty()) out += ", ";
        out += f.name.view();
    });
    return out;
}
FontFeatures features(std::initializer_list<std::pair<const char*, uint32_t>> items) {
    FontFeatures out;
    for (auto [tag, value] : items) {
        FontTag t;
        // Copying stops at the terminating zero or after four characters, so a shorter tag would
        // leave the remaining bytes as `FontTag` initialises them.
        for (int i = 0; i < 4 && tag[i]; ++i) t.bytes[i] = tag[i];
        out.items.push_back(FontFeature{t, value});
    }
    return out;
}
std::string repr(const Value& v) { return repr_value(v).to_string(); }

// ---------------------------------------------------------------- the element

TEST(TextElemTable, IdsNamesAndInstanceReads) {
    const Element& e = TextElem::kElement;
    // An assertion and not an expectation, because the lines below index the table by field id and
    // would read past the end of a shorter one.
    ASSERT_EQ(e.fields.size(), 35u);
    // Names as markup writes them, with hyphens. An empty id means the name finds no field: "body"
    // has an entry in the table but cannot be looked up by name, and "sizes" checks that a longer
    // name does not match "size".
    const struct {
        const char* name;
        std::optional<uint8_t> id;
    } rows[] = {{"font", 0},     {"fallback", 1},      {"size", 5},        {"cjk-latin-spacing", 10},
                {"top-edge", 13}, {"features", 31},    {"variations", 32}, {"text", 34},
                {"body", std::nullopt}, {"label", std::nullopt}, {"sizes", std::nullopt}};
    for (const auto& row : rows) EXPECT_EQ(e.field_id(row.name), row.id) << row.name;
    // The qualified name uses an underscore where the markup name has a hyphen, so the two
    // spellings have to be kept in step separately.
    EXPECT_EQ(e.fields[kTextCjkLatinSpacingField].qualified_name, "TextElem::cjk_latin_spacing");
    // Ids 0 to 32 are the settable properties. The two entries after them, body and text, follow
    // other rules and are checked on their own.
    for (uint8_t i = 0; i < 33; ++i) {
        EXPECT_TRUE(e.fields[i].settable && !e.fields[i].positional && !e.fields[i].required) << int(i);
    }
    EXPECT_FALSE(e.fields[kTextBodyField].settable || e.fields[kTextBodyField].positional);
    EXPECT_TRUE(e.fields[kTextTextField].positional && e.fields[kTextTextField].required);

    // The closing bracket in the text shows that the representation does not escape it: the result
    // is "[a]b]", brackets added around the raw text.
    const Content a = content_new<TextElem>({Str("a]b")});
    EXPECT_EQ(content_repr(a).view(), "[a]b]");
    DebugFormatter f;
    debug_content(a, f);
    EXPECT_EQ(f.text(), "Text(a]b)");
    // The body entry exists in the table, but a text instance has no value for it; only the text
    // field reads back from the element itself.
    EXPECT_FALSE(e.fields[kTextBodyField].get(a));
    EXPECT_EQ(e.fields[kTextTextField].get(a)->str().view(), "a]b");
    // Settable fields are never the instance's: none on their own, always equal.
    EXPECT_FALSE(e.fields[kTextSizeField].has(a));
    EXPECT_FALSE(e.fields[kTextSizeField].get(a));
    // Built separately from `a`, so the equality below has to come from the content and not from a
    // shared instance.
    const Content b = content_new<TextElem>({Str("a]b")});
    const Content c = content_new<TextElem>({Str("c")});
    EXPECT_TRUE(content_eq(a, b));
    EXPECT_FALSE(content_eq(a, c));
    // Defaults are the reads of an empty chain.
    EXPECT_EQ(repr(e.fields[kTextSizeField].default_value()), "11pt");
    // The default of the body is empty content, although reading the body of an instance gives
    // nothing at all.
    EXPECT_EQ(repr(e.fields[kTextBodyField].default_value()), "[]");
}

TEST(TextElemTable, AnswersOnlyPlainText) {
    const Element& e = TextElem::kElement;
    // A capability the element lacks is answered with a null pointer, so callers must test the
    // result before using it.
    EXPECT_NE(e.capability(capability_id<PlainTextSource>()), nullptr);
    EXPECT_EQ(e.capability(capability_id<LabelTransparent>()), nullptr);
}

// ---------------------------------------------------------------- the setter

struct SetterFixture {
    testing::TestEngine t;
    testing::MemoryWorld world;
    // The book gets its families before the engine gets the world. The names are registered with
    // capitals while font lists are stored lower-cased, so the font test also shows that the
    // lookup does not depend on case.
    SetterFixture() {
        world.set_book_families({"Libertinus Serif", "DejaVu Sans Mono"});
        t.engine.world = Tracked<World>(world);
    }
    // Takes the arguments by value, so whatever the setter removes from them is lost to the
    // caller. Tests that inspect the leftovers keep their own `Args` and call `text_setter`
    // directly.
    SourceResult<Styles> set(Args args) { return text_setter(t.engine, args); }
    // Copies the messages out without clearing the sink, so warnings of several `set` calls on one
    // fixture add up. Use a new fixture, or read them before the next call.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const SourceDiagnostic& w : t.sink.warnings) out.push_back(w.message.to_string());
        return out;
    }
};

std::vector<int> ids(const Styles& styles) {
    std::vector<int> out;
    // Calls `property()` without looking at the entry's kind, so it is meant for setter output
    // made up of properties only. Widening the id to `int` makes a failed comparison print numbers
    // and not characters.
    for (const StyleEntry& e : styles) out.push_back(e.style.property().field_id);
    return out;
}

TEST(TextSetter, FieldOrderLastOccurrenceAndLeftovers) {
    SetterFixture s;
    Args args = args_of({arg_named("lang", Value("de")), arg_named("size", Value(pt(3))),
                         arg_named("weight", Value::integer(300)), arg_named("weight", Value::integer(700)),
                         arg_named("other", Value::integer(1)), arg_positional(Value::integer(2))});
    const Styles styles = text_setter(s.t.engine, args).value();
    // The entries follow the field table and not the order of writing: lang, size, weight went in,
    // weight, size, lang come out. Both weights are consumed, but they make a single entry holding
    // the later value, 700.
    EXPECT_EQ(ids(styles), (std::vector<int>{kTextWeightField, kTextSizeField, kTextLangField}));
    EXPECT_EQ(styles[0].style.property().value.get_if<FontWeight>()->value, 700);
    // What names no text property stays for the caller's check.
    ASSERT_EQ(args.items.size(), 2u);
    EXPECT_EQ(args.items[0].name->view(), "other");
}

TEST(TextSetter, PositionalSizeAndFill) {
    SetterFixture s;
    // The colour stands before the length, and an integer that fits neither property stands before
    // both. Each property searches the positional arguments for the first value of its kind and
    // does not simply take the next one.
    Args args = args_of({arg_positional(Value::integer(1)), arg_positional(Value(Color(ProcessColor::rgb(1, 0, 0, 1)))),
                         arg_positional(Value(pt(12)))});
    const Styles styles = text_setter(s.t.engine, args).value();
    // Size comes before fill because of their field ids, although the colour was written first.
    EXPECT_EQ(ids(styles), (std::vector<int>{kTextSizeField, kTextFillField}));
    // Values of other kinds are skipped and stay in place.
    ASSERT_EQ(args.items.size(), 1u);
    EXPECT_EQ(args.items[0].value.as_int(), 1);

    Args named = args_of({arg_named("size", Value(pt(10))), arg_positional(Value(pt(14)))});
    const Styles one = text_setter(s.t.engine, named).value();
    EXPECT_EQ(one[0].style.property().value.get_if<TextSize>()->length, pt(10));
    // With a named size present the positional length is not consumed: 10pt is stored and the 14pt
    // argument stays for the caller.
    EXPECT_EQ(named.items.size(), 1u);
}

// A red to blue linear gradient in which only `relative` varies, so a rejected fill can be traced
// to that setting alone.
Value gradient(RelativeTo relative) {
    auto body = make_counted<GradientBody>();
    body->relative = relative;
    body->stops.push_back(GradientStop{ProcessColor::rgb(1, 0, 0, 1), Ratio::of(0)});
    body->stops.push_back(GradientStop{ProcessColor::rgb(0, 0, 1, 1), Ratio::of(1)});
    return Value(Gradient(GradientKind::Linear, std::move(body)));
}

TEST(TextSetter, FillRelativeToItselfFails) {
    SetterFixture s;
    // Both ways of giving a fill are tried, named and positional, since the relative check has to
    // cover each of them.
    for (RelativeTo ok : {RelativeTo::Auto, RelativeTo::Parent}) {
        EXPECT_TRUE(s.set(args_of({arg_named("fill", gradient(ok))})));
        EXPECT_TRUE(s.set(args_of({arg_positional(gradient(ok))})));
    }
    for (Args args : {args_of({arg_named("fill", gradient(RelativeTo::Self))}),
                      args_of({arg_positional(gradient(RelativeTo::Self))})}) {
        const SourceResult<Styles> r = s.set(args);
        ASSERT_FALSE(r);
        EXPECT_EQ(only_error(r), "gradients and tilings on text must be relative to the parent");
        // Asserted first, because the next line reads the first hint and would be out of bounds on
        // an empty list.
        ASSERT_EQ(r.error()[0].hints.size(), 1u);
        EXPECT_EQ(r.error()[0].hints[0].text.to_string(), "make sure to set `relative: auto` on your text fill");
    }
}

TEST(TextSetter, FontBookCheckWarnsPerMissingFamily) {
    SetterFixture s;
    Array list;
    list.push_back(Value("Libertinus Serif"));
    list.push_back(Value("No Such Font"));
    const Styles styles = s.set(args_of({arg_named("font", Value::from_array(list))})).value();
    // Only the missing family is named, in its lower-cased form; the known one causes no message.
    // A missing family is a warning, so the call still succeeds.
    EXPECT_EQ(s.warnings(), (std::vector<std::string>{"unknown font family: no such font"}));
    // The list is stored as given, lower-cased.
    EXPECT_EQ(styles[0].style.property().value.get_if<FontList>()->families.size(), 2u);
    // Unlike an unknown name, an empty list or a value of the wrong kind is an error, and no
    // styles come back.
    EXPECT_EQ(only_error(s.set(args_of({arg_named("font", Value::from_array(Array()))}))),
              "font fallback list must not be empty");
    EXPECT_EQ(only_error(s.set(args_of({arg_named("font", Value::integer(1))}))),
              "expected string, dictionary, or array, found integer");
}

TEST(TextConstructor, StylesItsBodyOrMissesIt) {
    SetterFixture s;
    // A length counts as the positional size and not as the body, so the constructor still finds
    // no content and fails.
    Args none = args_of({arg_positional(Value(pt(14)))});
    EXPECT_EQ(only_error(text_constructor(s.t.engine, none)), "missing argument: body");
    Args with = args_of({arg_positional(Value(pt(14))), arg_positional(Value(content_new<TextElem>({Str("x")})))});
    const Content styled = text_constructor(s.t.engine, with).value();
    EXPECT_EQ(content_repr(styled).view(), "styled(child: [x], ..)");
}

// ---------------------------------------------------------------- reads

TEST(TextReads, SizeFolds) {
    // Levels run from outer to inner, and an em part multiplies the size reached so far, starting
    // from 11pt. 1.5em gives 16.5. Under 20pt, 10pt + 1em gives 10 + 20 = 30. Two levels of 2em
    // give 11 * 2 * 2 = 44, so relative sizes compound.
    const struct {
        std::vector<TextSize> outer_to_inner;
        double pt;
    } rows[] = {
        {{}, 11},
        {{size(em(1.5))}, 16.5},
        {{size(pt(20)), size(Length{Abs::pt(10), Em{Scalar(1)}})}, 30},
        {{size(em(2)), size(em(2))}, 44},
        // An infinite em on a zero size is NaN, read as 0.
        {{size(pt(0)), size(em(std::numeric_limits<double>::infinity()))}, 0},
    };
    for (const auto& row : rows) {
        std::vector<std::vector<StyleEntry>> levels;
        for (TextSize sz : row.outer_to_inner) levels.push_back({prop(kTextSizeField, sz)});
        // A row without sizes still gets one level without entries, so the default is read through
        // a link that holds nothing.
        if (levels.empty()) levels.push_back({});
        const Chain c(std::move(levels));
        EXPECT_DOUBLE_EQ(style_get_text_size(c.get()).to_pt(), row.pt);
    }
}

TEST(TextReads, CostsFeaturesAndInternalFolds) {
    // The first level is the outer one. Both levels set the same four properties with different
    // values, so each expectation below shows how that property combines them.
    const Chain c({{prop(kTextCostsField, Costs{Ratio::of(0.5), Ratio::of(2), std::nullopt, std::nullopt}),
                    prop(kTextFeaturesField, features({{"liga", 1}})), prop(kTextWeightDeltaField, WeightDelta{300}),
                    prop(kTextItalicToggleField, ItalicToggle{true})},
                   {prop(kTextCostsField, Costs{Ratio::of(3), std::nullopt, std::nullopt, std::nullopt}),
                    prop(kTextFeaturesField, features({{"kern", 0}, {"liga", 0}})),
                    prop(kTextWeightDeltaField, WeightDelta{-100}), prop(kTextItalicToggleField, ItalicToggle{true})}});
    const Costs costs = style_get_costs(c.get());
    EXPECT_EQ(costs.hyphenation, Ratio::of(3));
    // The inner level sets only hyphenation, so runt comes from outside. Widow is set on neither
    // level and stays unset in the folded costs; 100% appears only once they are turned into a
    // value.
    EXPECT_EQ(costs.runt, Ratio::of(2));
    EXPECT_FALSE(costs.widow);
    EXPECT_EQ(repr(costs_into_value(costs)), "(\n  hyphenation: 300%,\n  runt: 200%,\n  widow: 100%,\n  orphan: 100%,\n)");
    // Outermost first, nothing merged; as a value a repeated tag keeps its
    // first place and the later value.
    const FontFeatures f = style_get_font_features(c.get());
    ASSERT_EQ(f.items.size(), 3u);
    EXPECT_EQ(f.items[0].tag.view(), "liga");
    EXPECT_EQ(f.items[1].tag.view(), "kern");
    // The folded list is liga 1, kern 0, liga 0. As a dictionary liga keeps its first place but
    // takes the last value, 0.
    EXPECT_EQ(repr(font_features_into_value(f)), "(liga: 0, kern: 0)");
    // 300 from outside plus -100 from inside. Two toggles cancel, so the italic read below is
    // false.
    EXPECT_EQ(style_get_weight_delta(c.get()), 200);
    EXPECT_FALSE(style_get_italic_toggle(c.get()));
    // Tests for the absence of a value, not for zero: without any delta entry the read gives
    // nothing, while deltas that cancel out would give 0.
    EXPECT_FALSE(style_get_weight_delta(StyleChain()));
    // Deltas saturate instead of overflowing.
    const Chain big({{prop(kTextWeightDeltaField, WeightDelta{INT64_MAX})}, {prop(kTextWeightDeltaField, WeightDelta{5})}});
    EXPECT_EQ(style_get_weight_delta(big.get()), INT64_MAX);
}

TEST(TextReads, FillStrokeAndValueForms) {
    EXPECT_EQ(repr(style_get_fill(StyleChain()).value()), "luma(0%)");
    EXPECT_FALSE(style_get_stroke(StyleChain()));
    Stroke inner;
    inner.thickness = pt(2);
    Stroke outer;
    outer.paint = Paint::solid(Color(ProcessColor::rgb(1, 0, 0, 1)));
    const Chain c({{prop(kTextStrokeField, std::optional<Stroke>(outer))},
                   {prop(kTextStrokeField, std::optional<Stroke>(inner))}});
    // The inner stroke replaces the outer one whole.
    EXPECT_EQ(style_get_stroke(c.get()), inner);
    // Bit n stands for set n, so bits 1 and 3 read as (1, 3), lowest first. Empty sets print as
    // "()", an array, while empty features and variations print as "(:)", a dictionary.
    EXPECT_EQ(repr(stylistic_set_into_value(StylisticSets{(1u << 3) | (1u << 1)})), "(1, 3)");
    EXPECT_EQ(repr(font_variations_into_value(FontVariations{})), "(:)");
    const Element& e = TextElem::kElement;
    const struct {
        uint8_t id;
        const char* value;
    } defaults[] = {{kTextFontField, "\"libertinus serif\""}, {kTextWeightField, "\"regular\""},
                    {kTextStretchField, "100%"},             {kTextSpacingField, "100% + 0pt"},
                    {kTextCjkLatinSpacingField, "auto"},     {kTextTopEdgeField, "\"cap-height\""},
                    {kTextBottomEdgeField, "\"baseline\""},  {kTextLangField, "\"en\""},
                    {kTextRegionField, "none"},              {kTextScriptField, "auto"},
                    {kTextAlternatesField, "0"},             {kTextStylisticSetField, "()"},
                    {kTextNumberTypeField, "auto"},          {kTextFeaturesField, "(:)"}};
    // The id is printed as an `int` because a `uint8_t` would be streamed as a character.
    for (const auto& row : defaults) EXPECT_EQ(repr(*e.fields[row.id].get_from_styles(StyleChain())), row.value) << int(row.id);
    // 450 has no name and reads back as a number, while the default weight reads as "regular".
    // Stretch is stored in thousandths, so 750 becomes 75% and the default 1000 becomes 100%.
    const Chain set({{prop(kTextWeightField, FontWeight{450}), prop(kTextStretchField, FontStretch{750}),
                      prop(kTextCjkLatinSpacingField, CjkLatinSpacing::None),
                      prop(kTextNumberTypeField, Smart<NumberType>::custom(NumberType::OldStyle))}});
    EXPECT_EQ(repr(*e.fields[kTextWeightField].get_from_styles(set.get())), "450");
    EXPECT_EQ(repr(*e.fields[kTextStretchField].get_from_styles(set.get())), "75%");
    EXPECT_EQ(repr(*e.fields[kTextCjkLatinSpacingField].get_from_styles(set.get())), "none");
    EXPECT_EQ(repr(*e.fields[kTextNumberTypeField].get_from_styles(set.get())), "\"old-style\"");
    // The body is no style property, so reading it from a chain gives nothing, even when the chain
    // has entries.
    EXPECT_FALSE(e.fields[kTextBodyField].get_from_styles(set.get()));
}

// ---------------------------------------------------------------- resolution

TEST(TextResolution, EmptyChain) {
    const StyleChain none;
    // The first family is the default of the font property and the rest are added as fallback.
    // Repeats are not removed, so "libertinus serif" appears in both parts.
    EXPECT_EQ(families(font_fallback_lazy(none)),
              "libertinus serif, new computer modern math, libertinus serif, twitter color emoji, noto color emoji, "
              "apple color emoji, segoe ui emoji");
    EXPECT_EQ(resolve_text_props(none), (FontVariant{FontStyle::Normal, FontWeight{400}, FontStretch{1000}}));
    EXPECT_TRUE(resolve_text_props_full(none).empty());
    EXPECT_EQ(lang_from_str(none).view(), "en");
}

TEST(TextResolution, FallbackOffKeepsTheUsersFamilies) {
    FontList list;
    list.families.push_back(FontFamily{Str("a"), std::nullopt});
    list.families.push_back(FontFamily{Str("b"), std::nullopt});
    // Turning fallback off leaves out the whole appended list, so only the two families set here
    // remain, in their order.
    const Chain c({{prop(kTextFontField, list), prop(kTextFallbackField, false)}});
    EXPECT_EQ(families(font_fallback_lazy(c.get())), "a, b");
}

TEST(TextResolution, Variants) {
    const FontStyle N = FontStyle::Normal, I = FontStyle::Italic, O = FontStyle::Oblique;
    // Deltas are added to the base weight and the sum is held within 100 to 900: 400 + 300 + 300 =
    // 1000 becomes 900, 400 - 1000 becomes 100. The `INT64_MIN` row requires the limit to be
    // applied before the sum is narrowed to 16 bits. One toggle turns normal into italic, two
    // cancel, and a toggle on oblique gives normal.
    const struct {
        std::vector<std::vector<StyleEntry>> levels;
        FontStyle style;
        uint16_t weight;
    } rows[] = {
        {{{prop(kTextWeightDeltaField, WeightDelta{300})}, {prop(kTextWeightDeltaField, WeightDelta{300})}}, N, 900},
        {{{prop(kTextWeightDeltaField, WeightDelta{-1000})}}, N, 100},
        {{{prop(kTextWeightDeltaField, WeightDelta{INT64_MIN})}}, N, 100},
        {{{prop(kTextItalicToggleField, ItalicToggle{true})}}, I, 400},
        {{{prop(kTextItalicToggleField, ItalicToggle{true})}, {prop(kTextItalicToggleField, ItalicToggle{true})}}, N, 400},
        {{{prop(kTextStyleField, O), prop(kTextItalicToggleField, ItalicToggle{true})}}, N, 400},
        {{{prop(kTextStyleField, I), prop(kTextWeightField, FontWeight{700})}}, I, 700},
    };
    for (const auto& row : rows) {
        // The rows are const, so the levels are copied before they are moved into the chain.
        auto levels = row.levels;
        const Chain c(std::move(levels));
        const FontVariant v = resolve_text_props(c.get());
        EXPECT_EQ(v.style, row.style);
        EXPECT_EQ(v.weight.value, row.weight);
        // No row sets a stretch, so it must stay at its default whatever happens to style and
        // weight.
        EXPECT_EQ(v.stretch.value, 1000);
    }
}

TEST(TextResolution, FeatureSettingsInOrder) {
    // The output order is fixed and does not follow the entries: features given explicitly come
    // last, so in the long row "liga 1" ends the list although it was set first. A later setting
    // wins in the shaper, so this lets explicit features override the switches.
    const struct {
        std::vector<StyleEntry> entries;
        // One switch may give several tags: ligatures off writes liga 0 and clig 0, and small
        // capitals for all letters write smcp and c2sc. Set numbers are padded to two digits, as
        // in ss02. The math size of the equation element gives ssty 1 for script, ssty 2 for
        // script-script and nothing for display.
        const char* expected;
    } rows[] = {
        {{prop(kTextKerningField, false), prop(kTextLigaturesField, false), prop(kTextSlashedZeroField, true)},
         "kern 0, liga 0, clig 0, zero 1"},
        {{prop(kTextStylisticSetField, StylisticSets{(1u << 2) | (1u << 11) | (1u << 20)})}, "ss02 1, ss11 1, ss20 1"},
        // Switches set to their defaults add nothing.
        {{prop(kTextKerningField, true), prop(kTextLigaturesField, true), prop(kTextAlternatesField, Alternates{0}),
          prop(kTextNumberTypeField, Smart<NumberType>::auto_())},
         ""},
        {{prop(kTextFeaturesField, features({{"liga", 1}})), prop(kTextSmallcapsField, std::optional(Smallcaps::All)),
          prop(kTextAlternatesField, Alternates{2}), prop(kTextDiscretionaryLigaturesField, true),
          prop(kTextHistoricalLigaturesField, true), prop(kTextNumberTypeField, Smart<NumberType>::custom(NumberType::Lining)),
          prop(kTextNumberWidthField, Smart<NumberWidth>::custom(NumberWidth::Tabular)), prop(kTextFractionsField, true),
          prop(kEquationSizeField, MathSize::ScriptScript, EquationElem::kElement)},
         "smcp 1, c2sc 1, salt 2, dlig 1, hlig 1, lnum 1, tnum 1, frac 1, ssty 2, liga 1"},
        {{prop(kEquationSizeField, MathSize::Script, EquationElem::kElement), prop(kTextSmallcapsField, std::optional(Smallcaps::Minuscules))},
         "smcp 1, ssty 1"},
        {{prop(kEquationSizeField, MathSize::Display, EquationElem::kElement)}, ""},
    };
    for (const auto& row : rows) {
        auto entries = row.entries;
        const Chain c({std::move(entries)});
        EXPECT_EQ(settings(resolve_text_props_full(c.get())), row.expected);
    }
}

TEST(TextResolution, ShapingLanguage) {
    Lang de;
    // Only the first two characters of the code are written; the rest keeps what `Lang`
    // initialises it to.
    de.code[0] = 'd';
    de.code[1] = 'e';
    const Chain c({{prop(kTextLangField, de), prop(kTextRegionField, std::optional(Region{{'C', 'H'}}))}});
    // The region is stored in capitals but joined in lower case after a hyphen, so de and CH give
    // "de-ch".
    EXPECT_EQ(lang_from_str(c.get()).view(), "de-ch");
    // An inner none clears the region set outside.
    const Chain cleared({{prop(kTextRegionField, std::optional(Region{{'C', 'H'}}))},
                         {prop(kTextRegionField, std::optional<Region>())}});
    // No language is set here, so the default "en" is read, and with the region cleared no hyphen
    // or suffix follows it.
    EXPECT_EQ(lang_from_str(cleared.get()).view(), "en");
}

} // namespace
} // namespace glyve::text_style_test
