// The equation's capabilities and math style state, the class element, the
// symbol element, the alignment point and the math style functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/math/equation_caps.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/math/lr.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/math/op_class.hpp"
#include "glyve-library/src/math/style.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve::equation_test {
namespace {

// Fixture for the tests that reach the equation through its capabilities. Tests that only read
// style chains, hashes or other elements use plain `TEST`, because they do not depend on the
// installed table.
class Equation : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so one process installs several times. A repeated
    // install must name the same table, so a test here must not install one of its own.
    void SetUp() override { equation_capabilities_install(equation_capabilities()); }

    // Looks the capability up by the id of `C` and casts the untyped pointer back to `C`. The cast
    // is unchecked, so the id and the target type must come from the same parameter. A null
    // pointer stays null, which lets `ASSERT_NE` on the result catch a missing capability.
    template <class C>
    static const C* cap(const Content& eq) {
        return static_cast<const C*>(eq.elem().capability(capability_id<C>()));
    }

    // gtest builds a new fixture object per test, so engine state does not carry over from one
    // test to the next.
    testing::TestEngine t;
};

// The numbering has two optional layers. The outer `nullopt` leaves the field unset, while a given
// but empty inner optional sets it to none. Likewise `block` can be unset, true or false, and
// unset differs from false only when a style chain supplies a value.
Content equation(std::optional<bool> block, std::optional<std::optional<Numbering>> numbering = std::nullopt,
                 std::optional<SupplementSetting> supplement = std::nullopt) {
    // Designated initializers must follow the order of the fields macro. `number_align`, `alt` and
    // `locale` are not named here and so stay unset.
    return pack_equation_elem({.block = block,
                               .numbering = std::move(numbering),
                               .supplement = std::move(supplement),
                               .body = text_content_new(Str("x"))});
}

// Takes the cast that a string value goes through and unwraps it without a check, so it is meant
// for patterns known to parse, such as "1" or "(1)".
Numbering pattern(std::string_view text) {
    return numbering_from_value(Value(Str(text))).value();
}

// Gives the one-line debug form, such as `Text(x)`, that the tests compare as exact strings. A
// change in the formatter's spacing or field order shows up in many of them.
std::string debug_text(const Content& c) {
    DebugFormatter f(false);
    debug_content(c, f);
    return f.take();
}

// The plain text is appended to `out`, so it has to start empty for the result to be this
// content's text alone.
std::string text_of(const Content& c) {
    Str out;
    content_plain_text_into(c, out);
    return out.to_string();
}

