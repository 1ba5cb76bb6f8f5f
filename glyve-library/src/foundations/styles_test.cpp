/*
 * Checks style lists, their cached hashes, chain lookups and the styling of content, using small
 * property types defined here. Helpers build lists of numbered properties and read the numbers
 * back, so an expected order can be written as a plain vector. Many tests keep a second holder of
 * a list or content before changing the first, to show that copy-on-write leaves the other one
 * alone. Hash tests fill the caches before running a pass, because an empty slot would otherwise
 * prove nothing.
 */
#include "glyve-library/src/foundations/styles.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

// A property value type of the tests' own, with its Debug form and hash.
struct Size10 {
    int tenths;
};
// The mismatch test expects this text in the fault message, as in "Size10(7)".
void property_debug(DebugFormatter& f, const Size10& s) { f.write("Size10(" + std::to_string(s.tenths) + ")"); }
void property_hash(Sip13Hasher128& h, const Size10& s) { h.write_u64(static_cast<uint64_t>(s.tenths)); }

// A second stored type, used to provoke type mismatches and to show that the type takes part in
// the hash.
struct OtherType {
    bool on;
};
void property_debug(DebugFormatter& f, const OtherType& o) { f.write(o.on ? "On" : "Off"); }
void property_hash(Sip13Hasher128& h, const OtherType& o) { h.write_bool(o.on); }