// Checks the show-set lists at three levels: which properties they hold and in what order, which
// values a style chain reads from them, and whether equations of one kind share the same storage.
TEST_F(Equation, ShowSetBlockSixInlineThreeSharedLists) {
    // Elements are compared by address, since each kind is one static object. `id` is the
    // property's index within that element.
    struct Want {
        const Element* elem;
        uint8_t id;
    };
    // The order counts, as the lists are compared index by index. The inline list names the same
    // properties as the last three here, but the size value behind the first of them differs:
    // Display for a block, Text for inline.
    const std::vector<Want> block_want = {{&AlignElem::kElement, kAlignAlignmentField},
                                          {&BlockElem::kElement, kBlockBreakableField},
                                          {&ParLine::kElement, kParLineNumberingField},
                                          {&EquationElem::kElement, kEquationSizeField},
                                          {&TextElem::kElement, kTextWeightField},
                                          {&TextElem::kElement, kTextFontField}};
    const std::vector<Want> inline_want = {{&EquationElem::kElement, kEquationSizeField},
                                           {&TextElem::kElement, kTextWeightField},
                                           {&TextElem::kElement, kTextFontField}};
    const Content block = equation(true);
    const Content inline_eq = equation(std::nullopt);
    const ShowSet* show = cap<ShowSet>(block);
    ASSERT_NE(show, nullptr);
    const Styles b = show->show_set(block, StyleChain());
    const Styles i = show->show_set(inline_eq, StyleChain());
    // The pairs hold pointers so that the lists are not copied. The size is asserted before the
    // inner loop, so a list that is too short ends the test instead of being indexed past its end.
    for (const auto& [styles, want] : {std::pair(&b, &block_want), std::pair(&i, &inline_want)}) {
        ASSERT_EQ(styles->size(), want->size());
        for (std::size_t k = 0; k < want->size(); ++k) {
            const Property& p = (*styles)[k].style.property();
            EXPECT_EQ(p.element, (*want)[k].elem) << k;
            EXPECT_EQ(p.field_id, (*want)[k].id) << k;
        }
    }
    // With `nullptr` as the outer link, a read finds an entry of `b` or falls back to the default,
    // so nothing from outside can hide a missing property.
    const StyleChain bc(b, nullptr);
    EXPECT_EQ(equation_size_in(bc), MathSize::Display);
    EXPECT_EQ(equation_size_in(StyleChain(i, nullptr)), MathSize::Text);
    // The fallback passed to each read differs from the expected value, so a missing property
    // fails the check instead of passing by default: Start against Center, then true against
    // false, a "1" pattern against none, and weight 400 against 450.
    EXPECT_EQ(style_get_alignment(bc, AlignElem::kElement, kAlignAlignmentField, Alignment::h(HAlignment::Start)),
              Alignment::h(HAlignment::Center));
    EXPECT_EQ(style_get(bc, BlockElem::kElement, kBlockBreakableField, true), false);
    EXPECT_EQ(style_get(bc, ParLine::kElement, kParLineNumberingField, OptNumbering(pattern("1"))), OptNumbering());
    EXPECT_EQ(style_get(bc, TextElem::kElement, kTextWeightField, FontWeight{400}), FontWeight{450});
    // The font list is compared as a markup value. A list of one family comes out as a bare
    // string, not as an array with one item.
    EXPECT_TRUE(value_eq(font_list_into_value(text_font_in(bc)), Value(Str("new computer modern math"))));

    // A set rule's block counts too; every equation of a kind gets one list.
    Styles set_block;
    // `inline_eq` leaves `block` unset, so the chain's value decides and the block list of six
    // comes back. An instance value would take precedence over this entry.
    set_block.push_back(StyleEntry(equation_style_property(kEquationBlockField, true)));
    const Styles from_chain = show->show_set(inline_eq, StyleChain(set_block, nullptr));
    EXPECT_EQ(from_chain.size(), 6u);
    // Compares the addresses of the first entries, not their contents: `from_chain` and `b` are
    // separate `Styles` values, and equal addresses prove that they share one list. The next check
    // does the same for inline, where an explicit false must give the list of the unset case.
    EXPECT_EQ(&from_chain[0], &b[0]);
    EXPECT_EQ(&show->show_set(equation(false), StyleChain())[0], &i[0]);
}

// Covers the one combination that counts: displayed as a block and given a numbering. The
// capabilities are asked on the equation itself, with no style chain.
TEST_F(Equation, NumberedBlockIsCountedAndOutlined) {
    const Content eq = equation(true, std::optional<Numbering>(pattern("(1)")));
    const Counting* counting = cap<Counting>(eq);
    ASSERT_NE(counting, nullptr);
    // The optional must be asserted before it is read. The update holds its amount in the
    // `std::size_t` alternative, and `std::get` throws if another alternative is active.
    const std::optional<CounterUpdate> update = counting->update(eq);
    ASSERT_TRUE(update);
    EXPECT_EQ(std::get<std::size_t>(update->repr), 1u);
    const Outlinable* outline = cap<Outlinable>(eq);
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->outlined(eq));
    EXPECT_EQ(outline->level(eq), 1u);
    // The equation gives the outline an empty body, so its supplement and number have to come from
    // the prefix built further down.
    EXPECT_TRUE(content_eq(outline->body(eq), content_empty_static()));
    const Referenceable* refable = cap<Referenceable>(eq);
    ASSERT_NE(refable, nullptr);
    // The key selects by element kind, so equations share one counter. References and the outline
    // must return equal keys, or the two could show different numbers for the same equation.
    const CounterKey key = refable->counter(eq);
    EXPECT_TRUE(counter_key_eq(key, CounterKey{Selector::elem(EquationElem::kElement)}));
    EXPECT_TRUE(counter_key_eq(outline->counter(eq), key));
    EXPECT_EQ(refable->numbering(eq), std::optional<Numbering>(pattern("(1)")));
    // Locatable and Tagged are not among the five entries of the installed table; the element
    // answers them itself. All three are checked for presence only, and synthesis is run by a
    // direct call below.
    EXPECT_TRUE(element_can(eq.elem(), capability_id<Locatable>()));
    EXPECT_TRUE(element_can(eq.elem(), capability_id<Tagged>()));
    EXPECT_TRUE(element_can(eq.elem(), capability_id<Synthesize>()));

    // English text: "Equation", a no-break space, the number.
    Content synthesized = eq;
    // Has to run before `prefix` and `supplement`, which read the supplement that synthesis
    // resolves. It writes to its argument, so it gets its own handle instead of `eq`.
    ASSERT_TRUE(equation_synthesize(synthesized, t.engine, StyleChain()));
    const Content prefix = outline->prefix(synthesized, text_content_new(Str("N")));
    ASSERT_TRUE(content_is<SequenceElem>(prefix));
    const ContentList& parts = content_fields<SequenceElem>(prefix).children;
    // The count is asserted before the parts are indexed. The middle part is a no-break space,
    // which keeps the word and the number on the same line.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(debug_text(parts[0]), "Text(Equation)");
    EXPECT_EQ(debug_text(parts[1]), "Text(\u00A0)");
    EXPECT_EQ(debug_text(parts[2]), "Text(N)");
    EXPECT_EQ(text_of(refable->supplement(synthesized)), "Equation");
}

TEST_F(Equation, SupplementNoneGivesTheNumberAlone) {
    // `custom(nullopt)` is a supplement explicitly set to none. It differs from auto and from an
    // unset field, both of which would let synthesis fill in the word of the language.
    Content eq = equation(true, std::optional<Numbering>(pattern("1")), SupplementSetting::custom(std::nullopt));
    ASSERT_TRUE(equation_synthesize(eq, t.engine, StyleChain()));
    const Content supplement = cap<Referenceable>(eq)->supplement(eq);
    // Empty content is a sequence without children, so a supplement of none still returns valid
    // content, not a null handle.
    ASSERT_TRUE(content_is<SequenceElem>(supplement));
    EXPECT_TRUE(content_fields<SequenceElem>(supplement).children.empty());
    const Content number = text_content_new(Str("N"));
    // With an empty supplement the prefix must be the number itself, not a sequence around it.
    // Sharing the block is a stricter check than equal content, as an equal copy would fail it.
    EXPECT_TRUE(cap<Outlinable>(eq)->prefix(eq, number).shares_block_with(number));
}

TEST_F(Equation, UnnumberedOrInlineIsNeitherCountedNorOutlined) {
    // The first two rows are blocks without a numbering, once unset and once set to none. The last
    // two have a pattern but are inline, once through the default and once through an explicit
    // false. Either missing condition alone is enough to rule out counting and outlining.
    const Content rows[] = {
        equation(true),
        equation(true, std::optional<Numbering>()),
        equation(std::nullopt, std::optional<Numbering>(pattern("(1)"))),
        equation(false, std::optional<Numbering>(pattern("(1)"))),
    };
    for (const Content& eq : rows) {
        EXPECT_FALSE(cap<Counting>(eq)->update(eq)) << debug_text(eq);
        EXPECT_FALSE(cap<Outlinable>(eq)->outlined(eq)) << debug_text(eq);
    }
}