namespace {

const Element& kText = TextElem::kElement;
const Element& kSeq = SequenceElem::kElement;

// The element is stored by address, so callers pass one of the two references above, not a copy.
StyleEntry prop(const Element& e, uint8_t field, int tenths) {
    return StyleEntry(Property{&e, field, PropertyValue::of(Size10{tenths}), Span::detached()});
}
StyleEntry revocation(uint64_t index) { return StyleEntry(Revocation{index}); }
// Has no selector and replaces content with the empty content. The list tests use it as an entry
// that is not a property.
StyleEntry recipe() { return StyleEntry(Recipe{std::nullopt, Transformation(content_empty_static()), Span::detached()}); }

// Every entry sets the same field of the same element, so the entries differ in value and position
// alone.
Styles list(std::initializer_list<int> tenths) {
    Styles out;
    for (int t : tenths) out.push_back(prop(kText, 0, t));
    return out;
}
// Works only on lists made up of `Size10` properties: neither the entry's kind nor the null result
// of `get_if` is checked.
std::vector<int> tenths_of(const Styles& s) {
    std::vector<int> out;
    for (const StyleEntry& e : s) out.push_back(e.style.property().value.get_if<Size10>()->tenths);
    return out;
}

TEST(StylesExtend, OuterEntriesComeFirst) {
    Styles own = list({1, 2});
    // The second holder makes the list shared, which sends `styles_extend` down its cloning
    // branch.
    const Styles other_holder = own;
    styles_extend(own, list({8, 9}));
    EXPECT_EQ(tenths_of(own), (std::vector<int>{8, 9, 1, 2}));
    EXPECT_EQ(tenths_of(other_holder), (std::vector<int>{1, 2}));
}

TEST(StylesExtend, UnsharedEntriesAreMovedAndEmptyOuterKeepsAll) {
    Styles own = list({1, 2});
    own.reserve(8);
    // Fills the cache of the first entry only, so the check below can follow that one entry to its
    // new place.
    style_entry_hash(own[0]);
    styles_extend(own, list({5}));
    EXPECT_EQ(tenths_of(own), (std::vector<int>{5, 1, 2}));
    // The outer 5 now stands at index 0, so the entry hashed above is at index 1.
    EXPECT_TRUE(own[1].entry_hash.get().has_value()); // moved with its cached hash

    styles_extend(own, Styles());
    EXPECT_EQ(tenths_of(own), (std::vector<int>{5, 1, 2}));
}

TEST(StyleHash, CopiedOnCloneClearedByThePasses) {
    Styles styles = list({1, 2});
    styles.push_back(recipe());
    // Every slot is filled before the list is shared, so both holders begin with cached hashes.
    for (const StyleEntry& e : styles) style_entry_hash(e);
    const Styles shared = styles;

    StyleEntry copy = clone_style(styles[0]);
    EXPECT_EQ(copy.entry_hash.get(), styles[0].entry_hash.get());

    const Span rule = span_from_range(*FileId::from_raw(2), 5, 9);
    // The list has two holders here, so the pass must work on a copy; the checks on `shared` below
    // depend on that.
    styles_stamp_set_rule(styles, rule);
    // This includes the recipe at index 2, which the pass does not stamp but whose hash it clears
    // all the same.
    for (const StyleEntry& e : styles) EXPECT_FALSE(e.entry_hash.get().has_value());
    EXPECT_EQ(styles[0].style.property().span, rule);
    EXPECT_TRUE(styles[1].style.property().liftable);
    EXPECT_TRUE(shared[0].entry_hash.get().has_value()); // the other holder's list
    EXPECT_FALSE(shared[0].style.property().liftable);

    // The first pass emptied the slots, so they are filled again to make the check after the
    // second pass meaningful.
    for (const StyleEntry& e : styles) style_entry_hash(e);
    styles_mark_all(styles);
    for (const StyleEntry& e : styles) EXPECT_FALSE(e.entry_hash.get().has_value());
    EXPECT_TRUE(styles[0].style.property().outside);
    EXPECT_TRUE(styles[2].style.recipe().outside);
}

TEST(StyleHash, FieldsTakePartAndListsHashTheirEntries) {
    // The base case is the text element, field 0 and value 1. Each of the next three checks
    // changes just one of these.
    const Hash128 a = style_hash(prop(kText, 0, 1).style);
    EXPECT_NE(a, style_hash(prop(kText, 0, 2).style));
    EXPECT_NE(a, style_hash(prop(kText, 1, 1).style));
    EXPECT_NE(a, style_hash(prop(kSeq, 0, 1).style));
    EXPECT_NE(style_hash(revocation(1).style), style_hash(revocation(2).style));
    // A newly built entry with the same contents gives the same hash, so the result does not
    // depend on where the value box was allocated.
    EXPECT_EQ(a, style_hash(prop(kText, 0, 1).style));
    // A value of another type with equal bits hashes differently.
    EXPECT_NE(style_hash(StyleEntry(Property{&kText, 0, PropertyValue::of(OtherType{true}), Span::detached()}).style),
              style_hash(StyleEntry(Property{&kText, 0, PropertyValue::of(Size10{1}), Span::detached()}).style));

    auto digest = [](const Styles& s) {
        Sip13Hasher128 h;
        styles_hash(s, h);
        return h.finish128();
    };
    EXPECT_EQ(digest(list({1, 2})), digest(list({1, 2})));
    // The entries are the same and only their order differs. Order decides which entry wins, so it
    // must show in the hash.
    EXPECT_NE(digest(list({1, 2})), digest(list({2, 1})));
}

TEST(StyleChain, InnermostLastPropertyWins) {
    Styles outer = list({1, 2});
    Styles inner;
    inner.push_back(prop(kText, 0, 3));
    inner.push_back(prop(kText, 0, 4));
    // These four entries come after the 4, so a lookup from the back must pass a different field,
    // a different element, a revocation and a recipe before it finds the value.
    inner.push_back(recipe());
    inner.push_back(revocation(1));
    inner.push_back(prop(kSeq, 0, 99));
    inner.push_back(prop(kText, 1, 98));

    const StyleChain root(outer, nullptr);
    const StyleChain chain = root.chain(inner);
    EXPECT_EQ(style_chain_read<Size10>(chain, kText, 0)->tenths, 4);
    // Reading from the outer link does not see the inner list, so its own last entry, 2, wins.
    EXPECT_EQ(style_chain_read<Size10>(root, kText, 0)->tenths, 2);
    EXPECT_EQ(style_chain_read<Size10>(chain, kSeq, 0)->tenths, 99);
    EXPECT_EQ(style_chain_read<Size10>(chain, kSeq, 1), nullptr);
    // A default chain has no entries and no outer link, so the search ends with null.
    EXPECT_EQ(style_chain_find_property(StyleChain(), kText, 0), nullptr);
}

TEST(StyleChain, TypeMismatchIsAFault) {
    Styles styles;
    // Stored as `Size10` but read below as `OtherType`: the element and field match, and only the
    // type differs.
    styles.push_back(prop(kSeq, 0, 7));
    styles.push_back(StyleEntry(Property{&kText, kLabelFieldId, PropertyValue::of(OtherType{true}), Span::detached()}));
    const StyleChain chain(styles, nullptr);
    try {
        (void)style_chain_read<OtherType>(chain, kSeq, 0);
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_EQ(fault.text(), "attempted to read a value of a different type than was written sequence.children: Size10(7)");
    }
    try {
        (void)style_chain_read<Size10>(chain, kText, kLabelFieldId);
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        // The label field has an id of its own, and the message still shows it by name.
        EXPECT_EQ(fault.text(), "attempted to read a value of a different type than was written text.label: On");
    }
}

TEST(StylesMarkAll, SharedListIsCopiedFirst) {
    Styles styles = list({1});
    styles.push_back(recipe());
    // Taken before the pass, so marking has to copy the list and leave this holder's property and
    // recipe unmarked.
    const Styles other = styles;
    styles_mark_all(styles);
    EXPECT_TRUE(styles[0].style.property().outside);
    EXPECT_FALSE(other[0].style.property().outside);
    EXPECT_FALSE(other[1].style.recipe().outside);
}

TEST(SharedPrefix, LinksCountedFromTheOutside) {
    // Each list has its own storage, and links are compared by storage and length, not by the
    // values in them.
    const Styles parent = list({1}), left = list({2}), right = list({3}), deeper = list({4});
    const StyleChain root(parent, nullptr);
    const StyleChain a = root.chain(left);
    const StyleChain b = root.chain(right);
    const StyleChain c = a.chain(deeper);
    // At depth 0 both chains hold `parent`; at depth 1 they hold `left` and `right`, so the count
    // stops at 1.
    EXPECT_EQ(style_chain_shared_prefix(a, b), 1u); // branching off one parent
    // `c` has three links and `a` has two. Both of the shorter chain's links match, and the third
    // is not compared.
    EXPECT_EQ(style_chain_shared_prefix(c, a), 2u); // the deeper one cut to the shorter
    EXPECT_EQ(style_chain_shared_prefix(c, b), 1u);
    const Styles elsewhere = list({1});
    // `elsewhere` has the same contents as `parent` but is another list, so not even the outermost
    // link counts as shared.
    EXPECT_EQ(style_chain_shared_prefix(a, StyleChain(elsewhere, nullptr)), 0u); // no common link
}

TEST(ContentStyleListInPlace, OuterEntriesWrapAndEmptyList) {
    Content c = text_content_new(Str("x"));
    const Content plain = c;
    content_style_list_in_place(c, Styles());
    // An empty list must leave the very same block in place, not an equal copy.
    EXPECT_TRUE(c.shares_block_with(plain));

    content_style_list_in_place(c, list({1, 2}));
    ASSERT_TRUE(content_is<StyledElem>(c));
    EXPECT_TRUE(c.span().is_detached());
    // The wrapper takes the original text as its child without copying it.
    EXPECT_TRUE(content_fields<StyledElem>(c).child.shares_block_with(plain));

    // A styled element shared with another holder: L, then its own entries,
    // and the other holder keeps its list.
    const Content other = c;
    content_style_list_in_place(c, list({7}));
    EXPECT_FALSE(c.shares_block_with(other));
    // The 7 joins the existing element in front of {1, 2}; no second wrapper is put around it.
    EXPECT_EQ(tenths_of(content_fields<StyledElem>(c).styles), (std::vector<int>{7, 1, 2}));
    EXPECT_EQ(tenths_of(content_fields<StyledElem>(other).styles), (std::vector<int>{1, 2}));
}

TEST(ContentStyledWithRecipe, SelectorRecipeIsTheOutermostEntry) {
    testing::TestEngine t;
    Content styled = content_styled_with_map(text_content_new(Str("x")), list({1}));
    // Shares the styled element, so adding the recipe must not change the list seen from here.
    const Content other = styled;
    const Recipe rule{Selector::elem(kText), Transformation(content_empty_static()), Span::detached()};
    SourceResult<Content> out = content_styled_with_recipe(t.engine, t.context(), styled, rule);
    ASSERT_TRUE(out);
    const Styles& entries = content_fields<StyledElem>(*out).styles;
    ASSERT_EQ(entries.size(), 2u);
    // Index 0 is the outermost place; the property that was there before moves to index 1.
    EXPECT_EQ(entries[0].style.kind(), StyleKind::Recipe);
    EXPECT_EQ(content_fields<StyledElem>(other).styles.size(), 1u);

    // Without a selector the recipe runs at once; a detached result takes
    // the recipe's span.
    const Span at = span_from_range(*FileId::from_raw(2), 3, 8);
    // The recipe ignores the "x" it is given and puts its own text in its place, so the result is
    // a plain text element with no styled wrapper.
    const Recipe now{std::nullopt, Transformation(text_content_new(Str("y"))), at};
    SourceResult<Content> ran = content_styled_with_recipe(t.engine, t.context(), styled, now);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(content_is<TextElem>(*ran));
    EXPECT_EQ(ran->span(), at);
}

TEST(Locations, DerivedAndSet) {
    // The two halves are swapped between `a` and `b`, so a derivation that ignored their order
    // would fail the check below.
    const Location a{1, 2};
    const Location b{2, 1};
    EXPECT_EQ(location_derive(a), location_derive(a));
    EXPECT_NE(location_derive(a), location_derive(b));
    EXPECT_NE(location_derive(a), a);
    // The digest over (lo, hi, 1) as little-endian words.
    Sip13Hasher128 h;
    // The first two words are the halves of `a`, 1 and 2; the last is the constant 1. The order
    // must stay as it is for the digests to agree.
    h.write_u64(1);
    h.write_u64(2);
    h.write_u64(1);
    const Hash128 expected = h.finish128();
    EXPECT_EQ(location_derive(a), (Location{expected.lo, expected.hi}));

    const Content original = text_content_new(Str("x"));
    // The content is passed by value and may share its block with `original`, so the location must
    // be set on a separate block.
    const Content located = content_set_location(original, a);
    EXPECT_TRUE(located.header().location_present);
    EXPECT_EQ(located.header().location, a);
    EXPECT_FALSE(original.header().location_present);
}

} // namespace
} // namespace glyve