TEST(EquationStyle, DefaultsWithoutEntriesAndTheBoxedValues) {
    // A default chain has no entries, so each read below falls through to the built-in default.
    const StyleChain empty;
    EXPECT_EQ(equation_size_in(empty), MathSize::Text);
    EXPECT_EQ(equation_variant_in(empty), std::nullopt);
    EXPECT_FALSE(equation_cramped_in(empty));
    EXPECT_FALSE(equation_bold_in(empty));
    EXPECT_TRUE(equation_italic_in(empty).is_auto());
    EXPECT_EQ(equation_script_scale_in(empty), (ScriptScale{70, 50}));

    Styles set;
    // The value is wrapped in `std::optional` on purpose. The property boxes exactly the type it
    // is given, and the reader asks for `std::optional<MathVariant>`; a bare `MathVariant` would
    // be a different type and fault on reading, as the cramped test shows.
    set.push_back(StyleEntry(equation_style_property(kEquationVariantField, std::optional(MathVariant::Fraktur))));
    set.push_back(StyleEntry(equation_style_property(kEquationItalicField, Smart<bool>::custom(false))));
    const StyleChain chain(set, nullptr);
    EXPECT_EQ(equation_variant_in(chain), std::optional(MathVariant::Fraktur));
    EXPECT_EQ(equation_italic_in(chain), Smart<bool>::custom(false));

    // Hashes the boxed value alone, without the element or the property id, so a difference
    // between two results comes from the value.
    const auto hash = [](const Style& s) {
        Sip13Hasher128 h;
        s.property().value.box().value_hash(h);
        return h.finish128();
    };
    // The three states must hash apart pairwise. If auto were hashed like false, two styles that
    // can give different letters would look the same to anything keyed by the hash.
    const Hash128 automatic = hash(equation_style_property(kEquationItalicField, Smart<bool>::auto_()));
    const Hash128 upright = hash(equation_style_property(kEquationItalicField, Smart<bool>::custom(false)));
    const Hash128 italic = hash(equation_style_property(kEquationItalicField, Smart<bool>::custom(true)));
    EXPECT_NE(automatic, upright);
    EXPECT_NE(automatic, italic);
    EXPECT_NE(upright, italic);

    const auto debug = [](const Style& s) {
        DebugFormatter f(false);
        s.property().value.box().debug(f);
        return f.take();
    };
    // The type is spelled out because a plain `std::nullopt` would make the template box a
    // `std::nullopt_t` instead of an empty variant.
    EXPECT_EQ(debug(equation_style_property(kEquationVariantField, std::optional<MathVariant>())), "None");
    EXPECT_EQ(debug(equation_style_property(kEquationVariantField, std::optional(MathVariant::DoubleStruck))),
              "Some(DoubleStruck)");
}

TEST(EquationStyle, WrongTypeForCrampedFaults) {
    Styles set;
    // Writing does not check the type against the id: a `MathSize` is stored under the cramped id,
    // and the mismatch surfaces when the reader asks for a bool.
    set.push_back(StyleEntry(equation_style_property(kEquationCrampedField, MathSize::Script)));
    const StyleChain chain(set, nullptr);
    // Uses try and catch, not `EXPECT_THROW`, because the text is checked too. It ends with the
    // debug form of the value that was stored, here `Script`.
    try {
        (void)equation_cramped_in(chain);
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_EQ(fault.text(), "attempted to read a value of a different type than was written equation.internal: Script");
    }
}

TEST(EquationElement, HashCoversLocaleAndDebugListsSetStates) {
    Content a = equation(true);
    Content b = equation(true);
    // Both locales are set, to different languages, so the hashes differ only if the locale's
    // content is hashed and not just its presence.
    content_fields_mut<EquationElem>(a).locale = Locale{Lang{}, std::nullopt};
    content_fields_mut<EquationElem>(b).locale = Locale{Lang{{'d', 'e', 0}, 2}, std::nullopt};
    EXPECT_NE(a.elem().hash(a), b.elem().hash(b));
    // The debug form includes the internal locale, while the style properties from index 6 up do
    // not appear because they live in style chains, not in the fields.
    EXPECT_EQ(debug_text(equation(true)),
              "EquationElem { block: Some(true), numbering: None, number_align: None, supplement: None, alt: None, "
              "body: Text(x), locale: None }");
}

TEST(MathClassElem, IntoValueAndDebugNamesOfAllFifteen) {
    struct Row {
        MathClass c;
        const char* value;
        const char* debug;
    };
    const Row rows[] = {
        {MathClass::Normal, "normal", "Normal"},          {MathClass::Alphabetic, "alphabetic", "Alphabetic"},
        {MathClass::Binary, "binary", "Binary"},          {MathClass::Closing, "closing", "Closing"},
        {MathClass::Diacritic, "diacritic", "Diacritic"}, {MathClass::Fence, "fence", "Fence"},
        {MathClass::GlyphPart, "glyph-part", "GlyphPart"}, {MathClass::Large, "large", "Large"},
        {MathClass::Opening, "opening", "Opening"},       {MathClass::Punctuation, "punctuation", "Punctuation"},
        {MathClass::Relation, "relation", "Relation"},    {MathClass::Space, "space", "Space"},
        {MathClass::Unary, "unary", "Unary"},             {MathClass::Vary, "vary", "Vary"},
        {MathClass::Special, "special", "Special"},
    };
    // Reads the class through the field table, which gives the markup spelling, and through the
    // debug form, which gives the enumerator's name. They can differ by more than case:
    // `glyph-part` against `GlyphPart`.
    for (const Row& row : rows) {
        const Content c = content_new<ClassElem>({.class_ = row.c, .body = text_content_new(Str("x"))});
        const std::optional<Value> read = ClassElem::kElement.fields[0].get(c);
        ASSERT_TRUE(read);
        EXPECT_TRUE(value_eq(*read, Value(Str(row.value)))) << row.value;
        EXPECT_EQ(debug_text(c), std::string("ClassElem { class: ") + row.debug + ", body: Text(x) }");
    }
}

TEST(MathClassElem, HashCoversClassThenBody) {
    const auto make = [](MathClass c, std::string_view body) {
        return content_new<ClassElem>({.class_ = c, .body = text_content_new(Str(body))});
    };
    const Content a = make(MathClass::Unary, "x");
    // The equal hashes come from separately built contents, so the hash must depend on the field
    // values and not on addresses. `b` and `c` below each change one field of `a`, which ties a
    // failure to that field.
    EXPECT_EQ(a.elem().hash(a), make(MathClass::Unary, "x").elem().hash(make(MathClass::Unary, "x")));
    const Content b = make(MathClass::Binary, "x");
    const Content c = make(MathClass::Unary, "y");
    EXPECT_NE(a.elem().hash(a), b.elem().hash(b));
    EXPECT_NE(a.elem().hash(a), c.elem().hash(c));
}

// An alignment point has no fields to tell two of them apart, so separately created points must
// compare equal and hash alike.
TEST(MathAlignPoint, EveryPointEqualsAndHashesAlike) {
    const Content a = content_new<AlignPointElem>({});
    const Content b = content_new<AlignPointElem>({});
    EXPECT_TRUE(content_eq(a, b));
    EXPECT_EQ(content_data_hash(a), content_data_hash(b));
}

TEST(MathSymbolElem, SharesTheTextHashAndAppendsItsPlainText) {
    const Content symbol = symbol_content_new(Str("x"));
    const Content text = text_content_new(Str("x"));
    // The data hash covers the text but not the kind of element, so equal hashes alone do not tell
    // a symbol from a text.
    EXPECT_EQ(content_data_hash(symbol), content_data_hash(text));
    EXPECT_NE(content_data_hash(symbol), content_data_hash(symbol_content_new(Str("y"))));
    // Starts from "a" to show that the plain text is appended: a function that overwrote its
    // target would give "x" instead of "ax".
    Str out("a");
    content_plain_text_into(symbol, out);
    EXPECT_EQ(out.view(), "ax");
    EXPECT_EQ(content_repr(symbol).view(), "[x]");
    // The symbol here is a quote followed by a backslash. The representation puts both between the
    // brackets as they are, without escaping.
    EXPECT_EQ(content_repr(symbol_content_new(Str("\"\\"))).view(), "[\"\\]");
}

TEST(MathStyleFunctions, BoldAndItalicApplyOneProperty) {
    struct Row {
        const NativeFunc& func;
        uint8_t id;
    };
    const Row rows[] = {{math_bold_native(), kEquationBoldField}, {math_italic_native(), kEquationItalicField}};
    for (const Row& row : rows) {
        testing::TestEngine t;
        Args args;
        args.items.push_back(arg_positional(Value(text_content_new(Str("x")))));
        // Calls the function through its native wrapper with an argument list, so the parsing of
        // the arguments is tested along with the styling.
        SourceResult<Value> r = row.func.wrapper(t.engine, Tracked<Context>(t.context_value), args);
        ASSERT_TRUE(r) << row.func.name;
        const Content out = r.value().content();
        ASSERT_TRUE(content_is<StyledElem>(out));
        const StyledElem::Fields& styled = content_fields<StyledElem>(out);
        // The body stays as it was: the function wraps it in a styled element and puts the
        // property there.
        EXPECT_EQ(debug_text(styled.child), "Text(x)");
        ASSERT_EQ(styled.styles.size(), 1u);
        const Property& p = styled.styles[0].style.property();
        EXPECT_EQ(p.element, &EquationElem::kElement);
        EXPECT_EQ(p.field_id, row.id);
        const StyleChain chain(styled.styles, nullptr);
        // Each property is read with its own reader because the boxed types differ: a bool for
        // bold, `Smart<bool>` for italic.
        if (row.id == kEquationBoldField) EXPECT_TRUE(equation_bold_in(chain));
        else EXPECT_EQ(equation_italic_in(chain), Smart<bool>::custom(true));
    }
}

// Calls `func` with `args` and gives its content.
Content call_style(const NativeFunc& func, Args args) {
    testing::TestEngine t;
    SourceResult<Value> r = func.wrapper(t.engine, Tracked<Context>(t.context_value), args);
    // `EXPECT_TRUE` is used because gtest's `ASSERT_` macros return without a value and do not
    // compile in a function returning `Content`. After a failure the empty content lets the caller
    // go on.
    EXPECT_TRUE(r) << func.name;
    return r ? r.value().content() : content_empty_static();
}
Args body_args(Content body) {
    Args args;
    args.items.push_back(arg_positional(Value(std::move(body))));
    return args;
}

TEST(MathStyleFunctions, AlphabetsSetTheVariantAndUprightTheItalicFlag) {
    struct Row {
        const NativeFunc& func;
        MathVariant variant;
    };
    // `serif` sets `Plain` explicitly instead of leaving the variant unset. That matters when
    // nested: the inner `Plain` overrides an alphabet set further out, where an unset property
    // would let it through.
    const Row rows[] = {{math_serif_native(), MathVariant::Plain},     {math_sans_native(), MathVariant::SansSerif},
                        {math_cal_native(), MathVariant::Chancery},    {math_scr_native(), MathVariant::Roundhand},
                        {math_frak_native(), MathVariant::Fraktur},    {math_mono_native(), MathVariant::Monospace},
                        {math_bb_native(), MathVariant::DoubleStruck}};
    for (const Row& row : rows) {
        const Content out = call_style(row.func, body_args(text_content_new(Str("R"))));
        ASSERT_TRUE(content_is<StyledElem>(out)) << row.func.name;
        const StyledElem::Fields& styled = content_fields<StyledElem>(out);
        EXPECT_EQ(debug_text(styled.child), "Text(R)");
        ASSERT_EQ(styled.styles.size(), 1u);
        EXPECT_EQ(styled.styles[0].style.property().field_id, kEquationVariantField);
        EXPECT_EQ(equation_variant_in(StyleChain(styled.styles, nullptr)), row.variant) << row.func.name;
    }

    // Upright changes the italic flag and leaves the variant unset, so it can be combined with an
    // alphabet chosen elsewhere.
    const Content up = call_style(math_upright_native(), body_args(text_content_new(Str("x"))));
    const StyledElem::Fields& styled = content_fields<StyledElem>(up);
    ASSERT_EQ(styled.styles.size(), 1u);
    const StyleChain chain(styled.styles, nullptr);
    EXPECT_EQ(equation_italic_in(chain), Smart<bool>::custom(false));
    EXPECT_EQ(equation_variant_in(chain), std::nullopt);

    // A styled body gets the property in front, so its own entries win.
    const Content twice = call_style(math_sans_native(), body_args(up));
    // The result is one styled element with two entries, not two nested ones. Later entries are
    // the inner ones, so `serif` around `sans` would give Plain, then SansSerif, and the body
    // would stay SansSerif.
    const StyledElem::Fields& outer = content_fields<StyledElem>(twice);
    ASSERT_EQ(outer.styles.size(), 2u);
    EXPECT_EQ(outer.styles[0].style.property().field_id, kEquationVariantField);
    EXPECT_EQ(outer.styles[1].style.property().field_id, kEquationItalicField);
}

TEST(MathStyleFunctions, SizesSetTheSizeThenCramped) {
    struct Row {
        const NativeFunc& func;
        MathSize size;
        bool cramped_given;
    };
    // Display appears with and without the argument, so both the given and the default value of
    // `cramped` are covered for the same function.
    const Row rows[] = {{math_display_native(), MathSize::Display, true},
                        {math_display_native(), MathSize::Display, false},
                        {math_inline_native(), MathSize::Text, false},
                        {math_script_native(), MathSize::Script, true},
                        {math_sscript_native(), MathSize::ScriptScript, false}};
    for (const Row& row : rows) {
        Args args = body_args(text_content_new(Str("x")));
        if (row.cramped_given) args.items.push_back(arg_named("cramped", Value::boolean(true)));
        const Content out = call_style(row.func, std::move(args));
        const StyledElem::Fields& styled = content_fields<StyledElem>(out);
        // There are two entries even when `cramped` is not given: the default false is written as
        // well, so it overrides a true from an enclosing style.
        ASSERT_EQ(styled.styles.size(), 2u);
        // The size is applied first and cramped second. As a new property goes in front of those
        // already there, the list holds them in reverse: cramped, then size.
        EXPECT_EQ(styled.styles[0].style.property().field_id, kEquationCrampedField);
        EXPECT_EQ(styled.styles[1].style.property().field_id, kEquationSizeField);
        const StyleChain chain(styled.styles, nullptr);
        EXPECT_EQ(equation_size_in(chain), row.size);
        EXPECT_EQ(equation_cramped_in(chain), row.cramped_given);
    }
}

TEST(MathStyleFunctions, DelimitersWrapTheBodyInAnLr) {
    const Content x = text_content_new(Str("x"));
    const Content round = call_style(math_round_native(), body_args(x));
    ASSERT_TRUE(content_is<LrElem>(round));
    const LrElem::Fields& lr = content_fields<LrElem>(round);
    EXPECT_FALSE(lr.size.has_value());
    const ContentList& children = content_fields<SequenceElem>(lr.body).children;
    ASSERT_EQ(children.size(), 3u);
    // The delimiters are deliberately a mixed pair: a left floor bracket and a right ceiling
    // bracket, with the body unchanged between them.
    EXPECT_EQ(content_fields<SymbolElem>(children[0]).text.view(), "\u230A");
    EXPECT_TRUE(content_eq(children[1], x));
    EXPECT_EQ(content_fields<SymbolElem>(children[2]).text.view(), "\u2309");

    const Content abs = call_style(math_abs_native(), body_args(x));
    const LrElem::Fields& abs_lr = content_fields<LrElem>(abs);
    EXPECT_FALSE(abs_lr.size.has_value());
    EXPECT_EQ(content_fields<SymbolElem>(content_fields<SequenceElem>(abs_lr.body).children[0]).text.view(), "|");

    Args sized;
    sized.items.push_back(arg_named("size", Value(Ratio::of(0.5))));
    sized.items.push_back(arg_positional(Value(x)));
    // The content is kept in a named variable because `content_fields` gives a reference into it,
    // which must not outlive the content.
    const Content half_content = call_style(math_abs_native(), std::move(sized));
    const LrElem::Fields& half = content_fields<LrElem>(half_content);
    ASSERT_TRUE(half.size.has_value());
    // An exact comparison of doubles works here because the ratio is stored without arithmetic:
    // the same literal goes in and comes out.
    EXPECT_EQ(half.size->rel.get(), 0.5);

    // `size` is taken before the body, the last one winning.
    Args twice;
    twice.items.push_back(arg_named("size", Value(Ratio::of(0.1))));
    twice.items.push_back(arg_named("size", Value(Ratio::of(0.2))));
    twice.items.push_back(arg_positional(Value(x)));
    const Content norm_content = call_style(math_norm_native(), std::move(twice));
    const LrElem::Fields& norm = content_fields<LrElem>(norm_content);
    ASSERT_TRUE(norm.size.has_value());
    EXPECT_EQ(norm.size->rel.get(), 0.2);
    // Index 2 is the closing delimiter, after the opening one and the body; for the norm it is the
    // double vertical line.
    EXPECT_EQ(content_fields<SymbolElem>(content_fields<SequenceElem>(norm.body).children[2]).text.view(), "\u2016");
}

TEST(MathStyleFunctions, DescriptorsCarryTheirKeywords) {
    struct Row {
        const NativeFunc& func;
        std::vector<std::string_view> keywords;
    };
    const Row rows[] = {{math_serif_native(), {"mathrm"}},
                        {math_sans_native(), {"mathsf"}},
                        {math_cal_native(), {"mathcal", "chancery"}},
                        {math_scr_native(), {"mathscr", "roundhand"}},
                        {math_frak_native(), {"mathfrak"}},
                        {math_mono_native(), {"mathtt"}},
                        {math_bb_native(), {"mathbb"}},
                        {math_upright_native(), {"mathup"}},
                        {math_display_native(), {"displaystyle"}},
                        {math_inline_native(), {"textstyle"}},
                        {math_script_native(), {"scriptstyle"}},
                        {math_sscript_native(), {"scriptscriptstyle"}},
                        {math_round_native(), {}},
                        {math_abs_native(), {}},
                        {math_norm_native(), {}}};
    for (const Row& row : rows) {
        // The keywords are copied into a vector so that both sides have the same type; the
        // comparison covers their order as well as their spelling.
        EXPECT_EQ(std::vector<std::string_view>(row.func.keywords.begin(), row.func.keywords.end()), row.keywords)
            << row.func.name;
    }
    EXPECT_EQ(math_scr_native().title, "Script Style");
    EXPECT_EQ(math_sscript_native().title, "Script-Script Size");
    // Parameter details come from the function's data record, not from `NativeFunc` directly. The
    // body is parameter 0 and `cramped` parameter 1, and its documented default must agree with
    // the false that the size functions write when the argument is absent.
    const NativeFuncData& display = native_func_data(math_display_native());
    ASSERT_EQ(display.params.size(), 2u);
    EXPECT_EQ(display.params[1].name, "cramped");
    EXPECT_EQ(repr_value(display.params[1].default_value()).to_string(), "false");
}

} // namespace
} // namespace glyve::equation_test
